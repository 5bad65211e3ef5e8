// A song's file is open only while a voice plays it: a song loaded holds no descriptor, a playing one
// holds its own (so that a file deleted or renamed while it plays plays on), and however many songs
// are played one after another, no more than MOST_SONG_FILES are open at once, under the least hard
// limit on open files the game accepts. A song whose file cannot be opened again as it starts is told
// once and not played, and plays again once it can be opened.
#include "LoopbackAudio.h"
#include "OggClip.h"
#include "platform/Audio.h"
#include "platform/audio/SongFiles.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::Printed;

constexpr int kMixRate = 48000;

// Ten seconds of noise at the encoder's highest quality: larger than is held in memory, so that it
// is read from its file as it plays.
const std::vector<uint8_t>& LargeSong() {
    static const std::vector<uint8_t> song = test::EncodeOggTone(10, 44100, 2, 0, 0.5, 1.0f, true);
    return song;
}

// How many of the process's descriptors are open on files under dir (deleted ones too).
int DescriptorsUnder(const std::string& dir) {
    int n = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return -1;
    while (const dirent* e = ::readdir(fds)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t got = ::readlink(link.c_str(), target, sizeof target - 1);
        if (got <= 0) continue;
        if (std::string(target, static_cast<size_t>(got)).rfind(dir + "/", 0) == 0) n++;
    }
    ::closedir(fds);
    return n;
}

// The loudest sample of what played. The mixer's dither leaves a sample of 1 now and then in
// silence; a song of noise at half the full scale reaches thousands.
int Loudest(const std::vector<int16_t>& played) {
    int most = 0;
    for (int16_t sample : played)
        most = std::max(most, std::abs(static_cast<int>(sample)));
    return most;
}

bool HeardAny(const std::vector<int16_t>& played) {
    return Loudest(played) > 64;
}

// Plays `seconds` of frames of the game (a frame of 0.1 s each), the voices' threads settled at each.
std::vector<int16_t> PlayFor(test::LoopbackAudioBackend& audio, double seconds) {
    std::vector<int16_t> played;
    for (int frame = 0; frame < static_cast<int>(seconds * 10); frame++)
        audio.Frame(kMixRate / 10, played);
    return played;
}

TEST(SongDescriptors, FortySongsPlayedOneAfterAnotherUnderAHardLimitOf32HoldAtMostTheBound) {
    // The songs are written before the child lowers its limits: only the game's side is measured.
    const std::string dir = test::ScratchDir("song-descriptors-forty");
    constexpr int kSongs = 40;
    for (int i = 0; i < kSongs; i++)
        ASSERT_TRUE(test::WriteBytes(dir + "/song" + std::to_string(i) + ".ogg", LargeSong()));
    const std::string said = test::ReportFromAChild([&](int) -> std::string {
        // The least hard limit the game accepts, soft and hard, as `ulimit -n 32` sets it.
        const rlimit least{32, 32};
        if (::setrlimit(RLIMIT_NOFILE, &least) != 0) return "limits not set";
        if (!OpenALDevice::OpenLoopback(kMixRate)) return "no loopback";
        test::LoopbackAudioBackend& audio = test::UseLoopbackAudio(kMixRate);
        std::vector<SoundPtr> songs; // every song stays loaded, as the game's song cache keeps them
        ChannelPtr playing;
        int most = 0;
        std::string report;
        const std::vector<std::string> lines = Printed([&] {
            for (int i = 0; i < kSongs; i++) {
                const std::string path = dir + "/song" + std::to_string(i) + ".ogg";
                const int before = DescriptorsUnder(dir); // the last song's, playing
                SoundPtr song = LoadSound(path, SOUND_LOOP);
                if (!song) {
                    report += "song " + std::to_string(i) + " not loaded; ";
                    break;
                }
                songs.push_back(song);
                if (DescriptorsUnder(dir) != before)
                    report += "song " + std::to_string(i) + " held open once loaded; ";
                // The next level's song, as the song cache starts it: the last one stopped first.
                if (playing) StopChannel(playing);
                playing = PlaySound(song);
                const std::vector<int16_t> played = PlayFor(audio, 0.5);
                most = std::max(most, DescriptorsUnder(dir));
                if (!HeardAny(played)) report += "song " + std::to_string(i) + " not heard; ";
            }
            StopChannel(playing);
            PlayFor(audio, 0.2);
        });
        for (const std::string& line : lines)
            report += "printed \"" + line + "\"; ";
        report +=
            "at most " + std::to_string(most) + " open, at the end " + std::to_string(DescriptorsUnder(dir));
        CloseAudio();
        return report;
    });
    if (said == "no loopback") GTEST_SKIP() << "OpenAL has no loopback device here";
    // One song plays at a time: its file alone is open while it plays, none once it is stopped.
    EXPECT_EQ(said, "at most 1 open, at the end 0");
}

TEST(SongDescriptors, ASongsFileIsOpenOnlyWhileItPlaysAndOneThatCannotBeOpenedIsToldOnce) {
    if (!OpenALDevice::OpenLoopback(kMixRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    test::LoopbackAudioBackend& audio = test::UseLoopbackAudio(kMixRate);
    const std::string dir = test::ScratchDir("song-descriptors");
    const std::string path = dir + "/song.ogg";
    ASSERT_TRUE(test::WriteBytes(path, LargeSong()));
    SoundPtr song = LoadSound(path, SOUND_LOOP);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(DescriptorsUnder(dir), 0) << "loaded";

    // Deleted while it plays: it plays on, from the file it holds, to its loop and past it.
    ChannelPtr channel = PlaySound(song);
    ASSERT_NE(channel, nullptr);
    PlayFor(audio, 0.3);
    EXPECT_EQ(DescriptorsUnder(dir), 1) << "playing";
    std::filesystem::remove(path);
    std::vector<std::string> lines = Printed([&] { EXPECT_TRUE(HeardAny(PlayFor(audio, 12))); });
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(ChannelPlaying(channel), 1) << "deleted while it played";
    StopChannel(channel);
    PlayFor(audio, 0.1);
    EXPECT_EQ(DescriptorsUnder(dir), 0) << "stopped";

    // Gone at its next start: told once, not played; nothing more at the start after.
    for (int start = 1; start <= 2; start++) {
        SCOPED_TRACE("start " + std::to_string(start));
        lines = Printed([&] {
            channel = PlaySound(song);
            EXPECT_LE(Loudest(PlayFor(audio, 0.5)), 64) << "heard";
        });
        if (start == 1)
            EXPECT_EQ(lines, std::vector<std::string>{"sound not played: " + path + " is gone"});
        else
            EXPECT_TRUE(lines.empty()) << lines.front();
        StopChannel(channel);
    }

    // Put back as it was: its next start plays it.
    ASSERT_TRUE(test::WriteBytes(path, LargeSong()));
    lines = Printed([&] {
        channel = PlaySound(song);
        EXPECT_TRUE(HeardAny(PlayFor(audio, 0.5)));
    });
    EXPECT_TRUE(lines.empty()) << lines.front();
    StopChannel(channel);
    PlayFor(audio, 0.1);

    // More songs started at once than files are kept open: the one past the bound is told and not
    // played, the others play.
    std::vector<SoundPtr> songs;
    std::vector<ChannelPtr> channels;
    for (int i = 0; i <= MOST_SONG_FILES; i++) {
        const std::string each = dir + "/each" + std::to_string(i) + ".ogg";
        ASSERT_TRUE(test::WriteBytes(each, LargeSong()));
        songs.push_back(LoadSound(each, SOUND_LOOP));
        ASSERT_NE(songs.back(), nullptr);
    }
    lines = Printed([&] {
        for (const SoundPtr& each : songs) {
            channels.push_back(PlaySound(each));
            PlayFor(audio, 0.1);
        }
        PlayFor(audio, 0.3);
    });
    EXPECT_EQ(lines, std::vector<std::string>{"sound not played: " + songs.back()->path +
                                              " is not opened: " + std::to_string(MOST_SONG_FILES) +
                                              " songs' files are open already"});
    EXPECT_EQ(DescriptorsUnder(dir), MOST_SONG_FILES);
    for (size_t i = 0; i < channels.size(); i++)
        EXPECT_EQ(ChannelPlaying(channels[i]), i < channels.size() - 1 ? 1 : 0) << "song " << i;
    for (const ChannelPtr& each : channels)
        StopChannel(each);
    PlayFor(audio, 0.1);
    EXPECT_EQ(DescriptorsUnder(dir), 0);
    // Its file unchanged, the song refused for want of room plays at its next start.
    lines = Printed([&] {
        channel = PlaySound(songs.back());
        EXPECT_TRUE(HeardAny(PlayFor(audio, 0.5)));
    });
    EXPECT_TRUE(lines.empty()) << lines.front();
    StopChannel(channel);
    CloseAudio();
}

} // namespace
} // namespace vsm
