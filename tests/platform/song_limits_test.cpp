// The limits of a song: a file in a shape that would cost the decoder far more time or memory than
// a song of its size is refused before it is decoded, with one line naming the file and why;
// ordinary songs, the game's own included, still load and play.
#include "HostileOgg.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Headless.h"
#include "platform/System.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::Printed;

using test::HostileOgg;
using test::SongShape;

// The song with one byte changed in each of its last `count` pages' bodies, so that their checksums
// are wrong (the decoder skips those pages).
std::vector<uint8_t> WithBrokenPages(std::vector<uint8_t> bytes, int count) {
    const std::vector<size_t> pages = test::PageStarts(bytes);
    EXPECT_GT(pages.size(), static_cast<size_t>(count) + 3);
    for (size_t i = pages.size() - static_cast<size_t>(count); i < pages.size(); i++)
        bytes[pages[i] + 27 + bytes[pages[i] + 26]] ^= 0x55;
    return bytes;
}

// The base sound's headers with `setup` for its setup header, then a second of its sound.
std::vector<uint8_t> WithSetup(const std::vector<uint8_t>& setup) {
    test::VorbisPackets v = test::BaseSound();
    v.setup = setup;
    std::vector<uint8_t> out;
    test::OggPager pager(out, 0x5eed);
    test::WriteHeaders(pager, v);
    pager.Packets({v.audio.begin(), v.audio.begin() + static_cast<long>(v.audio.size() / 3)}, 4096, false,
                  true);
    return out;
}

// Bytes of sound a loaded song's decoder gives in a second's worth of reading.
int DecodedBytes(const SoundPtr& sound) {
    SoundDecoder decoder(sound);
    if (!decoder.Ok()) return 0;
    std::vector<char> pcm(44100 * 4);
    return decoder.Read(pcm.data(), static_cast<int>(pcm.size()), false);
}

TEST(SongLimits, ShapesOverTheLimitsAreRefusedWithOneLineAndSongsWithinThemPlay) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-limits");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        SongFault fault; // None: loads and plays
    };
    const size_t mb = size_t(1) << 20;
    const Case cases[] = {
        {"ordinary song", HostileOgg(SongShape::Ordinary, 200 * 1024), SongFault::None},
        {"vendor string of 1 MB (cover art sized)", HostileOgg(SongShape::BigVendor, mb), SongFault::None},
        {"vendor string over 4 MB", HostileOgg(SongShape::BigVendor, MAX_SONG_COMMENT_BYTES),
         SongFault::LargeComments},
        {"4096 empty comments", HostileOgg(SongShape::ManyComments, 4 * 4096), SongFault::None},
        {"4097 empty comments", HostileOgg(SongShape::ManyComments, 4 * 4097), SongFault::LargeComments},
        {"one codebook of 2^23 entries", HostileOgg(SongShape::HugeCodebooks, 0, 1),
         SongFault::LargeCodebooks},
        // Under the entries' limit with the stream's own books; eight values each take the
        // values past theirs, seven do not.
        {"a codebook of 2^17 entries of 7 values",
         WithSetup(test::SetupWithHugeBooks(test::BaseSound().setup, 1, 1u << 17, 7)), SongFault::None},
        {"a codebook of 2^17 entries of 8 values",
         WithSetup(test::SetupWithHugeBooks(test::BaseSound().setup, 1, 1u << 17, 8)),
         SongFault::LargeCodebooks},
        {"packets of 1 MB", HostileOgg(SongShape::BigPackets, 2 * mb, 0, mb), SongFault::None},
        {"a packet over 1 MB", HostileOgg(SongShape::BigPackets, 2 * mb, 0, mb + 1), SongFault::LargePacket},
        // Pages and packets in all, the headers' and the second of sound's among them.
        {"empty pages a hundred under the limit", test::EmptyPagesSong(MAX_SONG_PAGES - 100, 0),
         SongFault::None},
        {"empty pages over the limit", test::EmptyPagesSong(MAX_SONG_PAGES, 0), SongFault::ManyPages},
        {"empty packets a thousand under the limit",
         test::EmptyPagesSong((MAX_SONG_PACKETS - 1000) / 255, 255), SongFault::None},
        {"empty packets over the limit", test::EmptyPagesSong(MAX_SONG_PACKETS / 255 + 1, 255),
         SongFault::ManyPackets},
        {"junk between pages under the limit", HostileOgg(SongShape::Junk, MAX_SONG_JUNK_BYTES - 4096),
         SongFault::None},
        {"junk between pages over the limit", HostileOgg(SongShape::Junk, MAX_SONG_JUNK_BYTES + 65536),
         SongFault::Junk},
        {"chained streams", HostileOgg(SongShape::Chained, 64 * 1024), SongFault::SeveralStreams},
        {"multiplexed streams", HostileOgg(SongShape::Multiplexed, 0), SongFault::SeveralStreams},
        {"overlapping false pages", HostileOgg(SongShape::FalsePages, 64 * 1024), SongFault::Damaged},
        {"overlapping false pages of version 1", HostileOgg(SongShape::FalsePagesV1, 4 * mb),
         SongFault::Damaged},
        {"pages hidden inside pages inside version-1 pages", HostileOgg(SongShape::HiddenPages, 8 * mb),
         SongFault::NestedPages},
        {"16 broken pages", WithBrokenPages(HostileOgg(SongShape::Ordinary, 200 * 1024), 16),
         SongFault::None},
        {"17 broken pages", WithBrokenPages(HostileOgg(SongShape::Ordinary, 200 * 1024), 17),
         SongFault::Damaged},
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
            EXPECT_GT(DecodedBytes(sound), 0);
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
        EXPECT_GT(DecodedBytes(sound), 0);
    }
}

TEST(SongLimits, TheGamesOwnSongsAreWithinTheLimits) {
    const std::string sfx = test::ResourcesDir() + "sfx";
    int songs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sfx)) {
        if (entry.path().extension() != ".ogg") continue;
        SCOPED_TRACE(entry.path().string());
        auto sound = std::make_shared<TSound>();
        std::ifstream f(entry.path(), std::ios::binary);
        sound->bytes.assign(std::istreambuf_iterator<char>(f), {});
        OggInfo info;
        EXPECT_TRUE(ProbeOgg(sound->bytes, info));
        EXPECT_EQ(info.fault, SongFault::None);
        songs++;
    }
    EXPECT_GT(songs, 7);
}

TEST(SongLimits, ADamagedSongIsToldOnce) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-damaged");
    std::vector<uint8_t> bytes = HostileOgg(SongShape::Ordinary, 8 * 1024);
    bytes.resize(40);
    const std::string path = dir + "/cut.ogg";
    ASSERT_TRUE(test::WriteBytes(path, bytes));
    EXPECT_EQ(Printed([&] { EXPECT_EQ(LoadSound(path), nullptr); }),
              std::vector<std::string>{"sound not loaded: " + path + ": not a playable Ogg Vorbis stream"});
    EXPECT_TRUE(Printed([&] { EXPECT_EQ(LoadSound(dir + "/missing.ogg"), nullptr); }).empty());
    const std::string empty = dir + "/empty.ogg";
    ASSERT_TRUE(test::WriteBytes(empty, {}));
    EXPECT_EQ(Printed([&] { EXPECT_EQ(LoadSound(empty), nullptr); }),
              std::vector<std::string>{"sound not loaded: " + empty + ": not a playable Ogg Vorbis stream"});
}

} // namespace
} // namespace vsm
