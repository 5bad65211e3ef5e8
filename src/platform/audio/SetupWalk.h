// SetupWalk: what a Vorbis stream's setup header declares that a decoder builds tables for, read
// from the header's bits: its codebooks' sizes and its residues' classifications.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vsm {

// libvorbis keeps all of this to itself (its vorbis_info tells the channels and the rate), and the
// look needs it before libvorbis is given the header: a few bytes of a header may declare tables of
// megabytes, which libvorbis would build in memory. The walk reads only what those tables need and
// is no decoder of the header: libvorbis reads it again, and refuses it if it is wrong.
struct SetupBook {
    uint32_t entries = 0, dim = 0;
};

struct SetupResidue {
    uint32_t classifications = 0;
    int classBook = 0; // the book its classification words are read with
};

struct SetupFacts {
    // The header was read through its residues, each naming a classification book it declares; false
    // when it is cut short or holds what the format does not (libvorbis refuses it then), or when
    // the codebooks were over the limits given.
    bool whole = false;
    // Entries and vector values (entries times dimensions) declared by all the codebooks, as far as
    // the walk went.
    uint64_t entries = 0, values = 0;
    std::vector<SetupBook> books;
    std::vector<SetupResidue> residues;
};

// The values on each axis of a codebook's lattice (a lookup of type 1): the largest v with
// v^dim <= entries.
uint64_t LatticeValues(uint32_t entries, uint32_t dim);

// Walks a setup header. Stops, with whole false, as soon as the codebooks declare more than
// maxEntries entries or maxValues values in all.
SetupFacts WalkSetup(const uint8_t* setup, size_t size, uint64_t maxEntries, uint64_t maxValues);

// The bytes a voice's decoder state holds at most for a whole walked header of `channels` channels whose
// long blocks have `longBlock` frames, counted from what the header declares so that libvorbis
// holds no more: 64 KB for its own structures and the stream layer's buffers, 32 bytes a frame of
// the long block in each channel (its sound, transform and windows), and each residue's table of
// classifications, built in every state whether a mode uses the residue or not: a row for each combination
// its classification book's words can spell (the classifications to the power of the book's dimension), each
// row its pointer, the dimension's numbers of 4 bytes, and 32 bytes for its allocation. The codebooks' tables
// are not a state's: the song's voices share them, and the codebook limits bound them.
uint64_t DecoderStateBytes(const SetupFacts& setup, int channels, long longBlock);

} // namespace vsm
