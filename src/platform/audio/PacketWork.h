// PacketWork: what decoding one sound packet of a song costs, in units of work, by its block size
// and its bytes, as the song's setup header shapes it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace vsm {

struct SetupFacts;

// What every packet taken counts: one the decoder refuses at its first bits (an empty one) costs it
// about a hundredth of a transform of 2048 frames.
constexpr long SOUND_PACKET_WORK = 64;

// Units of work: one frame of one channel through the inverse transform is one unit (about 4 to 8 ns
// on the build machine). A sound packet costs the decoder, besides the SOUND_PACKET_WORK that every
// packet taken counts:
// - its block's frames times the channels: the transform, the window, the floors' curves;
constexpr long SOUND_BLOCK_WORK = 320; // - a block's set-up, whatever its size (a block of 64 frames
                                       //   costs five times its frames);
// - each channel coupling step's pass over half the block, at a unit for SOUND_COUPLING_VALUES values;
constexpr long SOUND_COUPLING_VALUES = 4;
// - a unit for each partition each residue stage visits, in each vector;
// - and its codewords: a codeword costs SOUND_CODEWORD_WORK when it is found in its book's table, and
//   up to SOUND_SEARCHED_CODEWORD_WORK when it is searched for among codewords sharing its first
//   bits. A packet reads at most one codeword a bit, and no more than its residues' partitions ask
//   for (Codewords); its bytes pay for the searches at SOUND_PACKET_BYTE_WORK each, up to that many
//   codewords searched for. An encoder's codewords are mostly found in the table: its densest songs
//   cost about 35 ns a byte, the codewords a search finds fastest about 80.
constexpr long SOUND_CODEWORD_WORK = 3;
constexpr long SOUND_SEARCHED_CODEWORD_WORK = 22;
constexpr long SOUND_PACKET_BYTE_WORK = 12;

// The work of a song's sound packets, for each of its two block sizes (short, long).
struct PacketWork {
    // Besides the codewords: the transform, a block's set-up, the couplings and the residues' visits.
    std::array<long, 2> blocks{};
    // The most codewords a packet of that size reads: every residue stage's words over every
    // partition, its classification words, and the floors'.
    std::array<long, 2> codewords{};

    // The work of a sound packet of that block size (0 short, 1 long) and that many bytes, besides
    // SOUND_PACKET_WORK.
    long Of(int longBlock, long bytes) const;
    // The most work of a packet of that many bytes, of either size.
    long Most(long bytes) const { return std::max(Of(0, bytes), Of(1, bytes)); }
};

// The work of the sound packets of a stream of `channels` channels and those block sizes (frames, a
// power of two from 64 to 8192), as its walked setup header shapes them. All zero when the walk was
// not whole.
PacketWork PacketWorkOf(const SetupFacts& setup, int channels, std::array<long, 2> blockSizes);

} // namespace vsm
