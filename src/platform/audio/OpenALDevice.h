// OpenALDevice: the "OpenAL" audio driver; each voice is a source fed by a queue of 0.8 s of buffers.
#pragma once

#include "../Backend.h"
#include "SoundDecoder.h"

#include <cstdint>
#include <map>
#include <memory>

namespace vsm {

// A voice's start reads its whole queue, at most this much work (about 4.5 ms on the build machine):
// the queue of the densest song an encoder writes at SOUND_SLOW_RATE_MOST or less; above, at most
// SOUND_FAST_START_WORK (about 15 ms), the queue of that song at 192 kHz. A costlier song starts with
// part of its queue, and the updates' catch-up fills the rest.
constexpr int SOUND_SLOW_RATE_MOST = 48000;
constexpr long SOUND_START_WORK = 1 << 20;
constexpr long SOUND_FAST_START_WORK = 1 << 22;

// What a voice's decoder was let do and did in one read, and the frames of sound it gave.
struct VoiceRead {
    SoundBudget budget{0, 0};
    SoundReadCost cost;
    int64_t frames = 0;
};

class OpenALDevice : public AudioDevice {
  public:
    // Opens the default OpenAL device; null when none opens (no sound card, no server).
    static std::unique_ptr<OpenALDevice> Open();
    // Opens a device that plays to memory instead of a sound card (OpenAL Soft's loopback), mixing
    // stereo 16-bit at `rate` only when RenderLoopback asks; null when the library has no loopback
    // or refuses that format. Tests hear through it exactly what a run of frames would play.
    static std::unique_ptr<OpenALDevice> OpenLoopback(int rate);
    ~OpenALDevice() override;

    std::string Name() const override { return "OpenAL"; }
    // Returns -1 when OpenAL has no source left.
    int CreateVoice() override;
    void DestroyVoice(int voice) override;
    // Fills the voice's whole queue with one read before it plays, within the work a start may do
    // (a costly song starts with part of its queue).
    void Start(int voice, const std::shared_ptr<TSound>& sound, bool paused) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float gain) override;
    bool Playing(int voice) override;
    // Tops up each playing voice's queue whole: one read asks for every buffer played since the last
    // update, within a budget for what was played and two buffers of 50 ms more. Restarts a voice
    // that ran dry between updates (a costly song) while it still has sound to play.
    void Update() override;
    // Whether each read is also held to the CPU time it may take: on for the device Open opens, off
    // for a loopback device, whose reads tests hear exactly as the units of work pay for them.
    void HoldReadsToCpuTime(bool held) { cpuHeld_ = held; }
    // Mixes the next `frames` frames of a loopback device into out (stereo, interleaved); does
    // nothing on a device that plays to a sound card.
    void RenderLoopback(int16_t* out, int frames);
    // The voice's read in the last Start or Update; all zero when it read nothing (or is no voice).
    VoiceRead LastRead(int voice);
    // The frames a voice's queue holds for a sound of that rate: 0.8 s.
    static int64_t QueueFrames(int rate);
    // The frames an update's catch-up pays for, besides what was played, at that rate: two buffers of
    // 50 ms, so that a queue a costly stretch ran dry is full again within a few frames.
    static int64_t CatchUpFrames(int rate);

  private:
    static constexpr int kAllBuffers = 1 << 30;
    struct Voice;
    struct Handles;
    OpenALDevice();
    Voice* Find(int voice);
    // Takes back the buffers the source has played, at most `most` of them; returns the frames they
    // held.
    int64_t Reclaim(Voice& v, int most = kAllBuffers);
    // Reads once into the room the voice's queue has, within a budget for the frames `played` since
    // the last update and the catch-up, or at the start for the whole queue, and queues what was
    // read; returns the buffers queued. A buffer OpenAL refuses stays free, its sound staged for the
    // next refill, and is told once a start.
    int Refill(Voice& v, int64_t played, bool start);
    void Detach(Voice& v);

    std::unique_ptr<Handles> al_;
    std::map<int, std::unique_ptr<Voice>> voices_;
    int nextVoice_ = 1;
    bool cpuHeld_ = false;
};

} // namespace vsm
