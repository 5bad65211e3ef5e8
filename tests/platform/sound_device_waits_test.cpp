// What the game waits for the audio layer's thread, which opens and closes sound devices beside it:
// at the start-up, at a song's start, when a backend is replaced, and at the program's end.
#include "DeviceLook.h"
#include "FakeCard.h"
#include "OggClip.h"
#include "ThreadLook.h"
#include "platform/Audio.h"
#include "platform/System.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vsm {
namespace {

using std::chrono::milliseconds;

SoundPtr LoadSong(const std::string& name) {
    static const std::string dir = test::ScratchDir("device-waits");
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(test::WriteBytes(path, test::EncodeOggTone(0.5)));
    return LoadSound(path, SOUND_LOOP);
}

// A start-up whose open a sound server holds goes on after a second: it says so once, plays on
// silent, and the device that answers later plays from the next song's start on.
TEST(SoundDeviceWaits, TheStartUpWaitsASecondAtMostForAHeldOpenAndALaterSongPlaysOnIt) {
    const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
    card->Hold();
    std::vector<std::string> told;
    const test::CallCost cost = test::CostOf([&] { told = test::Printed(test::StartUpAudio); });
    // A second's wait sleeps a second, however busy the machine; the open is held 20 s.
    EXPECT_LT(cost.slept, milliseconds(1500)) << "the start-up waited for the held open";
    EXPECT_EQ(told, std::vector<std::string>{"no sound device"});
    EXPECT_TRUE(card->HeldOpen());
    EXPECT_EQ(CurrentAudioDriver(), "FreeAudio");
    const SoundPtr song = LoadSong("start.ogg");
    ASSERT_TRUE(song);
    ChannelPtr music = PlaySound(song);
    EXPECT_TRUE(ChannelPlaying(music)) << "the song does not play on the silent driver";
    EXPECT_TRUE(LookingForSoundDevice());

    card->Release();
    ASSERT_TRUE(test::LookEnded());
    EXPECT_TRUE(test::Printed([&] {
                    music = PlaySound(song, music);
                    UpdateAudio();
                }).empty());
    EXPECT_EQ(CurrentAudioDriver(), "OpenAL") << "the device found after the start-up is not played";
    EXPECT_TRUE(ChannelPlaying(music));
    EXPECT_EQ(card->tries, 1);
    EXPECT_EQ(card->triedByTheGame, 0) << "the start-up opened on the game's thread";
    CloseAudio();
}

// A song's start is woken as soon as its look answers, and gives up on one that does not after a
// fifth of a second. Its wait is judged by what it slept, less what the look's thread ran or waited
// for a core: the rest is what the look itself waited for, 50 ms.
TEST(SoundDeviceWaits, ASongsStartWaitsForItsLookUntilItAnswersAndAFifthOfASecondAtMost) {
    const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
    card->cardThere = false;
    test::StartUpAudio();
    const SoundPtr song = LoadSong("song.ogg");
    ASSERT_TRUE(song);
    card->cardThere = true;
    ChannelPtr music;
    struct Case {
        const char* look;
        bool hangs;
    };
    // The first finds no device since the start-up; the second loses the one the first found.
    for (const Case c : {Case{"answering in 50 ms", false}, Case{"hanging", true}}) {
        SCOPED_TRACE(c.look);
        card->lost = true;
        card->openTakesMs = c.hangs ? 0 : 50;
        if (c.hangs) card->Hold();
        const test::CallCost cost = test::CostOf([&] { music = PlaySound(song, music); });
        EXPECT_TRUE(ChannelPlaying(music));
        if (c.hangs) {
            EXPECT_GE(cost.slept, milliseconds(150)) << "the song's start did not wait for its look";
            EXPECT_LT(cost.slept, milliseconds(600)) << "the song's start waited too long";
            EXPECT_EQ(CurrentAudioDriver(), "FreeAudio");
            card->Release();
            ASSERT_TRUE(test::LookEnded());
        } else {
            const auto waited =
                cost.slept - std::chrono::duration_cast<milliseconds>(card->openerBusy.load());
            EXPECT_LT(waited, milliseconds(150))
                << "slept " << cost.slept.count() << " ms: the song's start was not woken by its look";
            EXPECT_EQ(CurrentAudioDriver(), "OpenAL") << "the song whose look answered does not play on it";
        }
    }
    CloseAudio();
}

// The backend goes while its open is held: the replacement waits for the look, which calls the
// backend, and closes what it found, which the next backend's songs never play on.
TEST(SoundDeviceWaits, ABackendReplacedWhileAnOpenIsHeldWaitsForItAndLeavesNothingOfIt) {
    const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
    card->cardThere = false;
    test::StartUpAudio();
    const SoundPtr song = LoadSong("replaced.ogg");
    ASSERT_TRUE(song);
    card->cardThere = true;
    card->Hold();
    const int triesBefore = card->tries;
    ChannelPtr music = PlaySound(song);
    ASSERT_TRUE(card->HeldOpen()) << "the song's start asked for no look";
    // The open answers once the replacement waits for it, or when this test has looked.
    const int game = ::gettid();
    std::thread releaser([&] {
        test::WaitUntilAsleep(game);
        card->Release();
    });
    const std::shared_ptr<test::FakeCard> next = test::UseFakeCard();
    const int triesWhenReplaced = card->tries;
    const int liveWhenReplaced = card->live;
    releaser.join();
    EXPECT_EQ(triesWhenReplaced, triesBefore + 1) << "the backend was replaced while its open was held";
    EXPECT_EQ(liveWhenReplaced, 0) << "a device of the backend outlived it";
    music = PlaySound(song, music);
    EXPECT_EQ(next->opened, 1);
    EXPECT_EQ(card->opened, 1);
    EXPECT_EQ(CurrentAudioDriver(), "OpenAL");
    EXPECT_EQ(card->live, 0) << "the next backend plays on the device the last one's look found";
    CloseAudio();
}

// Each backend is a machine of its own: one without a device says so, once, whatever was told of the
// backend before.
TEST(SoundDeviceWaits, NoSoundDeviceIsToldOnceForEachBackend) {
    for (int backend = 1; backend <= 2; backend++) {
        SCOPED_TRACE("backend " + std::to_string(backend));
        test::UseFakeCard()->cardThere = false;
        EXPECT_EQ(test::Printed(test::StartUpAudio), std::vector<std::string>{"no sound device"});
        EXPECT_TRUE(test::Printed(test::StartUpAudio).empty()) << "told twice for one backend";
    }
    CloseAudio();
}

// The ways a program ends that reach RunProgram, and the exit code each gives.
struct EndWay {
    const char* name;
    std::function<void()> program;
    int code;
};
const std::vector<EndWay>& EndWays() {
    static const std::vector<EndWay> ways = {
        {"End", [] { End(); }, 0},
        {"RuntimeError", [] { RuntimeError("an error the game ends on"); }, 1},
        {"an exception", [] { throw std::runtime_error("an exception nothing caught"); }, 1},
    };
    return ways;
}

// What /proc shows of a thread's run: the time it ran on a core, and waited for one.
struct Sched {
    long long ran = 0, waited = 0;
};
Sched SchedOf(const std::string& path) {
    Sched s;
    std::ifstream(path) >> s.ran >> s.waited;
    return s;
}

constexpr int kReturned = 50; // a child whose RunProgram returned exits with this plus its code

// The child's side: its device open, the close held or not, the game ends by `way`. The exit hook
// writes the moment it ran and what the thread had run or waited for a core by then.
[[noreturn]] void EndAsAChild(const std::string& way, bool held, const std::string& report) {
    const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
    test::StartUpAudio();
    if (CurrentAudioDriver() != "OpenAL") std::_Exit(90);
    if (held) card->HoldCloses();
    OnEnd([report] {
        const Sched s = SchedOf("/proc/thread-self/schedstat");
        std::ofstream(report) << std::chrono::steady_clock::now().time_since_epoch().count() << " "
                              << s.ran + s.waited << "\n";
    });
    for (const EndWay& w : EndWays())
        if (way == w.name) std::exit(kReturned + RunProgram(w.program));
    std::_Exit(91);
}

struct ChildEnd {
    int status = -1;
    bool saved = false;
    milliseconds slept{-1}; // from the exit hook's end to the process's
};

// Runs this test again in a process of its own, ending by `way`; what its end cost its main thread
// is judged when it has ended, from /proc, before it is reaped. The parent's own wait for a core as
// it is woken by that end is taken off the moment it notices it.
ChildEnd EndInAChild(const std::string& way, bool held, const std::string& dir) {
    ChildEnd end;
    const std::string report = dir + "/" + way + (held ? "-held" : "-answered");
    char exe[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) {
        ADD_FAILURE() << "this test's executable is not found";
        return end;
    }
    const std::string filter =
        "--gtest_filter=SoundDeviceWaits.TheEndClosesTheDeviceBesideTheGameForHalfASecondAtMost";
    std::vector<std::string> env = {"VSM_END_WAY=" + way, std::string("VSM_END_HELD=") + (held ? "1" : "0"),
                                    "VSM_END_REPORT=" + report};
    for (char** e = environ; *e; e++)
        env.push_back(*e);
    std::vector<char*> argv = {exe, const_cast<char*>(filter.c_str()), nullptr}, envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const int log = ::open((report + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t child = ::fork();
    if (child == 0) {
        test::BoundChild();
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::execve(exe, argv.data(), envp.data());
        ::_exit(127);
    }
    if (log >= 0) ::close(log);
    if (child < 0) {
        ADD_FAILURE() << "no child process";
        return end;
    }
    const Sched before = SchedOf("/proc/thread-self/schedstat");
    siginfo_t info{};
    const bool ended = ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) == 0;
    const auto noticed = std::chrono::steady_clock::now();
    const Sched after = SchedOf("/proc/thread-self/schedstat");
    const Sched last = SchedOf("/proc/" + std::to_string(child) + "/schedstat");
    ::waitpid(child, &end.status, 0);
    long long hookRep = 0, hookBusy = 0;
    std::ifstream(report) >> hookRep >> hookBusy;
    end.saved = hookRep > 0;
    if (!ended || !end.saved) return end;
    const auto hook = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(hookRep));
    const auto lag = std::chrono::nanoseconds(after.waited - before.waited);
    const auto busy = std::chrono::nanoseconds(last.ran + last.waited - hookBusy);
    end.slept = std::chrono::duration_cast<milliseconds>(noticed - lag - hook - busy);
    return end;
}

// Every way the program ends closes the device beside it after the save: a close that answers ends
// the program as it always did, through RunProgram's return; one that a sound server holds ends the
// process half a second on, with its code, instead of holding its window and its user folder's
// lock. The child process ends by _Exit; the test judges that by its sleep, as the parent sees it.
TEST(SoundDeviceWaits, TheEndClosesTheDeviceBesideTheGameForHalfASecondAtMost) {
    if (const char* way = std::getenv("VSM_END_WAY"))
        EndAsAChild(way, std::string(std::getenv("VSM_END_HELD")) == "1", std::getenv("VSM_END_REPORT"));
    const std::string dir = test::ScratchDir("sound-end");
    for (const EndWay& way : EndWays()) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (held ? ", its close held" : ", its close answering"));
            const ChildEnd end = EndInAChild(way.name, held, dir);
            ASSERT_TRUE(end.saved) << "the child " << test::HowChildEnded(end.status)
                                   << " before its exit hook ran; its output is in " << dir;
            // A child whose end did not wait exits with its code; one whose RunProgram returned, with
            // kReturned more.
            const int wanted = held ? way.code : kReturned + way.code;
            EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == wanted)
                << "the child " << test::HowChildEnded(end.status) << ", " << wanted << " wanted";
            std::printf("%s, its close %s: the end slept %lld ms\n", way.name, held ? "held" : "answering",
                        static_cast<long long>(end.slept.count()));
            // Half a second sleeps half a second, however busy the machine; the close is held 20 s.
            EXPECT_LT(end.slept, milliseconds(900)) << "the end waited for the held close";
        }
    }
}

} // namespace
} // namespace vsm
