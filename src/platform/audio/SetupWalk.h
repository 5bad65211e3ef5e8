// SetupWalk: what a Vorbis stream's setup header asks of its decoder, read from the header's bits:
// its codebooks' sizes and codeword lengths, its floors, residues, channel couplings and modes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vsm {

// libvorbis keeps all of this to itself (its vorbis_info tells the channels and the rate, and
// vorbis_packet_blocksize a packet's block), and the look needs it before libvorbis is given the
// header: to refuse codebooks whose tables would take far more memory and time than a song's, to
// refuse what no encoder writes, and to count what each packet may cost. The walk reads only what
// those need and is no decoder of the header: libvorbis reads it again, and refuses it if it is
// wrong.
struct SetupBook {
    uint32_t entries = 0, dim = 0;
    int shortest = 0, longest = 0; // codeword lengths in bits, of the entries that have one
    bool values = false;           // it maps entries to vectors (a residue's or floor 0's book)
};

struct SetupFloor {
    int type = 0;
    int order = 0; // type 0: its LSP order
};

struct SetupResidue {
    int type = 0;
    uint32_t begin = 0, end = 0, partition = 0; // the values of each vector it covers, by partitions
    int classBook = 0;                          // the book its classification words are read with
    int stages = 0;                             // passes over the partitions: its deepest cascade
    // The books a partition of each classification is read with, at each stage (-1: none).
    std::vector<std::array<int, 8>> books;
};

struct SetupMapping {
    int couplingSteps = 0;
    std::vector<int> channelSubmap;                      // each channel's submap
    std::vector<std::pair<int, int>> submapFloorResidue; // each submap's floor and residue
};

struct SetupMode {
    bool longBlock = false;
    int mapping = 0;
};

struct SetupFacts {
    // The header was read to its last mode; false when it is cut short or holds what the format
    // does not (libvorbis refuses it then), or when the codebooks were over the limits given.
    bool whole = false;
    // Entries and vector values (entries times dimensions) declared by all the codebooks, as far as
    // the walk went.
    uint64_t entries = 0, values = 0;
    std::vector<SetupBook> books;
    std::vector<SetupFloor> floors;
    std::vector<SetupResidue> residues;
    std::vector<SetupMapping> mappings;
    std::vector<SetupMode> modes;
};

// The values on each axis of a codebook's lattice (a lookup of type 1): the largest v with
// v^dim <= entries.
uint64_t LatticeValues(uint32_t entries, uint32_t dim);

// Walks the setup header of a stream of `channels` channels. Stops, with whole false, as soon as the
// codebooks declare more than maxEntries entries or maxValues values in all.
SetupFacts WalkSetup(const uint8_t* setup, size_t size, int channels, uint64_t maxEntries,
                     uint64_t maxValues);

} // namespace vsm
