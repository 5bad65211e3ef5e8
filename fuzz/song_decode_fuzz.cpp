// Fuzz target: arbitrary bytes as a song a player brings, as the game takes one: looked over for
// the shapes it refuses, probed, then its first four buffers decoded as a voice starts it. A song
// the probe takes opens again for playing, with the channels and rate the probe found.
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
    std::vector<char> pcm(8192 * 4);
    for (int b = 0; b < 4; b++)
        decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
    return 0;
}
