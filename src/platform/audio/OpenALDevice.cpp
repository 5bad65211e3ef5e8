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
#include <cstring>
#include <vector>

namespace vsm {

namespace {

// A voice's queue is measured in time, whatever its sound's rate: 0.8 s, 16 buffers of 50 ms. It is
// filled at the start and topped up whole at every update, so that at least 0.75 s is queued
// unplayed after each, and a frame of up to half a second is never heard. Above 96 kHz its buffers
// hold kBufferFramesMost frames, and there are more of them: a buffer played is refilled by the next
// update, and at 384 kHz one of 50 ms would cost that update over two milliseconds of decoding.
constexpr int kBuffers = 16;
constexpr int kBuffersPerSecond = 20;
constexpr int kBufferFramesMost = 4800;
// Besides what was played since the last update, a read may decode this many buffers of 50 ms more
// (CatchUpFrames), so that a queue a costly stretch of a song ran low fills again over a few frames.
// At 384 kHz the densest song an encoder writes costs such an update several milliseconds: on the
// game's device its CPU allowance spreads the catch-up over more frames.
constexpr int kCatchUpBuffers = 2;
// On a device held to CPU time, a read also stops (before its next packet) once it has taken the
// thread this long: a start 4.5 ms at 48 kHz or less and 15 ms above, an update half a millisecond
// and 125 ns for each frame played since the last, twice what the densest song an encoder writes
// costs at any rate. A backstop to the units, for a song that costs more than they count.
constexpr int64_t kStartCpuNs = 4'500'000;
constexpr int64_t kFastStartCpuNs = 15'000'000;
constexpr int64_t kUpdateCpuNs = 500'000;
constexpr int64_t kPlayedFrameCpuNs = 125;

enum class VoiceState { Idle, Cued, Playing, Paused, Stopped };

// The buffers of a voice's queue for a sound of that rate.
struct QueueShape {
    int bufferFrames = 0;
    int buffers = 0;
};
QueueShape QueueFor(int rate) {
    const int fifty = (rate + kBuffersPerSecond - 1) / kBuffersPerSecond; // frames of 50 ms
    const int frames = std::min(fifty, kBufferFramesMost);
    return {frames, (kBuffers * fifty + frames - 1) / frames};
}

} // namespace

struct OpenALDevice::Handles {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr; // set on a loopback device
};

struct OpenALDevice::Voice {
    ALuint source = 0;
    std::vector<ALuint> buffers;     // made as the rates it plays need them
    std::vector<ALuint> freeBuffers; // buffers not queued on the source
    std::shared_ptr<TSound> sound;
    std::unique_ptr<SoundDecoder> decoder;
    int bufferFrames = 0;      // of a full buffer: 50 ms of the sound, or kBufferFramesMost
    std::vector<char> staging; // room for the whole queue; from its start, sound read and not queued
    int staged = 0;            // bytes of it
    bool loop = false;
    bool ended = false; // the decoder has nothing more to give
    // Frames of buffers taken back after the update's refill, paid for at the next.
    int64_t playedUnpaid = 0;
    bool toldRefused = false; // that OpenAL refused a buffer, since the voice's start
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
    d->cpuHeld_ = true;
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
        alDeleteBuffers(static_cast<ALsizei>(v->buffers.size()), v->buffers.data());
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
    v->buffers.resize(kBuffers);
    alGenBuffers(kBuffers, v->buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &v->source);
        return -1;
    }
    // Plain stereo playback: the listener sits on the source.
    alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v->source, AL_POSITION, 0, 0, 0);
    alSourcef(v->source, AL_ROLLOFF_FACTOR, 0);
    v->freeBuffers = v->buffers;
    int id = nextVoice_++;
    voices_[id] = std::move(v);
    return id;
}

void OpenALDevice::DestroyVoice(int voice) {
    Voice* v = Find(voice);
    if (!v) return;
    Detach(*v);
    alDeleteSources(1, &v->source);
    alDeleteBuffers(static_cast<ALsizei>(v->buffers.size()), v->buffers.data());
    voices_.erase(voice);
}

// Stops the source and takes every buffer back from it. Rewound, not only stopped: a source that
// has played nothing since is then initial, and counts none of the buffers queued on it as played (a
// stopped one may count them all).
void OpenALDevice::Detach(Voice& v) {
    alSourceRewind(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.freeBuffers = v.buffers;
    v.decoder.reset();
    v.sound.reset();
    v.staged = 0;
    v.ended = true;
    v.playedUnpaid = 0;
    v.lastRead = {};
}

int64_t OpenALDevice::Reclaim(Voice& v, int most) {
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    processed = std::min(processed, most);
    int64_t frames = 0;
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(v.source, 1, &b);
        ALint bytes = 0, channels = 1, bits = 16;
        alGetBufferi(b, AL_SIZE, &bytes);
        alGetBufferi(b, AL_CHANNELS, &channels);
        alGetBufferi(b, AL_BITS, &bits);
        if (channels > 0 && bits >= 8) frames += bytes / (channels * (bits / 8));
        v.freeBuffers.push_back(b);
    }
    return frames;
}

namespace {

const char* ErrorText(ALenum error) {
    switch (error) {
    case AL_INVALID_NAME:
        return "invalid name";
    case AL_INVALID_ENUM:
        return "invalid enum";
    case AL_INVALID_VALUE:
        return "invalid value";
    case AL_INVALID_OPERATION:
        return "invalid operation";
    case AL_OUT_OF_MEMORY:
        return "out of memory";
    }
    return "unknown error";
}

} // namespace

int OpenALDevice::Refill(Voice& v, int64_t played, bool start) {
    v.lastRead = {};
    if (!v.decoder) return 0;
    const int frameBytes = 2 * v.decoder->Channels();
    const bool fast = v.decoder->Rate() > SOUND_SLOW_RATE_MOST;
    // One read for all the room the queue has, held to a budget for the credit: what was played,
    // not what is asked. A song that gives sound as an encoder writes it fills the room; a costly
    // one gives what its budget pays for, and its queue may run dry (silence, never a long frame).
    const int64_t room = static_cast<int64_t>(v.freeBuffers.size()) * v.bufferFrames - v.staged / frameBytes;
    if (!v.ended && room > 0) {
        const int64_t credit = start ? room : played + CatchUpFrames(v.decoder->Rate());
        SoundBudget budget = v.decoder->BudgetFor(std::clamp<int64_t>(credit, 0, room));
        if (start) budget.work = std::min(budget.work, fast ? SOUND_FAST_START_WORK : SOUND_START_WORK);
        if (cpuHeld_)
            budget.cpuNs =
                start ? (fast ? kFastStartCpuNs : kStartCpuNs) : kUpdateCpuNs + kPlayedFrameCpuNs * played;
        const int read =
            v.decoder->Read(v.staging.data() + v.staged, static_cast<int>(room * frameBytes), v.loop, budget);
        v.staged += read;
        v.ended = v.decoder->Ended();
        v.lastRead = {budget, v.decoder->LastRead(), read / frameBytes};
    }
    // Whole buffers are queued; a part of one when no more will come, or when the source has run dry:
    // a moment of sound now rather than a longer silence. The room read into always has a free
    // buffer for what is left after the whole ones.
    const int bufferBytes = v.bufferFrames * frameBytes;
    const ALenum format = frameBytes == 4 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    ALint queued = 0;
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    int taken = 0, added = 0;
    while (!v.freeBuffers.empty()) {
        const int n = std::min(bufferBytes, v.staged - taken);
        if (n <= 0 || (n < bufferBytes && !v.ended && queued > 0)) break;
        const ALuint b = v.freeBuffers.back();
        alGetError(); // what was left from other calls
        alBufferData(b, format, v.staging.data() + taken, n, v.decoder->Rate());
        ALenum error = alGetError();
        if (error == AL_NO_ERROR) {
            alSourceQueueBuffers(v.source, 1, &b);
            error = alGetError();
        }
        if (error != AL_NO_ERROR) {
            // The buffer stays free and its sound staged, for the next refill to queue.
            if (!v.toldRefused)
                Print("sound not queued: " + v.sound->path + ": OpenAL refused a buffer (" +
                      ErrorText(error) + "); tried again each frame");
            v.toldRefused = true;
            break;
        }
        v.freeBuffers.pop_back();
        queued++;
        added++;
        taken += n;
    }
    v.staged -= taken;
    if (v.staged > 0 && taken > 0)
        std::memmove(v.staging.data(), v.staging.data() + taken, static_cast<size_t>(v.staged));
    const SoundStop stop = v.decoder->Stopped();
    if (stop != SoundStop::None && v.sound->stopped == SoundStop::None &&
        v.decoder->Content() == v.sound->content.get()) {
        // Told once: the sound is not played again until its file changes.
        v.sound->stopped = stop;
        Print("sound stopped: " + v.sound->path + ": " + SoundStopText(stop));
    }
    return added;
}

void OpenALDevice::Start(int voice, const std::shared_ptr<TSound>& sound, bool paused) {
    Voice* v = Find(voice);
    if (!v) return;
    Detach(*v);
    v->state = VoiceState::Stopped;
    if (!sound || !sound->Playable()) return;
    v->decoder = std::make_unique<SoundDecoder>(sound->content);
    if (!v->decoder->Ok()) {
        v->decoder.reset();
        return;
    }
    v->sound = sound;
    v->loop = sound->Loops();
    v->ended = false;
    v->toldRefused = false;
    const QueueShape queue = QueueFor(v->decoder->Rate());
    if (v->buffers.size() < static_cast<size_t>(queue.buffers)) {
        std::vector<ALuint> more(static_cast<size_t>(queue.buffers) - v->buffers.size());
        alGetError();
        alGenBuffers(static_cast<ALsizei>(more.size()), more.data());
        // Without them the queue is shorter: played all the same, and heard sooner to run dry.
        if (alGetError() == AL_NO_ERROR) v->buffers.insert(v->buffers.end(), more.begin(), more.end());
    }
    v->bufferFrames = queue.bufferFrames;
    v->freeBuffers.assign(v->buffers.begin(),
                          v->buffers.begin() +
                              std::min<long>(queue.buffers, static_cast<long>(v->buffers.size())));
    v->staging.resize(v->freeBuffers.size() *
                      static_cast<size_t>(v->bufferFrames * 2 * v->decoder->Channels()));
    Refill(*v, 0, true);
    if (paused) {
        v->state = VoiceState::Cued;
    } else {
        alSourcePlay(v->source);
        v->state = VoiceState::Playing;
    }
}

int64_t OpenALDevice::QueueFrames(int rate) {
    const QueueShape queue = QueueFor(rate);
    return int64_t(queue.bufferFrames) * queue.buffers;
}

int64_t OpenALDevice::CatchUpFrames(int rate) {
    return int64_t(kCatchUpBuffers) * ((rate + kBuffersPerSecond - 1) / kBuffersPerSecond);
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
    v->state = VoiceState::Playing;
    // A source that ran dry before it was paused has stopped, its whole queue played: the next
    // update takes the buffers back and starts it again on new ones (played now, it would play
    // that queue again from its first buffer).
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) alSourcePlay(v->source);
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
        const int64_t played = Reclaim(*v) + v->playedUnpaid;
        v->playedUnpaid = 0;
        const int added = Refill(*v, played, false);
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) continue;
        // Not playing: it ran dry (perhaps since the reclaim above), or a failed call never started
        // it. alSourcePlay plays its whole queue from the first buffer: the buffers queued before
        // this refill's, which a stopped source has played, are taken back first.
        alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
        v->playedUnpaid += Reclaim(*v, queued - added);
        alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
        if (queued > 0)
            alSourcePlay(v->source);
        else if (v->ended)
            v->state = VoiceState::Stopped;
    }
}

} // namespace vsm
