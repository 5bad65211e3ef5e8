// OpenALDevice: the game's calls on an OpenAL device and its voices, each acting on the source at once
// under the OpenAL lock and leaving the decoding to the voice's thread.
#include "OpenALDevice.h"

#include "../System.h"
#include "OpenALCalls.h"
#include "OpenALShared.h"
#include "OpenALVoice.h"
#include "SoundHeads.h"
#include "TSound.h"

#include <algorithm>
#include <chrono>

namespace vsm {

namespace {

// How long a device that closes waits for its voices' threads to end, all of them together: a thread
// inside a packet that costs seconds is left to end by itself.
constexpr auto kCloseWait = std::chrono::milliseconds(200);

// Queues what the head holds on the voice's free buffers; returns the frames queued. A buffer OpenAL
// refuses ends it there: the voice's thread queues the rest, and tells a refusal.
int64_t QueueHead(OpenALVoice& v, const SoundHead& head) REQUIRES(gOpenAL) {
    const int frameBytes = 2 * head.channels;
    const size_t bufferBytes = static_cast<size_t>(v.bufferFrames) * frameBytes;
    size_t at = 0;
    while (at < head.pcm.size() && !v.freeBuffers.empty()) {
        const size_t n = std::min(bufferBytes, head.pcm.size() - at);
        if (v.QueueFree(head.pcm.data() + at, static_cast<int>(n), head.channels, head.rate) != 0) break;
        at += n;
    }
    v.finished = head.whole && at == head.pcm.size();
    return static_cast<int64_t>(at / frameBytes);
}

// A voice whose thread could not be started plays nothing, and says so.
void NoThread(OpenALVoice& v, const std::shared_ptr<TSound>& sound) REQUIRES(gOpenAL) {
    v.state = VoiceState::Stopped;
    if (sound) Print("sound not played: " + sound->path + ": no thread could be started to decode it");
}

} // namespace

std::unique_ptr<OpenALDevice> OpenALDevice::Open() {
    std::unique_ptr<OpenALContext> context = OpenALContext::Open();
    if (!context) return nullptr;
    return std::unique_ptr<OpenALDevice>(new OpenALDevice(std::move(context)));
}

std::unique_ptr<OpenALDevice> OpenALDevice::OpenLoopback(int rate) {
    std::unique_ptr<OpenALContext> context = OpenALContext::OpenLoopback(rate);
    if (!context) return nullptr;
    return std::unique_ptr<OpenALDevice>(new OpenALDevice(std::move(context)));
}

OpenALDevice::OpenALDevice(std::unique_ptr<OpenALContext> context)
    : shared_(std::make_shared<OpenALShared>(std::move(context))) {}

OpenALDevice::~OpenALDevice() {
    Close();
}

void OpenALDevice::Close() {
    OpenALShared& s = *shared_;
    {
        OpenALHold hold(gOpenAL);
        // Its sources are deleted on its own context, whichever another device left current.
        s.al->MakeCurrent();
        for (auto& [id, v] : voices_)
            v->Quit();
        s.heads.DropToPrepare();
        // Each thread ends as soon as it is woken, unless it is decoding: it then ends once its
        // decoding comes back, its voice and decoder its own, and never touches OpenAL again. One
        // wait for all.
        const auto until = std::chrono::steady_clock::now() + kCloseWait;
        while (s.threads > 0 && hold.WaitUntil(s.threadEnded, until)) {
        }
        while (s.heads.preparing && hold.WaitUntil(s.heads.prepared, until)) {
        }
        s.al->Close();
    }
    voices_.clear();
}

void OpenALDevice::RenderLoopback(int16_t* out, int frames) {
    if (!shared_->al->Loopback() || frames <= 0) return;
    Settle();
    OpenALHold hold(gOpenAL);
    shared_->al->Render(out, frames);
}

void OpenALDevice::Settle() {
    OpenALShared& s = *shared_;
    OpenALHold hold(gOpenAL);
    for (auto& [id, v] : voices_)
        if (v->running) v->Poke();
    for (auto& [id, v] : voices_) {
        OpenALVoice& voice = *v;
        while (voice.running && !(voice.idle && !voice.poked))
            hold.Wait(voice.settled);
    }
    while (s.heads.preparing)
        hold.Wait(s.heads.prepared);
}

void OpenALDevice::SettleForTests() {
    if (shared_->al->Loopback()) Settle();
}

OpenALVoice* OpenALDevice::Find(int voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : it->second.get();
}

int OpenALDevice::CreateVoice() {
    OpenALContext& al = *shared_->al;
    OpenALHold hold(gOpenAL);
    const ALName source = al.MakeSource();
    if (source == 0) return -1;
    std::vector<ALName> buffers;
    if (!al.MakeBuffers(kBuffers, buffers)) {
        al.Delete(source, {});
        return -1;
    }
    const int id = nextVoice_++;
    voices_.emplace(id, std::make_shared<OpenALVoice>(shared_, source, std::move(buffers), !al.Loopback()));
    return id;
}

void OpenALDevice::DestroyVoice(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    {
        OpenALHold hold(gOpenAL);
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
    OpenALContext& al = *s.al;
    OpenALHold hold(gOpenAL);
    v.Detach();
    v.state = VoiceState::Stopped;
    if (v.running) v.Poke(); // its thread lets the last start's decoder go
    if (!sound || !sound->Playable() || s.lost) return;
    v.sound = sound;
    v.content = sound->content;
    v.loop = sound->Loops();
    v.toldRefused = false;
    const QueueShape queue = QueueFor(sound->rate);
    // Without more buffers the queue is shorter: played all the same, and heard sooner to run dry.
    if (v.buffers.size() < static_cast<size_t>(queue.buffers))
        al.MakeBuffers(queue.buffers - static_cast<int>(v.buffers.size()), v.buffers);
    v.bufferFrames = queue.bufferFrames;
    v.freeBuffers.assign(v.buffers.begin(),
                         v.buffers.begin() +
                             std::min<long>(queue.buffers, static_cast<long>(v.buffers.size())));
    v.state = paused ? VoiceState::Cued : VoiceState::Playing;
    bool playing = false;
    if (SoundHeads::For(*sound)) {
        AskForHead(shared_, v.content);
        const SoundHead* head = s.heads.Of(v.content.get());
        if (head && head->rate == sound->rate) {
            v.headFrames = QueueHead(v, *head);
            if (!paused && v.headFrames > 0) playing = al.Play(v.source);
        }
    }
    // A sound whose head was all of it needs no thread, once its source plays.
    if (v.finished && (paused || playing)) return;
    if (!EnsureThread(vp)) NoThread(v, sound);
}

std::unique_lock<std::mutex> OpenALDevice::HoldOpenAL() {
    return gOpenAL.HoldUnchecked();
}

int64_t OpenALDevice::QueueFrames(int rate) {
    const QueueShape queue = QueueFor(rate);
    return int64_t(queue.bufferFrames) * queue.buffers;
}

void OpenALDevice::Pause(int voice) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    OpenALHold hold(gOpenAL);
    if (v->state != VoiceState::Playing) return;
    shared_->al->Pause(v->source);
    v->state = VoiceState::Paused;
    if (v->running) v->Poke(); // its thread ends until the resume
}

void OpenALDevice::Resume(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    OpenALVoice& v = *it->second;
    OpenALContext& al = *shared_->al;
    OpenALHold hold(gOpenAL);
    if (v.state != VoiceState::Paused && v.state != VoiceState::Cued) return;
    v.state = VoiceState::Playing;
    // A source that ran dry before it was paused has stopped, its whole queue played: its thread
    // takes the buffers back and starts it again on new ones (played now, it would play that queue
    // again from its first buffer). So does one whose thread has queued nothing yet.
    bool playing = false;
    if (al.State(v.source) != SourceState::Stopped && al.Queued(v.source) > 0) playing = al.Play(v.source);
    if (v.finished && playing) return;
    if (!EnsureThread(it->second)) NoThread(v, v.sound);
}

void OpenALDevice::Stop(int voice) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    OpenALHold hold(gOpenAL);
    v->Detach();
    v->state = VoiceState::Stopped;
    if (v->running) v->Poke();
}

void OpenALDevice::SetVolume(int voice, float gain) {
    OpenALVoice* v = Find(voice);
    if (!v) return;
    if (!(gain >= 0)) gain = 0; // also NaN
    OpenALHold hold(gOpenAL);
    shared_->al->SetGain(v->source, std::min(gain, 1.0f));
}

bool OpenALDevice::Playing(int voice) {
    SettleForTests();
    OpenALVoice* v = Find(voice);
    if (!v) return false;
    {
        OpenALHold hold(gOpenAL);
        if (v->state != VoiceState::Playing) return false;
        if (shared_->lost) {
            v->state = VoiceState::Stopped;
            return false;
        }
        if (!v->finished) return true;
        if (shared_->al->Processed(v->source) < shared_->al->Queued(v->source)) return true;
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
    if (!SoundHeads::For(sound)) return;
    OpenALHold hold(gOpenAL);
    AskForHead(shared_, sound.content);
}

bool OpenALDevice::Lost() const {
    OpenALHold hold(gOpenAL);
    return shared_->lost;
}

void OpenALDevice::TellNews() {
    std::vector<VoiceNews> news;
    {
        OpenALHold hold(gOpenAL);
        news.swap(shared_->news);
        if (!shared_->lost && !shared_->al->Connected()) shared_->lost = true;
    }
    for (const VoiceNews& n : news) {
        if (!n.sound) continue;
        if (n.refused != 0)
            Print("sound not queued: " + n.sound->path + ": OpenAL refused a buffer (" +
                  ALErrorText(n.refused) + "); tried again until it takes it");
        // Told once: the sound is not played again until its file changes (one that could not be
        // opened, until its next start). A sound looked at anew since is not what was stopped.
        if (n.stop != SoundStop::None && n.sound->stopped == SoundStop::None &&
            n.sound->content == n.content) {
            n.sound->stopped = n.stop;
            if (n.stop == SoundStop::Unopened)
                Print("sound not played: " + n.sound->path + " " + n.why);
            else
                Print("sound stopped: " + n.sound->path + ": " + SoundStopText(n.stop));
        }
    }
}

} // namespace vsm
