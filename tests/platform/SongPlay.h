// SongPlay: a sound read as a playing voice reads it, one buffer of 8192 frames a frame of the game,
// with what the reads gave and the most any one of them cost.
#pragma once

#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace vsm::test {

struct SongPlayed {
    int64_t bytes = 0; // of sound given
    int reads = 0;
    SoundStop stop = SoundStop::None;
    bool ended = false;
    SoundReadCost most; // each figure the largest of any one read
};

// Up to `reads` reads, fewer when the decoder ends first.
inline SongPlayed PlayAsVoice(std::shared_ptr<const TSound> sound, int reads, bool loop = true) {
    SongPlayed played;
    SoundDecoder decoder(std::move(sound));
    if (!decoder.Ok()) {
        played.ended = true;
        return played;
    }
    std::vector<char> pcm(static_cast<size_t>(8192 * 2 * decoder.Channels()));
    for (; played.reads < reads && !decoder.Ended(); played.reads++) {
        played.bytes += decoder.Read(pcm.data(), static_cast<int>(pcm.size()), loop);
        const SoundReadCost cost = decoder.LastRead();
        played.most.bytes = std::max(played.most.bytes, cost.bytes);
        played.most.packets = std::max(played.most.packets, cost.packets);
        played.most.work = std::max(played.most.work, cost.work);
    }
    played.stop = decoder.Stopped();
    played.ended = decoder.Ended();
    return played;
}

} // namespace vsm::test
