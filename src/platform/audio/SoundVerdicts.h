// SoundVerdicts: which sounds a thread is decoding now, and why a sound was stopped for good.
#pragma once

#include "OpenALLock.h"
#include "TSound.h"

#include <condition_variable>
#include <memory>
#include <vector>

namespace vsm {

// A sound (its content, as it was looked at) is decoded by one thread at a time: a voice's thread or
// the thread that decodes heads waits its turn (Busy, `turnEnded`) and says when it begins and ends.
// So a song the game drops and starts again while one of its packets takes seconds waits for that
// packet's verdict instead of being decoded by one more thread each time. A sound found too costly
// or soundless is so for every voice: its verdict is kept while its content lives, and no thread
// decodes it again. Plain data: the device's lock guards it, and every call is made under it.
class SoundVerdicts {
  public:
    // Why the content was stopped for good; None while it plays.
    SoundStop On(const SoundContent* content) const;
    // Keeps the first verdict on the content.
    void Keep(const std::shared_ptr<const SoundContent>& content, SoundStop stop);

    // Whether a thread decodes the content now: another waits on `turnEnded` until it does not.
    bool Busy(const SoundContent* content) const;
    // Runs `decode` in the content's turn, with the OpenAL lock `hold` holds let go meanwhile, and
    // wakes those waiting for a turn once it ends. The caller waited, under the same hold, until the
    // content was not Busy.
    template <typename Decode>
    void DecodeInTurn(OpenALHold& hold, const SoundContent* content, Decode&& decode) REQUIRES(gOpenAL) {
        Begin(content);
        {
            const OpenALLetGo letGo(hold);
            decode();
        }
        End(content);
    }
    // Told when a turn ends, and whenever a waiter may have stopped wanting its turn (a voice poked).
    std::condition_variable turnEnded;

  private:
    void Begin(const SoundContent* content);
    void End(const SoundContent* content);

    struct Verdict {
        std::weak_ptr<const SoundContent> content;
        SoundStop stop = SoundStop::None;
    };
    std::vector<Verdict> verdicts_;
    std::vector<const SoundContent*> decoding_;
};

// Whether the weak pointer leads to that content (false once the content is gone).
bool Is(const std::weak_ptr<const SoundContent>& weak, const SoundContent* content);

} // namespace vsm
