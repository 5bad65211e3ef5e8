// Writes the song fuzz target's larger seeds into the folder given: songs in the shapes that cost a
// decoder most as it loops, made as the tests make them, from a few hundred kilobytes to two
// megabytes, so that the fuzzer starts from inputs far past the size it would grow to by itself.
// The two largest take a decoder seconds in a single read when nothing bounds its work. Beside them,
// setup headers no encoder writes (floors of type 0, residues of many stages, coupling steps), whose
// walk the look does itself.
#include "CraftedVorbis.h"
#include "HostileOgg.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    namespace t = vsm::test;
    const std::string dir = argv[1];
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } seeds[] = {
        {"one_sample_then_empty_pages.ogg", t::OneSampleSong(8000)},
        {"end_of_stream_pages.ogg", t::EndOfStreamPagesSong(t::BaseSound(), 24000)},
        {"one_byte_packets_cut_away.ogg", t::TinyPacketsSong(size_t(1) << 20, 13, true)},
        {"empty_pages_then_granule_minus_2.ogg", t::BackwardSeekSong(8000)},
        {"granules_minus_1.ogg", t::WithGranules(t::HostileOgg(t::SongShape::Ordinary, size_t(256) << 10),
                                                 [](size_t n, bool last, int64_t old) {
                                                     return last ? old : n == 0 ? -1000000000 : -1;
                                                 })},
        {"crafted_floor0.ogg", t::CraftedShapeSong(t::CraftedShape::Floor0, 44100, 1)},
        {"crafted_deep_residue.ogg", t::CraftedShapeSong(t::CraftedShape::DeepResidue, 44100, 0.25)},
        {"crafted_residue3_bits.ogg", t::CraftedShapeSong(t::CraftedShape::Residue3Bits, 44100, 1)},
        {"crafted_residue3_search.ogg", t::CraftedShapeSong(t::CraftedShape::Residue3Search, 44100, 1)},
        {"crafted_coupling.ogg", t::CraftedShapeSong(t::CraftedShape::Coupling256Short, 44100, 1)},
        {"crafted_floor0_384khz.ogg", t::CraftedShapeSong(t::CraftedShape::Floor0Residue64, 384000, 0.05)},
    };
    for (const auto& seed : seeds)
        if (!t::WriteBytes(dir + "/" + seed.name, seed.bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], seed.name);
            return 1;
        }
    return 0;
}
