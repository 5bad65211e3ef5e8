// OpenALDevice: OpenAL Soft output, each voice's source fed by a thread of its own that decodes its
// sound and keeps its queue full.
#include "OpenALDevice.h"

#include "../System.h"
#include "SoundDecoder.h"
#include "TSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace vsm {

namespace {

// A voice's queue is measured in time, whatever its sound's rate: 0.8 s, 16 buffers of 50 ms. Its
// thread refills each buffer the source has played, so that however long a frame of the game takes,
// the sound goes on. Above 96 kHz its buffers hold kBufferFramesMost frames, and there are more of
// them: a buffer's sound is decoded at once, between two looks at the voice's state.
constexpr int kBuffers = 16;
constexpr int kBuffersPerSecond = 20;
constexpr int kBufferFramesMost = 4800;
// How often a playing voice's thread looks at what its source has played, on a device that plays to
// a sound card: a small part of the queue, so that it is refilled long before it runs dry.
constexpr auto kPoll = std::chrono::milliseconds(20);
// How long a device that closes waits for its voices' threads to end: a thread inside a packet that
// costs seconds is left to end by itself.
constexpr auto kCloseWait = std::chrono::milliseconds(200);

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

const char* ErrorText(ALenum error) {
    switch (error) {
    case AL_INVALID_NAME:
        return "invalid name";
    case AL_INVALID_VALUE:
        return "invalid value";
    case AL_INVALID_ENUM:
        return "invalid enum";
    case AL_INVALID_OPERATION:
        return "invalid operation";
    case AL_OUT_OF_MEMORY:
        return "out of memory";
    }
    return "unknown error";
}

} // namespace

struct OpenALDevice::Handles {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr; // set on a loopback device
};

// What a voice's thread found that the game is to be told, on the frame loop: a sound stopped, or a
// buffer OpenAL refused, with the sound started then.
struct VoiceNews {
    std::shared_ptr<TSound> sound;
    std::shared_ptr<const SoundContent> content; // what was decoded
    SoundStop stop = SoundStop::None;
    ALenum refused = AL_NO_ERROR;
};

// One voice, shared by the game's calls and the voice's thread: everything here is read and written
// under `mu`. The thread holds it only for its OpenAL calls and to hand over what it decoded.
struct OpenALVoice {
    std::mutex mu;
    std::condition_variable wake;    // the thread waits on it for something to do
    std::condition_variable settled; // Settle and the closing device wait on it

    ALuint source = 0;
    std::vector<ALuint> buffers;     // made as the rates it plays need them
    std::vector<ALuint> freeBuffers; // buffers not queued on the source

    // What plays, as the last Start gave it; `generation` counts the starts and stops, so that the
    // thread knows what it decoded for has gone.
    uint64_t generation = 0;
    std::shared_ptr<TSound> sound; // only the game's code looks into it
    std::shared_ptr<const SoundContent> content;
    bool loop = false;
    int bufferFrames = 0; // of a full buffer: 50 ms of the sound, or kBufferFramesMost
    VoiceState state = VoiceState::Idle;
    // The thread will queue nothing more of this start: its sound ended, stopped, or never set up.
    bool finished = false;
    bool toldRefused = false; // that OpenAL refused a buffer, since the start
    std::vector<VoiceNews> news;

    // The thread's waits: poked when there may be something new to do; idle once it found nothing;
    // quit when the voice is destroyed; exited once the thread has let go of everything but this.
    bool poked = false, idle = false, quit = false, exited = false;
    bool poll = false; // look at the source every kPoll while playing

    void Poke() {
        poked = true;
        idle = false;
        wake.notify_one();
    }

    // Tells the thread to end, and deletes the source and its buffers: the thread touches OpenAL no
    // more, whenever its decoding comes back.
    void Quit() {
        const std::lock_guard<std::mutex> lock(mu);
        quit = true;
        Detach();
        news.clear();
        alDeleteSources(1, &source);
        alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        wake.notify_one();
    }

    // Stops the source and takes every buffer back from it, and drops the sound. Rewound, not only
    // stopped: a source that has played nothing since is then initial, and counts none of the
    // buffers queued on it as played (a stopped one may count them all).
    void Detach() {
        alSourceRewind(source);
        alSourcei(source, AL_BUFFER, 0);
        freeBuffers = buffers;
        generation++;
        sound.reset();
        content.reset();
        finished = false;
    }
};

namespace {

// A voice's thread: the decoder it keeps for the voice's current start, and the loop that keeps the
// voice's queue full.
class Feeder {
  public:
    explicit Feeder(OpenALVoice& v) : v_(v) {}

    void Run() {
        std::unique_lock<std::mutex> lock(v_.mu);
        while (!v_.quit) {
            v_.poked = false;
            if (Step(lock) || v_.poked || v_.quit) continue;
            v_.idle = true;
            v_.settled.notify_all();
            const auto woken = [&] { return v_.poked || v_.quit; };
            if (v_.poll && v_.state == VoiceState::Playing && !v_.finished)
                v_.wake.wait_for(lock, kPoll, woken);
            else
                v_.wake.wait(lock, woken);
            v_.idle = false;
        }
        Drop(lock);
        v_.exited = true;
        v_.idle = true;
        v_.settled.notify_all();
    }

  private:
    // Lets the decoder go, outside the lock: freeing a decoder's state takes a moment.
    void Drop(std::unique_lock<std::mutex>& lock) {
        std::unique_ptr<SoundDecoder> old = std::move(decoder_);
        pending_ = 0;
        if (!old) return;
        lock.unlock();
        old.reset();
        lock.lock();
    }

    // One step of keeping the queue full; false when there was nothing to do.
    bool Step(std::unique_lock<std::mutex>& lock) {
        if (generation_ != v_.generation) {
            // A new start, or a stop: what was decoded for the last one is thrown away.
            generation_ = v_.generation;
            Drop(lock);
            ended_ = false;
            setUp_ = v_.content != nullptr;
            return true;
        }
        if (v_.state != VoiceState::Cued && v_.state != VoiceState::Playing) return false;
        if (setUp_) return SetUp(lock);
        if (!decoder_) return false;
        bool progressed = false;
        const bool playing = v_.state == VoiceState::Playing;
        if (playing) progressed = Reclaim() > 0;
        const int added = Queue();
        progressed = progressed || added > 0;
        if (ended_ && pending_ == 0 && !v_.finished) {
            v_.finished = true;
            progressed = true;
        }
        if (playing && PlayIfStopped(added)) progressed = true;
        if (ended_ || pending_ > 0 || v_.freeBuffers.empty()) return progressed;
        return Decode(lock);
    }

    bool SetUp(std::unique_lock<std::mutex>& lock) {
        setUp_ = false;
        const std::shared_ptr<const SoundContent> content = v_.content;
        const uint64_t generation = generation_;
        lock.unlock();
        auto made = std::make_unique<SoundDecoder>(content);
        lock.lock();
        decoder_ = std::move(made);
        if (generation != v_.generation) return true; // dropped at the next step
        if (!decoder_->Ok()) {
            decoder_.reset();
            v_.finished = true;
            return true;
        }
        loop_ = v_.loop;
        bufferBytes_ = v_.bufferFrames * 2 * decoder_->Channels();
        pcm_.resize(static_cast<size_t>(bufferBytes_));
        return true;
    }

    // Decodes a buffer's sound, outside the lock: a packet of a costly song may take seconds, and the
    // game's calls on the voice go on meanwhile.
    bool Decode(std::unique_lock<std::mutex>& lock) {
        const uint64_t generation = generation_;
        lock.unlock();
        const int n = decoder_->Read(pcm_.data(), bufferBytes_, loop_);
        const bool ended = decoder_->Ended();
        const SoundStop stop = decoder_->Stopped();
        lock.lock();
        if (generation != v_.generation) return true; // dropped at the next step
        pending_ = n;
        ended_ = ended;
        if (stop != SoundStop::None) v_.news.push_back({v_.sound, v_.content, stop, AL_NO_ERROR});
        return true;
    }

    // Takes back the buffers the source has played, at most `most` of them; returns how many.
    int Reclaim(int most = 1 << 30) {
        ALint processed = 0;
        alGetSourcei(v_.source, AL_BUFFERS_PROCESSED, &processed);
        processed = std::min(processed, most);
        for (int i = 0; i < processed; i++) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v_.source, 1, &b);
            v_.freeBuffers.push_back(b);
        }
        return std::max(processed, 0);
    }

    // Queues what was decoded: a whole buffer, or the last part of a sound that ended. A buffer
    // OpenAL refuses stays free and the sound decoded for it is kept, to be queued at a later step,
    // and the game is told once a start. Returns the buffers queued.
    int Queue() {
        if (pending_ == 0 || v_.freeBuffers.empty()) return 0;
        const ALuint b = v_.freeBuffers.back();
        const ALenum format = decoder_->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alGetError(); // what was left from other calls
        alBufferData(b, format, pcm_.data(), pending_, decoder_->Rate());
        ALenum error = alGetError();
        if (error == AL_NO_ERROR) {
            alSourceQueueBuffers(v_.source, 1, &b);
            error = alGetError();
        }
        if (error != AL_NO_ERROR) {
            if (!v_.toldRefused) v_.news.push_back({v_.sound, v_.content, SoundStop::None, error});
            v_.toldRefused = true;
            return 0;
        }
        v_.freeBuffers.pop_back();
        pending_ = 0;
        return 1;
    }

    // Plays a playing voice's source that is not playing: it never began (its queue was empty when
    // it was resumed), or it ran dry. alSourcePlay plays its whole queue from the first buffer: the
    // buffers queued before this step's, which a stopped source has played, are taken back first.
    bool PlayIfStopped(int added) {
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(v_.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return false;
        alGetSourcei(v_.source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED) Reclaim(queued - added);
        alGetSourcei(v_.source, AL_BUFFERS_QUEUED, &queued);
        if (queued == 0) return false;
        alSourcePlay(v_.source);
        return true;
    }

    OpenALVoice& v_;
    uint64_t generation_ = 0;
    bool setUp_ = false; // the start's decoder is still to be made
    std::unique_ptr<SoundDecoder> decoder_;
    bool loop_ = false;
    bool ended_ = false; // the decoder gives nothing more
    int bufferBytes_ = 0;
    std::vector<char> pcm_;
    int pending_ = 0; // bytes of pcm_ decoded and not queued
};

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
    d->loopback_ = true;
    return d;
}

OpenALDevice::OpenALDevice() : al_(std::make_unique<Handles>()) {}

OpenALDevice::~OpenALDevice() {
    alcMakeContextCurrent(al_->context);
    for (auto& [id, e] : voices_)
        e.voice->Quit();
    // Each thread ends as soon as it is woken, unless it is decoding: it then ends once its decoding
    // comes back, its voice and decoder its own, and never touches OpenAL again.
    const auto until = std::chrono::steady_clock::now() + kCloseWait;
    for (auto& [id, e] : voices_) {
        OpenALVoice& v = *e.voice;
        std::unique_lock<std::mutex> lock(v.mu);
        const bool exited = v.settled.wait_until(lock, until, [&] { return v.exited; });
        lock.unlock();
        if (exited)
            e.thread.join();
        else
            e.thread.detach();
    }
    voices_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(al_->context);
    alcCloseDevice(al_->device);
}

void OpenALDevice::RenderLoopback(int16_t* out, int frames) {
    if (!al_->render || frames <= 0) return;
    Settle();
    al_->render(al_->device, out, frames);
}

void OpenALDevice::Settle() {
    for (auto& [id, e] : voices_) {
        const std::lock_guard<std::mutex> lock(e.voice->mu);
        e.voice->Poke();
    }
    for (auto& [id, e] : voices_) {
        OpenALVoice& v = *e.voice;
        std::unique_lock<std::mutex> lock(v.mu);
        v.settled.wait(lock, [&] { return (v.idle && !v.poked) || v.exited; });
    }
}

void OpenALDevice::SettleForTests() {
    if (loopback_) Settle();
}

OpenALVoice* OpenALDevice::Find(int voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : it->second.voice.get();
}

int OpenALDevice::CreateVoice() {
    auto v = std::make_shared<OpenALVoice>();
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
    v->poll = !loopback_;
    Entry e{v, {}};
    try {
        // The thread holds the voice: it outlives the device when its decoding does.
        e.thread = std::thread([v] { Feeder(*v).Run(); });
    } catch (const std::system_error&) {
        alDeleteSources(1, &v->source);
        alDeleteBuffers(static_cast<ALsizei>(v->buffers.size()), v->buffers.data());
        return -1;
    }
    const int id = nextVoice_++;
    voices_.emplace(id, std::move(e));
    return id;
}

void OpenALDevice::DestroyVoice(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.voice->Quit();
    // Never waited for here: the game's frame would wait for a packet that may take seconds.
    it->second.thread.detach();
    voices_.erase(it);
}

void OpenALDevice::Start(int voice, const std::shared_ptr<TSound>& sound, bool paused) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    const std::lock_guard<std::mutex> lock(v->mu);
    v->Detach();
    v->state = VoiceState::Stopped;
    if (!sound || !sound->Playable()) return;
    v->sound = sound;
    v->content = sound->content;
    v->loop = sound->Loops();
    v->toldRefused = false;
    const QueueShape queue = QueueFor(sound->rate);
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
    v->state = paused ? VoiceState::Cued : VoiceState::Playing;
    v->Poke();
}

int64_t OpenALDevice::QueueFrames(int rate) {
    const QueueShape queue = QueueFor(rate);
    return int64_t(queue.bufferFrames) * queue.buffers;
}

void OpenALDevice::Pause(int voice) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    const std::lock_guard<std::mutex> lock(v->mu);
    if (v->state != VoiceState::Playing) return;
    alSourcePause(v->source);
    v->state = VoiceState::Paused;
}

void OpenALDevice::Resume(int voice) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    const std::lock_guard<std::mutex> lock(v->mu);
    if (v->state != VoiceState::Paused && v->state != VoiceState::Cued) return;
    v->state = VoiceState::Playing;
    // A source that ran dry before it was paused has stopped, its whole queue played: its thread
    // takes the buffers back and starts it again on new ones (played now, it would play that queue
    // again from its first buffer). So does one whose thread has queued nothing yet.
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
    if (state != AL_STOPPED && queued > 0) alSourcePlay(v->source);
    v->Poke();
}

void OpenALDevice::Stop(int voice) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    const std::lock_guard<std::mutex> lock(v->mu);
    v->Detach();
    v->state = VoiceState::Stopped;
    v->Poke();
}

void OpenALDevice::SetVolume(int voice, float gain) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    if (!(gain >= 0)) gain = 0; // also NaN
    const std::lock_guard<std::mutex> lock(v->mu);
    alSourcef(v->source, AL_GAIN, std::min(gain, 1.0f));
}

bool OpenALDevice::Playing(int voice) {
    SettleForTests();
    OpenALVoice* v = Find(voice);
    if (!v) return false;
    {
        const std::lock_guard<std::mutex> lock(v->mu);
        if (v->state != VoiceState::Playing) return false;
        if (!v->finished) return true;
        ALint queued = 0, processed = 0;
        alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
        if (processed < queued) return true;
        v->state = VoiceState::Stopped;
    }
    // Why it ended, if it was stopped, is told before anyone hears that it did.
    TellNews();
    return false;
}

void OpenALDevice::Update() {
    SettleForTests();
    TellNews();
}

void OpenALDevice::TellNews() {
    std::vector<VoiceNews> news;
    for (auto& [id, e] : voices_) {
        const std::lock_guard<std::mutex> lock(e.voice->mu);
        news.insert(news.end(), std::make_move_iterator(e.voice->news.begin()),
                    std::make_move_iterator(e.voice->news.end()));
        e.voice->news.clear();
    }
    for (const VoiceNews& n : news) {
        if (!n.sound) continue;
        if (n.refused != AL_NO_ERROR)
            Print("sound not queued: " + n.sound->path + ": OpenAL refused a buffer (" +
                  ErrorText(n.refused) + "); tried again until it takes it");
        // Told once: the sound is not played again until its file changes. A sound looked at anew
        // since is not what was stopped.
        if (n.stop != SoundStop::None && n.sound->stopped == SoundStop::None &&
            n.sound->content == n.content) {
            n.sound->stopped = n.stop;
            Print("sound stopped: " + n.sound->path + ": " + SoundStopText(n.stop));
        }
    }
}

} // namespace vsm
