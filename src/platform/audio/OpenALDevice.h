// OpenALDevice: the "OpenAL" audio driver; each voice is a source whose queue of 0.8 s of buffers a
// thread of the voice's own keeps full, decoding as it plays.
#pragma once

#include "../Backend.h"
#include "OpenALLock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace vsm {

class OpenALContext;
struct OpenALVoice;
struct OpenALShared;

// The frame loop never decodes: a voice's thread sets its decoder up and keeps its queue full, so a
// frame however long is never heard, and a song however costly never holds a frame up. The game's
// calls (Start, Pause, Resume, Stop, SetVolume, Playing) act on the source at once. One lock, the
// OpenAL lock, guards every OpenAL call, whichever thread makes it, and the voices' state; a thread
// holds it only for its OpenAL calls and its voice's state, never while it decodes. A start or a stop
// makes whatever the thread is decoding for the voice's last sound be thrown away when it comes back.
//
// A voice has a thread only while it has sound to decode: one that is stopped, paused, cued with its
// queue full or whose sound is all queued has none. A short sound the game plays once (an effect)
// has its first 0.8 s decoded beside the game as it loads (SoundHeads), so that a start queues it
// and plays it at once, from the frame it was asked in. The parts: OpenALCalls (the only code that
// calls OpenAL), OpenALVoice (a voice's source and state), VoiceFeeder (its thread), SoundHeads,
// SoundVerdicts (one thread decodes a sound at a time; a sound stopped for good stays so).
//
// The game's calls here, and the opening, take the OpenAL lock themselves: none is made while it is
// held (EXCLUDES).
class OpenALDevice : public AudioDevice {
  public:
    // Opens the default OpenAL device; null when none opens (no sound card, no server).
    static std::unique_ptr<OpenALDevice> Open() EXCLUDES(gOpenAL);
    // Opens a device that plays to memory instead of a sound card (OpenAL Soft's loopback), mixing
    // stereo 16-bit at `rate` only when RenderLoopback asks; null when the library has no loopback
    // or refuses that format. Tests hear through it exactly what a run of frames would play: each of
    // its calls that looks at the voices or mixes them waits for their threads to do all they can
    // first (Settle), so what it plays does not depend on how the threads were scheduled.
    static std::unique_ptr<OpenALDevice> OpenLoopback(int rate) EXCLUDES(gOpenAL);
    // Closes the device (Close).
    ~OpenALDevice() override;

    std::string Name() const override { return "OpenAL"; }
    // Returns -1 when OpenAL has no source left.
    int CreateVoice() override EXCLUDES(gOpenAL);
    // The voice's thread, if it has one, ends by itself once its decoding comes back.
    void DestroyVoice(int voice) override EXCLUDES(gOpenAL);
    // Queues the sound's first 0.8 s at once when they were decoded as it loaded, and hands the rest
    // to the voice's thread, which sets its decoder up and fills the queue; the voice is heard once
    // its first buffer is queued, or, cued, from the Resume.
    void Start(int voice, const std::shared_ptr<TSound>& sound, bool paused) override EXCLUDES(gOpenAL);
    void Pause(int voice) override EXCLUDES(gOpenAL);
    // Plays what is queued at once; a voice whose queue is still empty, or ran dry while paused, is
    // played by its thread as soon as it has queued sound.
    void Resume(int voice) override EXCLUDES(gOpenAL);
    void Stop(int voice) override EXCLUDES(gOpenAL);
    void SetVolume(int voice, float gain) override EXCLUDES(gOpenAL);
    // False for every voice once the device is lost.
    bool Playing(int voice) override EXCLUDES(gOpenAL);
    // Tells, once each, what the voices' threads found since: a sound stopped (its decoding too
    // costly, its file changed, no sound in it), a buffer OpenAL refused; and looks whether the
    // device is still there (Lost).
    void Update() override EXCLUDES(gOpenAL);
    // Has the first 0.8 s of a sound played once and held in memory decoded beside the game.
    void SoundLoaded(const TSound& sound) override EXCLUDES(gOpenAL);
    bool Lost() const override EXCLUDES(gOpenAL);
    // Mixes the next `frames` frames of a loopback device into out (stereo, interleaved); does
    // nothing on a device that plays to a sound card.
    void RenderLoopback(int16_t* out, int frames) EXCLUDES(gOpenAL);
    // Wakes every voice's thread and waits until each has done all it can: its decoder set up, its
    // queue filled as far as its sound and OpenAL let it, a voice that ran dry played again; and
    // until every sound handed to be decoded as it loaded has been.
    void Settle() EXCLUDES(gOpenAL);
    // The frames a voice's queue holds for a sound of that rate: 0.8 s.
    static int64_t QueueFrames(int rate);
    // The lock every OpenAL call is made under. Code beside the device that calls OpenAL holds it for
    // each call, so that no error it leaves is taken by the device for its own.
    std::unique_lock<std::mutex> HoldOpenAL() EXCLUDES(gOpenAL);

  private:
    explicit OpenALDevice(std::unique_ptr<OpenALContext> context);
    // Waits for the voices' threads for one moment in all, and leaves one still inside a packet (a
    // song crafted to cost seconds a packet) to end by itself, touching nothing of the device; then
    // closes the device. The destructor's whole work, where the analysis reads it.
    void Close() EXCLUDES(gOpenAL);
    OpenALVoice* Find(int voice);
    // Settles first on a loopback device.
    void SettleForTests() EXCLUDES(gOpenAL);
    // Prints what the voices' threads found since it was last told (Update).
    void TellNews() EXCLUDES(gOpenAL);

    // Voices are made, found and destroyed by the game's calls alone, on the frame loop.
    std::shared_ptr<OpenALShared> shared_;
    std::map<int, std::shared_ptr<OpenALVoice>> voices_;
    int nextVoice_ = 1;
};

} // namespace vsm
