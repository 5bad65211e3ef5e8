// OpenALDevice: OpenAL Soft output with per-voice streaming decode from compressed sounds.
#include "OpenALDevice.h"

#include "../System.h"
#include "SoundDecoder.h"
#include "TSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vsm {

namespace {

// Four buffers of 8192 sample frames keep about 0.7 s queued at 44.1 kHz, enough to ride out
// frames that take far longer than a 60th of a second. A buffer is filled by one decoder read a
// frame (each a bounded amount of work), so a buffer of a costly song may take a few frames to fill.
constexpr int kBuffers = 4;
constexpr int kFramesPerBuffer = 8192;

enum class VoiceState { Idle, Cued, Playing, Paused, Stopped };

} // namespace

struct OpenALDevice::Handles {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr; // set on a loopback device
};

struct OpenALDevice::Voice {
    ALuint source = 0;
    ALuint buffers[kBuffers] = {};
    std::vector<ALuint> freeBuffers; // buffers not queued on the source
    std::shared_ptr<TSound> sound;
    std::unique_ptr<SoundDecoder> decoder;
    std::vector<char> pcm; // the buffer being filled
    int filled = 0;        // bytes of pcm decoded so far
    bool loop = false;
    bool ended = false; // the decoder has nothing more to give
    VoiceRead lastRead;
    VoiceState state = VoiceState::Idle;
};

OpenALDevice::OpenALDevice() : al_(std::make_unique<Handles>()) {}

namespace {

// Makes the device's context current, with the attributes given and no effect sends; null (the
// device closed) when it cannot.
ALCcontext* MakeContext(ALCdevice* device, std::vector<ALCint> attributes) {
    // No effect sends: the game mixes plain sounds, and OpenAL Soft makes its 256 voices at once
    // with room for every send (0.75 MB for the default two). The sources cannot be fewer: the
    // voices are made whatever ALC_MONO_SOURCES or the "sources" setting ask.
    attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 0, 0});
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return context;
}

} // namespace

std::unique_ptr<OpenALDevice> OpenALDevice::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = MakeContext(device, {});
    if (!context) return nullptr;
    std::unique_ptr<OpenALDevice> d(new OpenALDevice());
    d->al_->device = device;
    d->al_->context = context;
    return d;
}

std::unique_ptr<OpenALDevice> OpenALDevice::OpenLoopback(int rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) return nullptr;
    ALCdevice* device = open(nullptr);
    if (!device) return nullptr;
    if (!supported(device, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        alcCloseDevice(device);
        return nullptr;
    }
    ALCcontext* context = MakeContext(device, {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                               ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, rate});
    if (!context) return nullptr;
    std::unique_ptr<OpenALDevice> d(new OpenALDevice());
    d->al_->device = device;
    d->al_->context = context;
    d->al_->render = render;
    return d;
}

void OpenALDevice::RenderLoopback(int16_t* out, int frames) {
    if (al_->render && frames > 0) al_->render(al_->device, out, frames);
}

OpenALDevice::~OpenALDevice() {
    alcMakeContextCurrent(al_->context);
    for (auto& [id, v] : voices_) {
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, 0);
        alDeleteSources(1, &v->source);
        alDeleteBuffers(kBuffers, v->buffers);
    }
    voices_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(al_->context);
    alcCloseDevice(al_->device);
}

OpenALDevice::Voice* OpenALDevice::Find(int voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : it->second.get();
}

int OpenALDevice::CreateVoice() {
    auto v = std::make_unique<Voice>();
    alGetError();
    alGenSources(1, &v->source);
    if (alGetError() != AL_NO_ERROR) return -1;
    alGenBuffers(kBuffers, v->buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &v->source);
        return -1;
    }
    // Plain stereo playback: the listener sits on the source.
    alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v->source, AL_POSITION, 0, 0, 0);
    alSourcef(v->source, AL_ROLLOFF_FACTOR, 0);
    v->freeBuffers.assign(v->buffers, v->buffers + kBuffers);
    int id = nextVoice_++;
    voices_[id] = std::move(v);
    return id;
}

void OpenALDevice::DestroyVoice(int voice) {
    Voice* v = Find(voice);
    if (!v) return;
    Detach(*v);
    alDeleteSources(1, &v->source);
    alDeleteBuffers(kBuffers, v->buffers);
    voices_.erase(voice);
}

// Stops the source and takes every buffer back from it.
void OpenALDevice::Detach(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.freeBuffers.assign(v.buffers, v.buffers + kBuffers);
    v.decoder.reset();
    v.sound.reset();
    v.filled = 0;
    v.ended = true;
    v.lastRead = {};
}

void OpenALDevice::Refill(Voice& v) {
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(v.source, 1, &b);
        v.freeBuffers.push_back(b);
    }
    v.lastRead = {};
    if (!v.decoder || v.ended || v.freeBuffers.empty()) return;
    const int frameBytes = 2 * v.decoder->Channels();
    v.pcm.resize(static_cast<size_t>(kFramesPerBuffer * frameBytes));
    v.filled += v.decoder->Read(v.pcm.data() + v.filled, static_cast<int>(v.pcm.size()) - v.filled, v.loop);
    v.ended = v.decoder->Ended();
    v.lastRead = {SoundBudget{}, v.decoder->LastRead()};
    // A part of a buffer is queued when no more will come, or when the source has run dry: a moment
    // of sound now rather than a longer silence.
    ALint queued = 0;
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    if (v.filled > 0 && (v.filled == static_cast<int>(v.pcm.size()) || v.ended || queued == 0)) {
        const ALuint b = v.freeBuffers.back();
        v.freeBuffers.pop_back();
        alBufferData(b, v.decoder->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, v.pcm.data(),
                     v.filled, v.decoder->Rate());
        alSourceQueueBuffers(v.source, 1, &b);
        v.filled = 0;
    }
    const SoundStop stop = v.decoder->Stopped();
    if (stop != SoundStop::None && !v.sound->stopped) {
        // Told once: the sound is not played again.
        v.sound->stopped = true;
        Print("sound stopped: " + v.sound->path + ": " + SoundStopText(stop));
    }
}

void OpenALDevice::Start(int voice, const std::shared_ptr<TSound>& sound, bool paused) {
    Voice* v = Find(voice);
    if (!v) return;
    Detach(*v);
    v->state = VoiceState::Stopped;
    if (!sound || sound->stopped) return;
    v->decoder = std::make_unique<SoundDecoder>(sound);
    if (!v->decoder->Ok()) {
        v->decoder.reset();
        return;
    }
    v->sound = sound;
    v->loop = sound->Loops();
    v->ended = false;
    Refill(*v);
    if (paused) {
        v->state = VoiceState::Cued;
    } else {
        alSourcePlay(v->source);
        v->state = VoiceState::Playing;
    }
}

VoiceRead OpenALDevice::LastRead(int voice) {
    Voice* v = Find(voice);
    return v ? v->lastRead : VoiceRead{};
}

void OpenALDevice::Pause(int voice) {
    Voice* v = Find(voice);
    if (!v || v->state != VoiceState::Playing) return;
    alSourcePause(v->source);
    v->state = VoiceState::Paused;
}

void OpenALDevice::Resume(int voice) {
    Voice* v = Find(voice);
    if (!v || (v->state != VoiceState::Paused && v->state != VoiceState::Cued)) return;
    alSourcePlay(v->source);
    v->state = VoiceState::Playing;
}

void OpenALDevice::Stop(int voice) {
    Voice* v = Find(voice);
    if (!v) return;
    Detach(*v);
    v->state = VoiceState::Stopped;
}

void OpenALDevice::SetVolume(int voice, float gain) {
    Voice* v = Find(voice);
    if (!v) return;
    if (!(gain >= 0)) gain = 0; // also NaN
    alSourcef(v->source, AL_GAIN, std::min(gain, 1.0f));
}

bool OpenALDevice::Playing(int voice) {
    Voice* v = Find(voice);
    if (!v || v->state != VoiceState::Playing) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED && v->ended) {
        ALint queued = 0, processed = 0;
        alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
        if (processed >= queued) {
            v->state = VoiceState::Stopped;
            return false;
        }
    }
    return true;
}

void OpenALDevice::Update() {
    for (auto& [id, v] : voices_) {
        if (v->state != VoiceState::Playing) continue;
        Refill(*v);
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED && queued > 0)
            alSourcePlay(v->source);
        else if (state == AL_STOPPED && v->ended)
            v->state = VoiceState::Stopped;
    }
}

} // namespace vsm
