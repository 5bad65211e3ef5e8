// SetupWalk: a Vorbis setup header read field by field, in the order the format lays it out, as
// far as its residues.
#include "SetupWalk.h"

#include <algorithm>
#include <array>
#include <bit>

namespace vsm {

namespace {

// Bits read least significant first, as Vorbis packs them; reading past the end sets `over`.
class BitReader {
  public:
    BitReader(const uint8_t* bytes, size_t size) : bytes_(bytes), bits_(uint64_t(size) * 8) {}
    // Up to 32 bits.
    uint32_t Read(int bits) {
        if (bits == 0) return 0;
        if (at_ + static_cast<uint64_t>(bits) > bits_) {
            over = true;
            at_ = bits_;
            return 0;
        }
        uint64_t window = 0;
        const size_t first = static_cast<size_t>(at_ / 8);
        const size_t last = static_cast<size_t>((at_ + static_cast<uint64_t>(bits) - 1) / 8);
        for (size_t i = last + 1; i-- > first;)
            window = window << 8 | bytes_[i];
        const auto v = static_cast<uint32_t>((window >> (at_ % 8)) & ((uint64_t(1) << bits) - 1));
        at_ += static_cast<uint64_t>(bits);
        return v;
    }
    void Skip(uint64_t bits) {
        if (bits > bits_ - at_) {
            over = true;
            at_ = bits_;
            return;
        }
        at_ += bits;
    }
    bool over = false;

  private:
    const uint8_t* bytes_;
    uint64_t bits_;
    uint64_t at_ = 0;
};

int ILog(uint32_t v) {
    int n = 0;
    for (; v; v >>= 1)
        n++;
    return n;
}

// One codebook; false where the header is cut short or holds what the format does not, or where
// its sizes are refused by `sized` before its entries are walked (the format lets a few bytes
// declare millions).
template <typename Sized> bool WalkBook(BitReader& r, SetupBook& book, Sized sized) {
    if (r.Read(24) != 0x564342) return false;
    book.dim = r.Read(16);
    book.entries = r.Read(24);
    if (r.over || !sized(book)) return false;
    if (r.Read(1)) { // ordered: runs of lengths one longer each
        int l = static_cast<int>(r.Read(5)) + 1;
        for (uint32_t i = 0; i < book.entries && !r.over; l++) {
            if (l > 32) return false;
            const uint32_t run = r.Read(ILog(book.entries - i));
            if (run > book.entries - i) return false;
            i += run;
        }
    } else {
        const bool sparse = r.Read(1) != 0;
        for (uint32_t i = 0; i < book.entries && !r.over; i++)
            if (!sparse || r.Read(1)) r.Skip(5);
    }
    const uint32_t map = r.Read(4);
    if (map == 1 || map == 2) {
        r.Skip(64);
        const int bits = static_cast<int>(r.Read(4)) + 1;
        r.Skip(1);
        const uint64_t values =
            map == 1 ? LatticeValues(book.entries, book.dim) : uint64_t(book.entries) * book.dim;
        r.Skip(values * static_cast<uint64_t>(bits));
    } else if (map != 0) {
        return false;
    }
    return !r.over;
}

bool WalkFloor(BitReader& r, SetupFacts& f) {
    const uint32_t type = r.Read(16);
    if (type == 0) {
        f.floors0++;
        r.Skip(8 + 16 + 16 + 6 + 8);
        r.Skip(8 * (uint64_t(r.Read(4)) + 1));
        return !r.over;
    }
    if (type != 1) return false;
    f.floors1++;
    const uint32_t partitions = r.Read(5);
    std::array<uint32_t, 32> partitionClass{};
    int classes = 0;
    for (uint32_t p = 0; p < partitions; p++) {
        partitionClass[p] = r.Read(4);
        classes = std::max(classes, static_cast<int>(partitionClass[p]) + 1);
    }
    std::array<uint32_t, 16> classDim{};
    for (int c = 0; c < classes; c++) {
        classDim[static_cast<size_t>(c)] = r.Read(3) + 1;
        const uint32_t subclasses = r.Read(2);
        if (subclasses) r.Skip(8);
        r.Skip(8 * (uint64_t(1) << subclasses));
    }
    r.Skip(2);
    const uint32_t rangeBits = r.Read(4);
    for (uint32_t p = 0; p < partitions; p++)
        r.Skip(uint64_t(classDim[partitionClass[p]]) * rangeBits);
    return !r.over;
}

bool WalkResidue(BitReader& r, SetupResidue& residue, size_t books) {
    residue.type = r.Read(16);
    if (residue.type > 2) return false;
    residue.begin = r.Read(24);
    residue.end = r.Read(24);
    residue.partition = r.Read(24) + 1;
    residue.classifications = r.Read(6) + 1;
    residue.classBook = static_cast<int>(r.Read(8));
    if (static_cast<size_t>(residue.classBook) >= books) return false;
    std::vector<uint32_t> cascade(residue.classifications);
    for (uint32_t& c : cascade) {
        c = r.Read(3);
        if (r.Read(1)) c |= r.Read(5) << 3;
    }
    for (uint32_t c : cascade) {
        r.Skip(8 * static_cast<uint64_t>(std::popcount(c)));
        if (c) residue.staged++;
        residue.stageSlots += static_cast<uint32_t>(std::bit_width(c));
    }
    return !r.over;
}

} // namespace

uint64_t LatticeValues(uint32_t entries, uint32_t dim) {
    if (dim == 0) return 0;
    uint64_t v = 0;
    for (;;) {
        uint64_t p = 1;
        for (uint32_t d = 0; d < dim && p <= entries; d++)
            p *= v + 1;
        if (p > entries) return v;
        v++;
    }
}

SetupFacts WalkSetup(const uint8_t* setup, size_t size, uint64_t maxEntries, uint64_t maxValues) {
    SetupFacts f;
    BitReader r(setup, size);
    r.Skip(7 * 8);
    const uint32_t books = r.Read(8) + 1;
    for (uint32_t b = 0; b < books && !r.over; b++) {
        SetupBook book;
        if (!WalkBook(r, book, [&](const SetupBook& sized) {
                f.entries += sized.entries;
                f.values += uint64_t(sized.entries) * sized.dim;
                return f.entries <= maxEntries && f.values <= maxValues;
            }))
            return f;
        f.books.push_back(book);
    }
    const uint32_t times = r.Read(6) + 1;
    for (uint32_t t = 0; t < times; t++)
        if (r.Read(16) != 0) return f;
    const uint32_t floors = r.Read(6) + 1;
    for (uint32_t i = 0; i < floors && !r.over; i++)
        if (!WalkFloor(r, f)) return f;
    const uint32_t residues = r.Read(6) + 1;
    for (uint32_t i = 0; i < residues && !r.over; i++)
        if (!WalkResidue(r, f.residues.emplace_back(), f.books.size())) return f;
    f.whole = !r.over;
    return f;
}

uint64_t DecoderStateBytes(const SetupFacts& setup, int channels, long longBlock, StreamRoom stream) {
    // Far past any limit: the sums below stop growing there instead of wrapping.
    constexpr uint64_t kMost = uint64_t(1) << 50;
    // What one allocation costs the C library's allocator beside its bytes, at most.
    constexpr uint64_t kAllocation = 32;
    const auto ch = static_cast<uint64_t>(std::clamp(channels, 0, 255));
    const auto n = static_cast<uint64_t>(std::clamp(longBlock, 0L, 1L << 13));
    uint64_t bytes = 64 * 1024 + 32 * ch * n;
    // A floor of type 1's tables: five of 65 posts.
    bytes += uint64_t(setup.floors1) * (1536 + kAllocation);
    // The most a block's local store holds beside its sound: the channels' pointers, a floor's
    // values for each channel, and the residues' partition words for each channel (a pointer for
    // each word's classifications).
    uint64_t words = 0;
    for (const SetupResidue& r : setup.residues) {
        const uint64_t dim = std::max<uint64_t>(1, setup.books[static_cast<size_t>(r.classBook)].dim);
        const uint64_t span = std::min<uint64_t>(r.end, (r.type == 2 ? ch : 1) * n / 2);
        const uint64_t partitions =
            span > r.begin ? (span - r.begin) / std::max<uint32_t>(1, r.partition) : 0;
        words = std::max(words, (partitions + dim - 1) / dim + 1);
    }
    const uint64_t blockStore = 8 * ch + ch * (65 * 4 + 8) + ch * 8 * words + 7 * (16 + kAllocation);
    // The store grows by a chain of new allocations, held beside it until the next block.
    bytes += 2 * blockStore;
    // The stream layer. The page search's buffer grows to what it holds and the bytes asked for
    // (a decoder's feed of 4 KB) and a page more; the stream's grow when what they hold and are given
    // would fill them, by what they are given and a little more: its bodies from 16 KB, its lacing
    // values (a segment of 255 bytes each, 12 bytes apiece) from 1,024.
    // Each rounded up to 16 bytes, as the allocator rounds them.
    auto rounded = [](uint64_t b) { return (b + 15) / 16 * 16 + kAllocation; };
    const uint64_t page = std::min<uint64_t>(stream.page, kMost),
                   held = std::min<uint64_t>(stream.held, kMost);
    const uint64_t lacing = std::max<uint64_t>(1024, 2 * (held / 255 + 257) + 32);
    bytes += rounded(page + 2 * 4096) + rounded(std::max<uint64_t>(16 * 1024, 2 * held + 1024)) +
             rounded(4 * lacing) + rounded(8 * lacing);
    for (const SetupResidue& r : setup.residues) {
        const uint64_t dim = setup.books[static_cast<size_t>(r.classBook)].dim;
        uint64_t rows = 1;
        for (uint64_t d = 0; d < dim && rows < kMost && r.classifications > 1; d++)
            rows *= r.classifications;
        bytes += std::min(rows, kMost) * (8 + 4 * dim + kAllocation);
        // Its own structure, and a book's pointer for each stage of each classification.
        bytes += 128 + 8 * uint64_t(r.classifications) + kAllocation + uint64_t(r.staged) * kAllocation +
                 8 * uint64_t(r.stageSlots);
        if (bytes >= kMost) return kMost;
    }
    return bytes;
}

} // namespace vsm
