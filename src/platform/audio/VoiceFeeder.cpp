// VoiceFeeder: the voice's thread, its steps through one start (FeedPhase), decoding outside the lock.
#include "VoiceFeeder.h"

#include "OpenALVoice.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace vsm {

namespace {

// How often a playing voice's thread looks at what its source has played, on a device that plays to
// a sound card: once a buffer's length, so that a buffer is refilled about as soon as it is played
// and the queue is always nearly full.
constexpr auto kPoll = std::chrono::milliseconds(1000 / kBuffersPerSecond);

} // namespace

// A voice's thread: keeps the voice's queue full while it has sound to decode, and ends when it has
// none (a new start, a resume or a poke of a voice that has none starts another). It holds the lock
// but while it decodes or lets a decoder go. Made only by EnsureThread's thread, and the one class
// that reaches the voice's Feed: no other code can touch it.
class VoiceFeeder {
  public:
    explicit VoiceFeeder(OpenALVoice& v) : v_(v), s_(*v.shared), f_(v.feed_) {}

    void Run() EXCLUDES(gOpenAL) {
        OpenALHold hold(gOpenAL);
        for (;;) {
            if (!v_.quit) {
                v_.poked = false;
                if (Step(hold) || v_.poked) continue;
                if (v_.Waits()) {
                    WaitForMore(hold);
                    continue;
                }
            }
            // A destroyed voice's decoder is let go by its thread, outside the lock.
            if (v_.quit && f_.decoder) {
                Drop(hold);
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
    // Idle until poked, or, on a device that plays to a sound card, until a buffer may have played.
    void WaitForMore(OpenALHold& hold) REQUIRES(gOpenAL) {
        v_.idle = true;
        v_.settled.notify_all();
        const auto until = std::chrono::steady_clock::now() + kPoll;
        while (!v_.poked && !v_.quit) {
            if (!v_.poll)
                hold.Wait(v_.wake);
            else if (!hold.WaitUntil(v_.wake, until))
                break;
        }
        v_.idle = false;
    }

    // Lets the decoder go, outside the lock: freeing a decoder's state takes a moment.
    void Drop(OpenALHold& hold) REQUIRES(gOpenAL) {
        std::unique_ptr<SoundDecoder> old = std::move(f_.decoder);
        f_.pending = 0;
        f_.sound.reset();
        f_.content.reset();
        if (!old) return;
        const OpenALLetGo letGo(hold);
        old.reset();
    }

    // One step of keeping the queue full; false when there was nothing to do.
    bool Step(OpenALHold& hold) REQUIRES(gOpenAL) {
        if (f_.generation != v_.generation) {
            // A new start, or a stop: what was decoded for the last one is thrown away.
            Drop(hold);
            f_.generation = v_.generation;
            f_.phase = v_.content && !v_.finished ? FeedPhase::SetUp : FeedPhase::Done;
            f_.skipFrames = v_.headFrames;
            return true;
        }
        if (s_.lost) return false;
        if (v_.state != VoiceState::Cued && v_.state != VoiceState::Playing) return false;
        if (f_.phase == FeedPhase::SetUp) return SetUp(hold);
        const bool playing = v_.state == VoiceState::Playing;
        bool progressed = playing && v_.Reclaim() > 0;
        const int added = Queue();
        progressed = progressed || added > 0;
        if (f_.phase == FeedPhase::Drain && f_.pending == 0) {
            f_.phase = FeedPhase::Done;
            v_.finished = true;
            progressed = true;
        }
        if (playing && PlayIfStopped(added)) progressed = true;
        if (f_.phase == FeedPhase::Done && f_.decoder) {
            Drop(hold);
            return true;
        }
        const bool decodes = f_.phase == FeedPhase::Skip || f_.phase == FeedPhase::Fill;
        if (!decodes || f_.pending > 0 || v_.freeBuffers.empty()) return progressed;
        return Decode(hold);
    }

    // Waits while another thread decodes the same sound; false when the voice moved on meanwhile.
    bool AwaitTurn(OpenALHold& hold) REQUIRES(gOpenAL) {
        const uint64_t generation = f_.generation;
        while (generation == v_.generation && !v_.quit && s_.verdicts.Busy(f_.content.get()))
            hold.Wait(s_.verdicts.turnEnded);
        return generation == v_.generation && !v_.quit;
    }

    // Ends the start when some thread stopped its sound for good, and tells the game (once) why.
    bool EndIfStoppedForGood() REQUIRES(gOpenAL) {
        const SoundStop stop = s_.verdicts.On(f_.content.get());
        if (stop == SoundStop::None) return false;
        s_.news.push_back({f_.sound, f_.content, stop, 0, {}});
        f_.pending = 0;
        f_.phase = FeedPhase::Drain;
        return true;
    }

    // What a decoder found that stops its sound is kept and told, whatever the game did to the voice
    // meanwhile: the game may have dropped or restarted it while a packet took seconds. A sound found
    // too costly or soundless is so for every voice; a file changed as it played may be put back as
    // it was, and then plays again.
    // A file that could not be opened for this start (gone, no descriptor left) may open at the next.
    void Tell(SoundStop stop, const std::string& why = {}) REQUIRES(gOpenAL) {
        if (stop == SoundStop::None) return;
        if (stop != SoundStop::FileChanged && stop != SoundStop::Unopened) s_.verdicts.Keep(f_.content, stop);
        s_.news.push_back({f_.sound, f_.content, stop, 0, why});
    }

    bool SetUp(OpenALHold& hold) REQUIRES(gOpenAL) {
        f_.sound = v_.sound;
        f_.content = v_.content;
        f_.phase = f_.skipFrames > 0 ? FeedPhase::Skip : FeedPhase::Fill;
        const uint64_t generation = f_.generation;
        if (!AwaitTurn(hold)) return true;
        if (EndIfStoppedForGood()) return true;
        const std::shared_ptr<const SoundContent> content = f_.content;
        std::unique_ptr<SoundDecoder> made;
        s_.verdicts.DecodeInTurn(hold, content.get(),
                                 [&] { made = std::make_unique<SoundDecoder>(content); });
        const SoundStop stop = made->Stopped();
        Tell(stop, made->UnopenedWhy());
        f_.decoder = std::move(made);
        if (generation != v_.generation || v_.quit) return true; // dropped at the next step
        if (f_.decoder->Ended()) { // it could not be set up, or was stopped as it was
            f_.phase = FeedPhase::Drain;
            return true;
        }
        f_.loop = v_.loop;
        f_.bufferBytes = v_.bufferFrames * 2 * f_.decoder->Channels();
        f_.pcm.resize(static_cast<size_t>(f_.bufferBytes));
        return true;
    }

    // Decodes a buffer's sound, outside the lock: a packet of a costly song may take seconds, and the
    // game's calls on the voice go on meanwhile. What the start queued from the sound's head is
    // decoded again and passed over.
    bool Decode(OpenALHold& hold) REQUIRES(gOpenAL) {
        const uint64_t generation = f_.generation;
        if (!AwaitTurn(hold)) return true;
        if (EndIfStoppedForGood()) return true;
        const int frameBytes = 2 * f_.decoder->Channels();
        const bool skipping = f_.phase == FeedPhase::Skip;
        const int want = skipping
                             ? static_cast<int>(std::min<int64_t>(f_.bufferBytes, f_.skipFrames * frameBytes))
                             : f_.bufferBytes;
        const std::shared_ptr<const SoundContent> content = f_.content;
        int n = 0;
        bool ended = false;
        SoundStop stop = SoundStop::None;
        s_.verdicts.DecodeInTurn(hold, content.get(), [&] {
            n = f_.decoder->Read(f_.pcm.data(), want, f_.loop);
            ended = f_.decoder->Ended();
            stop = f_.decoder->Stopped();
        });
        Tell(stop);
        if (generation != v_.generation || v_.quit) return true; // dropped at the next step
        if (skipping) {
            f_.skipFrames = n > 0 ? f_.skipFrames - n / frameBytes : 0;
            if (f_.skipFrames == 0) f_.phase = FeedPhase::Fill;
        } else {
            f_.pending = n;
        }
        if (ended) f_.phase = FeedPhase::Drain;
        return true;
    }

    // Queues what was decoded: a whole buffer, or the last part of a sound that ended. A buffer
    // OpenAL refuses stays free and the sound decoded for it is kept, to be queued at a later step,
    // and the game is told once a start. Returns the buffers queued.
    int Queue() REQUIRES(gOpenAL) {
        if (!f_.decoder || f_.pending == 0 || v_.freeBuffers.empty()) return 0;
        const ALError error =
            v_.QueueFree(f_.pcm.data(), f_.pending, f_.decoder->Channels(), f_.decoder->Rate());
        if (error != 0) {
            if (!v_.toldRefused) s_.news.push_back({f_.sound, f_.content, SoundStop::None, error, {}});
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
    // next look, and a device that went away is seen here.
    bool PlayIfStopped(int added) REQUIRES(gOpenAL) {
        OpenALContext& al = *s_.al;
        const SourceState state = al.State(v_.source);
        if (state == SourceState::Playing) return false;
        if (state == SourceState::Stopped) v_.Reclaim(al.Queued(v_.source) - added);
        if (al.Queued(v_.source) == 0) return false;
        if (al.Play(v_.source)) return true;
        if (!al.Connected()) s_.lost = true;
        return false;
    }

    OpenALVoice& v_;
    OpenALShared& s_;
    Feed& f_;
};

bool EnsureThread(const std::shared_ptr<OpenALVoice>& v) {
    v->Poke();
    if (v->running) return true;
    try {
        // The thread holds the voice: it outlives the device when its decoding does.
        std::thread([v] { VoiceFeeder(*v).Run(); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    v->running = true;
    v->idle = false;
    v->shared->threads++;
    return true;
}

} // namespace vsm
