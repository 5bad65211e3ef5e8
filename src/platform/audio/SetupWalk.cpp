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

bool WalkFloor(BitReader& r) {
    const uint32_t type = r.Read(16);
    if (type == 0) {
        r.Skip(8 + 16 + 16 + 6 + 8);
        r.Skip(8 * (uint64_t(r.Read(4)) + 1));
        return !r.over;
    }
    if (type != 1) return false;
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
    if (r.Read(16) > 2) return false;
    r.Skip(24 + 24 + 24);
    residue.classifications = r.Read(6) + 1;
    residue.classBook = static_cast<int>(r.Read(8));
    if (static_cast<size_t>(residue.classBook) >= books) return false;
    std::vector<uint32_t> cascade(residue.classifications);
    for (uint32_t& c : cascade) {
        c = r.Read(3);
        if (r.Read(1)) c |= r.Read(5) << 3;
    }
    for (uint32_t c : cascade)
        r.Skip(8 * static_cast<uint64_t>(std::popcount(c)));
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
        if (!WalkFloor(r)) return f;
    const uint32_t residues = r.Read(6) + 1;
    for (uint32_t i = 0; i < residues && !r.over; i++)
        if (!WalkResidue(r, f.residues.emplace_back(), f.books.size())) return f;
    f.whole = !r.over;
    return f;
}

uint64_t DecoderStateBytes(const SetupFacts& setup, int channels, long longBlock) {
    // Far past any limit: the sums below stop growing there instead of wrapping.
    constexpr uint64_t kMost = uint64_t(1) << 50;
    uint64_t bytes = 64 * 1024 + 32 * static_cast<uint64_t>(std::max(0, channels)) *
                                     static_cast<uint64_t>(std::max(0L, longBlock));
    for (const SetupResidue& r : setup.residues) {
        const uint64_t dim = setup.books[static_cast<size_t>(r.classBook)].dim;
        uint64_t rows = 1;
        for (uint64_t d = 0; d < dim && rows < kMost && r.classifications > 1; d++)
            rows *= r.classifications;
        bytes += std::min(rows, kMost) * (8 + 4 * dim + 32);
        if (bytes >= kMost) return kMost;
    }
    return bytes;
}

} // namespace vsm
