// SoundVerdicts: the one-decoder rule and the verdicts kept for the session.
#include "SoundVerdicts.h"

#include <algorithm>

namespace vsm {

// Matches contents by address in two lists: verdicts hold weak pointers and lapse with their
// content, while running turns hold raw pointers, added by Begin and removed by End.
bool Is(const std::weak_ptr<const SoundContent>& weak, const SoundContent* content) {
    // Locking first keeps an expired entry from matching a new content placed at the same address.
    const std::shared_ptr<const SoundContent> held = weak.lock();
    return held && held.get() == content;
}

SoundStop SoundVerdicts::On(const SoundContent* content) const {
    for (const Verdict& v : verdicts_)
        if (Is(v.content, content)) return v.stop;
    return SoundStop::None;
}

void SoundVerdicts::Keep(const std::shared_ptr<const SoundContent>& content, SoundStop stop) {
    // Expired verdicts are swept out only here, when another is kept.
    verdicts_.erase(std::remove_if(verdicts_.begin(), verdicts_.end(),
                                   [](const Verdict& v) { return v.content.expired(); }),
                    verdicts_.end());
    if (On(content.get()) == SoundStop::None) verdicts_.push_back({content, stop});
}

bool SoundVerdicts::Busy(const SoundContent* content) const {
    return std::find(decoding_.begin(), decoding_.end(), content) != decoding_.end();
}

void SoundVerdicts::Begin(const SoundContent* content) {
    decoding_.push_back(content);
}

void SoundVerdicts::End(const SoundContent* content) {
    // Begin must have added the content: the find result is erased unchecked.
    decoding_.erase(std::find(decoding_.begin(), decoding_.end(), content));
    // Waiters for different contents share this condition, so all wake and each checks Busy again.
    turnEnded.notify_all();
}

} // namespace vsm
