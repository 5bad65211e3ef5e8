// SoundHeads: heads asked for as sounds load, and the thread that decodes them.
#include "SoundHeads.h"

#include "OpenALDevice.h"
#include "OpenALShared.h"
#include "SoundDecoder.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace vsm {

namespace {

// Decodes a sound's first queue of sound; null when it cannot be, or its decoder stopped it (its
// voice's thread then meets the same, and tells why).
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

} // namespace

bool SoundHeads::For(const TSound& sound) {
    return !sound.Loops() && sound.content && sound.content->source && sound.content->blocks.empty() &&
           sound.Playable();
}

const SoundHead* SoundHeads::Of(const SoundContent* content) const {
    for (const Entry& e : entries_)
        if (Is(e.content, content)) return e.head.get();
    return nullptr;
}

bool SoundHeads::Asked(const SoundContent* content) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return Is(e.content, content); });
}

bool SoundHeads::Ask(const std::shared_ptr<const SoundContent>& content) {
    if (Asked(content.get())) return false;
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.content.expired(); }),
        entries_.end());
    entries_.push_back({content, nullptr});
    toPrepare_.push_back(content);
    return true;
}

std::shared_ptr<const SoundContent> SoundHeads::Next() {
    if (toPrepare_.empty()) return nullptr;
    std::shared_ptr<const SoundContent> content = std::move(toPrepare_.front());
    toPrepare_.pop_front();
    return content;
}

void SoundHeads::Decoded(const SoundContent* content, std::shared_ptr<const SoundHead> head) {
    for (Entry& e : entries_)
        if (Is(e.content, content)) e.head = std::move(head);
}

namespace {

// The thread that decodes heads: one after another, each in its turn on its sound, until none is left
// or the device closes.
void PrepareHeads(const std::shared_ptr<OpenALShared>& s) EXCLUDES(gOpenAL) {
    OpenALHold hold(gOpenAL);
    while (s->al->IsOpen()) {
        const std::shared_ptr<const SoundContent> content = s->heads.Next();
        if (!content) break;
        while (s->verdicts.Busy(content.get()) && s->al->IsOpen())
            hold.Wait(s->verdicts.turnEnded);
        if (!s->al->IsOpen()) break;
        if (s->verdicts.On(content.get()) != SoundStop::None) continue;
        std::shared_ptr<const SoundHead> head;
        s->verdicts.DecodeInTurn(hold, content.get(), [&] { head = DecodeHead(content); });
        s->heads.Decoded(content.get(), std::move(head));
    }
    s->heads.preparing = false;
    s->heads.prepared.notify_all();
}

} // namespace

void AskForHead(const std::shared_ptr<OpenALShared>& s, const std::shared_ptr<const SoundContent>& content) {
    if (!s->heads.Ask(content) || s->heads.preparing) return;
    try {
        std::thread([s] { PrepareHeads(s); }).detach();
        s->heads.preparing = true;
    } catch (const std::system_error&) {
        s->heads.DropToPrepare();
    }
}

} // namespace vsm
