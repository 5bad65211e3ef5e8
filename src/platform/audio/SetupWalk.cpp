// SetupWalk: a Vorbis setup header read field by field, in the order the format lays it out.
#include "SetupWalk.h"

#include <algorithm>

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
    auto length = [&](int l) {
        book.shortest = book.shortest == 0 ? l : std::min(book.shortest, l);
        book.longest = std::max(book.longest, l);
    };
    if (r.Read(1)) { // ordered: runs of lengths one longer each
        int l = static_cast<int>(r.Read(5)) + 1;
        for (uint32_t i = 0; i < book.entries && !r.over; l++) {
            if (l > 32) return false;
            const uint32_t run = r.Read(ILog(book.entries - i));
            if (run > book.entries - i) return false;
            if (run > 0) length(l);
            i += run;
        }
    } else {
        const bool sparse = r.Read(1) != 0;
        for (uint32_t i = 0; i < book.entries && !r.over; i++)
            if (!sparse || r.Read(1)) length(static_cast<int>(r.Read(5)) + 1);
    }
    const uint32_t map = r.Read(4);
    if (map == 1 || map == 2) {
        book.values = true;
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

bool WalkFloor(BitReader& r, SetupFloor& floor) {
    floor.type = static_cast<int>(r.Read(16));
    if (floor.type == 0) {
        floor.order = static_cast<int>(r.Read(8));
        r.Skip(16 + 16 + 6 + 8);
        r.Skip(8 * (uint64_t(r.Read(4)) + 1));
        return !r.over;
    }
    if (floor.type != 1) return false;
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

bool WalkResidue(BitReader& r, SetupResidue& residue) {
    residue.type = static_cast<int>(r.Read(16));
    if (residue.type > 2) return false;
    residue.begin = r.Read(24);
    residue.end = r.Read(24);
    residue.partition = r.Read(24) + 1;
    const uint32_t classifications = r.Read(6) + 1;
    residue.classBook = static_cast<int>(r.Read(8));
    std::vector<uint32_t> cascade(classifications);
    for (uint32_t& c : cascade) {
        c = r.Read(3);
        if (r.Read(1)) c |= r.Read(5) << 3;
        residue.stages = std::max(residue.stages, ILog(c));
    }
    residue.books.assign(classifications, {-1, -1, -1, -1, -1, -1, -1, -1});
    for (uint32_t c = 0; c < classifications; c++)
        for (int s = 0; s < 8; s++)
            if (cascade[c] & (1u << s))
                residue.books[c][static_cast<size_t>(s)] = static_cast<int>(r.Read(8));
    return !r.over;
}

bool WalkMapping(BitReader& r, SetupMapping& mapping, int channels) {
    if (r.Read(16) != 0) return false;
    const int submaps = r.Read(1) ? static_cast<int>(r.Read(4)) + 1 : 1;
    if (r.Read(1)) {
        mapping.couplingSteps = static_cast<int>(r.Read(8)) + 1;
        const int bits = ILog(static_cast<uint32_t>(channels - 1));
        r.Skip(uint64_t(2 * bits) * static_cast<uint64_t>(mapping.couplingSteps));
    }
    if (r.Read(2) != 0) return false;
    mapping.channelSubmap.assign(static_cast<size_t>(channels), 0);
    if (submaps > 1)
        for (int& s : mapping.channelSubmap)
            s = static_cast<int>(r.Read(4));
    for (int s = 0; s < submaps; s++) {
        r.Skip(8);
        const int floor = static_cast<int>(r.Read(8));
        mapping.submapFloorResidue.emplace_back(floor, static_cast<int>(r.Read(8)));
    }
    return !r.over;
}

// Whether every index the header gives names something it declares.
bool Consistent(const SetupFacts& f) {
    const auto books = static_cast<int>(f.books.size());
    for (const SetupResidue& r : f.residues) {
        if (r.classBook >= books) return false;
        for (const auto& stages : r.books)
            for (int b : stages)
                if (b >= books) return false;
    }
    for (const SetupMapping& m : f.mappings) {
        for (int s : m.channelSubmap)
            if (s >= static_cast<int>(m.submapFloorResidue.size())) return false;
        for (auto [floor, residue] : m.submapFloorResidue)
            if (floor >= static_cast<int>(f.floors.size()) || residue >= static_cast<int>(f.residues.size()))
                return false;
    }
    for (const SetupMode& m : f.modes)
        if (m.mapping >= static_cast<int>(f.mappings.size())) return false;
    return true;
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

SetupFacts WalkSetup(const uint8_t* setup, size_t size, int channels, uint64_t maxEntries,
                     uint64_t maxValues) {
    SetupFacts f;
    if (channels < 1) return f;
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
    auto walkEach = [&](auto& list, auto walkOne) {
        const uint32_t count = r.Read(6) + 1;
        for (uint32_t i = 0; i < count && !r.over; i++) {
            list.emplace_back();
            if (!walkOne(list.back())) return false;
        }
        return !r.over;
    };
    if (!walkEach(f.floors, [&](SetupFloor& x) { return WalkFloor(r, x); }) ||
        !walkEach(f.residues, [&](SetupResidue& x) { return WalkResidue(r, x); }) ||
        !walkEach(f.mappings, [&](SetupMapping& x) { return WalkMapping(r, x, channels); }) ||
        !walkEach(f.modes, [&](SetupMode& x) {
            x.longBlock = r.Read(1) != 0;
            r.Skip(32);
            x.mapping = static_cast<int>(r.Read(8));
            return true;
        }))
        return f;
    f.whole = r.Read(1) == 1 && !r.over && Consistent(f);
    return f;
}

} // namespace vsm
