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
    uint32_t type = 0;
    uint32_t begin = 0, end = 0, partition = 1; // the values it covers, and how many a partition holds
    uint32_t classifications = 0;
    int classBook = 0;       // the book its classification words are read with
    uint32_t staged = 0;     // the classifications that decode at least one stage
    uint32_t stageSlots = 0; // each classification's stages up to its last, summed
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
    // Its floors by type, as far as the walk went.
    uint32_t floors0 = 0, floors1 = 0;
    std::vector<SetupResidue> residues;
};

// The values on each axis of a codebook's lattice (a lookup of type 1): the largest v with
// v^dim <= entries.
uint64_t LatticeValues(uint32_t entries, uint32_t dim);

// Walks a setup header. Stops, with whole false, as soon as the codebooks declare more than
// maxEntries entries or maxValues values in all.
SetupFacts WalkSetup(const uint8_t* setup, size_t size, uint64_t maxEntries, uint64_t maxValues);

// What a voice's stream layer is given of a song at most, found as its pages are walked: the bytes
// its page search holds while it waits for a page whole (the longest page, or the most a false one
// claims before its checksum is found wrong), and the bytes its stream holds at once (a packet
// being gathered and the page added to it).
struct StreamRoom {
    uint64_t page = 0, held = 0;
};

// The bytes a voice's decoder state holds at most between calls, once it has decoded blocks of every
// mode, for a whole walked header of `channels` channels whose long blocks have `longBlock` frames,
// and whose stream layer is given what `stream` says, counted from what the header and the pages
// declare so that libvorbis and libogg hold no more:
// - 64 KB for its own structures, and 32 bytes a frame of the long block in each channel: its sound,
//   the block's sound in the block's local store (twice while the store grows), the transforms and
//   windows;
// - each floor of type 1's tables;
// - the block's local store beside its sound, twice (the store a block outgrows is held until the
//   next block): the channels' floor values and the residues' partition words (a pointer for each
//   word of classifications in each channel), as many as the long block can hold;
// - the stream layer's room, which grows to what it is given: the page search's for its page and
//   the bytes fed after it, the stream's for its bytes and their lacing values (a buffer that grows
//   takes that much again and a little more);
// - each residue's classification books' pointers and its table of classifications, built in every
//   state whether a mode uses the residue or not: a row for each combination its classification
//   book's words can spell (the classifications to the power of the book's dimension), each row its
//   pointer, the dimension's numbers of 4 bytes, and 32 bytes for its allocation.
// Floors of type 0 are not counted: libvorbis builds a map of the block's frames for each one and
// block size, and a vector of its book's dimension in each block, and the look refuses them. The
// codebooks' tables are not a state's: the song's voices share them, and the codebook limits bound
// them.
uint64_t DecoderStateBytes(const SetupFacts& setup, int channels, long longBlock, StreamRoom stream);

} // namespace vsm
