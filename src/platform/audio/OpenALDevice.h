// OpenALDevice: the "OpenAL" audio driver; each voice is a source fed by a queue of 0.8 s of buffers.
#pragma once

#include "../Backend.h"
#include "SoundDecoder.h"

#include <cstdint>
#include <map>
#include <memory>

namespace vsm {

// What a voice's decoder was let do and did in one read.
struct VoiceRead {
    SoundBudget budget{0, 0};
    SoundReadCost cost;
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
    // Fills the voice's whole queue with one read before it plays.
    void Start(int voice, const std::shared_ptr<TSound>& sound, bool paused) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float gain) override;
    bool Playing(int voice) override;
    // Tops up each playing voice's queue whole: one read asks for every buffer played since the last
    // update, within a budget for what was played and two buffers more. Restarts a voice that ran
    // dry between updates (a costly song) while it still has sound to play.
    void Update() override;
    // Mixes the next `frames` frames of a loopback device into out (stereo, interleaved); does
    // nothing on a device that plays to a sound card.
    void RenderLoopback(int16_t* out, int frames);
    // The voice's read in the last Start or Update; all zero when it read nothing (or is no voice).
    VoiceRead LastRead(int voice);

  private:
    static constexpr int kAllBuffers = 1 << 30;
    struct Voice;
    struct Handles;
    OpenALDevice();
    Voice* Find(int voice);
    // Takes back the buffers the source has played, at most `most` of them; returns the frames they
    // held.
    int64_t Reclaim(Voice& v, int most = kAllBuffers);
    // Reads once into the room the voice's queue has, within a budget for `credit` frames, and
    // queues what was read; returns the buffers queued. A buffer OpenAL refuses stays free, its
    // sound staged for the next refill, and is told once a start.
    int Refill(Voice& v, int64_t credit);
    void Detach(Voice& v);

    std::unique_ptr<Handles> al_;
    std::map<int, std::unique_ptr<Voice>> voices_;
    int nextVoice_ = 1;
};

} // namespace vsm
