// Fuzz target: arbitrary bytes as a song a player brings, played as the game plays one: looked over
// for the shapes it refuses and set up from its headers, then read as a looping voice's thread reads
// it, a buffer of 50 ms at a time. A song that is taken opens again for playing, with the channels
// and rate the look found; a song that costs more than it may is stopped by its decoder at the first
// piece of work that overspends what its credit has left, once that piece, which may take seconds,
// is measured again on a thread of its own. That second measure is cut off for the verdict and goes
// on to its end by itself; the input waits for it, so that its time and memory are the input's
// (scripts/fuzz sets the timeout by that).
#include "platform/ByteSource.h"
#include "platform/audio/CostMeter.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vsm::OggInfo info;
    std::shared_ptr<const vsm::SoundContent> content =
        vsm::LookAtSound(std::make_shared<vsm::HeldBytes>(std::vector<uint8_t>(data, data + size)), info);
    if (!content) return 0;
    vsm::SoundDecoder decoder(content);
    if (!decoder.Ok() || decoder.Channels() != info.channels || decoder.Rate() != info.rate) {
        std::fprintf(stderr, "taken as playable yet the decoder does not open it alike\n");
        std::abort();
    }
    const int frameBytes = 2 * decoder.Channels();
    const int64_t buffer = decoder.Rate() / 20;
    std::vector<char> pcm(static_cast<size_t>(3 * buffer * frameBytes));
    for (int read = 0; read < 24 && !decoder.Ended(); read++) {
        const int64_t frames = (read % 3 + 1) * buffer;
        const int n = decoder.Read(pcm.data(), static_cast<int>(frames * frameBytes), true);
        if (n < frames * frameBytes && !decoder.Ended()) {
            std::fprintf(stderr, "a read gave less than asked and the song goes on\n");
            std::abort();
        }
    }
    // No bound of its own: a redo starved by a busy machine only takes longer, and one that never
    // ends meets libFuzzer's timeout, which judges the whole input.
    vsm::AwaitSecondMeasures();
    return 0;
}
