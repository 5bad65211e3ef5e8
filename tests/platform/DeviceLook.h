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

// Waits, up to `bound` (far more than a machine many times busier needs), until the look a song's
// start asked for has ended; whether it has.
inline bool LookEnded(std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (LookingForSoundDevice() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !LookingForSoundDevice();
}

// While it lives, the audio layer waits as given; the waits before come back as it goes.
class WaitsSet {
  public:
    explicit WaitsSet(SoundDeviceWaits waits) : before_(SetSoundDeviceWaits(waits)) {}
    ~WaitsSet() { SetSoundDeviceWaits(before_); }
    WaitsSet(const WaitsSet&) = delete;
    WaitsSet& operator=(const WaitsSet&) = delete;

  private:
    SoundDeviceWaits before_;
};

// While it lives, a song's start waits for the look it asked for, and the start-up for its open (up
// to a bound far above what a device that opens at once takes on a machine many times busier than a
// loaded one): a test whose device opens at once knows which song plays on it, the song whose start
// found it, and that its start-up opened it.
class LooksWaitedFor {
  public:
    LooksWaitedFor() : before_(SetSoundDeviceWaits({})) {
        SetSoundDeviceWaits({std::chrono::seconds(60), std::chrono::seconds(60), before_.end});
    }
    ~LooksWaitedFor() { SetSoundDeviceWaits(before_); }
    LooksWaitedFor(const LooksWaitedFor&) = delete;
    LooksWaitedFor& operator=(const LooksWaitedFor&) = delete;

  private:
    SoundDeviceWaits before_;
};

// The start-up's sound where its open ends by itself (no card, or one that answers): waited for to
// its end, so that what follows starts from its outcome however busy the machine.
inline void StartUpAudioToItsEnd() {
    const LooksWaitedFor waited;
    StartUpAudio();
}

} // namespace vsm::test
