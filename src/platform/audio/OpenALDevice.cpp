// OpenALDevice: OpenAL Soft output, each voice's source fed by a thread of its own while it has sound
// to decode, and a sound played once decoded as it loads, up to a queue's length.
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
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vsm {

namespace {

// A voice's queue is measured in time, whatever its sound's rate: 0.8 s, 16 buffers of 50 ms. Its
// thread refills each buffer the source has played, so that however long a frame of the game takes,
// the sound goes on. Above 96 kHz its buffers hold kBufferFramesMost frames, and there are more of
// them: a buffer's sound is decoded at once, between two looks at the voice's state.
constexpr int kBuffersPerSecond = 20;
// The queue the decoder's cost rule gives its credit for (SOUND_QUEUE_SECONDS).
constexpr int kBuffers = static_cast<int>(SOUND_QUEUE_SECONDS * kBuffersPerSecond + 0.5);
static_assert(kBuffers == 16, "0.8 s of 50-ms buffers");
constexpr int kBufferFramesMost = 4800;
// How often a playing voice's thread looks at what its source has played, on a device that plays to
// a sound card: once a buffer's length, so that a buffer is refilled about as soon as it is played
// and the queue is always nearly full.
constexpr auto kPoll = std::chrono::milliseconds(1000 / kBuffersPerSecond);
// How long a device that closes waits for its voices' threads to end, all of them together: a thread
// inside a packet that costs seconds is left to end by itself.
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

// A sound's first queue of sound (0.8 s, or all of it), decoded beside the game as the sound loaded.
struct SoundHead {
    std::vector<char> pcm; // interleaved signed 16-bit
    int channels = 0;
    int rate = 0;
    bool whole = false; // the sound ends inside it
};

// The head of one sound as it was looked at: null while it is being decoded, and when it could not be.
struct HeadEntry {
    std::weak_ptr<const SoundContent> content;
    std::shared_ptr<const SoundHead> head;
};

// Why a thread stopped a sound as it was looked at, kept so that no other voice decodes it again.
struct Verdict {
    std::weak_ptr<const SoundContent> content;
    SoundStop stop = SoundStop::None;
};

// Whether the weak pointer leads to that content (false once the content is gone).
bool Is(const std::weak_ptr<const SoundContent>& weak, const SoundContent* content) {
    const std::shared_ptr<const SoundContent> held = weak.lock();
    return held && held.get() == content;
}

// Fills the voice's last free buffer with `bytes` of 16-bit sound and queues it on the source, taking
// it off the free ones; the error OpenAL gave when it refused either, the buffer then left free. The
// error is cleared first: nothing another holder of the lock left is read as this call's.
ALenum QueueBuffer(ALuint source, std::vector<ALuint>& freeBuffers, int channels, const void* pcm, int bytes,
                   int rate) {
    const ALuint b = freeBuffers.back();
    alGetError();
    alBufferData(b, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm, bytes, rate);
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        alSourceQueueBuffers(source, 1, &b);
        error = alGetError();
    }
    if (error == AL_NO_ERROR) freeBuffers.pop_back();
    return error;
}

} // namespace

// What a voice's thread found that the game is to be told, on the frame loop: a sound stopped, or a
// buffer OpenAL refused, with the sound started then and the content it was decoding.
struct VoiceNews {
    std::shared_ptr<TSound> sound;
    std::shared_ptr<const SoundContent> content;
    SoundStop stop = SoundStop::None;
    ALenum refused = AL_NO_ERROR;
};

// What the device and its voices' threads share, held by each of them: it outlives the device while a
// thread still decodes. Everything here and in every voice is read and written under `mu`, and every
// OpenAL call is made under it with the error it leaves read before it is let go, so no thread takes
// another's error for its own.
struct OpenALShared {
    std::mutex mu;
    ALCdevice* device = nullptr; // null once the device is closed
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr; // set on a loopback device
    bool lost = false;                       // the device disconnected: nothing more is queued or played
    std::vector<VoiceNews> news;
    std::vector<Verdict> verdicts;
    // The contents a thread is decoding right now, outside the lock: a sound is decoded by one thread
    // at a time, so a song dropped and started again, each of whose packets costs seconds, is not
    // decoded by one more thread each time. `decoded` is told when one is done, and at every poke.
    std::vector<const SoundContent*> decoding;
    std::condition_variable decoded;
    int threads = 0; // voices' threads running
    std::condition_variable threadEnded;
    // Heads of sounds played once, and those still to be decoded by the thread that decodes them.
    std::vector<HeadEntry> heads;
    std::deque<std::shared_ptr<const SoundContent>> toPrepare;
    bool preparing = false;
    std::condition_variable prepared;

    // Whether the device still plays; asked under the lock, so never of a closed device.
    bool Connected() {
        if (!device) return false;
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
        alcGetError(device);
        return connected != ALC_FALSE;
    }
    SoundStop VerdictOn(const SoundContent* content) const {
        for (const Verdict& v : verdicts)
            if (Is(v.content, content)) return v.stop;
        return SoundStop::None;
    }
    void Judge(const std::shared_ptr<const SoundContent>& content, SoundStop stop) {
        verdicts.erase(std::remove_if(verdicts.begin(), verdicts.end(),
                                      [](const Verdict& v) { return v.content.expired(); }),
                       verdicts.end());
        if (VerdictOn(content.get()) == SoundStop::None) verdicts.push_back({content, stop});
    }
    bool Decoding(const SoundContent* content) const {
        return std::find(decoding.begin(), decoding.end(), content) != decoding.end();
    }
    void DoneDecoding(const SoundContent* content) {
        decoding.erase(std::find(decoding.begin(), decoding.end(), content));
        decoded.notify_all();
    }
    HeadEntry* HeadOf(const SoundContent* content) {
        for (HeadEntry& e : heads)
            if (Is(e.content, content)) return &e;
        return nullptr;
    }
};

// What a voice's thread keeps of the start it decodes for: only the thread that runs for the voice
// touches it, and a thread that ends leaves it for the next (a paused song goes on where it was).
struct Feed {
    uint64_t generation = 0;
    bool setUp = false; // the start's decoder is still to be made
    std::shared_ptr<TSound> sound;
    std::shared_ptr<const SoundContent> content;
    std::unique_ptr<SoundDecoder> decoder;
    bool loop = false;
    bool ended = false; // the decoder gives nothing more
    int bufferBytes = 0;
    std::vector<char> pcm;
    int pending = 0;        // bytes of pcm decoded and not queued
    int64_t skipFrames = 0; // frames the start queued from the head, decoded again and passed over
};

// One voice, shared by the game's calls and the voice's thread, under the shared lock.
struct OpenALVoice {
    explicit OpenALVoice(std::shared_ptr<OpenALShared> shared) : shared(std::move(shared)) {}

    std::shared_ptr<OpenALShared> shared;
    std::condition_variable wake;    // the thread waits on it for something to do
    std::condition_variable settled; // Settle waits on it

    ALuint source = 0;
    std::vector<ALuint> buffers;     // made as the rates it plays need them
    std::vector<ALuint> freeBuffers; // buffers of the start's queue not queued on the source

    // What plays, as the last Start gave it; `generation` counts the starts and stops, so that the
    // thread knows what it decoded for has gone.
    uint64_t generation = 0;
    std::shared_ptr<TSound> sound; // only the game's code looks into it
    std::shared_ptr<const SoundContent> content;
    bool loop = false;
    int bufferFrames = 0;   // of a full buffer: 50 ms of the sound, or kBufferFramesMost
    int64_t headFrames = 0; // of this start, queued by Start from the sound's head
    VoiceState state = VoiceState::Idle;
    // Nothing more will be queued of this start: its sound ended, stopped, or never set up.
    bool finished = false;
    bool toldRefused = false; // that OpenAL refused a buffer, since the start

    // The thread's waits: poked when there may be something new to do; idle while it waits or has
    // none; running while it has one; quit when the voice is destroyed.
    bool poked = false, idle = true, running = false, quit = false;
    bool poll = false; // look at the source every kPoll while playing
    Feed feed;

    void Poke() {
        poked = true;
        wake.notify_one();
        shared->decoded.notify_all();
    }

    // Stops the source and takes every buffer back from it, and drops the sound. Rewound, not only
    // stopped: a source that has played nothing since is then initial, and counts none of the
    // buffers queued on it as played (a stopped one may count them all). Only a start gives the
    // voice buffers to queue again.
    void Detach() {
        alSourceRewind(source);
        alSourcei(source, AL_BUFFER, 0);
        alGetError();
        freeBuffers.clear();
        generation++;
        sound.reset();
        content.reset();
        headFrames = 0;
        finished = false;
    }

    // Tells the thread to end, and deletes the source and its buffers: the thread touches OpenAL no
    // more, whenever its decoding comes back.
    void Quit() {
        quit = true;
        Detach();
        state = VoiceState::Stopped;
        alDeleteSources(1, &source);
        alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        alGetError();
        Poke();
    }

    // Whether the thread waits for the source to play more: a playing voice with sound still to come.
    bool Waits() const { return state == VoiceState::Playing && !finished && !shared->lost && !quit; }
};

namespace {

// A voice's thread: keeps the voice's queue full while it has sound to decode, and ends when it has
// none (a new start, a resume or a poke of a voice that has none starts another).
class Feeder {
  public:
    explicit Feeder(OpenALVoice& v) : v_(v), s_(*v.shared), f_(v.feed) {}

    void Run() {
        std::unique_lock<std::mutex> lock(s_.mu);
        for (;;) {
            if (!v_.quit) {
                v_.poked = false;
                if (Step(lock) || v_.poked) continue;
                if (v_.Waits()) {
                    v_.idle = true;
                    v_.settled.notify_all();
                    const auto woken = [&] { return v_.poked || v_.quit; };
                    if (v_.poll)
                        v_.wake.wait_for(lock, kPoll, woken);
                    else
                        v_.wake.wait(lock, woken);
                    v_.idle = false;
                    continue;
                }
            }
            // A destroyed voice's decoder is let go by its thread, outside the lock.
            if (v_.quit && f_.decoder) {
                Drop(lock);
                continue;
            }
            break;
        }
        v_.running = false;
        v_.idle = true;
        s_.threads--;
        v_.settled.notify_all();
        s_.threadEnded.notify_all();
    }

  private:
    // Lets the decoder go, outside the lock: freeing a decoder's state takes a moment.
    void Drop(std::unique_lock<std::mutex>& lock) {
        std::unique_ptr<SoundDecoder> old = std::move(f_.decoder);
        f_.pending = 0;
        f_.sound.reset();
        f_.content.reset();
        if (!old) return;
        lock.unlock();
        old.reset();
        lock.lock();
    }

    // One step of keeping the queue full; false when there was nothing to do.
    bool Step(std::unique_lock<std::mutex>& lock) {
        if (f_.generation != v_.generation) {
            // A new start, or a stop: what was decoded for the last one is thrown away.
            Drop(lock);
            f_.generation = v_.generation;
            f_.ended = false;
            f_.setUp = v_.content != nullptr && !v_.finished;
            f_.skipFrames = v_.headFrames;
            return true;
        }
        if (s_.lost) return false;
        if (v_.state != VoiceState::Cued && v_.state != VoiceState::Playing) return false;
        if (f_.setUp) return SetUp(lock);
        bool progressed = false;
        const bool playing = v_.state == VoiceState::Playing;
        if (playing) progressed = Reclaim() > 0;
        const int added = f_.decoder ? Queue() : 0;
        progressed = progressed || added > 0;
        if (f_.decoder && f_.ended && f_.pending == 0 && !v_.finished) {
            v_.finished = true;
            progressed = true;
        }
        if (playing && PlayIfStopped(added)) progressed = true;
        if (v_.finished && f_.decoder) {
            Drop(lock);
            return true;
        }
        if (!f_.decoder || f_.ended || f_.pending > 0 || v_.freeBuffers.empty()) return progressed;
        return Decode(lock);
    }

    // Waits while another thread decodes the same sound; false when the voice moved on meanwhile.
    bool AwaitTurn(std::unique_lock<std::mutex>& lock) {
        const uint64_t generation = f_.generation;
        s_.decoded.wait(
            lock, [&] { return generation != v_.generation || v_.quit || !s_.Decoding(f_.content.get()); });
        return generation == v_.generation && !v_.quit;
    }

    // A sound some thread stopped is decoded no more: this start ends, and the game is told (once)
    // that it was stopped.
    bool Judged() {
        const SoundStop stop = s_.VerdictOn(f_.content.get());
        if (stop == SoundStop::None) return false;
        s_.news.push_back({f_.sound, f_.content, stop, AL_NO_ERROR});
        f_.ended = true;
        f_.pending = 0;
        return true;
    }

    // What a decoder found that stops its sound is kept and told, whatever the game did to the voice
    // meanwhile: the game may have dropped or restarted it while a packet took seconds.
    // A sound found too costly or soundless is so for every voice; a file changed as it played may
    // be put back as it was, and then plays again.
    void Tell(SoundStop stop) {
        if (stop == SoundStop::None) return;
        if (stop != SoundStop::FileChanged) s_.Judge(f_.content, stop);
        s_.news.push_back({f_.sound, f_.content, stop, AL_NO_ERROR});
    }

    bool SetUp(std::unique_lock<std::mutex>& lock) {
        f_.setUp = false;
        f_.sound = v_.sound;
        f_.content = v_.content;
        const uint64_t generation = f_.generation;
        if (!AwaitTurn(lock)) return true;
        if (Judged()) {
            v_.finished = true;
            return true;
        }
        const std::shared_ptr<const SoundContent> content = f_.content;
        s_.decoding.push_back(content.get());
        lock.unlock();
        auto made = std::make_unique<SoundDecoder>(content);
        const SoundStop stop = made->Stopped();
        lock.lock();
        s_.DoneDecoding(content.get());
        Tell(stop);
        f_.decoder = std::move(made);
        if (generation != v_.generation || v_.quit) return true; // dropped at the next step
        if (!f_.decoder->Ok()) {
            Drop(lock);
            v_.finished = true;
            return true;
        }
        f_.loop = v_.loop;
        f_.bufferBytes = v_.bufferFrames * 2 * f_.decoder->Channels();
        f_.pcm.resize(static_cast<size_t>(f_.bufferBytes));
        return true;
    }

    // Decodes a buffer's sound, outside the lock: a packet of a costly song may take seconds, and the
    // game's calls on the voice go on meanwhile. The frames a start queued from the sound's head are
    // decoded again and passed over.
    bool Decode(std::unique_lock<std::mutex>& lock) {
        const uint64_t generation = f_.generation;
        if (!AwaitTurn(lock)) return true;
        if (Judged()) return true;
        const int frameBytes = 2 * f_.decoder->Channels();
        const bool skipping = f_.skipFrames > 0;
        const int want = skipping
                             ? static_cast<int>(std::min<int64_t>(f_.bufferBytes, f_.skipFrames * frameBytes))
                             : f_.bufferBytes;
        const std::shared_ptr<const SoundContent> content = f_.content;
        s_.decoding.push_back(content.get());
        lock.unlock();
        const int n = f_.decoder->Read(f_.pcm.data(), want, f_.loop);
        const bool ended = f_.decoder->Ended();
        const SoundStop stop = f_.decoder->Stopped();
        lock.lock();
        s_.DoneDecoding(content.get());
        Tell(stop);
        if (generation != v_.generation || v_.quit) return true; // dropped at the next step
        f_.ended = ended;
        if (skipping)
            f_.skipFrames = n > 0 ? f_.skipFrames - n / frameBytes : 0;
        else
            f_.pending = n;
        return true;
    }

    // Takes back the buffers the source has played, at most `most` of them; returns how many.
    int Reclaim(int most = 1 << 30) {
        ALint processed = 0;
        alGetSourcei(v_.source, AL_BUFFERS_PROCESSED, &processed);
        processed = std::min(processed, most);
        int taken = 0;
        alGetError(); // what a careless caller left is not this unqueue's
        for (int i = 0; i < processed; i++) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v_.source, 1, &b);
            if (alGetError() != AL_NO_ERROR) break;
            v_.freeBuffers.push_back(b);
            taken++;
        }
        alGetError();
        return taken;
    }

    // Queues what was decoded: a whole buffer, or the last part of a sound that ended. A buffer
    // OpenAL refuses stays free and the sound decoded for it is kept, to be queued at a later step,
    // and the game is told once a start. Returns the buffers queued.
    int Queue() {
        if (f_.pending == 0 || v_.freeBuffers.empty()) return 0;
        const ALenum error = QueueBuffer(v_.source, v_.freeBuffers, f_.decoder->Channels(), f_.pcm.data(),
                                         f_.pending, f_.decoder->Rate());
        if (error != AL_NO_ERROR) {
            if (!v_.toldRefused) s_.news.push_back({f_.sound, f_.content, SoundStop::None, error});
            v_.toldRefused = true;
            return 0;
        }
        f_.pending = 0;
        return 1;
    }

    // Plays a playing voice's source that is not playing: it never began (its queue was empty when
    // it was resumed), or it ran dry. alSourcePlay plays its whole queue from the first buffer: the
    // buffers queued before this step's, which a stopped source has played, are taken back first.
    // True only when the source then plays: one that will not (its device gone) is tried again at the
    // next look, and a device that went away is seen here. A source that ran dry with sound still to
    // come, played again, is a break the player heard: its decoder is told.
    bool PlayIfStopped(int added) {
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(v_.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return false;
        const bool ranDry = state == AL_STOPPED && (added > 0 || !v_.finished);
        alGetSourcei(v_.source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED) Reclaim(queued - added);
        alGetSourcei(v_.source, AL_BUFFERS_QUEUED, &queued);
        if (queued == 0) return false;
        alSourcePlay(v_.source);
        alGetSourcei(v_.source, AL_SOURCE_STATE, &state);
        alGetError();
        if (state == AL_PLAYING) {
            if (ranDry && f_.decoder) f_.decoder->RanDry();
            return true;
        }
        if (!s_.Connected()) s_.lost = true;
        return false;
    }

    OpenALVoice& v_;
    OpenALShared& s_;
    Feed& f_;
};

// Gives the voice a thread when it has none; false when none can be started.
bool EnsureThread(const std::shared_ptr<OpenALVoice>& v) {
    v->Poke();
    if (v->running) return true;
    try {
        // The thread holds the voice: it outlives the device when its decoding does.
        std::thread([v] { Feeder(*v).Run(); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    v->running = true;
    v->idle = false;
    v->shared->threads++;
    return true;
}

// Decodes a sound's first queue of sound; null when it cannot be, or its decoder stopped it (its
// voice's thread then stops it again, and tells why).
std::shared_ptr<const SoundHead> DecodeHead(const std::shared_ptr<const SoundContent>& content) {
    SoundDecoder decoder(content);
    if (!decoder.Ok()) return nullptr;
    auto head = std::make_shared<SoundHead>();
    head->channels = decoder.Channels();
    head->rate = decoder.Rate();
    head->pcm.resize(static_cast<size_t>(OpenALDevice::QueueFrames(head->rate) * 2 * head->channels));
    const int n = decoder.Read(head->pcm.data(), static_cast<int>(head->pcm.size()), false);
    if (decoder.Stopped() != SoundStop::None || n <= 0) return nullptr;
    head->pcm.resize(static_cast<size_t>(n));
    head->pcm.shrink_to_fit();
    head->whole = decoder.Ended();
    return head;
}

// The thread that decodes the heads handed to it, one after another; it ends when none is left.
void Prepare(const std::shared_ptr<OpenALShared>& s) {
    std::unique_lock<std::mutex> lock(s->mu);
    while (!s->toPrepare.empty() && s->device) {
        const std::shared_ptr<const SoundContent> content = std::move(s->toPrepare.front());
        s->toPrepare.pop_front();
        lock.unlock();
        std::shared_ptr<const SoundHead> head = DecodeHead(content);
        lock.lock();
        if (HeadEntry* e = s->HeadOf(content.get())) e->head = std::move(head);
    }
    s->preparing = false;
    s->prepared.notify_all();
}

// Sounds played once and held in memory have their head decoded as they load: the game's effects and
// voices, which must be heard from the frame they are asked in. A song, looped and maybe read from a
// player's file as it plays, is left to its voice's thread.
bool HasHead(const TSound& sound) {
    return !sound.Loops() && sound.content && sound.content->source && sound.content->blocks.empty() &&
           sound.Playable();
}

// Hands the sound's head to be decoded, once for each content.
void AskForHead(const std::shared_ptr<OpenALShared>& s, const std::shared_ptr<const SoundContent>& content) {
    if (s->HeadOf(content.get())) return;
    s->heads.erase(std::remove_if(s->heads.begin(), s->heads.end(),
                                  [](const HeadEntry& e) { return e.content.expired(); }),
                   s->heads.end());
    s->heads.push_back({content, nullptr});
    s->toPrepare.push_back(content);
    if (s->preparing) return;
    try {
        std::thread([s] { Prepare(s); }).detach();
        s->preparing = true;
    } catch (const std::system_error&) {
        s->toPrepare.clear(); // played by its voices' threads, as a song is
    }
}

// Queues what the head holds on the voice's free buffers; returns the frames queued. A buffer OpenAL
// refuses ends it there: the voice's thread queues the rest, and tells a refusal.
int64_t QueueHead(OpenALVoice& v, const SoundHead& head) {
    const int frameBytes = 2 * head.channels;
    const size_t bufferBytes = static_cast<size_t>(v.bufferFrames) * frameBytes;
    size_t at = 0;
    while (at < head.pcm.size() && !v.freeBuffers.empty()) {
        const size_t n = std::min(bufferBytes, head.pcm.size() - at);
        if (QueueBuffer(v.source, v.freeBuffers, head.channels, head.pcm.data() + at, static_cast<int>(n),
                        head.rate) != AL_NO_ERROR)
            break;
        at += n;
    }
    v.finished = head.whole && at == head.pcm.size();
    return static_cast<int64_t>(at / frameBytes);
}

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
    d->shared_->device = device;
    d->shared_->context = context;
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
    d->shared_->device = device;
    d->shared_->context = context;
    d->shared_->render = render;
    d->loopback_ = true;
    return d;
}

OpenALDevice::OpenALDevice() : shared_(std::make_shared<OpenALShared>()) {}

OpenALDevice::~OpenALDevice() {
    OpenALShared& s = *shared_;
    alcMakeContextCurrent(s.context);
    std::unique_lock<std::mutex> lock(s.mu);
    for (auto& [id, v] : voices_)
        v->Quit();
    s.toPrepare.clear();
    // Each thread ends as soon as it is woken, unless it is decoding: it then ends once its decoding
    // comes back, its voice and decoder its own, and never touches OpenAL again. One wait for all.
    const auto until = std::chrono::steady_clock::now() + kCloseWait;
    s.threadEnded.wait_until(lock, until, [&] { return s.threads == 0; });
    s.prepared.wait_until(lock, until, [&] { return !s.preparing; });
    ALCdevice* device = s.device;
    s.device = nullptr;
    lock.unlock();
    voices_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(device);
}

void OpenALDevice::RenderLoopback(int16_t* out, int frames) {
    if (!shared_->render || frames <= 0) return;
    Settle();
    shared_->render(shared_->device, out, frames);
}

void OpenALDevice::Settle() {
    OpenALShared& s = *shared_;
    std::unique_lock<std::mutex> lock(s.mu);
    for (auto& [id, v] : voices_)
        if (v->running) v->Poke();
    for (auto& [id, v] : voices_) {
        OpenALVoice& voice = *v;
        voice.settled.wait(lock, [&] { return !voice.running || (voice.idle && !voice.poked); });
    }
    s.prepared.wait(lock, [&] { return !s.preparing; });
}

void OpenALDevice::SettleForTests() {
    if (loopback_) Settle();
}

OpenALVoice* OpenALDevice::Find(int voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : it->second.get();
}

int OpenALDevice::CreateVoice() {
    auto v = std::make_shared<OpenALVoice>(shared_);
    const std::lock_guard<std::mutex> lock(shared_->mu);
    alGetError();
    alGenSources(1, &v->source);
    if (alGetError() != AL_NO_ERROR) return -1;
    v->buffers.resize(kBuffers);
    alGenBuffers(kBuffers, v->buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &v->source);
        alGetError();
        return -1;
    }
    // Plain stereo playback: the listener sits on the source.
    alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v->source, AL_POSITION, 0, 0, 0);
    alSourcef(v->source, AL_ROLLOFF_FACTOR, 0);
    alGetError();
    v->poll = !loopback_;
    const int id = nextVoice_++;
    voices_.emplace(id, std::move(v));
    return id;
}

void OpenALDevice::DestroyVoice(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    {
        const std::lock_guard<std::mutex> lock(shared_->mu);
        it->second->Quit();
    }
    // Never waited for here: the game's frame would wait for a packet that may take seconds.
    voices_.erase(it);
}

void OpenALDevice::Start(int voice, const std::shared_ptr<TSound>& sound, bool paused) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    const std::shared_ptr<OpenALVoice>& vp = it->second;
    OpenALVoice& v = *vp;
    OpenALShared& s = *shared_;
    const std::lock_guard<std::mutex> lock(s.mu);
    v.Detach();
    v.state = VoiceState::Stopped;
    if (v.running) v.Poke(); // its thread lets the last start's decoder go
    if (!sound || !sound->Playable() || s.lost) return;
    v.sound = sound;
    v.content = sound->content;
    v.loop = sound->Loops();
    v.toldRefused = false;
    const QueueShape queue = QueueFor(sound->rate);
    if (v.buffers.size() < static_cast<size_t>(queue.buffers)) {
        std::vector<ALuint> more(static_cast<size_t>(queue.buffers) - v.buffers.size());
        alGetError();
        alGenBuffers(static_cast<ALsizei>(more.size()), more.data());
        // Without them the queue is shorter: played all the same, and heard sooner to run dry.
        if (alGetError() == AL_NO_ERROR) v.buffers.insert(v.buffers.end(), more.begin(), more.end());
    }
    v.bufferFrames = queue.bufferFrames;
    v.freeBuffers.assign(v.buffers.begin(),
                         v.buffers.begin() +
                             std::min<long>(queue.buffers, static_cast<long>(v.buffers.size())));
    v.state = paused ? VoiceState::Cued : VoiceState::Playing;
    bool playing = false;
    if (HasHead(*sound)) {
        const HeadEntry* e = s.HeadOf(v.content.get());
        if (!e) AskForHead(shared_, v.content);
        if (e && e->head && e->head->rate == sound->rate) {
            v.headFrames = QueueHead(v, *e->head);
            if (!paused && v.headFrames > 0) {
                ALint state = AL_STOPPED;
                alSourcePlay(v.source);
                alGetSourcei(v.source, AL_SOURCE_STATE, &state);
                alGetError();
                playing = state == AL_PLAYING;
            }
        }
    }
    // A sound whose head was all of it needs no thread, once its source plays.
    if (v.finished && (paused || playing)) return;
    if (!EnsureThread(vp)) {
        v.state = VoiceState::Stopped;
        Print("sound not played: " + sound->path + ": no thread could be started to decode it");
    }
}

std::unique_lock<std::mutex> OpenALDevice::HoldOpenAL() {
    return std::unique_lock<std::mutex>(shared_->mu);
}

int64_t OpenALDevice::QueueFrames(int rate) {
    const QueueShape queue = QueueFor(rate);
    return int64_t(queue.bufferFrames) * queue.buffers;
}

void OpenALDevice::Pause(int voice) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    const std::lock_guard<std::mutex> lock(shared_->mu);
    if (v->state != VoiceState::Playing) return;
    alSourcePause(v->source);
    alGetError();
    v->state = VoiceState::Paused;
    if (v->running) v->Poke(); // its thread ends until the resume
}

void OpenALDevice::Resume(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    OpenALVoice& v = *it->second;
    const std::lock_guard<std::mutex> lock(shared_->mu);
    if (v.state != VoiceState::Paused && v.state != VoiceState::Cued) return;
    v.state = VoiceState::Playing;
    // A source that ran dry before it was paused has stopped, its whole queue played: its thread
    // takes the buffers back and starts it again on new ones (played now, it would play that queue
    // again from its first buffer). So does one whose thread has queued nothing yet.
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    if (state != AL_STOPPED && queued > 0) {
        alSourcePlay(v.source);
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    }
    alGetError();
    if (v.finished && state == AL_PLAYING) return;
    if (!EnsureThread(it->second)) {
        v.state = VoiceState::Stopped;
        if (v.sound)
            Print("sound not played: " + v.sound->path + ": no thread could be started to decode it");
    }
}

void OpenALDevice::Stop(int voice) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    const std::lock_guard<std::mutex> lock(shared_->mu);
    v->Detach();
    v->state = VoiceState::Stopped;
    if (v->running) v->Poke();
}

void OpenALDevice::SetVolume(int voice, float gain) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    if (!(gain >= 0)) gain = 0; // also NaN
    const std::lock_guard<std::mutex> lock(shared_->mu);
    alSourcef(v->source, AL_GAIN, std::min(gain, 1.0f));
    alGetError();
}

bool OpenALDevice::Playing(int voice) {
    SettleForTests();
    OpenALVoice* v = Find(voice);
    if (!v) return false;
    {
        const std::lock_guard<std::mutex> lock(shared_->mu);
        if (v->state != VoiceState::Playing) return false;
        if (shared_->lost) {
            v->state = VoiceState::Stopped;
            return false;
        }
        if (!v->finished) return true;
        ALint queued = 0, processed = 0;
        alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
        alGetError();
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

void OpenALDevice::SoundLoaded(const TSound& sound) {
    if (!HasHead(sound)) return;
    const std::lock_guard<std::mutex> lock(shared_->mu);
    AskForHead(shared_, sound.content);
}

bool OpenALDevice::Lost() const {
    const std::lock_guard<std::mutex> lock(shared_->mu);
    return shared_->lost;
}

void OpenALDevice::TellNews() {
    std::vector<VoiceNews> news;
    {
        const std::lock_guard<std::mutex> lock(shared_->mu);
        news.swap(shared_->news);
        if (!shared_->lost && !shared_->Connected()) shared_->lost = true;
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
