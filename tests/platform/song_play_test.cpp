// A song as a voice plays it: every read does a bounded amount of decoding whatever the song holds,
// it loops by the place of its first sound page in the file, a short one loops from memory, a song
// that gives almost no sound for its work is stopped, and one whose file changes is stopped too.
// Ordinary songs, as encoders write them, play on.
#include "HostileOgg.h"
#include "SongPlay.h"
#include "platform/Audio.h"
#include "platform/ByteSource.h"
#include "platform/Files.h"
#include "platform/Headless.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::HostileOgg;
using test::PlayAsVoice;
using test::Printed;
using test::SongShape;

const size_t kMB = size_t(1) << 20;
// The most work a packet can be counted at: the longest block Vorbis allows, in stereo.
const long kLongestPacketWork = 8192 * 2;

// A song in memory that counts the bytes the decoder takes from it.
class CountedBytes final : public ByteSource {
  public:
    explicit CountedBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override {
        const size_t got = MemoryBytes(bytes_.data(), bytes_.size()).ReadAt(offset, out, n);
        taken += got;
        return got;
    }
    const uint8_t* Data() const override { return bytes_.data(); }
    mutable uint64_t taken = 0;

  private:
    std::vector<uint8_t> bytes_;
};

std::shared_ptr<TSound> Song(std::vector<uint8_t> bytes) {
    auto sound = std::make_shared<TSound>();
    sound->bytes = std::move(bytes);
    return sound;
}

std::shared_ptr<TSound> CountedSong(std::vector<uint8_t> bytes,
                                    std::shared_ptr<const CountedBytes>* counted) {
    auto sound = std::make_shared<TSound>();
    auto source = std::make_shared<const CountedBytes>(std::move(bytes));
    *counted = source;
    sound->source = source;
    return sound;
}

std::vector<uint8_t> Regranuled(std::vector<uint8_t> song, int64_t first, int64_t middle) {
    return test::WithGranules(std::move(song), [=](size_t n, bool last, int64_t old) {
        return last ? old : n == 0 ? first : middle;
    });
}

// The shapes that cost a decoder most for their size, each well inside the song limits, with the
// most of the file a read may take of each: the bytes budget, or for packets of the costliest
// transforms (8192 frames of two channels, counted at 16,384 units and 64), the pages that hold the
// packets the work budget lets through, five more that can slip past its last look, and a piece.
struct Shape {
    const char* name;
    std::vector<uint8_t> bytes;
    uint64_t mostBytesARead = SOUND_READ_BYTES;
};
std::vector<Shape> CostlyShapes() {
    const uint64_t costliest = SOUND_READ_WORK / (kLongestPacketWork + SOUND_PACKET_WORK) + 5;
    return {
        {"one sample, then 20,000 empty pages", test::OneSampleSong(20000)},
        {"every page the end of the stream, granule 0", test::EndOfStreamPagesSong(test::BaseSound(), 5800)},
        {"empty pages going on a packet, then granule -2", test::BackwardSeekSong(kMB / 27)},
        {"granules -1, the first -10^9",
         Regranuled(HostileOgg(SongShape::Ordinary, 2 * kMB), -1000000000, -1)},
        // 255 packets to a page of 537 bytes: at most two pages.
        {"one-byte packets of 8192-frame blocks", test::TinyPacketsSong(kMB, 13, false), 2 * 537 + 64},
        // One packet to a page of 29 bytes.
        {"one-byte packets of 8192-frame blocks, each cut away", test::TinyPacketsSong(kMB, 13, true),
         costliest * 29 + 64},
        {"empty packets", test::EmptyPagesSong((MAX_SONG_PACKETS - 1000) / 255, 255)},
        {"empty pages", HostileOgg(SongShape::EmptyPages, 8 * kMB)},
        {"packets of 1 MB", HostileOgg(SongShape::BigPackets, 3 * kMB, 0, kMB)},
        {"junk between pages", HostileOgg(SongShape::Junk, MAX_SONG_JUNK_BYTES - 4096)},
    };
}

TEST(SongPlay, EveryReadDoesABoundedAmountOfDecodingWhateverTheSongHolds) {
    for (const Shape& shape : CostlyShapes()) {
        SCOPED_TRACE(shape.name);
        ASSERT_EQ(ScanOgg(MemoryBytes(shape.bytes.data(), shape.bytes.size())), SongFault::None);
        std::shared_ptr<const CountedBytes> counted;
        auto sound = CountedSong(shape.bytes, &counted);
        SoundDecoder decoder(sound);
        ASSERT_TRUE(decoder.Ok());
        std::vector<char> pcm(8192 * 4);
        uint64_t mostTaken = 0;
        for (int read = 0; read < 400 && !decoder.Ended(); read++) {
            const uint64_t before = counted->taken;
            decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            mostTaken = std::max(mostTaken, counted->taken - before);
            const SoundReadCost cost = decoder.LastRead();
            EXPECT_EQ(cost.bytes, counted->taken - before);
            // The last look at the budget lets through at most what the pages of one small piece
            // of the file hold: five transforms, and three pages of packets refused at once.
            EXPECT_LE(cost.work, SOUND_READ_WORK + 5 * kLongestPacketWork + 3 * 255 * SOUND_PACKET_WORK)
                << "read " << read;
            EXPECT_LE(cost.packets, static_cast<uint64_t>(SOUND_READ_WORK / SOUND_PACKET_WORK + 3 * 255))
                << "read " << read;
        }
        EXPECT_LE(mostTaken, shape.mostBytesARead);
    }
}

TEST(SongPlay, AReadThatRunsOutOfItsBudgetDoesNotEndTheSong) {
    // A second of sound, 400 KB of empty pages (more than six reads' worth of the file), a second
    // more: both seconds play, each pass, and the pass is as long as without the empty pages.
    const test::VorbisPackets& v = test::BaseSound();
    auto song = [&](size_t emptyPages) {
        std::vector<uint8_t> out;
        test::OggPager pager(out, 0x5eed);
        test::WriteHeaders(pager, v);
        const long third = static_cast<long>(v.audio.size() / 3);
        pager.Packets({v.audio.begin(), v.audio.begin() + third}, 4096, false, false);
        for (size_t n = 0; n < emptyPages; n++)
            pager.Page({}, {}, -1, false, false);
        pager.Packets({v.audio.begin() + third, v.audio.begin() + 2 * third}, 4096, false, true);
        return out;
    };
    auto pass = [](const std::vector<uint8_t>& bytes) {
        SoundDecoder decoder(Song(bytes));
        std::vector<char> pcm(8192 * 4);
        size_t total = 0;
        for (int read = 0, n;
             read < 1000 && ((n = decoder.Read(pcm.data(), 8192 * 4, false)) > 0 || !decoder.Ended()); read++)
            total += static_cast<size_t>(n);
        EXPECT_EQ(decoder.Stopped(), SoundStop::None);
        return total;
    };
    const std::vector<uint8_t> padded = song(400 * 1024 / 27);
    const size_t whole = pass(song(0));
    ASSERT_GT(whole, 2u * 40000 * 4);
    EXPECT_EQ(pass(padded), whole);
    // Looping: three passes' worth, every one whole.
    const test::SongPlayed played = PlayAsVoice(Song(padded), 200);
    EXPECT_EQ(played.stop, SoundStop::None);
    EXPECT_GE(played.bytes, static_cast<int64_t>(3 * whole));
}

TEST(SongPlay, ASongLoopsByThePlaceOfItsFirstSoundPageWhateverItsGranulesSay) {
    // Five seconds, more than is looped from memory: every pass is decoded from the file again.
    const std::vector<uint8_t> song = test::EncoderSong(5, 44100, 2, 0.4f, true);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"as the encoder wrote it", song},
        {"granules all -1", Regranuled(song, -1, -1)},
        {"granules all -2^62", Regranuled(song, -(int64_t(1) << 62), -(int64_t(1) << 62))},
        {"granules -1, the first -10^9", Regranuled(song, -1000000000, -1)},
    };
    // One pass as the song is read once, to the end.
    std::vector<char> once;
    {
        SoundDecoder decoder(Song(song));
        std::vector<char> pcm(8192 * 4);
        for (int n;
             (n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), false)) > 0 || !decoder.Ended();)
            once.insert(once.end(), pcm.begin(), pcm.begin() + n);
    }
    ASSERT_GT(once.size(), 4u * 44100 * 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundDecoder decoder(Song(c.bytes));
        ASSERT_TRUE(decoder.Ok());
        std::vector<char> played, pcm(8192 * 4);
        while (played.size() < once.size() * 5 / 2 && !decoder.Ended()) {
            const int n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            played.insert(played.end(), pcm.begin(), pcm.begin() + n);
        }
        ASSERT_GE(played.size(), once.size() * 5 / 2);
        EXPECT_EQ(decoder.Stopped(), SoundStop::None);
        // Each pass is the first again, sample for sample; the granules give the first pass alone
        // its length.
        if (c.bytes == song) {
            EXPECT_TRUE(std::equal(once.begin(), once.end(), played.begin()));
        }
        const size_t pass = c.bytes == song ? once.size() : [&] {
            SoundDecoder single(Song(c.bytes));
            size_t total = 0;
            for (int n;
                 (n = single.Read(pcm.data(), static_cast<int>(pcm.size()), false)) > 0 || !single.Ended();)
                total += static_cast<size_t>(n);
            return total;
        }();
        ASSERT_GT(pass, 0u);
        ASSERT_LE(pass * 2, played.size());
        EXPECT_TRUE(std::equal(played.begin(), played.begin() + static_cast<long>(pass),
                               played.begin() + static_cast<long>(pass)));
    }
}

TEST(SongPlay, AShortSongIsDecodedOnceAndLoopedFromMemory) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a single sample", test::OneSampleSong(0)},
        {"a single sample, then 20,000 empty pages", test::OneSampleSong(20000)},
        {"a quarter of a second", test::EncodeOggTone(0.25, 44100, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<const CountedBytes> counted;
        SoundDecoder decoder(CountedSong(c.bytes, &counted));
        std::vector<char> pcm(8192 * 4);
        std::vector<char> first;
        int read = 0;
        // The first pass, however many reads it takes.
        for (; read < 100 && counted->taken < c.bytes.size(); read++) {
            const int n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            first.insert(first.end(), pcm.begin(), pcm.begin() + n);
        }
        ASSERT_EQ(counted->taken, c.bytes.size());
        ASSERT_FALSE(decoder.Ended());
        // From here every read is a whole buffer and takes nothing from the file.
        for (int more = 0; more < 50; more++) {
            EXPECT_EQ(decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true),
                      static_cast<int>(pcm.size()));
            EXPECT_EQ(decoder.LastRead().bytes, 0u);
        }
        EXPECT_EQ(counted->taken, c.bytes.size());
        EXPECT_FALSE(decoder.Ended());
    }
    // A single sample fills a buffer with itself.
    SoundDecoder decoder(Song(test::OneSampleSong(0)));
    std::vector<int16_t> pcm(8192 * 2);
    int n = 0;
    for (int read = 0; read < 10 && n == 0; read++)
        n = decoder.Read(reinterpret_cast<char*>(pcm.data()), static_cast<int>(pcm.size() * 2), true);
    ASSERT_EQ(n, static_cast<int>(pcm.size() * 2));
    EXPECT_EQ(std::count(pcm.begin(), pcm.end(), pcm[0]), static_cast<long>(pcm.size()));
}

TEST(SongPlay, ASongThatGivesAlmostNoSoundForItsWorkIsStopped) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int reads; // at most, a frame each
    };
    const Case cases[] = {
        {"no sound at all", test::EncodeOggTone(0, 44100, 2), 1},
        {"every page the end of the stream, granule 0", test::EndOfStreamPagesSong(test::BaseSound(), 5800),
         300},
        {"one-byte packets, each cut away", test::TinyPacketsSong(kMB, 13, true), 300},
        {"a second of sound after 1 MB of empty pages", HostileOgg(SongShape::EmptyPages, 2 * kMB), 20},
        {"a single sample after 14 MB of empty pages", test::OneSampleSong(MAX_SONG_PAGES - 100), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::SongPlayed played = PlayAsVoice(Song(c.bytes), c.reads);
        EXPECT_EQ(played.stop, SoundStop::NoSound);
        EXPECT_TRUE(played.ended);
    }
}

// White noise: the costliest sound for an encoder, the most bytes for each frame.
std::vector<uint8_t> EncodeNoise(double seconds, int rate, int channels, float quality) {
    return test::EncodeOggTone(seconds, rate, channels, 0, 0.5, quality, true);
}

TEST(SongPlay, SongsAsEncodersWriteThemAreNeverStopped) {
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    for (int rate : {8000, 11025, 22050, 44100, 48000, 96000, 192000})
        for (int channels : {1, 2})
            for (float quality : {-0.1f, 0.4f, 1.0f}) {
                const std::string name = std::to_string(rate) + " Hz, " + std::to_string(channels) +
                                         " ch, q" + std::to_string(quality);
                cases.push_back({"noise " + name, EncodeNoise(2, rate, channels, quality)});
                cases.push_back(
                    {"tone " + name, test::EncodeOggTone(0.7, rate, channels, 440, 0.5, quality)});
            }
    cases.push_back({"8 kHz silence, three hours", test::EncoderSong(3 * 3600, 8000, 1, -0.1f, false)});
    cases.push_back({"8 kHz tone, three hours", test::EncoderSong(3 * 3600, 8000, 2, -0.1f, true)});
    cases.push_back({"44.1 kHz, an hour", test::EncoderSong(3600, 44100, 2, 1.0f, true)});
    cases.push_back({"a single sample", test::OneSampleSong(0)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::SongPlayed played = PlayAsVoice(Song(c.bytes), 600);
        EXPECT_EQ(played.stop, SoundStop::None);
        EXPECT_FALSE(played.ended);
        EXPECT_GT(played.bytes, 0);
    }
}

// Runs a command through the shell; true when it ended with status 0.
bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(SongPlay, SongsThatOggencAndSoxWriteAreNeverStopped) {
    const bool oggenc = Shell("command -v oggenc");
    const bool sox = Shell("command -v sox");
    if (!oggenc && !sox) GTEST_SKIP() << "neither oggenc nor sox is installed";
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-encoders");
    std::vector<std::string> songs;
    for (int rate : {8000, 22050, 44100, 96000})
        for (const char* quality : {"-1", "3", "10"}) {
            const std::string wave = dir + "/noise-" + std::to_string(rate) + ".wav";
            const std::string name = dir + "/" + std::to_string(rate) + "-q" + quality;
            if (sox) {
                ASSERT_TRUE(Shell("sox -n -r " + std::to_string(rate) + " -c 2 -b 16 " + wave +
                                  " synth 3 whitenoise"));
                ASSERT_TRUE(Shell("sox " + wave + " -C " + quality + " " + name + "-sox.ogg"));
                songs.push_back(name + "-sox.ogg");
            }
            if (oggenc && sox) {
                ASSERT_TRUE(
                    Shell(std::string("oggenc -Q -q ") + quality + " -o " + name + "-oggenc.ogg " + wave));
                songs.push_back(name + "-oggenc.ogg");
            }
        }
    if (oggenc) {
        // A one-sample file: the shortest song an encoder writes.
        std::vector<uint8_t> wave = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W',  'A',  'V',  'E',
                                     'f',  'm',  't', ' ', 16,   0,    0, 0, 1,    0,    2,    0,
                                     0x44, 0xAC, 0,   0,   0x10, 0xB1, 2, 0, 4,    0,    16,   0,
                                     'd',  'a',  't', 'a', 4,    0,    0, 0, 0x10, 0x20, 0x30, 0x40};
        ASSERT_TRUE(test::WriteBytes(dir + "/one.wav", wave));
        ASSERT_TRUE(Shell("oggenc -Q -o " + dir + "/one-oggenc.ogg " + dir + "/one.wav"));
        songs.push_back(dir + "/one-oggenc.ogg");
    }
    for (const std::string& path : songs) {
        SCOPED_TRACE(path);
        SoundPtr sound;
        EXPECT_TRUE(Printed([&] { sound = LoadSound(path, SOUND_LOOP); }).empty());
        ASSERT_NE(sound, nullptr);
        const test::SongPlayed played = PlayAsVoice(sound, 600);
        EXPECT_EQ(played.stop, SoundStop::None);
        EXPECT_GT(played.bytes, 0);
    }
}

TEST(SongPlay, ASongWhoseFileIsWrittenToWhileItPlaysIsStopped) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-changed");
    const std::vector<uint8_t> song = HostileOgg(SongShape::Ordinary, 2 * kMB);
    const std::string path = dir + "/song.ogg";
    ASSERT_TRUE(test::WriteBytes(path, song));
    SoundPtr sound = LoadSound(path, SOUND_LOOP);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->source, nullptr); // read from its file, not held
    EXPECT_TRUE(sound->bytes.empty());

    // Replaced under its name (as an editor saves): the open file is still the song loaded.
    SoundDecoder replaced(sound);
    std::vector<char> pcm(8192 * 4);
    EXPECT_GT(replaced.Read(pcm.data(), static_cast<int>(pcm.size()), true), 0);
    ASSERT_TRUE(test::WriteBytes(dir + "/other.ogg", test::EncodeOggTone(1)));
    std::filesystem::rename(dir + "/other.ogg", path);
    const test::SongPlayed played = PlayAsVoice(sound, 100);
    EXPECT_EQ(played.stop, SoundStop::None);
    EXPECT_GT(played.bytes, 0);
    for (int n = 0; n < 10; n++)
        EXPECT_GT(replaced.Read(pcm.data(), static_cast<int>(pcm.size()), true), 0);

    // Written to in place: the next read stops it.
    SoundPtr inPlace = [&] {
        EXPECT_TRUE(test::WriteBytes(dir + "/in-place.ogg", song));
        return LoadSound(dir + "/in-place.ogg", SOUND_LOOP);
    }();
    ASSERT_NE(inPlace, nullptr);
    SoundDecoder decoder(inPlace);
    EXPECT_GT(decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true), 0);
    {
        std::fstream g(dir + "/in-place.ogg", std::ios::in | std::ios::out | std::ios::binary);
        g.seekp(static_cast<long>(song.size() / 2));
        g.write("junk", 4);
    }
    // Some file systems keep times in whole seconds: the size changes too.
    std::filesystem::resize_file(dir + "/in-place.ogg", song.size() + 1);
    EXPECT_EQ(decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true), 0);
    EXPECT_EQ(decoder.Stopped(), SoundStop::FileChanged);
    EXPECT_TRUE(decoder.Ended());
}

TEST(SongPlay, AStoppedSongIsToldOnceAndNotPlayedAgain) {
    std::unique_ptr<OpenALDevice> device = OpenALDevice::Open();
    if (!device) GTEST_SKIP() << "no OpenAL device opens here";
    const std::string dir = test::ScratchDir("song-stopped");
    const std::string path = dir + "/eos.ogg";
    ASSERT_TRUE(test::WriteBytes(path, test::EndOfStreamPagesSong(test::BaseSound(), 5800)));
    auto sound = std::make_shared<TSound>();
    sound->path = path;
    sound->flags = SOUND_LOOP;
    sound->source = ReadOnlyFile::Open(path, MAX_SOUND_BYTES);
    ASSERT_NE(sound->source, nullptr);
    const int voice = device->CreateVoice();
    ASSERT_GE(voice, 0);
    const std::vector<std::string> lines = Printed([&] {
        device->Start(voice, sound, false);
        // Frames of the game: each refills the voice with one bounded read.
        for (int frame = 0; frame < 400 && device->Playing(voice); frame++)
            device->Update();
    });
    EXPECT_EQ(lines,
              std::vector<std::string>{"sound stopped: " + path + ": it gives almost no sound for its size"});
    EXPECT_FALSE(device->Playing(voice));
    EXPECT_TRUE(sound->stopped);
    // Started again (the next level, the same song): nothing plays, nothing more is told.
    EXPECT_TRUE(Printed([&] {
                    device->Start(voice, sound, false);
                    device->Update();
                }).empty());
    EXPECT_FALSE(device->Playing(voice));
    device->DestroyVoice(voice);
}

} // namespace
} // namespace vsm
