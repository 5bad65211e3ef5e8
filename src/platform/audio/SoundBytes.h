// SoundBytes: a sound's bytes as its decoder reads them, from memory or from its file, each block of
// a file checked against the fingerprint its look took (FingerprintedReads).
#pragma once

#include "../ByteSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vsm {

struct SoundContent;

// A file read as it plays is read, and fingerprinted when it is looked at, in blocks of this size.
constexpr size_t SOUND_BLOCK_BYTES = size_t(16) << 10;
// The bytes given to the page search at a time.
constexpr size_t SOUND_FEED_BYTES = 4096;

// A fingerprint of a block of the file: four lanes of eight-byte words, each step of a lane a
// bijection of its state, so that a change of any one word always changes it.
uint64_t Fingerprint(const uint8_t* p, size_t n);
// How many blocks a file of `size` bytes is read in.
size_t BlockCount(uint64_t size);
// Reads the file's blocks from block `first` on, a few at a time, and gives visit each one's index
// and fingerprint, until it returns false; false then, or when the file could not be read whole.
bool EachBlock(const ByteSource& source, size_t first, const std::function<bool(size_t, uint64_t)>& visit);

// A file as the look reads it, fingerprinting each block the first time a read holds it whole, in
// order: the look reads the file from its start to its end, a window at a time, each window
// beginning inside the one before, so that it and the fingerprints take one pass over the file.
class FingerprintedReads final : public ByteSource {
  public:
    explicit FingerprintedReads(const ByteSource& source);
    uint64_t Size() const override { return source_.Size(); }
    bool Changed() const override { return source_.Changed(); }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override;
    // Every block's fingerprint, those no read held whole in their turn read for it now; empty
    // when the file could not be read whole.
    std::vector<uint64_t> Finish();

  private:
    const ByteSource& source_;
    mutable std::vector<uint64_t> prints_;
    mutable size_t next_ = 0; // the first block not fingerprinted
};

// The sound's bytes as the page search is given them: from memory, or a file's blocks read whole
// and each checked against its fingerprint before any of it is used. Keeps the source and the
// content's fingerprints by reference: the decoder that uses it holds both.
class SoundBytes {
  public:
    void Use(const SoundContent& content, const ByteSource& source);
    uint64_t Size() const { return size_; }
    bool Changed() const { return changed_; }
    // Copies up to n bytes from pos (fewer only where a block ends or the file does); 0 when the
    // file no longer holds what was looked at.
    size_t Copy(uint64_t pos, uint8_t* out, size_t n);

  private:
    // The blocks a voice holds: the page search may be up to a page behind what it was given.
    static constexpr size_t kHeldBlocks = 8;
    // The block, read and checked when it is not held; null when it no longer matches.
    const uint8_t* Block(uint64_t index);

    const ByteSource* source_ = nullptr;
    const uint8_t* data_ = nullptr;
    const std::vector<uint64_t>* blocks_ = nullptr;
    uint64_t size_ = 0;
    std::vector<uint8_t> held_;
    std::array<uint64_t, kHeldBlocks> heldIndex_{}; // each slot's block number + 1; 0 when empty
    bool changed_ = false;
};

} // namespace vsm
