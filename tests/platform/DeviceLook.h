// DeviceLook: waiting for the audio layer's look for a sound device, which runs beside the game.
#pragma once

#include "platform/Audio.h"
#include "platform/audio/TSound.h"

#include <chrono>
#include <thread>

namespace vsm::test {

// What the game's start-up does for its sound: the OpenAL driver, else the silent one.
inline void StartUpAudio() {
    if (!SetAudioDriver("OpenAL")) SetAudioDriver("FreeAudio");
}

// Waits, up to `bound`, until the look a song's start asked for has ended; whether it has.
inline bool LookEnded(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (LookingForSoundDevice() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !LookingForSoundDevice();
}

// While it lives, a song's start waits for the look it asked for, and the start-up for its open (up
// to a bound far above what a device that opens at once takes on a busy machine): a test whose device
// opens at once knows which song plays on it, the song whose start found it.
class LooksWaitedFor {
  public:
    LooksWaitedFor() : before_(SetSoundDeviceWaits({})) {
        SetSoundDeviceWaits({std::chrono::seconds(10), std::chrono::seconds(10), before_.end});
    }
    ~LooksWaitedFor() { SetSoundDeviceWaits(before_); }
    LooksWaitedFor(const LooksWaitedFor&) = delete;
    LooksWaitedFor& operator=(const LooksWaitedFor&) = delete;

  private:
    SoundDeviceWaits before_;
};

} // namespace vsm::test
