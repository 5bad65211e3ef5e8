// A song's file as it is now: a song read from its file decodes sample for sample as its bytes held in
// memory do; a voice reads only what was looked at when the song loaded, so a file touched or saved
// again with the same bytes plays on, and one whose bytes change (its times kept or not) or that is
// cut short stops its voice with one line; at the song's next start the file is looked at again, and
// played if it passes or refused with its own line, a file renamed over it being the new file; a
// song stopped for giving almost no sound is heard again only once its file changed, and one looked at
// anew before a voice's stop of what it held was told is not what was stopped. A song's file
// that is there but cannot be opened (no permission, no descriptors left) is told once, where it is
// loaded and at a start that looks at it again.
#include "HostileOgg.h"
#include "LoopbackAudio.h"
#include "SongPlay.h"
#include "platform/Audio.h"
#include "platform/Headless.h"
#include "platform/System.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vsm {
namespace {

using test::Printed;

// Ten seconds of noise at the encoder's highest quality: larger than is held in memory, so that it
// is read from its file as it plays.
const std::vector<uint8_t>& Song() {
    static const std::vector<uint8_t> song = test::EncodeOggTone(10, 44100, 2, 0, 0.5, 1.0f, true);
    return song;
}

// Sets the file's time of last writing; its change time moves on regardless.
void SetModified(const std::string& path, const timespec& when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec Modified(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mtim;
}

// Writes bytes at offset into the file as it is, without truncating it.
void WriteAt(const std::string& path, size_t offset, const std::vector<uint8_t>& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(SongFile, ASongReadFromItsFileDecodesAsItsBytesInMemoryDo) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-from-file");
    const test::VorbisPackets noise = test::SplitVorbis(Song());
    // Paged again: its headers, then its sound on pages of at most `body` bytes.
    auto paged = [&](const test::VorbisPackets& v, size_t body) {
        std::vector<uint8_t> out;
        test::OggPager pager(out, 0x5eed);
        test::WriteHeaders(pager, v);
        pager.Packets(v.audio, body, false, true);
        return out;
    };
    test::VorbisPackets covered = test::SplitVorbis(test::EncoderSong(6, 44100, 2, 0.4f, true));
    covered.comment = test::CommentHeader(8, 1, 600 * 1024);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // A file is read in blocks of 16 KB: pages of every size lie across them.
    const Case cases[] = {
        {"as the encoder paged it", Song()},
        {"on pages of the largest size", paged(noise, 255 * 255)},
        {"on pages of 1000 bytes", paged(noise, 1000)},
        {"its setup header ending 600 KB in, after a cover", paged(covered, 4096)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/song" + std::to_string(n++) + ".ogg";
        ASSERT_TRUE(test::WriteBytes(path, c.bytes));
        SoundPtr fromFile = LoadSound(path, SOUND_LOOP);
        ASSERT_NE(fromFile, nullptr);
        ASSERT_FALSE(fromFile->content->path.empty()); // read from its file
        const std::shared_ptr<TSound> inMemory = test::SoundFrom(c.bytes);
        ASSERT_NE(inMemory, nullptr);
        const std::vector<char> pass = test::DecodedPass(inMemory);
        ASSERT_FALSE(pass.empty());
        const std::vector<char> once = test::DecodedPass(fromFile);
        EXPECT_EQ(once.size(), pass.size());
        EXPECT_TRUE(once == pass) << "the first difference at byte "
                                  << std::mismatch(once.begin(), once.end(), pass.begin(), pass.end()).first -
                                         once.begin();
        // Looped: each pass begins again where the setup header's page does, inside a block.
        const std::vector<char> played = test::LoopedPasses(fromFile, pass.size(), 2).played;
        ASSERT_GE(played.size(), 2 * pass.size());
        EXPECT_TRUE(std::equal(pass.begin(), pass.end(), played.begin() + static_cast<long>(pass.size())))
            << "the second pass";
    }
}

TEST(SongFile, AVoiceReadsOnlyWhatWasLookedAt) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-file");
    const std::vector<uint8_t>& song = Song();
    ASSERT_GT(static_cast<int64_t>(song.size()), SOUND_HELD_BYTES);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        bool stops;
    };
    const Case cases[] = {
        {"touched",
         [](const std::string& p) {
             SetModified(p, timespec{1000000000, 0});
         },
         false},
        {"saved again with the same bytes", [&](const std::string& p) { test::WriteBytes(p, song); }, false},
        {"renamed over by another song",
         [&](const std::string& p) {
             test::WriteBytes(p + ".new", test::EncodeOggTone(1));
             std::filesystem::rename(p + ".new", p);
         },
         false},
        {"a byte changed ahead of what plays",
         [&](const std::string& p) {
             WriteAt(p, song.size() * 3 / 4, {uint8_t(song[song.size() * 3 / 4] ^ 1)});
         },
         true},
        {"a byte changed, its time of writing kept",
         [&](const std::string& p) {
             const timespec before = Modified(p);
             WriteAt(p, song.size() * 3 / 4, {uint8_t(song[song.size() * 3 / 4] ^ 1)});
             SetModified(p, before);
         },
         true},
        {"cut short", [&](const std::string& p) { std::filesystem::resize_file(p, song.size() / 2); }, true},
        {"grown", [&](const std::string& p) { WriteAt(p, song.size(), std::vector<uint8_t>(4096, 'x')); },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/song" + std::to_string(n++) + ".ogg";
        ASSERT_TRUE(test::WriteBytes(path, song));
        SoundPtr sound = LoadSound(path, SOUND_LOOP);
        ASSERT_NE(sound, nullptr);
        ASSERT_FALSE(sound->content->path.empty()); // read from its file
        const std::vector<char> expected = test::DecodedPass(sound);
        SoundDecoder decoder(sound);
        std::vector<char> played, pcm(8192 * 4);
        const int first = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), false);
        played.insert(played.end(), pcm.begin(), pcm.begin() + first);
        c.change(path);
        // Reads of a buffer to the song's end: a voice that stops does so within them, at once.
        for (int read = 0; read < 100000 && !decoder.Ended(); read++) {
            const int got = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), false);
            played.insert(played.end(), pcm.begin(), pcm.begin() + got);
        }
        ASSERT_TRUE(decoder.Ended());
        if (c.stops) {
            EXPECT_EQ(decoder.Stopped(), SoundStop::FileChanged);
            EXPECT_LT(played.size(), expected.size());
        } else {
            EXPECT_EQ(decoder.Stopped(), SoundStop::None);
            EXPECT_TRUE(played == expected);
        }
    }
}

TEST(SongFile, AtItsNextStartASongsFileIsLookedAtAgain) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-next-start");
    const std::string path = dir + "/song.ogg";
    const std::vector<uint8_t>& song = Song();
    ASSERT_TRUE(test::WriteBytes(path, song));
    SoundPtr sound = LoadSound(path, SOUND_LOOP);
    ASSERT_NE(sound, nullptr);
    auto start = [&] { return Printed([&] { StopChannel(PlaySound(sound)); }); };

    // Touched, then saved again with the same bytes: looked at again, the same song, nothing told;
    // what was loaded stands, only its fingerprints read again.
    const std::shared_ptr<const SoundContent> loaded = sound->content;
    SetModified(path, timespec{1000000000, 0});
    EXPECT_TRUE(start().empty());
    EXPECT_TRUE(sound->Playable());
    EXPECT_EQ(sound->rate, 44100);
    EXPECT_EQ(sound->content.get(), loaded.get());
    ASSERT_TRUE(test::WriteBytes(path, song));
    SetModified(path, timespec{1000000000, 0});
    EXPECT_TRUE(start().empty());
    EXPECT_TRUE(sound->Playable());
    EXPECT_EQ(sound->content.get(), loaded.get());

    // Grown by a whole block of 16 KB where every block it had was whole (silence after its last
    // page, as a tool that pads a file leaves it): every block it had is the same, and it is
    // looked over anew all the same.
    {
        std::vector<uint8_t> whole = song;
        whole.resize((whole.size() / 16384 + 1) * 16384, 0);
        ASSERT_TRUE(test::WriteBytes(path, whole));
        EXPECT_TRUE(start().empty());
        const std::shared_ptr<const SoundContent> blocks = sound->content;
        ASSERT_EQ(blocks->blocks.size(), whole.size() / 16384);
        whole.resize(whole.size() + 16384, 0);
        ASSERT_TRUE(test::WriteBytes(path, whole));
        EXPECT_TRUE(start().empty());
        EXPECT_NE(sound->content.get(), blocks.get()) << "the grown file was taken for the one looked at";
        EXPECT_EQ(sound->content->blocks.size(), whole.size() / 16384);
        ASSERT_TRUE(test::WriteBytes(path, song));
        EXPECT_TRUE(start().empty());
    }

    // Its bytes changed in place, its size and time of writing kept (its rate said anew): the
    // time of its last change tells.
    {
        std::vector<uint8_t> other = song;
        const uint32_t rate = 22050;
        for (int b = 0; b < 4; b++)
            other[28 + 12 + b] = static_cast<uint8_t>(rate >> (8 * b)); // the first page's one packet
        other = test::WithChecksum(std::move(other), 0);
        const timespec before = Modified(path);
        WriteAt(path, 0, other);
        SetModified(path, before);
    }
    EXPECT_TRUE(start().empty());
    EXPECT_EQ(sound->rate, 22050);
    EXPECT_NE(sound->content.get(), loaded.get());

    // Made something else: told once, at the start that finds it, and not played.
    std::vector<uint8_t> text(4096, 'a');
    ASSERT_TRUE(test::WriteBytes(path, text));
    EXPECT_EQ(start(), std::vector<std::string>{"sound not loaded: " + path + ": not an Ogg Vorbis song"});
    EXPECT_FALSE(sound->Playable());
    EXPECT_TRUE(start().empty());
    EXPECT_FALSE(sound->Playable());

    // Another song renamed over it: the new file, its own rate and channels.
    ASSERT_TRUE(test::WriteBytes(path + ".new", test::EncodeOggTone(1, 22050, 1)));
    std::filesystem::rename(path + ".new", path);
    EXPECT_TRUE(start().empty());
    EXPECT_TRUE(sound->Playable());
    EXPECT_EQ(sound->rate, 22050);
    EXPECT_EQ(sound->channels, 1);

    // Gone: what was loaded stays.
    std::filesystem::remove(path);
    EXPECT_TRUE(start().empty());
    EXPECT_TRUE(sound->Playable());
}

TEST(SongFile, ASongChangedWhileItPlaysIsToldOnceAndItsNewFilePlaysAtTheNextStart) {
    std::unique_ptr<OpenALDevice> device = OpenALDevice::Open();
    if (!device) GTEST_SKIP() << "no OpenAL device opens here";
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-changed");
    const std::string path = dir + "/song.ogg";
    const std::vector<uint8_t>& song = Song();
    ASSERT_TRUE(test::WriteBytes(path, song));
    SoundPtr sound = LoadSound(path, SOUND_LOOP);
    ASSERT_NE(sound, nullptr);
    const int voice = device->CreateVoice();
    ASSERT_GE(voice, 0);
    // Cut short just after where the voice begins: its next reads meet the change, as the device
    // plays in real time what was queued (bounded by the clock: a loaded machine plays late).
    const std::vector<std::string> lines = Printed([&] {
        device->Start(voice, sound, false);
        std::filesystem::resize_file(path, 8 * 1024);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (sound->stopped == SoundStop::None && std::chrono::steady_clock::now() < end) {
            device->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_EQ(lines,
              std::vector<std::string>{"sound stopped: " + path + ": its file was changed while it played"});
    EXPECT_EQ(sound->stopped, SoundStop::FileChanged);
    // The player puts the song back: the next start plays it.
    ASSERT_TRUE(test::WriteBytes(path, song));
    device->Stop(voice);
    EXPECT_TRUE(Printed([&] { StopChannel(PlaySound(sound)); }).empty());
    EXPECT_TRUE(sound->Playable());
    EXPECT_TRUE(Printed([&] {
                    device->Start(voice, sound, false);
                    for (int frame = 0; frame < 20; frame++)
                        device->Update();
                }).empty());
    EXPECT_TRUE(device->Playing(voice));
    device->DestroyVoice(voice);
}

TEST(SongFile, AStoppedSongIsPlayedAgainOnlyOnceItsFileChanged) {
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    test::LoopbackAudioBackend& audio = test::UseLoopbackAudio(outRate);
    const std::string dir = test::ScratchDir("song-stopped");
    // Packets of 8192-frame blocks whose sound its granules cut away: stopped once their transforms
    // have twice taken more CPU time than a fifth of a core gives for the sound they gave, none.
    const std::vector<uint8_t> costly = test::TinyPacketsSong(256 * 1024, 13, true);
    auto cutShort = [](const std::string& p) { std::filesystem::resize_file(p, 8 * 1024); };
    auto otherSong = [](const std::string& p) {
        test::WriteBytes(p + ".new", test::EncodeOggTone(2.0, 44100, 2));
        std::filesystem::rename(p + ".new", p);
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::function<void(const std::string&)> whilePlaying; // what stops it, if it does not stop itself
        SoundStop stop;
        std::function<void(const std::string&)> then; // done to its file before it starts again
        bool heard;                                   // at that start
    };
    const Case cases[] = {
        {"too costly, its file as it was", costly, nullptr, SoundStop::Costly, nullptr, false},
        {"too costly, another song put in its place", costly, nullptr, SoundStop::Costly, otherSong, true},
        {"its file cut short as it played, then put back", Song(), cutShort, SoundStop::FileChanged,
         [](const std::string& p) { test::WriteBytes(p, Song()); }, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/song" + std::to_string(n++) + ".ogg";
        ASSERT_TRUE(test::WriteBytes(path, c.bytes));
        SoundPtr sound = LoadSound(path, SOUND_LOOP);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(audio.Device(), nullptr);
        // Frames of the game until it is stopped (a few seconds at most), told once.
        ChannelPtr channel;
        std::vector<int16_t> pcm;
        const std::vector<std::string> told = Printed([&] {
            channel = PlaySound(sound);
            for (int frame = 0; frame < 300 && sound->stopped == SoundStop::None; frame++) {
                if (frame == 2 && c.whilePlaying) c.whilePlaying(path);
                audio.Frame(outRate / 60, pcm);
            }
        });
        EXPECT_EQ(told, std::vector<std::string>{"sound stopped: " + path + ": " + SoundStopText(c.stop)});
        StopChannel(channel);
        if (c.then) c.then(path);
        // Started again, as the next level starts it: a second of frames, heard or silent, and nothing
        // told either way. The first 2 ms hold what the mixer had of the voice before.
        pcm.clear();
        EXPECT_TRUE(Printed([&] {
                        channel = PlaySound(sound);
                        for (int frame = 0; frame < 60; frame++)
                            audio.Frame(outRate / 60, pcm);
                    }).empty());
        const auto loud = std::find_if(pcm.begin() + 2 * outRate / 500, pcm.end(),
                                       [](int16_t s) { return std::abs(s) > 256; });
        EXPECT_EQ(loud != pcm.end(), c.heard);
        EXPECT_EQ(ChannelPlaying(channel) != 0, c.heard);
    }
    CloseAudio();
}

TEST(SongFile, ASongLookedAtAnewBeforeItsStopIsToldIsNotWhatWasStopped) {
    // A voice's thread finds that what it decodes must stop (its file changed as it played, or it
    // costs too much), and before a frame of the game tells it, the game starts the song again, which
    // looks at its file anew and takes the song it holds now. That song is not what was stopped: it
    // plays, at that start and at the next, and nothing is told of what it replaced.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    test::LoopbackAudioBackend& audio = test::UseLoopbackAudio(outRate);
    const std::string dir = test::ScratchDir("song-looked-at-anew");
    const std::vector<uint8_t> other = test::EncodeOggTone(2.0, 44100, 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::function<void(const std::string&)> whilePlaying; // what stops it, if it does not stop itself
        std::function<void(const std::string&)> then;         // done to its file before it starts again
    };
    const Case cases[] = {
        {"another song written over it as it played", Song(),
         [&](const std::string& p) { test::WriteBytes(p, other); }, nullptr},
        {"too costly, another song renamed over it", test::TinyPacketsSong(256 * 1024, 13, true), nullptr,
         [&](const std::string& p) {
             test::WriteBytes(p + ".new", other);
             std::filesystem::rename(p + ".new", p);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/song" + std::to_string(n++) + ".ogg";
        ASSERT_TRUE(test::WriteBytes(path, c.bytes));
        SoundPtr sound = LoadSound(path, SOUND_LOOP);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(audio.Device(), nullptr);
        const std::shared_ptr<const SoundContent> stopped = sound->content;
        std::vector<bool> heard;
        const std::vector<std::string> told = Printed([&] {
            ChannelPtr channel = PlaySound(sound);
            if (c.whilePlaying) c.whilePlaying(path);
            // Mixed with no frame of the game, which would tell what the thread found, until the voice
            // falls silent: its thread has stopped (each mix first waits for it to do all it can).
            std::vector<int16_t> pcm(2 * static_cast<size_t>(outRate / 20));
            bool silent = false;
            for (int mix = 0; mix < 200 && !silent; mix++) {
                audio.Device()->RenderLoopback(pcm.data(), outRate / 20);
                silent = std::all_of(pcm.begin(), pcm.end(), [](int16_t s) { return std::abs(s) <= 256; });
            }
            EXPECT_TRUE(silent) << "the voice played on for ten seconds";
            if (c.then) c.then(path);
            // Started again twice, each time for half a second of frames of the game. The first 2 ms
            // hold what the mixer had of the voice before.
            for (int start = 0; start < 2; start++) {
                StopChannel(channel);
                channel = PlaySound(sound);
                pcm.clear();
                for (int frame = 0; frame < 30; frame++)
                    audio.Frame(outRate / 60, pcm);
                heard.push_back(std::any_of(pcm.begin() + 2 * outRate / 500, pcm.end(),
                                            [](int16_t s) { return std::abs(s) > 256; }) &&
                                ChannelPlaying(channel) != 0);
            }
            StopChannel(channel);
        });
        EXPECT_NE(sound->content, stopped) << "the song's file was not looked at anew";
        EXPECT_TRUE(told.empty()) << told.front();
        EXPECT_EQ(heard, std::vector<bool>({true, true})) << "heard at each start";
        EXPECT_TRUE(sound->Playable());
    }
    CloseAudio();
}

// The lines printed while run ran, each ended by a newline, as one text.
std::string PrintedText(const std::function<void()>& run) {
    std::string text;
    for (const std::string& line : Printed(run))
        text += line + "\n";
    return text;
}

TEST(SongFile, ASongThatCannotBeOpenedIsToldOnce) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-unopened");
    const std::string path = dir + "/song.ogg";
    ASSERT_TRUE(test::WriteBytes(path, test::EncodeOggTone(1)));

    // No descriptor left to open it with: the lowest free one made the limit, for the load alone.
    {
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
        const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(lowest, 0);
        close(lowest);
        rlimit none = limit;
        none.rlim_cur = static_cast<rlim_t>(lowest);
        SoundPtr sound;
        std::string told;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
        told = PrintedText([&] { sound = LoadSound(path, SOUND_LOOP); });
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
        EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(told, path + " cannot be read: Too many open files\n");
    }

    // No permission, as a player: loaded while it could be read, then made unreadable (a file of
    // another player's, or one copied without its modes). Its next start looks at it again and
    // tells it; the one after, with nothing changed, tells nothing.
    SoundPtr sound = LoadSound(path, SOUND_LOOP);
    ASSERT_NE(sound, nullptr);
    std::filesystem::permissions(path, std::filesystem::perms::none);
    SetModified(path, timespec{1000000000, 0}); // a stamp of its own, whatever the clock's grain
    const std::string locked = dir + "/locked.ogg";
    ASSERT_TRUE(test::WriteBytes(locked, test::EncodeOggTone(1)));
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(test::AsPlayer([&] {
                  std::string told = PrintedText([&] {
                      if (!LoadSound(locked, SOUND_LOOP)) Print("refused");
                  });
                  for (int start = 1; start <= 2; start++) {
                      told += std::to_string(start) + ": ";
                      told += PrintedText([&] { StopChannel(PlaySound(sound)); });
                      told += sound->Playable() ? "plays\n" : "refused\n";
                  }
                  return told;
              }),
              locked + " cannot be read: Permission denied\nrefused\n" + "1: " + path +
                  " cannot be read: Permission denied\nrefused\n" + "2: refused\n");
}

} // namespace
} // namespace vsm
