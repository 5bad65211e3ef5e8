// The limits of a song: a file in a shape that would cost the decoder far more time or memory than
// a song of its size is refused before it is decoded, with one line naming the file and why;
// ordinary songs, the game's own included, still load and play.
#include "CraftedVorbis.h"
#include "HostileOgg.h"
#include "SongPlay.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Headless.h"
#include "platform/System.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::Printed;

using test::CraftedShape;
using test::HostileOgg;
using test::SongShape;

const uint32_t kEntriesMost = static_cast<uint32_t>(MAX_SONG_CODEBOOK_ENTRIES);

// A plain crafted song (four codebook entries of one value each) with `book` beside its own.
std::vector<uint8_t> WithBook(const test::CraftedBook& book) {
    test::CraftedStream s = test::CraftedShapeStream(CraftedShape::Plain, 44100);
    s.books.push_back(book);
    return test::CraftedSong(s, 1);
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

TEST(SongLimits, ShapesOverTheLimitsAreRefusedWithOneLineAndSongsWithinThemPlay) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-limits");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        SongFault fault;           // None: loads
        bool stopsPlaying = false; // once loaded, gives almost no sound for its size, and is stopped
    };
    const size_t mb = size_t(1) << 20;
    const std::vector<uint8_t> ordinary = HostileOgg(SongShape::Ordinary, 200 * 1024);
    std::vector<uint8_t> twoLinksOneStream = ordinary; // a second link that keeps the first's stream number
    twoLinksOneStream.insert(twoLinksOneStream.end(), ordinary.begin(), ordinary.end());
    // A packet over 1 MB that never ends: its last page is cut where the file ends.
    std::vector<uint8_t> endless = HostileOgg(SongShape::BigPackets, 2 * mb, 0, 2 * mb);
    endless.resize(endless.size() - 1000);
    const std::vector<uint8_t> junkBetween = HostileOgg(SongShape::Junk, MAX_SONG_JUNK_BYTES / 2);
    // Bytes after the last page count with those between pages (here about half the limit).
    std::vector<uint8_t> junkAfterUnder = junkBetween, junkAfterOver = junkBetween;
    const size_t between = junkBetween.size() - HostileOgg(SongShape::Junk, 0).size();
    junkAfterUnder.resize(junkBetween.size() + (MAX_SONG_JUNK_BYTES - between), 'O');
    junkAfterOver.resize(junkBetween.size() + (MAX_SONG_JUNK_BYTES - between) + 1, 'O');
    // False pages after the last page: capture patterns too short to be a page.
    std::vector<uint8_t> falseAfter16 = ordinary, falseAfter17 = ordinary;
    for (int i = 0; i < 17; i++) {
        const char* capture = "OggS_";
        if (i < 16) falseAfter16.insert(falseAfter16.end(), capture, capture + 5);
        falseAfter17.insert(falseAfter17.end(), capture, capture + 5);
    }
    const Case cases[] = {
        {"ordinary song", ordinary, SongFault::None},
        {"vendor string of 1 MB (cover art sized)", HostileOgg(SongShape::BigVendor, mb), SongFault::None},
        {"vendor string over 4 MB", HostileOgg(SongShape::BigVendor, MAX_SONG_COMMENT_BYTES),
         SongFault::LargeComments},
        {"4096 empty comments", HostileOgg(SongShape::ManyComments, 4 * 4096), SongFault::None},
        {"4097 empty comments", HostileOgg(SongShape::ManyComments, 4 * 4097), SongFault::LargeComments},
        {"one codebook of 2^23 entries", HostileOgg(SongShape::HugeCodebooks, 0, 1),
         SongFault::LargeCodebooks},
        {"a codebook of 2^18 entries", test::CraftedShapeSong(CraftedShape::BigCodebook, 44100, 1),
         SongFault::LargeCodebooks},
        // Beside the stream's own four entries of one value each: the entries' limit, and a book of
        // 2^14 entries of 15 values under the values' limit, 16 over it.
        {"codebooks of as many entries as the limit", WithBook(test::LongCodewordsBook(kEntriesMost - 4)),
         SongFault::None},
        {"codebooks of an entry over the limit", WithBook(test::LongCodewordsBook(kEntriesMost - 3)),
         SongFault::LargeCodebooks},
        {"a codebook of 2^14 entries of 15 values", WithBook(test::FlatBook(14, 15)), SongFault::None},
        {"a codebook of 2^14 entries of 16 values", WithBook(test::FlatBook(14, 16)),
         SongFault::LargeCodebooks},
        // What no encoder writes and costs a decoder far more than a song of its size.
        {"a floor of type 0", test::CraftedShapeSong(CraftedShape::Floor0, 44100, 1), SongFault::FloorZero},
        {"a residue of eight stages of long codewords",
         test::CraftedShapeSong(CraftedShape::DeepResidue, 44100, 1), SongFault::CostlyPackets},
        {"256 channel couplings in blocks of 8192",
         test::CraftedShapeSong(CraftedShape::Coupling256, 44100, 1), SongFault::CostlyPackets},
        {"packets of 1 MB", HostileOgg(SongShape::BigPackets, 2 * mb, 0, mb), SongFault::CostlyPackets},
        // Costly for their size, within the limits: they play, each read within its budget, unless
        // they cost more than a frame of sound may.
        {"three stages of one-bit codewords", test::CraftedShapeSong(CraftedShape::Residue3Bits, 44100, 4),
         SongFault::None},
        {"256 channel couplings in blocks of 256",
         test::CraftedShapeSong(CraftedShape::Coupling256Short, 44100, 4), SongFault::None, true},
        {"a packet over 1 MB", HostileOgg(SongShape::BigPackets, 2 * mb, 0, mb + 1), SongFault::LargePacket},
        {"a packet over 1 MB that never ends", endless, SongFault::LargePacket},
        // Pages and packets in all, the headers' and the second of sound's among them.
        {"empty pages a hundred under the limit", test::EmptyPagesSong(MAX_SONG_PAGES - 100, 0),
         SongFault::None, true},
        {"empty pages over the limit", test::EmptyPagesSong(MAX_SONG_PAGES, 0), SongFault::ManyPages},
        {"empty packets a thousand under the limit",
         test::EmptyPagesSong((MAX_SONG_PACKETS - 1000) / 255, 255), SongFault::None, true},
        {"empty packets over the limit", test::EmptyPagesSong(MAX_SONG_PACKETS / 255 + 1, 255),
         SongFault::ManyPackets},
        {"junk between pages under the limit", HostileOgg(SongShape::Junk, MAX_SONG_JUNK_BYTES - 4096),
         SongFault::None},
        {"junk between pages over the limit", HostileOgg(SongShape::Junk, MAX_SONG_JUNK_BYTES + 65536),
         SongFault::Junk},
        {"junk between and after pages up to the limit", junkAfterUnder, SongFault::None},
        {"junk between and after pages over the limit", junkAfterOver, SongFault::Junk},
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
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/song" + std::to_string(n++) + ".ogg";
        ASSERT_TRUE(test::WriteBytes(path, c.bytes));
        SoundPtr sound;
        const std::vector<std::string> lines = Printed([&] { sound = LoadSound(path, SOUND_LOOP); });
        if (c.fault == SongFault::None) {
            ASSERT_NE(sound, nullptr);
            EXPECT_TRUE(lines.empty());
            // Four thousand frames of the game, a minute: far more than any stretch it is judged on.
            const test::SongPlayed played = test::PlayAsVoice(sound, 4000);
            EXPECT_EQ(played.stop, c.stopsPlaying ? SoundStop::NoSound : SoundStop::None);
            if (!c.stopsPlaying) {
                EXPECT_GT(played.bytes, 0);
            }
        } else {
            EXPECT_EQ(sound, nullptr);
            EXPECT_EQ(lines,
                      std::vector<std::string>{"sound not loaded: " + path + ": " + SongFaultText(c.fault)});
        }
    }
}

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

} // namespace
} // namespace vsm
