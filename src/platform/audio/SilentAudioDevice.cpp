// SilentAudioDevice: keeps time for voices that are never heard.
#include "SilentAudioDevice.h"

#include "../System.h"
#include "TSound.h"

#include <algorithm>

namespace vsm {

SilentAudioDevice::SilentAudioDevice(std::function<int64_t()> clock) : clock_(std::move(clock)) {
    // An empty function, which the header's default gives, would throw at the first clock_() call,
    // so it is replaced here and no later call has to test it.
    if (!clock_) clock_ = [] { return MilliSecs64(); };
}

int SilentAudioDevice::CreateVoice() {
    // Numbers only go up and are not reused, so a call with a destroyed voice's id finds nothing
    // instead of a newer voice.
    int id = nextVoice_++;
    voices_[id] = Voice{};
    return id;
}

void SilentAudioDevice::DestroyVoice(int voice) {
    voices_.erase(voice);
}

void SilentAudioDevice::Start(int voice, const std::shared_ptr<TSound>& sound, bool paused) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    float gain = v.gain;
    // The voice is reset before the sound is judged, so a refused sound still ends what played
    // before; only the gain carries over.
    v = Voice{};
    v.gain = gain;
    // A sound refused when its file was looked at again, or stopped, plays on no device.
    if (!sound || sound->refused || sound->stopped != SoundStop::None) return;
    v.durationMs = sound->durationMs;
    v.loop = sound->Loops();
    v.started = true;
    v.paused = paused;
    v.resumedAt = clock_();
}

void SilentAudioDevice::Pause(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || !it->second.started || it->second.paused) return;
    Voice& v = it->second;
    // Banks the stretch now ending. Started at 1000, paused at 1400 and resumed at 5000, a voice
    // asked at 5100 has played 400 + 100 = 500 ms.
    v.playedMs += static_cast<double>(clock_() - v.resumedAt);
    v.paused = true;
}

void SilentAudioDevice::Resume(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || !it->second.started || !it->second.paused) return;
    it->second.paused = false;
    it->second.resumedAt = clock_();
}

void SilentAudioDevice::Stop(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.started = false;
}

void SilentAudioDevice::SetVolume(int voice, float gain) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // A NaN gain fails the comparison and so becomes 0.
    it->second.gain = gain >= 0 ? std::min(gain, 1.0f) : 0.0f;
}

bool SilentAudioDevice::Playing(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    Voice& v = it->second;
    if (!v.started || v.paused) return false;
    // Tested before the duration, so a looping voice never ends by the clock.
    if (v.loop) return true;
    double played = v.playedMs + static_cast<double>(clock_() - v.resumedAt);
    if (played < v.durationMs) return true;
    v.started = false; // finished: a later Resume does not bring it back
    return false;
}

float SilentAudioDevice::Volume(int voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? -1.0f : it->second.gain;
}

} // namespace vsm
