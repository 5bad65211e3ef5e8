// SoundBytes: fingerprints of a file's blocks, taken in the look's own reads, and the blocks a voice
// reads checked against them.
#include "SoundBytes.h"

#include "TSound.h"

#include <algorithm>
#include <cstring>

namespace vsm {

uint64_t Fingerprint(const uint8_t* p, size_t n) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::array<uint64_t, 4> lane = {n, 0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull};
    auto step = [&](uint64_t& h, uint64_t w) {
        h = (h ^ w) * kMul;
        // The multiplication carries a change only towards the high bits; this brings it back down
        // to the low ones.
        h ^= h >> 31;
    };
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (size_t l = 0; l < 4; l++) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * l, 8);
            step(lane[l], w);
        }
    // Up to 31 bytes are left, dealt one to a lane in turn: of 35 bytes, the last three go to
    // lanes 0, 1 and 2.
    for (size_t l = 0; i < n; i++, l = (l + 1) % 4)
        step(lane[l], p[i]);
    uint64_t h = 0;
    for (uint64_t v : lane)
        step(h, v);
    return h;
}

size_t BlockCount(uint64_t size) {
    return static_cast<size_t>((size + SOUND_BLOCK_BYTES - 1) / SOUND_BLOCK_BYTES);
}

bool EachBlock(const ByteSource& source, size_t first, const std::function<bool(size_t, uint64_t)>& visit) {
    const uint64_t size = source.Size();
    // A whole number of blocks, so that each read begins on a block boundary and only the file's
    // last block can be short.
    std::vector<uint8_t> buffer(32 * SOUND_BLOCK_BYTES);
    for (uint64_t at = first * SOUND_BLOCK_BYTES; at < size;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - at));
        if (source.ReadAt(at, buffer.data(), n) != n) return false;
        for (size_t b = 0; b < n; b += SOUND_BLOCK_BYTES)
            if (!visit(static_cast<size_t>((at + b) / SOUND_BLOCK_BYTES),
                       Fingerprint(buffer.data() + b, std::min(SOUND_BLOCK_BYTES, n - b))))
                return false;
        at += n;
    }
    return true;
}

FingerprintedReads::FingerprintedReads(const ByteSource& source)
    : source_(source), prints_(BlockCount(source.Size())) {}

size_t FingerprintedReads::ReadAt(uint64_t offset, void* out, size_t n) const {
    const size_t got = source_.ReadAt(offset, out, n);
    const uint64_t end = offset + got;
    for (; next_ < prints_.size(); next_++) {
        const uint64_t from = next_ * SOUND_BLOCK_BYTES;
        const size_t length = static_cast<size_t>(std::min<uint64_t>(SOUND_BLOCK_BYTES, Size() - from));
        // A block is taken only when this read holds all of it. A read of 40000 bytes from 0 gives
        // blocks 0 and 1; block 2 begins at 32768 and waits for a read that starts no later than
        // that. If none comes, it and those after it are left to Finish.
        if (from < offset || from + length > end) break;
        prints_[next_] = Fingerprint(static_cast<const uint8_t*>(out) + (from - offset), length);
    }
    return got;
}

std::vector<uint64_t> FingerprintedReads::Finish() {
    if (!EachBlock(source_, next_, [&](size_t block, uint64_t print) {
            prints_[block] = print;
            return true;
        }))
        return {};
    // Moves the list out, so Finish is good for one call.
    return std::move(prints_);
}

void SoundBytes::Use(const SoundContent& content, const ByteSource& source) {
    source_ = &source;
    data_ = source_->Data();
    blocks_ = &content.blocks;
    size_ = source_->Size();
    if (!data_) held_.assign(kHeldBlocks * SOUND_BLOCK_BYTES, 0);
}

size_t SoundBytes::Copy(uint64_t pos, uint8_t* out, size_t n) {
    // Clamping pos first keeps the subtraction from wrapping when pos lies past the end.
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - std::min(pos, size_)));
    if (data_) return source_->ReadAt(pos, out, n);
    const uint8_t* block = Block(pos / SOUND_BLOCK_BYTES);
    if (!block) return 0;
    // Stops at the block's end: 4096 bytes asked for at 16000 give 384, and the caller goes on
    // from 16384.
    n = std::min<size_t>(n, SOUND_BLOCK_BYTES - pos % SOUND_BLOCK_BYTES);
    std::memcpy(out, block + pos % SOUND_BLOCK_BYTES, n);
    return n;
}

const uint8_t* SoundBytes::Block(uint64_t index) {
    // Eight blocks in a row never share a slot; block 9 takes the place of block 1.
    const size_t slot = static_cast<size_t>(index % kHeldBlocks);
    uint8_t* at = held_.data() + slot * SOUND_BLOCK_BYTES;
    if (heldIndex_[slot] == index + 1) return at;
    // Marked empty before the read overwrites it, so that a failed read is not later served as the
    // block held before.
    heldIndex_[slot] = 0;
    const uint64_t from = index * SOUND_BLOCK_BYTES;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(SOUND_BLOCK_BYTES, size_ - from));
    // Once changed_ is set, no further block is read. The fingerprint is taken from the held copy,
    // the same bytes the caller gets, so a later write to the file cannot slip in between.
    if (changed_ || index >= blocks_->size() || source_->ReadAt(from, at, n) != n ||
        Fingerprint(at, n) != (*blocks_)[index]) {
        changed_ = true;
        return nullptr;
    }
    heldIndex_[slot] = index + 1;
    return at;
}

} // namespace vsm
