// CraftedVorbis: Vorbis streams written from a description of their setup header, in the shapes that
// make a decoder work hardest for each frame of sound and that no encoder writes (floors of type 0
// with long LSP orders, residues of many stages, codebooks of long codewords under one prefix, many
// coupling steps), with sound packets that ask libvorbis for all the work their shape allows.
#pragma once

#include "HostileOgg.h"
#include "platform/audio/SetupWalk.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vsm::test {

// How a codebook's codeword lengths are written: ordered (runs of lengths one longer each, shortest
// first), one by one, or one by one with unused entries (a length of 0) flagged.
enum class BookCoding { Ordered, Unordered, Sparse };

// A codebook: its codeword lengths by entry, filling the code tree exactly (libvorbis refuses a tree
// with room left), shortest first when ordered. With values, one value bit for each: a lattice of
// each dimension (lookup 1), or each entry's own vector (lookup 2); each value 0 or `delta`.
struct CraftedBook {
    uint32_t dim = 1;
    std::vector<uint8_t> lengths;
    bool values = true;
    float delta = 1.0f / 64;
    int lookup = 1;
    BookCoding coding = BookCoding::Ordered;
};

// A book of `entries` codewords (at least 2) whose tree is as deep as 32 bits allows: one codeword
// of each length from 1 to m, then the rest under the prefix of m ones, at the one or two lengths
// that fill it, m as large as keeps them within 32 bits. Every codeword past the first eight bits'
// table is found by a search over all of those under that prefix; so is the shortest of them
// (SearchedEntry), whose search costs the most for its bits.
inline CraftedBook LongCodewordsBook(uint32_t entries, uint32_t dim = 1, bool values = true) {
    CraftedBook book;
    book.dim = dim;
    book.values = values;
    for (uint32_t m = std::min<uint32_t>(31, entries - 1);; m--) {
        const uint64_t rest = entries - m;
        int t = 0; // 2^t <= rest < 2^(t+1)
        while ((uint64_t(2) << t) <= rest)
            t++;
        // a codewords of m + t bits and b of m + t + 1 fill 2^-m: a + b = rest, 2a + b = 2^(t+1).
        const uint64_t a = (uint64_t(2) << t) - rest, b = rest - a;
        if (m + static_cast<uint32_t>(t) + (b > 0 ? 1 : 0) > 32 && m > 0) continue;
        for (uint32_t l = 1; l <= m; l++)
            book.lengths.push_back(static_cast<uint8_t>(l));
        book.lengths.insert(book.lengths.end(), a, static_cast<uint8_t>(m + t));
        book.lengths.insert(book.lengths.end(), b, static_cast<uint8_t>(m + t + 1));
        return book;
    }
}

// The entry of a LongCodewordsBook found by the longest search for the fewest bits: the first whose
// codeword is longer than eight bits.
inline size_t SearchedEntry(const CraftedBook& book) {
    size_t e = 0;
    while (e + 1 < book.lengths.size() && book.lengths[e] <= 8)
        e++;
    return e;
}

// A book of 2^bits codewords, all of `bits` bits.
inline CraftedBook FlatBook(int bits, uint32_t dim = 1, bool values = true) {
    CraftedBook book;
    book.dim = dim;
    book.values = values;
    book.lengths.assign(size_t(1) << bits, static_cast<uint8_t>(bits));
    return book;
}

// A floor of type 1's class: its dimension (1..8), its subclasses (0..3, as a power of two), its
// master book when it has any, and a book (or -1: none) for each subclass.
struct CraftedFloorClass {
    int dim = 1, subclasses = 0, masterBook = 0;
    std::vector<int> subBooks = {-1};
};

struct CraftedFloor {
    int type = 1;
    // Type 0: the LSP order and its bark map, and the book its coefficients are read with.
    int order = 0, barkMap = 0, rate = 44100, book = 0;
    // Type 1: two posts, the ends of the spectrum, at this level (0..255), and more in partitions
    // (each of one of the classes) that the sound packets written never use.
    int level = 200;
    std::vector<int> partitions;
    std::vector<CraftedFloorClass> classes;
    int rangeBits = 8;
};

struct CraftedResidue {
    int type = 1;
    uint32_t begin = 0, end = 0, partition = 16; // partition: values a partition holds
    int classBook = 0;                           // its classifications' book
    // Its classifications, each with the same stages. The sound packets written use one alone;
    // more make the table of classifications a decoder builds for the residue larger.
    uint32_t classifications = 1;
    uint8_t cascade = 1;         // the stages each classification decodes
    std::vector<int> stageBooks; // a book for each stage in the cascade, in order
};

struct CraftedMapping {
    int floor = 0, residue = 0;
    int couplingSteps = 0; // each couples channel 0 with channel 1
    // More submaps than one: each channel's submap, and each submap's floor and residue (the sound
    // packets written use a mapping of one submap).
    std::vector<int> channelSubmap;
    std::vector<std::pair<int, int>> submaps;
};

struct CraftedMode {
    bool longBlock = false;
    int mapping = 0;
};

// A stream: its identification header's channels, rate and block sizes (2^6 to 2^13), and the
// setup. Its sound packets alternate over `modeCycle` (indices into modes).
struct CraftedStream {
    int channels = 2;
    uint32_t rate = 44100;
    int shortBits = 8, longBits = 11;
    std::vector<CraftedBook> books;
    std::vector<CraftedFloor> floors;
    std::vector<CraftedResidue> residues;
    std::vector<CraftedMapping> mappings;
    std::vector<CraftedMode> modes;
    // The residues' codewords: the one of each book that takes the longest search for its bits
    // (SearchedEntry), or entries drawn at random from the longest half, each searched along
    // another path.
    bool searchedOnly = false;
};

// Vorbis's 32-bit float: a 21-bit mantissa and an exponent biased by 788.
inline uint32_t CraftedFloat(float value) {
    if (value == 0) return 0;
    int exponent = 0;
    const float fraction = std::frexp(value, &exponent); // value = fraction * 2^exponent, fraction in [.5, 1)
    const auto mantissa = static_cast<uint32_t>(std::ldexp(fraction, 21));
    return static_cast<uint32_t>(exponent - 21 + 788) << 21 | mantissa;
}

inline std::vector<uint8_t> CraftedIdHeader(const CraftedStream& s) {
    std::vector<uint8_t> id = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, static_cast<uint8_t>(s.channels)};
    for (int b = 0; b < 4; b++)
        id.push_back(static_cast<uint8_t>(s.rate >> (8 * b)));
    id.insert(id.end(), 12, 0); // no bitrates
    id.push_back(static_cast<uint8_t>(s.shortBits | s.longBits << 4));
    id.push_back(1);
    return id;
}

inline std::vector<uint8_t> CraftedSetupHeader(const CraftedStream& s) {
    BitWriter w;
    for (char c : {char(5), 'v', 'o', 'r', 'b', 'i', 's'})
        w.Put(static_cast<uint8_t>(c), 8);
    w.Put(s.books.size() - 1, 8);
    for (const CraftedBook& b : s.books) {
        const auto entries = static_cast<uint32_t>(b.lengths.size());
        w.Put(0x564342, 24);
        w.Put(b.dim, 16);
        w.Put(entries, 24);
        if (b.coding == BookCoding::Ordered) {
            w.Put(1, 1);
            uint32_t length = b.lengths.front();
            w.Put(length - 1, 5);
            for (uint32_t i = 0; i < entries; length++) {
                uint32_t run = 0;
                while (i + run < entries && b.lengths[i + run] == length)
                    run++;
                w.Put(run, ILog(entries - i));
                i += run;
            }
        } else {
            w.Put(0, 1);
            const bool sparse = b.coding == BookCoding::Sparse;
            w.Put(sparse ? 1 : 0, 1);
            for (uint8_t length : b.lengths) {
                if (sparse) w.Put(length > 0 ? 1 : 0, 1);
                if (length > 0) w.Put(length - 1u, 5);
            }
        }
        w.Put(b.values ? static_cast<uint64_t>(b.lookup) : 0, 4);
        if (b.values) {
            w.Put(0, 32); // the least value, 0
            w.Put(CraftedFloat(b.delta), 32);
            w.Put(0, 4); // one bit a value
            w.Put(0, 1);
            const uint64_t values = b.lookup == 1 ? LatticeValues(entries, b.dim) : uint64_t(entries) * b.dim;
            for (uint64_t v = 0; v < values; v++)
                w.Put(v & 1, 1);
        }
    }
    w.Put(0, 6); // one time-domain transform, of type 0
    w.Put(0, 16);
    w.Put(s.floors.size() - 1, 6);
    for (const CraftedFloor& f : s.floors) {
        w.Put(static_cast<uint64_t>(f.type), 16);
        if (f.type == 0) {
            w.Put(static_cast<uint64_t>(f.order), 8);
            w.Put(static_cast<uint64_t>(f.rate), 16);
            w.Put(static_cast<uint64_t>(f.barkMap), 16);
            w.Put(6, 6);   // amplitude bits
            w.Put(100, 8); // amplitude offset, dB
            w.Put(0, 4);   // one book
            w.Put(static_cast<uint64_t>(f.book), 8);
        } else {
            w.Put(f.partitions.size(), 5);
            for (int c : f.partitions)
                w.Put(static_cast<uint64_t>(c), 4);
            for (const CraftedFloorClass& c : f.classes) {
                w.Put(static_cast<uint64_t>(c.dim - 1), 3);
                w.Put(static_cast<uint64_t>(c.subclasses), 2);
                if (c.subclasses > 0) w.Put(static_cast<uint64_t>(c.masterBook), 8);
                for (int book : c.subBooks)
                    w.Put(static_cast<uint64_t>(book + 1), 8);
            }
            w.Put(0, 2); // multiplier 1
            w.Put(static_cast<uint64_t>(f.rangeBits), 4);
            // Posts of every partition, each its own place, none at the ends.
            uint64_t post = 1;
            for (int c : f.partitions)
                for (int d = 0; d < f.classes[static_cast<size_t>(c)].dim; d++)
                    w.Put(post++, f.rangeBits);
        }
    }
    w.Put(s.residues.size() - 1, 6);
    for (const CraftedResidue& r : s.residues) {
        w.Put(static_cast<uint64_t>(r.type), 16);
        w.Put(r.begin, 24);
        w.Put(r.end, 24);
        w.Put(r.partition - 1, 24);
        w.Put(r.classifications - 1, 6);
        w.Put(static_cast<uint64_t>(r.classBook), 8);
        for (uint32_t c = 0; c < r.classifications; c++) {
            w.Put(r.cascade & 7, 3);
            w.Put(r.cascade > 7 ? 1 : 0, 1);
            if (r.cascade > 7) w.Put(r.cascade >> 3, 5);
        }
        for (uint32_t c = 0; c < r.classifications; c++)
            for (int book : r.stageBooks)
                w.Put(static_cast<uint64_t>(book), 8);
    }
    w.Put(s.mappings.size() - 1, 6);
    for (const CraftedMapping& m : s.mappings) {
        w.Put(0, 16);
        w.Put(m.submaps.empty() ? 0 : 1, 1);
        if (!m.submaps.empty()) w.Put(m.submaps.size() - 1, 4);
        w.Put(m.couplingSteps > 0 && s.channels > 1 ? 1 : 0, 1);
        if (m.couplingSteps > 0 && s.channels > 1) {
            w.Put(static_cast<uint64_t>(m.couplingSteps - 1), 8);
            const int bits = ILog(static_cast<uint32_t>(s.channels - 1));
            for (int c = 0; c < m.couplingSteps; c++) {
                w.Put(0, bits);
                w.Put(1, bits);
            }
        }
        w.Put(0, 2);
        if (m.submaps.empty()) {
            w.Put(0, 8);
            w.Put(static_cast<uint64_t>(m.floor), 8);
            w.Put(static_cast<uint64_t>(m.residue), 8);
            continue;
        }
        for (int submap : m.channelSubmap)
            w.Put(static_cast<uint64_t>(submap), 4);
        for (auto [floor, residue] : m.submaps) {
            w.Put(0, 8);
            w.Put(static_cast<uint64_t>(floor), 8);
            w.Put(static_cast<uint64_t>(residue), 8);
        }
    }
    w.Put(s.modes.size() - 1, 6);
    for (const CraftedMode& m : s.modes) {
        w.Put(m.longBlock ? 1 : 0, 1);
        w.Put(0, 16);
        w.Put(0, 16);
        w.Put(static_cast<uint64_t>(m.mapping), 8);
    }
    w.Put(1, 1);
    return w.Bytes();
}

// Writes entry `e` of the book: its canonical codeword (the books are ordered, so entry by entry
// each takes the next codeword of its length), most significant bit first into the packet.
class CraftedCodes {
  public:
    // Only an ordered book's codewords are written: a book coded otherwise is never read from.
    explicit CraftedCodes(const CraftedBook& book) : lengths_(book.lengths) {
        if (book.coding != BookCoding::Ordered) return;
        codes_.resize(lengths_.size());
        uint64_t code = 0;
        for (size_t i = 0; i < lengths_.size(); i++) {
            if (i > 0) code = (code + 1) << (lengths_[i] - lengths_[i - 1]);
            codes_[i] = code;
        }
    }
    void Put(BitWriter& w, size_t e) const {
        for (int b = lengths_[e] - 1; b >= 0; b--)
            w.Put((codes_[e] >> b) & 1, 1);
    }
    size_t Entries() const { return lengths_.size(); }

  private:
    std::vector<uint8_t> lengths_;
    std::vector<uint64_t> codes_;
};

// One sound packet of the mode that asks for all the work its shape allows: every channel's floor
// given, every stage of every partition's residue read (entries drawn by `seed` from the book's
// longest codewords, so that each is searched for), until the block has no more room.
inline std::vector<uint8_t> CraftedPacket(const CraftedStream& s, const std::vector<CraftedCodes>& codes,
                                          int modeIndex, uint32_t& seed) {
    const CraftedMode& mode = s.modes[static_cast<size_t>(modeIndex)];
    const CraftedMapping& mapping = s.mappings[static_cast<size_t>(mode.mapping)];
    const CraftedFloor& floor = s.floors[static_cast<size_t>(mapping.floor)];
    const CraftedResidue& residue = s.residues[static_cast<size_t>(mapping.residue)];
    const uint32_t n = uint32_t(1) << (mode.longBlock ? s.longBits : s.shortBits);
    auto longEntry = [&](const CraftedCodes& c, const CraftedBook& book) {
        if (s.searchedOnly) return SearchedEntry(book);
        seed = seed * 1664525u + 1013904223u;
        const size_t half = c.Entries() / 2;
        return half + (seed >> 8) % (c.Entries() - half);
    };
    BitWriter w;
    w.Put(0, 1);
    w.Put(static_cast<uint64_t>(modeIndex), ILog(static_cast<uint32_t>(s.modes.size() - 1)));
    if (mode.longBlock) {
        w.Put(1, 1);
        w.Put(1, 1);
    }
    for (int c = 0; c < s.channels; c++) {
        if (floor.type == 0) {
            w.Put(63, 6); // the loudest amplitude
            // One book: its number takes ilog(1) = 1 bit.
            w.Put(0, 1);
            const CraftedBook& book = s.books[static_cast<size_t>(floor.book)];
            // Coefficients of one step each (entry 1): LSP values evenly spread when the book's step is
            // pi / (order + 1), the flattest curve.
            for (int i = 0; i < floor.order; i += static_cast<int>(book.dim))
                codes[static_cast<size_t>(floor.book)].Put(w, 1);
        } else {
            w.Put(1, 1);
            w.Put(static_cast<uint64_t>(floor.level), 8);
            w.Put(static_cast<uint64_t>(floor.level), 8);
        }
    }
    // The residue: one classification, so each classification codeword is entry 0 of its book and
    // names partitions of as many as the book's dimensions.
    const uint32_t samples = residue.type == 2 ? n / 2 * static_cast<uint32_t>(s.channels) : n / 2;
    const uint32_t end = std::min(residue.end, samples);
    const uint32_t partitions = end > residue.begin ? (end - residue.begin) / residue.partition : 0;
    const int vectors = residue.type == 2 ? 1 : s.channels;
    const CraftedBook& classBook = s.books[static_cast<size_t>(residue.classBook)];
    int stages = 0;
    for (int b = 0; b < 8; b++)
        if (residue.cascade >> b) stages = b + 1;
    for (int stage = 0; stage < stages; stage++) {
        int bookAt = 0;
        for (int b = 0; b < stage; b++)
            if (residue.cascade & (1 << b)) bookAt++;
        for (uint32_t p = 0; p < partitions; p += classBook.dim) {
            if (stage == 0)
                for (int v = 0; v < vectors; v++)
                    codes[static_cast<size_t>(residue.classBook)].Put(w, 0);
            if (!(residue.cascade & (1 << stage))) continue;
            const int bookIndex = residue.stageBooks[static_cast<size_t>(bookAt)];
            const CraftedBook& book = s.books[static_cast<size_t>(bookIndex)];
            const CraftedCodes& c = codes[static_cast<size_t>(bookIndex)];
            const uint32_t words = (residue.partition + book.dim - 1) / book.dim;
            for (uint32_t k = 0; k < classBook.dim && p + k < partitions; k++)
                for (int v = 0; v < vectors; v++)
                    for (uint32_t word = 0; word < words; word++)
                        c.Put(w, longEntry(c, book));
        }
    }
    return w.Bytes();
}

// The stream's headers, then `seconds` of its sound packets, modes taken in turn from `modeCycle`,
// paged 4 KB at a time with their granule positions.
inline std::vector<uint8_t> CraftedSong(const CraftedStream& s, double seconds,
                                        std::vector<int> modeCycle = {}) {
    if (modeCycle.empty())
        for (size_t m = 0; m < s.modes.size(); m++)
            modeCycle.push_back(static_cast<int>(m));
    VorbisPackets v;
    v.id = CraftedIdHeader(s);
    v.comment = CommentHeader(6, 0, 0);
    v.setup = CraftedSetupHeader(s);
    std::vector<CraftedCodes> codes;
    for (const CraftedBook& b : s.books)
        codes.emplace_back(b);
    uint32_t seed = 0x5eed;
    const auto frames = static_cast<int64_t>(seconds * s.rate);
    int64_t granule = 0;
    int64_t lastHalf = -1;
    // Packets repeat with the cycle: a few distinct ones are written and reused, so that a long
    // song costs no more to make than a short one.
    std::vector<std::vector<uint8_t>> distinct;
    for (size_t i = 0; i < modeCycle.size() * 4; i++)
        distinct.push_back(CraftedPacket(s, codes, modeCycle[i % modeCycle.size()], seed));
    for (size_t i = 0; granule < frames; i++) {
        const int mode = modeCycle[i % modeCycle.size()];
        const int64_t half =
            int64_t(1) << ((s.modes[static_cast<size_t>(mode)].longBlock ? s.longBits : s.shortBits) - 1);
        if (lastHalf >= 0) granule += lastHalf / 2 + half / 2;
        lastHalf = half;
        v.audio.push_back({distinct[i % distinct.size()], granule});
    }
    std::vector<uint8_t> out;
    OggPager pager(out, 0xc4af7);
    WriteHeaders(pager, v);
    pager.Packets(v.audio, 4096, false, true);
    return out;
}

} // namespace vsm::test

namespace vsm::test {

// The crafted shapes the benchmark and the tests play, each at its costliest for a frame of sound.
enum class CraftedShape {
    Plain,            // a floor of type 1 and a residue of one stage, in blocks of 2048, as encoders write
    Floor0,           // a floor of type 0, LSP order 255, in blocks of 2048
    Floor0Residue64,  // the same, and a residue of three stages of long codewords, in blocks of 64
    DeepResidue,      // a residue of eight stages, each value a long codeword, in blocks of 2048
    Residue3Bits,     // three stages, each value a codeword of one bit, in blocks of 2048
    Residue3Search,   // three stages, each value the codeword searched for longest, in blocks of 256
    Coupling256,      // 256 channel coupling steps, packets of a few bytes, in blocks of 8192
    Coupling256Short, // the same in blocks of 256
    BigCodebook,      // a codebook of 2^18 entries of codewords up to 32 bits beside the stream's own
};

inline const char* CraftedName(CraftedShape s) {
    switch (s) {
    case CraftedShape::Plain:
        return "Plain";
    case CraftedShape::Floor0:
        return "Floor0";
    case CraftedShape::Floor0Residue64:
        return "Floor0Residue64";
    case CraftedShape::DeepResidue:
        return "DeepResidue";
    case CraftedShape::Residue3Bits:
        return "Residue3Bits";
    case CraftedShape::Residue3Search:
        return "Residue3Search";
    case CraftedShape::Coupling256:
        return "Coupling256";
    case CraftedShape::Coupling256Short:
        return "Coupling256Short";
    case CraftedShape::BigCodebook:
        return "BigCodebook";
    }
    return "?";
}

// The shape's stream, stereo at `rate`: its setup, and one mode of its one block size.
inline CraftedStream CraftedShapeStream(CraftedShape shape, uint32_t rate) {
    CraftedStream s;
    s.rate = rate;
    int bits = 11;
    CraftedFloor floor;              // type 1, two posts
    CraftedResidue residue;          // type 1, one stage of one-bit codewords of two values
    residue.end = uint32_t(1) << 20; // all the block's values
    residue.partition = 16;
    residue.classBook = 0;
    residue.stageBooks = {1};
    s.books = {FlatBook(1, 1, false), FlatBook(1)};
    CraftedMapping mapping;
    mapping.couplingSteps = 1;
    auto lsp = [&](int order) {
        CraftedBook book = FlatBook(1);
        book.delta = static_cast<float>(3.14159265358979 / (order + 1));
        s.books.push_back(book);
        floor = CraftedFloor{};
        floor.type = 0;
        floor.order = order;
        floor.barkMap = 65535;
        floor.book = static_cast<int>(s.books.size() - 1);
    };
    auto stages = [&](int count, const CraftedBook& book) {
        s.books.push_back(book);
        residue.partition = 1;
        residue.cascade = static_cast<uint8_t>((1 << count) - 1);
        residue.stageBooks.assign(static_cast<size_t>(count), static_cast<int>(s.books.size() - 1));
    };
    // Books of long codewords as large as the song limits let them be beside the stream's others.
    const uint32_t largest = (uint32_t(1) << 15) - 64;
    switch (shape) {
    case CraftedShape::Plain:
        break;
    case CraftedShape::Floor0:
        lsp(255);
        residue.end = 0;
        break;
    case CraftedShape::Floor0Residue64:
        bits = 6;
        lsp(255);
        stages(3, LongCodewordsBook(largest));
        break;
    case CraftedShape::DeepResidue:
        stages(8, LongCodewordsBook(largest));
        break;
    case CraftedShape::Residue3Bits:
        stages(3, FlatBook(1));
        break;
    case CraftedShape::Residue3Search:
        bits = 8;
        stages(3, LongCodewordsBook(largest));
        s.searchedOnly = true;
        break;
    case CraftedShape::Coupling256:
    case CraftedShape::Coupling256Short:
        bits = shape == CraftedShape::Coupling256 ? 13 : 8;
        mapping.couplingSteps = 256;
        residue.end = 0;
        break;
    case CraftedShape::BigCodebook:
        s.books.push_back(LongCodewordsBook((uint32_t(1) << 18) - 8, 1, false));
        break;
    }
    s.shortBits = s.longBits = bits;
    s.floors = {floor};
    s.residues = {residue};
    s.mappings = {mapping};
    s.modes = {CraftedMode{false, 0}};
    return s;
}

inline std::vector<uint8_t> CraftedShapeSong(CraftedShape shape, uint32_t rate, double seconds) {
    return CraftedSong(CraftedShapeStream(shape, rate), seconds);
}

} // namespace vsm::test
