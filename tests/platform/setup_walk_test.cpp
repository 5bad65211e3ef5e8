// The look's walk of a setup header: every field the format allows is read where it lies, so that a
// valid header with any of them is walked whole, its codebooks counted as they were written, and the
// song taken (but for a floor of type 0, which the look refuses); a header naming a classification book past
// the last it declares is refused without being read past its books (the sanitizers' build would tell).
#include "CraftedVorbis.h"
#include "SongPlay.h"
#include "platform/ByteSource.h"
#include "platform/audio/OggScan.h"
#include "platform/audio/SetupWalk.h"
#include "platform/audio/SoundDecoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::BookCoding;
using test::CraftedBook;
using test::CraftedStream;

// The plain stream (a floor of type 1, a residue of one stage, in blocks of 2048) with `change` made
// to it; its sound packets use its first mode, mapping, floor and residue alone.
CraftedStream Changed(const std::function<void(CraftedStream&)>& change) {
    CraftedStream s = test::CraftedShapeStream(test::CraftedShape::Plain, 44100);
    change(s);
    return s;
}

CraftedBook Coded(CraftedBook book, BookCoding coding) {
    book.coding = coding;
    return book;
}

CraftedBook Lookup2(CraftedBook book) {
    book.lookup = 2;
    return book;
}

TEST(SetupWalk, AValidHeaderWithAnyFieldIsWalkedWholeAndItsSongTaken) {
    struct Case {
        const char* name;
        CraftedStream stream;
        SongFault fault = SongFault::None; // what the look says of its song
    };
    const Case cases[] = {
        {"as crafted", Changed([](CraftedStream&) {})},
        {"a book of a lattice of three dimensions (lookup 1)",
         Changed([](CraftedStream& s) { s.books.push_back(test::LongCodewordsBook(100, 3)); })},
        {"a book of a vector for each entry (lookup 2)",
         Changed([](CraftedStream& s) { s.books.push_back(Lookup2(test::FlatBook(5, 4))); })},
        {"books of both lookups, then one without values", Changed([](CraftedStream& s) {
             s.books.push_back(Lookup2(test::LongCodewordsBook(40, 2)));
             s.books.push_back(test::FlatBook(3, 5));
             s.books.push_back(test::FlatBook(3, 2, false));
         })},
        {"a book's lengths one by one", Changed([](CraftedStream& s) {
             s.books.push_back(Coded(test::FlatBook(4, 2), BookCoding::Unordered));
         })},
        {"a sparse book", Changed([](CraftedStream& s) {
             CraftedBook book;
             book.dim = 2;
             book.lengths = {2, 0, 2, 0, 0, 3, 3, 2};
             book.coding = BookCoding::Sparse;
             book.lookup = 2;
             s.books.push_back(book);
         })},
        {"a floor of type 0", test::CraftedShapeStream(test::CraftedShape::Floor0, 44100), SongFault::Floor0},
        {"a floor of type 1 with partitions, classes and subclasses", Changed([](CraftedStream& s) {
             test::CraftedFloor f;
             f.partitions = {0, 1, 1, 2, 0};
             f.classes = {{2, 0, 0, {-1}}, {3, 1, 0, {-1, 1}}, {1, 2, 1, {1, -1, 1, 0}}};
             f.rangeBits = 7;
             s.floors.push_back(f);
         })},
        {"residues of each type, of several classifications and deep cascades", Changed([](CraftedStream& s) {
             s.books.push_back(test::FlatBook(4, 2, false)); // 16 rows of two classifications
             const int classBook = static_cast<int>(s.books.size() - 1);
             for (int type : {0, 2}) {
                 test::CraftedResidue r;
                 r.type = type;
                 r.end = 512;
                 r.classBook = classBook;
                 r.classifications = 4;
                 r.cascade = 0x49; // stages 0, 3 and 6
                 r.stageBooks = {1, 1, 1};
                 s.residues.push_back(r);
             }
         })},
        {"a mapping of two submaps coupling its channels", Changed([](CraftedStream& s) {
             s.residues.push_back(s.residues[0]);
             test::CraftedMapping m;
             m.couplingSteps = 2;
             m.channelSubmap = {1, 0};
             m.submaps = {{0, 0}, {0, 1}};
             s.mappings.push_back(m);
             s.modes.push_back({true, 1});
         })},
        {"blocks of two sizes", Changed([](CraftedStream& s) {
             s.shortBits = 8;
             s.modes.push_back({true, 0});
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> song = test::CraftedSong(c.stream, 1, {0});
        const std::vector<uint8_t> setup = test::CraftedSetupHeader(c.stream);
        uint64_t entries = 0, values = 0;
        for (const CraftedBook& b : c.stream.books) {
            entries += b.lengths.size();
            values += b.lengths.size() * b.dim;
        }
        const SetupFacts facts =
            WalkSetup(setup.data(), setup.size(), MAX_SONG_CODEBOOK_ENTRIES, MAX_SONG_CODEBOOK_VALUES);
        EXPECT_TRUE(facts.whole);
        EXPECT_EQ(facts.entries, entries);
        EXPECT_EQ(facts.values, values);
        EXPECT_EQ(facts.residues.size(), c.stream.residues.size());
        OggLayout layout;
        ASSERT_EQ(ScanOgg(MemoryBytes(song.data(), song.size()), &layout), c.fault);
        if (c.fault != SongFault::None) continue;
        EXPECT_GT(layout.stateBytes, 0u);
        EXPECT_NE(test::SoundFrom(song), nullptr) << "not taken";
    }
}

TEST(SetupWalk, AClassificationBookPastTheLastIsRefused) {
    // The plain stream's residue names the book after its last as the book its classifications are
    // read with: libvorbis refuses the header, and the walk reads no book that is not there.
    const CraftedStream stream =
        Changed([](CraftedStream& s) { s.residues[0].classBook = static_cast<int>(s.books.size()); });
    const std::vector<uint8_t> setup = test::CraftedSetupHeader(stream);
    const SetupFacts facts =
        WalkSetup(setup.data(), setup.size(), MAX_SONG_CODEBOOK_ENTRIES, MAX_SONG_CODEBOOK_VALUES);
    EXPECT_FALSE(facts.whole);
    // The sound of the plain stream under that setup header.
    test::VorbisPackets v = test::SplitVorbis(test::CraftedSong(Changed([](CraftedStream&) {}), 1));
    v.setup = setup;
    std::vector<uint8_t> song;
    test::OggPager pager(song, 0x5eed);
    test::WriteHeaders(pager, v);
    pager.Packets(v.audio, 4096, false, true);
    EXPECT_EQ(test::SoundFrom(song), nullptr);
}

} // namespace
} // namespace vsm
