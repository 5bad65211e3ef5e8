// Fuzz target: arbitrary bytes as a song a player brings, played as the game plays one: looked over
// for the shapes it refuses, probed, then sixteen buffers read as a looping voice reads them, one a
// frame, each a bounded amount of decoding. A song the probe takes opens again for playing, with
// the channels and rate the probe found.
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto sound = std::make_shared<vsm::TSound>();
    sound->bytes.assign(data, data + size);
    vsm::OggInfo info;
    if (!vsm::ProbeOgg(sound->bytes, info)) return 0;
    vsm::SoundDecoder decoder(sound);
    if (!decoder.Ok() || decoder.Channels() != info.channels || decoder.Rate() != info.rate) {
        std::fprintf(stderr, "probed as playable yet the decoder does not open it alike\n");
        std::abort();
    }
    std::vector<char> pcm(static_cast<size_t>(8192 * 2 * decoder.Channels()));
    for (int b = 0; b < 16 && !decoder.Ended(); b++)
        decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
    return 0;
}
