// The limits of a song: a file in a shape that would cost the game far more memory than a song of its
// size, or that is damaged past mending, is refused before it is decoded, with one line naming the
// file and why; ordinary songs, the game's own included, still load and play, no voice's decoder
// holds more than its song's header and pages were counted to declare however it decodes (nor its
// stream layer more than its pages were), none is made from a layout whose state went uncounted,
// and a looping voice gives back the room of the pass it kept once it drops it.
#include "CraftedVorbis.h"
#include "HostileOgg.h"
#include "SongPlay.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Headless.h"
#include "platform/System.h"
#include "platform/ByteSource.h"
#include "platform/audio/OggScan.h"
#include "platform/audio/SetupWalk.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <malloc.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::Printed;

using test::CraftedShape;
using test::HostileOgg;
using test::SongShape;

const uint32_t kEntriesMost = static_cast<uint32_t>(MAX_SONG_CODEBOOK_ENTRIES);

// A hand-made stream (44.1 kHz stereo, ten seconds, 7 KB) of 64 residues that no mapping uses, each
// classified with a sparse book of 32,767 entries of dimension 3 over 31 classifications: libvorbis
// builds each residue's table of 31^3 = 29,791 rows in every decoder state, about 74 MB.
std::vector<uint8_t> TablesSong() {
    return test::HandMadeSong("mr64_s44.ogg");
}

// A hand-made stream (44.1 kHz stereo, 3.6 KB) of 64 floors of type 0 (LSP order 255, each read with
// a one-entry book of dimension 65,535), used by 64 modes so that each is decoded in both block sizes:
// libvorbis grew a voice's state by a map of the block's frames for each floor and block size and a
// vector of 65,791 values a channel in each block, to 6.1 MB after 12 s of sound.
std::vector<uint8_t> Floor0Song() {
    return test::HandMadeSong("f0mem_s44.ogg");
}

// A plain crafted song (four codebook entries of one value each) with `book` beside its own.
std::vector<uint8_t> WithBook(const test::CraftedBook& book) {
    test::CraftedStream s = test::CraftedShapeStream(CraftedShape::Plain, 44100);
    s.books.push_back(book);
    return test::CraftedSong(s, 1);
}

// A stream of one channel in blocks of 64 frames whose residues' tables of classifications take
// `rows` (each a classification book's dimension and the rows its classifications spell: the
// classifications to the power of the dimension), beside its own residue of one classification.
std::vector<uint8_t> WithClassificationTables(const std::vector<std::pair<uint32_t, uint32_t>>& rows) {
    test::CraftedStream s;
    s.channels = 1;
    s.shortBits = s.longBits = 6;
    // The stream's own books, then classification books of one, two and three dimensions, each with
    // as many entries as the largest table of its dimension names.
    s.books = {test::FlatBook(1, 1, false), test::FlatBook(1), test::FlatBook(6, 1, false),
               test::FlatBook(12, 2, false), test::FlatBook(12, 3, false)};
    test::CraftedResidue own;
    own.end = 64;
    own.partition = 16;
    own.stageBooks = {1};
    s.residues = {own};
    for (auto [dim, classifications] : rows) {
        test::CraftedResidue r;
        r.classBook = static_cast<int>(dim) + 1;
        r.classifications = classifications;
        r.cascade = 0;
        s.residues.push_back(r);
    }
    s.floors = {test::CraftedFloor{}};
    s.mappings = {test::CraftedMapping{}};
    s.modes = {test::CraftedMode{false, 0}};
    return test::CraftedSong(s, 1);
}

// Tables that, with the rest of the state (its own 64 KB, the blocks of 64 frames of one channel,
// the floor's tables, the block's local store, the stream layer's room for the song's pages and
// packets, and the stream's own residue, a row of one), take the bytes a decoder state may hold
// (4 MB), or 4 bytes more: each row takes 40 bytes and 4 more for each dimension, each residue 160
// bytes and 8 for each classification.
std::vector<std::pair<uint32_t, uint32_t>> TablesOfTheLimit(bool over) {
    std::vector<std::pair<uint32_t, uint32_t>> rows(20, {2, 64}); // 20 * 4096 rows of 48 bytes
    if (over)
        rows.insert(rows.end(), {{1, 42}, {2, 24}, {2, 33}, {2, 34}});
    else
        rows.insert(rows.end(), {{1, 11}, {1, 64}, {2, 32}, {2, 42}});
    return rows;
}

// The song with a capture pattern in place of the start of each of `count` pages' bodies (after the
// headers' pages), each a false page inside a true one.
std::vector<uint8_t> WithFalsePagesInside(std::vector<uint8_t> bytes, int count) {
    const std::vector<size_t> pages = test::PageStarts(bytes);
    EXPECT_GT(pages.size(), static_cast<size_t>(count) + 3);
    for (size_t i = 3; i < static_cast<size_t>(count) + 3; i++)
        std::memcpy(&bytes[pages[i] + 27 + bytes[pages[i] + 26]], "OggS", 4);
    return test::WithGranules(std::move(bytes), [](size_t, bool, int64_t old) { return old; });
}

// A shape of song, and how the game takes it.
struct ShapeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    SongFault fault;   // None: loads
    bool plays = true; // once loaded, plays a minute of frames without being stopped
};

// The shapes of a group, made when the group is asked for: "comments", the comment header's size;
// "setup", the codebooks, the decoder state's tables and the floors the setup header declares;
// "counts", packets' sizes and the counts of pages, packets and junk; "streams", the streams a file
// holds and the pages that are false or broken, around an ordinary song.
const std::string kShapeGroups[] = {"comments", "setup", "counts", "streams"};
std::vector<ShapeCase> ShapeCases(const std::string& group) {
    const size_t mb = size_t(1) << 20;
    if (group == "comments")
        return {
            {"vendor string of 1 MB (cover art sized)", HostileOgg(SongShape::BigVendor, mb),
             SongFault::None},
            {"vendor string over 4 MB", HostileOgg(SongShape::BigVendor, MAX_SONG_COMMENT_BYTES),
             SongFault::LargeComments},
            {"4096 empty comments", HostileOgg(SongShape::ManyComments, 4 * 4096), SongFault::None},
            {"4097 empty comments", HostileOgg(SongShape::ManyComments, 4 * 4097), SongFault::LargeComments},
        };
    if (group == "setup")
        return {
            {"one codebook of 2^23 entries", HostileOgg(SongShape::HugeCodebooks, 0, 1),
             SongFault::LargeCodebooks},
            {"a codebook of 2^18 entries", test::CraftedShapeSong(CraftedShape::BigCodebook, 44100, 1),
             SongFault::LargeCodebooks},
            // Beside the stream's own four entries of one value each: the entries' limit and an entry
            // over it, and the values' limit (4,369 entries of 60 values) and a value over it (11 entries
            // of 23,831).
            {"codebooks of as many entries as the limit", WithBook(test::LongCodewordsBook(kEntriesMost - 4)),
             SongFault::None},
            {"codebooks of an entry over the limit", WithBook(test::LongCodewordsBook(kEntriesMost - 3)),
             SongFault::LargeCodebooks},
            {"codebooks of as many values as the limit", WithBook(test::LongCodewordsBook(4369, 60, false)),
             SongFault::None},
            {"codebooks of a value over the limit", WithBook(test::LongCodewordsBook(11, 23831, false)),
             SongFault::LargeCodebooks},
            // A decoder state: the tables of classifications it holds for every residue, used or not.
            {"a hand-made stream of 64 residues of 29,791 rows each", TablesSong(), SongFault::LargeDecoder},
            {"tables that make a decoder state of the limit",
             WithClassificationTables(TablesOfTheLimit(false)), SongFault::None},
            {"tables that make a decoder state of 4 bytes over the limit",
             WithClassificationTables(TablesOfTheLimit(true)), SongFault::LargeDecoder},
            // Floors of type 0, which no encoder writes, and whose states libvorbis grows as it decodes.
            {"a floor of type 0", test::CraftedShapeSong(CraftedShape::Floor0, 44100, 1), SongFault::Floor0},
            {"a hand-made stream of 64 floors of type 0 decoded in blocks of both sizes", Floor0Song(),
             SongFault::Floor0},
        };
    if (group == "counts") {
        // A packet over 1 MB that never ends: its last page is cut where the file ends.
        std::vector<uint8_t> endless = HostileOgg(SongShape::BigPackets, 2 * mb, 0, 2 * mb);
        endless.resize(endless.size() - 1000);
        const std::vector<uint8_t> junkBetween = HostileOgg(SongShape::Junk, MAX_SONG_JUNK_BYTES / 2);
        // Bytes after the last page count with those between pages (here about half the limit).
        std::vector<uint8_t> junkAfterUnder = junkBetween, junkAfterOver = junkBetween;
        const size_t between = junkBetween.size() - HostileOgg(SongShape::Junk, 0).size();
        junkAfterUnder.resize(junkBetween.size() + (MAX_SONG_JUNK_BYTES - between), 'O');
        junkAfterOver.resize(junkBetween.size() + (MAX_SONG_JUNK_BYTES - between) + 1, 'O');
        return {
            // Costly for their size, but no limit's business: the voice's thread judges them by the CPU
            // time they take.
            {"a residue of eight stages of long codewords",
             test::CraftedShapeSong(CraftedShape::DeepResidue, 44100, 1), SongFault::None, false},
            {"packets of 1 MB", HostileOgg(SongShape::BigPackets, 2 * mb, 0, mb), SongFault::None, false},
            {"a packet over 1 MB", HostileOgg(SongShape::BigPackets, 2 * mb, 0, mb + 1),
             SongFault::LargePacket},
            {"a packet over 1 MB that never ends", endless, SongFault::LargePacket},
            // Pages and packets in all, the headers' and the second of sound's among them: taken
            // within the limits (whether such a song then plays is for its decoding's cost to tell).
            {"empty pages a hundred under the limit", test::EmptyPagesSong(MAX_SONG_PAGES - 100, 0),
             SongFault::None, false},
            {"empty pages over the limit", test::EmptyPagesSong(MAX_SONG_PAGES, 0), SongFault::ManyPages},
            {"empty packets a thousand under the limit",
             test::EmptyPagesSong((MAX_SONG_PACKETS - 1000) / 255, 255), SongFault::None, false},
            {"empty packets over the limit", test::EmptyPagesSong(MAX_SONG_PACKETS / 255 + 1, 255),
             SongFault::ManyPackets},
            {"junk between pages under the limit", HostileOgg(SongShape::Junk, MAX_SONG_JUNK_BYTES - 4096),
             SongFault::None},
            {"junk between pages over the limit", HostileOgg(SongShape::Junk, MAX_SONG_JUNK_BYTES + 65536),
             SongFault::Junk},
            {"junk between and after pages up to the limit", junkAfterUnder, SongFault::None},
            {"junk between and after pages over the limit", junkAfterOver, SongFault::Junk},
        };
    }
    const std::vector<uint8_t> ordinary = HostileOgg(SongShape::Ordinary, 200 * 1024);
    std::vector<uint8_t> twoLinksOneStream = ordinary; // a second link that keeps the first's stream number
    twoLinksOneStream.insert(twoLinksOneStream.end(), ordinary.begin(), ordinary.end());
    // False pages after the last page: capture patterns too short to be a page.
    std::vector<uint8_t> falseAfter16 = ordinary, falseAfter17 = ordinary;
    for (int i = 0; i < 17; i++) {
        const char* capture = "OggS_";
        if (i < 16) falseAfter16.insert(falseAfter16.end(), capture, capture + 5);
        falseAfter17.insert(falseAfter17.end(), capture, capture + 5);
    }
    return {
        {"ordinary song", ordinary, SongFault::None},
        {"chained streams", HostileOgg(SongShape::Chained, 64 * 1024), SongFault::SeveralStreams},
        {"two links of one stream number", twoLinksOneStream, SongFault::SeveralStreams},
        {"multiplexed streams", HostileOgg(SongShape::Multiplexed, 0), SongFault::SeveralStreams},
        {"overlapping false pages", HostileOgg(SongShape::FalsePages, 64 * 1024), SongFault::Damaged},
        {"overlapping false pages of version 1", HostileOgg(SongShape::FalsePagesV1, 4 * mb),
         SongFault::Damaged},
        {"pages hidden inside pages inside version-1 pages", HostileOgg(SongShape::HiddenPages, 8 * mb),
         SongFault::NestedPages},
        {"16 broken pages", test::WithBrokenPages(HostileOgg(SongShape::Ordinary, 200 * 1024), 16),
         SongFault::None},
        {"17 broken pages", test::WithBrokenPages(HostileOgg(SongShape::Ordinary, 200 * 1024), 17),
         SongFault::Damaged},
        {"16 false pages after the last", falseAfter16, SongFault::None},
        {"17 false pages after the last", falseAfter17, SongFault::Damaged},
        {"16 false pages inside pages", WithFalsePagesInside(ordinary, 16), SongFault::None},
        {"17 false pages inside pages", WithFalsePagesInside(ordinary, 17), SongFault::Damaged},
    };
}

// The shapes are a test for each group of ShapeCases, the group its parameter: the whole table in one
// test took 184 s of its 300 under AddressSanitizer on two cores beside two busy loops (a vendor
// string over 4 MB alone 19 s of CPU time, where libogg's stream layer gathers it, against 0.07 s in
// the plain build); apart, each group has a time of its own and CTest runs them side by side.
class SongLimitsOfShapes : public ::testing::TestWithParam<std::string> {};

TEST_P(SongLimitsOfShapes, ShapesOverTheLimitsAreRefusedWithOneLineAndSongsWithinThemPlay) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-limits");
    int n = 0;
    for (const ShapeCase& c : ShapeCases(GetParam())) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/song" + std::to_string(n++) + ".ogg";
        ASSERT_TRUE(test::WriteBytes(path, c.bytes));
        SoundPtr sound;
        const std::vector<std::string> lines = Printed([&] { sound = LoadSound(path, SOUND_LOOP); });
        if (c.fault == SongFault::None) {
            ASSERT_NE(sound, nullptr);
            EXPECT_TRUE(lines.empty());
            if (c.plays) {
                // Four thousand frames of the game, a minute: its credit spent and earned many times.
                const test::SongPlayed played = test::PlayAsVoice(sound, 4000);
                EXPECT_EQ(played.stop, SoundStop::None);
                EXPECT_GT(played.bytes, 0);
            }
        } else {
            EXPECT_EQ(sound, nullptr);
            EXPECT_EQ(lines,
                      std::vector<std::string>{"sound not loaded: " + path + ": " + SongFaultText(c.fault)});
        }
    }
}

// Each test is named after its group (…/comments).
INSTANTIATE_TEST_SUITE_P(, SongLimitsOfShapes, ::testing::ValuesIn(kShapeGroups),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(SongLimits, SongsAsAnEncoderWritesThemPlayAtEveryRateQualityAndLength) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-encoder");
    struct Case {
        int rate, channels;
        float quality; // -0.1 the encoder's smallest, 1 its largest
        double seconds;
        bool tone; // else silence, whose packets are the smallest
    };
    const double minute = 60, hour = 3600;
    const Case cases[] = {
        {8000, 1, 0.4f, 10 * minute, true}, {11025, 1, 0.2f, 10 * minute, true},
        {8000, 1, -0.1f, hour, false},      {8000, 1, -0.1f, 3 * hour, true},
        {8000, 2, -0.1f, 3 * hour, false},  {22050, 2, -0.1f, 3 * hour, false},
        {44100, 2, 1.0f, 3 * minute, true}, {44100, 1, -0.1f, hour, true},
        {48000, 2, 0.5f, 1, false},         {96000, 2, 1.0f, 1, true},
        {96000, 2, -0.1f, hour, true},      {96000, 1, 1.0f, 10 * minute, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) +
                                 " channels, q" + std::to_string(c.quality) + ", " +
                                 std::to_string(c.seconds) + " s of " + (c.tone ? "tone" : "silence");
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes =
            test::EncoderSong(c.seconds, c.rate, c.channels, c.quality, c.tone);
        ASSERT_FALSE(bytes.empty());
        ASSERT_LE(bytes.size(), static_cast<size_t>(MAX_SOUND_BYTES));
        const std::string path = dir + "/song.ogg";
        ASSERT_TRUE(test::WriteBytes(path, bytes));
        SoundPtr sound;
        EXPECT_TRUE(Printed([&] { sound = LoadSound(path, SOUND_LOOP); }).empty());
        ASSERT_NE(sound, nullptr);
        EXPECT_NEAR(sound->durationMs / 1000, c.seconds, 1);
        EXPECT_GT(test::PlayAsVoice(sound, 10).bytes, 0);
    }
}

TEST(SongLimits, TheGamesOwnSongsAreWithinTheLimits) {
    const std::string sfx = test::ResourcesDir() + "sfx";
    int songs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sfx)) {
        if (entry.path().extension() != ".ogg") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
        OggInfo info;
        EXPECT_NE(LookAtSound(std::make_shared<HeldBytes>(std::move(bytes)), info), nullptr);
        EXPECT_EQ(info.fault, SongFault::None);
        songs++;
    }
    EXPECT_GT(songs, 7);
}

TEST(SongLimits, ADamagedSongOrAnotherKindOfFileIsToldOnceForWhatItIs) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-damaged");
    const std::vector<uint8_t> song = HostileOgg(SongShape::Ordinary, 8 * 1024);
    // A wave file's header, then its samples: no Ogg page anywhere.
    auto wave = [](size_t bytes) {
        std::vector<uint8_t> w(bytes, 0x40);
        std::memcpy(w.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
        return w;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* told;
    };
    const Case cases[] = {
        {"cut inside its headers", {song.begin(), song.begin() + 200}, "not a playable Ogg Vorbis stream"},
        {"cut inside its first page", {song.begin(), song.begin() + 40}, "not an Ogg Vorbis song"},
        {"empty", {}, "not an Ogg Vorbis song"},
        {"a wave file", wave(64 * 1024), "not an Ogg Vorbis song"},
        {"a wave file over 1 MB", wave(3 << 20), "not an Ogg Vorbis song"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/song.ogg";
        ASSERT_TRUE(test::WriteBytes(path, c.bytes));
        EXPECT_EQ(Printed([&] { EXPECT_EQ(LoadSound(path), nullptr); }),
                  std::vector<std::string>{"sound not loaded: " + path + ": " + c.told});
    }
    EXPECT_TRUE(Printed([&] { EXPECT_EQ(LoadSound(dir + "/missing.ogg"), nullptr); }).empty());
}

TEST(SongLimits, RatesTheGameCannotPlayAreRefusedAndEveryCommonRatePlays) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-rate");
    // The base sound with its identification header's rate set as asked (its sound is not
    // resampled: only the rate it says it has changes).
    auto withRate = [](uint32_t rate) {
        test::VorbisPackets v = test::BaseSound();
        for (int b = 0; b < 4; b++)
            v.id[12 + b] = static_cast<uint8_t>(rate >> (8 * b));
        std::vector<uint8_t> out;
        test::OggPager pager(out, 0x5eed);
        test::WriteHeaders(pager, v);
        pager.Packets(v.audio, 4096, false, true);
        return out;
    };
    const uint32_t playable[] = {8000, 11025, 22050, 44100, 48000, 96000, 192000, uint32_t(MAX_SONG_RATE)};
    for (uint32_t rate : playable) {
        SCOPED_TRACE(rate);
        const std::string path = dir + "/song.ogg";
        ASSERT_TRUE(test::WriteBytes(path, withRate(rate)));
        SoundPtr sound;
        EXPECT_TRUE(Printed([&] { sound = LoadSound(path, SOUND_LOOP); }).empty());
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->rate, static_cast<int>(rate));
        EXPECT_GT(test::PlayAsVoice(sound, 10).bytes, 0);
    }
    for (uint32_t rate : {uint32_t(MAX_SONG_RATE) + 1, uint32_t(1) << 31, uint32_t(0xFFFFFFFF)}) {
        SCOPED_TRACE(rate);
        const std::string path = dir + "/fast.ogg";
        ASSERT_TRUE(test::WriteBytes(path, withRate(rate)));
        EXPECT_EQ(
            Printed([&] { EXPECT_EQ(LoadSound(path), nullptr); }),
            std::vector<std::string>{"sound not loaded: " + path + ": " + SongFaultText(SongFault::Rate)});
        // Its headers given to a decoder all the same, it does not open.
        const std::vector<uint8_t> bytes = withRate(rate);
        auto content = std::make_shared<SoundContent>();
        content->source = std::make_shared<HeldBytes>(bytes);
        ASSERT_EQ(ScanOgg(*content->source, &content->layout), SongFault::None);
        EXPECT_FALSE(SoundDecoder(std::shared_ptr<const SoundContent>(content)).Ok());
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's allocator keeps its own counts, with room around every block: under it the voices
// are decoded, and not measured.
constexpr bool kMeasured = false;
#else
constexpr bool kMeasured = true;
#endif

// What the C library's allocator holds for the program (0 where it is not measured), measured on
// this thread alone: the tests that measure run no other that allocates.
int64_t HeldBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 0;
#else
    const struct mallinfo2 m = mallinfo2();
    return static_cast<int64_t>(m.uordblks + m.hblkhd);
#endif
}

// The modes a song's sound packets name, read from each packet's first bits (its type, then its mode
// number in as few bits as the header's `modes` modes need).
std::set<int> ModesNamed(const std::vector<uint8_t>& song, int modes) {
    std::set<int> named;
    const int bits = std::bit_width(static_cast<unsigned>(modes - 1));
    for (const test::OggPacketBytes& p : test::SplitVorbis(song).audio) {
        if (p.bytes.empty() || (p.bytes[0] & 1) != 0) continue;
        uint32_t word = 0;
        for (size_t b = 0; b < 4 && b < p.bytes.size(); b++)
            word |= uint32_t(p.bytes[b]) << (8 * b);
        named.insert(static_cast<int>((word >> 1) & ((1u << bits) - 1)));
    }
    return named;
}

// A stereo stream of 64 modes, each its own mapping, short and long blocks in turn (256 and 8,192
// frames), over 64 floors of type 1 and residues of each type in partitions of one value (the most
// partition words a block can ask for), so that a pass decodes blocks of every mode, floor, residue
// and size.
test::CraftedStream EveryModeStream() {
    test::CraftedStream s;
    s.channels = 2;
    s.shortBits = 8;
    s.longBits = 13;
    s.books = {test::FlatBook(1, 1, false), test::FlatBook(1)};
    for (int type : {0, 1, 2}) {
        test::CraftedResidue r;
        r.type = type;
        r.end = uint32_t(1) << 20;
        r.partition = 1;
        r.stageBooks = {1};
        s.residues.push_back(r);
    }
    for (int i = 0; i < 64; i++) {
        s.floors.push_back(test::CraftedFloor{});
        test::CraftedMapping m;
        m.floor = i;
        m.residue = i % 3;
        m.couplingSteps = i % 2;
        s.mappings.push_back(m);
        s.modes.push_back({i % 2 == 1, i});
    }
    return s;
}

TEST(SongLimits, AVoicesDecoderHoldsNoMoreThanTheLookCounted) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // The modes its header declares, each of which its packets name; 0: not checked (an
        // encoder's song at a low rate is written in long blocks alone).
        int modes;
        // Its packets may take more CPU time than the decoder allows (under a sanitizer, or at any
        // time): it is measured as far as it went.
        bool costly = false;
    };
    const size_t mb = size_t(1) << 20;
    std::vector<Case> cases = {
        {"tables that make a decoder state of the limit", WithClassificationTables(TablesOfTheLimit(false)),
         1},
        {"the blocks of 8192 frames of a hand-made stream", test::HandMadeSong("dl13_s48.ogg"), 1, true},
        {"a codebook of as many entries as the limit", WithBook(test::LongCodewordsBook(kEntriesMost - 4)),
         1},
        {"64 modes over 64 floors, residues of each type, blocks of 256 and 8192",
         test::CraftedSong(EveryModeStream(), 4), 64},
        {"packets of 1 MB", HostileOgg(SongShape::BigPackets, 8 * mb, 0, mb), 2, true},
    };
    // Noise, whose start from silence the encoder writes in short blocks from 22,050 Hz on.
    for (int rate : {8000, 22050, 44100, 192000})
        for (float quality : {-0.1f, 1.0f})
            if (rate != 22050 || quality > 0)
                cases.push_back({"an encoder's noise", test::EncodeOggTone(1, rate, 2, 0, 0.5, quality, true),
                                 rate == 8000 ? 0 : 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OggLayout layout;
        ASSERT_EQ(ScanOgg(MemoryBytes(c.bytes.data(), c.bytes.size()), &layout), SongFault::None);
        if (c.modes > 0) {
            EXPECT_EQ(ModesNamed(c.bytes, c.modes).size(), static_cast<size_t>(c.modes))
                << "a pass decodes fewer modes than declared";
        }
        // Looked at as LoadSound does: the codebooks' tables, which the song's voices share, are
        // built then.
        const std::shared_ptr<TSound> sound = test::SoundFrom(c.bytes);
        ASSERT_NE(sound, nullptr);
        std::vector<char> pcm(size_t(4096) * 2 * static_cast<size_t>(sound->channels));
        const int64_t before = HeldBytes();
        auto decoder = std::make_unique<SoundDecoder>(sound);
        const int64_t made = HeldBytes() - before;
        ASSERT_TRUE(decoder->Ok());
        // Its most through a pass played once (nothing kept to loop from), measured after each read:
        // libvorbis and libogg grow a state as blocks and pages come.
        int64_t most = made, frames = 0;
        while (!decoder->Ended()) {
            frames += decoder->Read(pcm.data(), static_cast<int>(pcm.size()), false) / (2 * sound->channels);
            most = std::max(most, HeldBytes() - before);
        }
        std::printf("%s: the look counted %llu bytes, a voice's decoder holds %lld when made, %lld at most "
                    "over %lld frames\n",
                    c.name, static_cast<unsigned long long>(layout.stateBytes), static_cast<long long>(made),
                    static_cast<long long>(most), static_cast<long long>(frames));
        if (!c.costly) {
            EXPECT_EQ(decoder->Stopped(), SoundStop::None);
        }
        if (kMeasured) {
            EXPECT_LE(most, static_cast<int64_t>(layout.stateBytes));
        }
        EXPECT_LE(layout.stateBytes, MAX_SONG_DECODER_BYTES);
    }
    if (!kMeasured) GTEST_SKIP() << "decoded, but not measured under a sanitizer's allocator";
}

// A voice's most held through a pass of the song played once (nothing kept to loop from), beyond what
// the allocator held before its decoder was made, measured after each read; its song looked at as
// LoadSound looks at it first (the codebooks' tables, which the song's voices share, are built then).
int64_t VoicesMost(const std::vector<uint8_t>& song) {
    const std::shared_ptr<TSound> sound = test::SoundFrom(song);
    EXPECT_NE(sound, nullptr);
    if (!sound) return 0;
    std::vector<char> pcm(size_t(4096) * 2 * static_cast<size_t>(sound->channels));
    const int64_t before = HeldBytes();
    auto decoder = std::make_unique<SoundDecoder>(sound);
    int64_t most = HeldBytes() - before;
    while (!decoder->Ended()) {
        decoder->Read(pcm.data(), static_cast<int>(pcm.size()), false);
        most = std::max(most, HeldBytes() - before);
    }
    EXPECT_EQ(decoder->Stopped(), SoundStop::None) << "stopped before its pass was decoded whole";
    return most;
}

TEST(SongLimits, AVoicesStreamLayerHoldsNoMoreThanTheLookCountedForTheSongsPages) {
    // The packets of eight seconds of a tone, paged as an encoder pages them (4 KB a page), and the
    // same packets, some padded with zeros (libvorbis reads a packet only as far as its sound goes),
    // in pages that make libogg's page search and stream hold the most for what they are given. Both
    // voices' libvorbis states decode the same bits into the same blocks, read for read, and hold the
    // same: what the second holds beyond the first is what its pages made libogg hold beyond what
    // ordinary pages do, and is to be no more than the look counted for its pages beyond what it
    // counts for a stream given nothing.
    const test::VorbisPackets v = test::SplitVorbis(test::EncodeOggTone(8, 44100, 2));
    ASSERT_GT(v.audio.size(), 300u);
    auto song = [&](const std::function<size_t(test::OggPager&)>& firstPages) {
        std::vector<uint8_t> out;
        test::OggPager pager(out, 0x5eed);
        test::WriteHeaders(pager, v);
        const size_t used = firstPages(pager);
        pager.Packets({v.audio.begin() + static_cast<long>(used), v.audio.end()}, 4096, false, true);
        return out;
    };
    // Packets [from, from + count) padded to `body` bytes in all, on pages of at most `pageBody`.
    auto padded = [&](test::OggPager& pager, size_t from, size_t count, size_t body, size_t pageBody) {
        std::vector<test::OggPacketBytes> packets(v.audio.begin() + static_cast<long>(from),
                                                  v.audio.begin() + static_cast<long>(from + count));
        for (size_t i = 0; i < count; i++) {
            const size_t share = body / count + (i + 1 == count ? body % count : 0);
            EXPECT_LE(packets[i].bytes.size(), share);
            packets[i].bytes.resize(share, 0);
        }
        pager.Packets(packets, pageBody, false, false);
        return from + count;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        // libogg grows a stream's room, when what it holds and is given would fill it, by what it
        // is given and a little more: a page as large as the room, given to a stream that holds
        // nothing, doubles it (16 KB to 33 KB, then to 67 KB). A page of one packet between the two
        // keeps what the look counts as gathered before the second small.
        {"pages of many packets that double the stream's room", song([&](test::OggPager& pager) {
             size_t at = padded(pager, 0, 16, 16384, 16384);
             pager.Packets({v.audio[at]}, 4096, false, false);
             at++;
             return padded(pager, at, 33, 33792, 33792);
         })},
        // A packet gathered over the largest page and one nearly as large: the room grows twice.
        {"a packet going on over two of the largest pages",
         song([&](test::OggPager& pager) { return padded(pager, 0, 1, 65025 + 60000, 65025); })},
        // 255 packets of 254 bytes, each a segment: the page search holds a page of nearly the
        // largest size, its lacing values as many as a page can have.
        {"a page of 255 packets, nearly the largest",
         song([&](test::OggPager& pager) { return padded(pager, 0, 255, 255 * 254, 255 * 254); })},
    };
    const int64_t ordinary = VoicesMost(song([](test::OggPager&) { return size_t(0); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OggLayout layout;
        ASSERT_EQ(ScanOgg(MemoryBytes(c.bytes.data(), c.bytes.size()), &layout), SongFault::None);
        const SetupFacts facts = WalkSetup(layout.setup.data(), layout.setup.size(),
                                           MAX_SONG_CODEBOOK_ENTRIES, MAX_SONG_CODEBOOK_VALUES);
        ASSERT_TRUE(facts.whole);
        // The channels and the long block's frames, at their places in the identification header.
        ASSERT_GE(layout.id.size(), 30u);
        const uint64_t nothing =
            DecoderStateBytes(facts, layout.id[11], 1L << (layout.id[28] >> 4), StreamRoom{});
        ASSERT_GT(layout.stateBytes, nothing);
        const int64_t counted = static_cast<int64_t>(layout.stateBytes - nothing);
        const int64_t held = VoicesMost(c.bytes) - ordinary;
        std::printf("%s: libogg holds %lld bytes more than for ordinary pages; the look counted %lld more "
                    "than for none\n",
                    c.name, static_cast<long long>(held), static_cast<long long>(counted));
        if (kMeasured) {
            EXPECT_LE(held, counted);
        }
    }
    if (!kMeasured) GTEST_SKIP() << "decoded, but not measured under a sanitizer's allocator";
}

TEST(SongLimits, NoDecoderIsMadeFromALayoutWhoseStateTheLookDidNotCount) {
    // The look leaves a decoder state's count at 0 where its walk could not read the setup header
    // whole; the walk reads the fields libvorbis reads as libvorbis reads them, so that a header
    // libvorbis takes is read whole, and a song whose state went uncounted is refused at the look as
    // no playable stream. A decoder given the look's layout without its count all the same, as
    // content made some other way would give it, refuses it: memory no voice can bound. The same
    // layout with its count plays.
    const std::vector<uint8_t> song = test::EncodeOggTone(1, 44100, 2);
    auto content = [&](bool counted) {
        auto made = std::make_shared<SoundContent>();
        made->source = std::make_shared<vsm::HeldBytes>(song);
        EXPECT_EQ(ScanOgg(*made->source, &made->layout), SongFault::None);
        EXPECT_GT(made->layout.stateBytes, 0u);
        if (!counted) made->layout.stateBytes = 0;
        return std::shared_ptr<const SoundContent>(std::move(made));
    };
    std::vector<char> pcm(size_t(8192) * 4);
    SoundDecoder withCount(content(true));
    ASSERT_TRUE(withCount.Ok());
    EXPECT_GT(withCount.Read(pcm.data(), static_cast<int>(pcm.size()), true), 0);
    SoundDecoder withoutCount(content(false));
    EXPECT_FALSE(withoutCount.Ok());
    EXPECT_TRUE(withoutCount.Ended());
    EXPECT_EQ(withoutCount.Read(pcm.data(), static_cast<int>(pcm.size()), true), 0);
}

// A song read as a file is: not in memory, its bytes changed at will.
class ChangingBytes final : public ByteSource {
  public:
    explicit ChangingBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override {
        return MemoryBytes(bytes_.data(), bytes_.size()).ReadAt(offset, out, n);
    }
    // Changes the last byte of every 16 KB from `from` on.
    void Change(size_t from) {
        for (size_t at = from + 16383; at < bytes_.size(); at += 16384)
            bytes_[at] ^= 0x5a;
    }

  private:
    std::vector<uint8_t> bytes_;
};

TEST(SongLimits, ALoopingVoiceLetsItsKeptPassGoWhenItDropsIt) {
    // Six seconds at 44.1 kHz in stereo: a first pass of 1 MB, twice what a looping voice keeps to
    // loop from memory.
    const std::vector<uint8_t> song = test::EncodeOggTone(6, 44100, 2, 440, 0.5);
    // Two and a half seconds of loud noise: a pass the voice keeps, in a file of more blocks than the
    // voice holds at once, so that it reads them again as it plays.
    const std::vector<uint8_t> noise = test::EncodeOggTone(2.5, 44100, 2, 0, 0.9, 1.0f, true);
    ASSERT_GT(noise.size(), size_t(160) << 10) << "no more blocks of 16 KB than the 8 a voice holds";
    struct Case {
        const char* name;
        const std::vector<uint8_t>& song;
        // Reads the voice past the point where it drops its kept pass.
        std::function<void(SoundDecoder&, ChangingBytes&)> play;
        SoundStop stop;
    };
    // Reads the sound, looping or not, until `seconds` of it are decoded or the voice ends.
    std::vector<char> pcm(size_t(4096) * 4);
    auto read = [&](SoundDecoder& d, double seconds, bool loop) {
        for (int64_t frames = 0; frames < seconds * 44100 && !d.Ended();)
            frames += d.Read(pcm.data(), static_cast<int>(pcm.size()), loop) / 4;
    };
    const Case cases[] = {
        {"its pass outgrows what is kept", song, [&](SoundDecoder& d, ChangingBytes&) { read(d, 4, true); },
         SoundStop::None},
        {"played once after it looped", song,
         [&](SoundDecoder& d, ChangingBytes&) {
             read(d, 1, true);
             read(d, 1, false);
         },
         SoundStop::None},
        {"stopped as its file changed", noise,
         [&](SoundDecoder& d, ChangingBytes& file) {
             read(d, 0.3, true);
             file.Change(0);
             read(d, 2, true);
         },
         SoundStop::FileChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = std::make_shared<ChangingBytes>(c.song);
        const std::shared_ptr<TSound> sound = test::SoundFrom(file);
        ASSERT_NE(sound, nullptr);
        const int64_t before = HeldBytes();
        SoundDecoder decoder(sound);
        ASSERT_TRUE(decoder.Ok());
        const int64_t made = HeldBytes() - before;
        c.play(decoder, *file);
        EXPECT_EQ(decoder.Stopped(), c.stop);
        const int64_t after = HeldBytes() - before;
        std::printf("%s: a voice holds %lld bytes when made, %lld once it dropped its pass\n", c.name,
                    static_cast<long long>(made), static_cast<long long>(after));
        // Its blocks and the state's growth, but not the room for the pass (512 KB).
        if (kMeasured) {
            EXPECT_LT(after - made, 256 * 1024);
        }
    }
    if (!kMeasured) GTEST_SKIP() << "played, but not measured under a sanitizer's allocator";
}

} // namespace
} // namespace vsm
