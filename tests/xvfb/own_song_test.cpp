// The real executable under Xvfb playing an endless game on a custom level whose music is a song of
// the player's own, in the shapes that cost a decoder most as they loop, each well inside the
// limits a song is looked over for. Whatever the song, the game keeps drawing frames while it
// plays, answers a close request at once, and saves the endless game as it ends. song_in_level.sh
// does the playing; this test makes the songs and checks what each run left.
#include "../platform/HostileOgg.h"
#include "GameScript.h"
#include "platform/audio/OggScan.h"
#include "profiles/TProfileManager.h"
#include "services/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vsm::test {
namespace {

TEST(RealGameGl, APlayersSongNeverHoldsUpTheGame) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    struct Case {
        const char* name;
        std::vector<uint8_t> (*make)();
    };
    const Case cases[] = {
        {"an ordinary song of ten seconds", [] { return EncoderSong(10, 44100, 2, 0.4f, true); }},
        {"a single sample, then empty pages up to the limit",
         [] { return OneSampleSong(MAX_SONG_PAGES - 100); }},
        {"every page the end of the stream at granule 0, up to the page limit",
         [] {
             return EndOfStreamPagesSong(SplitVorbis(EncodeOggTone(10, 44100, 2, 440, 0)),
                                         MAX_SONG_PAGES - 100);
         }},
        {"63 MB with granules -1, the first -10^9",
         [] {
             return WithGranules(HostileOgg(SongShape::Ordinary, 63 * (size_t(1) << 20)),
                                 [](size_t n, bool last, int64_t old) {
                                     return last ? old : n == 0 ? int64_t(-1000000000) : int64_t(-1);
                                 });
         }},
        {"empty pages going on a packet up to the page limit, then granule -2",
         [] { return BackwardSeekSong(MAX_SONG_PAGES - 1000); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string work = ScratchDir("xvfb-song-" + std::to_string(n++));
        const std::string song = work + "-song.ogg";
        ASSERT_TRUE(WriteBytes(song, c.make()));
        const std::string command = "bash " + Quoted(SourceDir() + "/tests/xvfb/song_in_level.sh") + " " +
                                    Quoted(VSM_GAME_EXE) + " " + Quoted(ResourcesDir()) + " " + Quoted(work) +
                                    " " + Quoted(song) + " " +
                                    Quoted(SourceDir() + "/content/davar_levels_lp/level_endless_01.tsc");
        const int raw = std::system(command.c_str());
        std::remove(song.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        if (WEXITSTATUS(raw) == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
        ASSERT_EQ(WEXITSTATUS(raw), 0)
            << "1: the level was not reached or the game still ran 30 s after it was "
               "asked to close; 2: never reported its title up; 3: no display (see "
            << work << "/game.log and " << work << "/shots)";
        int frames = 0, seconds = 0, closeMs = 0, status = -1;
        long peakKB = 0;
        ASSERT_EQ(std::sscanf(FileText(work + "/result").c_str(),
                              "frames %d seconds %d close_ms %d status %d peak_kb %ld", &frames, &seconds,
                              &closeMs, &status, &peakKB),
                  5);
        // What the run measured, for the record: the game's answer to the close request is timed
        // in bench/README.md, not asserted here.
        std::printf("%s: %d frames presented in %d s of moving the pointer; closed %d ms after the request; "
                    "resident memory at most %ld KB\n",
                    c.name, frames, seconds, closeMs, peakKB);
        const std::string log = "\nthe game's output:\n" + FileText(work + "/game.log");
        EXPECT_EQ(status, 0) << log;
        // Drawing went on while the song played: at the least a frame a second (a decoder that holds
        // up the frame loop draws none).
        EXPECT_GE(frames, seconds) << log;
        // The endless game was saved as the game closed, on the custom level.
        bDir = ResourcesDir();
        TProfileManager store = TProfileManager::Create(work + "/home/vessamoor/profiles", "dat");
        ASSERT_EQ(store.SelectProfile("mira"), 1);
        EXPECT_EQ(store.GetNumber("endlessResume"), 1) << log;
        EXPECT_NE(store.GetString("endlessLevel").find("zz-own.tsc"), std::string::npos) << log;
    }
}

} // namespace
} // namespace vsm::test
