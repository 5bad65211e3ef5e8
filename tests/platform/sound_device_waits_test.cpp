// What the game waits for the audio layer's thread, which opens and closes sound devices beside it:
// at the start-up, at a song's start, when a backend is replaced, and at the program's end.
#include "DeviceLook.h"
#include "FakeCard.h"
#include "OggClip.h"
#include "ThreadLook.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/System.h"
#include "platform/audio/DeviceSeeker.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"
#include "support/ThreadStarts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vsm {
namespace {

using std::chrono::milliseconds;

SoundPtr LoadSong(const std::string& name, int flags = SOUND_LOOP) {
    static const std::string dir = test::ScratchDir("device-waits");
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(test::WriteBytes(path, test::EncodeOggTone(0.5)));
    return LoadSound(path, flags);
}

// A start-up whose open a sound server holds goes on after a second, saying nothing of a device its
// look may still find, and plays on silent; the device that answers later plays from then on.
TEST(SoundDeviceWaits, TheStartUpWaitsASecondAtMostForAHeldOpenAndALaterSongPlaysOnIt) {
    const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
    card->Hold();
    std::vector<std::string> told;
    const test::CallCost cost = test::CostOf([&] { told = test::Printed(test::StartUpAudio); });
    // A second's wait sleeps a second, however busy the machine; the open is held 20 s.
    EXPECT_LT(cost.slept, milliseconds(1500)) << "the start-up waited for the held open";
    EXPECT_TRUE(told.empty()) << "the start-up told of a device its look had not found yet";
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
// for a core: the rest is what the look itself waited for, 50 ms. The look that answers is given a
// start's wait of two seconds, which a start not woken sleeps out: its thread may wait for a core on
// a busy machine many times what the look takes before the start gives up on it.
TEST(SoundDeviceWaits, ASongsStartWaitsForItsLookUntilItAnswersAndAFifthOfASecondAtMost) {
    const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
    card->cardThere = false;
    test::StartUpAudioToItsEnd();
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
        std::optional<test::WaitsSet> waits;
        if (!c.hangs)
            waits.emplace(SoundDeviceWaits{milliseconds(2000), milliseconds(1000), milliseconds(500)});
        const test::CallCost cost = test::CostOf([&] { music = PlaySound(song, music); });
        EXPECT_TRUE(ChannelPlaying(music));
        if (c.hangs) {
            EXPECT_GE(cost.slept, milliseconds(150)) << "the song's start did not wait for its look";
            EXPECT_LT(cost.slept, milliseconds(600)) << "the song's start waited too long";
            EXPECT_EQ(CurrentAudioDriver(), "FreeAudio");
            card->Release();
            ASSERT_TRUE(test::LookEnded());
            // The device that answered after the song's start gave up plays that song from the next
            // frame on, not from the next song's start.
            EXPECT_TRUE(test::Printed([] { UpdateAudio(); }).empty());
            EXPECT_EQ(CurrentAudioDriver(), "OpenAL") << "the device found after the song's start waits";
            EXPECT_TRUE(ChannelPlaying(music)) << "the song does not play on the device found";
        } else {
            const auto waited =
                cost.slept - std::chrono::duration_cast<milliseconds>(card->openerBusy.load());
            EXPECT_LT(waited, milliseconds(500))
                << "slept " << cost.slept.count() << " ms: the song's start was not woken by its look";
            EXPECT_EQ(CurrentAudioDriver(), "OpenAL") << "the song whose look answered does not play on it";
        }
    }
    CloseAudio();
}

// A device that answers past the start-up's wait (a sound server still starting, a loaded machine)
// is not said to be missing, and plays from the frame after it answered: the title's song, whether it
// started before the answer or after, on its channel, as loud and as paused as it was. A look that
// ends finding none is told once, when it has ended.
TEST(SoundDeviceWaits, AnOpenPastTheStartUpsWaitIsTakenAtTheNextFrameAndToldOnlyWhenItFindsNone) {
    struct Case {
        const char* when;
        bool there;  // the open finds a device
        bool before; // the song starts before the open answers
        bool shown;  // a frame is shown between the song's start and the answer
        bool paused; // the song is paused before the answer
    };
    const Case cases[] = {
        {"its song heard on the silent driver before the answer", true, true, true, false},
        {"its song cued for the frame's end as the device answered", true, true, false, false},
        {"its song paused as the device answered", true, true, true, true},
        {"its song started after the answer", true, false, false, false},
        {"no device found", false, true, true, false},
    };
    // Loaded where no open waits; a sound plays on any device.
    UseHeadlessBackend();
    // The open is held past the start-up's wait, whatever its length: a short one keeps the test short.
    const test::WaitsSet waits({milliseconds(200), milliseconds(100), milliseconds(500)});
    const SoundPtr song = LoadSong("title.ogg");
    const SoundPtr effect = LoadSong("effect.ogg", 0);
    ASSERT_TRUE(song && effect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
        card->cardThere = c.there;
        card->Hold();
        ChannelPtr music;
        // As the title starts its song: cued, its volume set, heard from the end of the frame drawn.
        const auto startSong = [&] {
            music = CueSound(song);
            SetChannelVolume(music, 0.4f);
            ResumeChannelAtFrameEnd(music);
        };
        const std::vector<std::string> told = test::Printed([&] {
            test::StartUpAudio();
            EXPECT_TRUE(LookingForSoundDevice()) << "the start-up's open did not go on beside the game";
            if (c.before) startSong();
            if (c.shown) Flip(-1);
            if (c.paused) PauseChannel(music);
            EXPECT_EQ(ChannelPlaying(music), c.shown && !c.paused) << "not played on the silent driver";
            card->Release();
            ASSERT_TRUE(test::LookEnded());
            if (!c.before) startSong();
            Flip(-1);
        });
        if (!c.there) {
            EXPECT_EQ(told, std::vector<std::string>{"no sound device"}) << "not told when the look ended";
            EXPECT_TRUE(test::Printed([] { Flip(-1); }).empty()) << "told again";
            EXPECT_EQ(CurrentAudioDriver(), "FreeAudio");
            EXPECT_TRUE(ChannelPlaying(music));
            CloseAudio();
            continue;
        }
        EXPECT_TRUE(told.empty()) << "a line was told: " << (told.empty() ? "" : told.front());
        ASSERT_EQ(CurrentAudioDriver(), "OpenAL") << "the device found is not played at the next frame";
        const test::FakeCard::Device* device = card->newest;
        ASSERT_TRUE(device && music);
        EXPECT_FLOAT_EQ(device->Volume(music->voice), 0.4f) << "the song lost its volume";
        EXPECT_EQ(ChannelPlaying(music), !c.paused) << "the song is not on the device as it was";
        if (c.paused) {
            ResumeChannel(music);
            EXPECT_TRUE(ChannelPlaying(music)) << "the paused song does not resume on the device";
        }
        // Effects play on it from then on.
        const ChannelPtr heard = PlaySound(effect);
        EXPECT_TRUE(heard && heard->device == music->device && ChannelPlaying(heard));
        EXPECT_EQ(card->tries, 1);
        EXPECT_EQ(card->triedByTheGame, 0) << "the open was made on the game's thread";
        CloseAudio();
    }
}

// What a device found later takes over is what the silent driver still plays as it answers, and only
// that: a song stopped before the answer stays stopped, an effect heard before it is not heard again
// (nor a song whose channel an effect took over), and after a lost device, a channel the game still
// holds from before the loss plays nothing; the song started since plays, once.
TEST(SoundDeviceWaits, ADeviceFoundLaterTakesOverOnlyTheSongsTheSilentDriverStillPlays) {
    struct Held {
        ChannelPtr music, other; // the channels the game holds as the device answers
    };
    struct Case {
        const char* what;
        bool lostFirst;                          // a device played, and went away, before the look
        std::function<void(Held&)> beforeAnswer; // on the silent driver, the look held
        bool musicPlays; // the song on `music` plays on the device found, the only sound started there
    };
    UseHeadlessBackend();
    const test::WaitsSet waits({milliseconds(100), milliseconds(100), milliseconds(500)});
    const SoundPtr title = LoadSong("taken-title.ogg");
    const SoundPtr level = LoadSong("taken-level.ogg");
    const SoundPtr effect = LoadSong("taken-effect.ogg", 0);
    ASSERT_TRUE(title && level && effect);
    // As the title starts its song: cued, its volume set, heard from the end of the frame drawn.
    const auto startSong = [&](Held& held) {
        held.music = CueSound(title);
        SetChannelVolume(held.music, 0.4f);
        ResumeChannelAtFrameEnd(held.music);
        Flip(-1);
        EXPECT_TRUE(ChannelPlaying(held.music)) << "the song is not heard on the silent driver";
    };
    const Case cases[] = {
        {"a song stopped before the answer", false,
         [&](Held& held) {
             startSong(held);
             StopChannel(held.music);
         },
         false},
        {"an effect heard before the answer, beside the song", false,
         [&](Held& held) {
             startSong(held);
             held.other = PlaySound(effect);
             EXPECT_TRUE(ChannelPlaying(held.other)) << "the effect is not heard on the silent driver";
         },
         true},
        {"an effect played over the song's channel before the answer", false,
         [&](Held& held) {
             startSong(held);
             PlaySound(effect, held.music);
             EXPECT_TRUE(ChannelPlaying(held.music)) << "the effect is not heard on the silent driver";
         },
         false},
        {"after a lost device, the title's channel held and the level's song started", true,
         [&](Held& held) {
             held.music = PlaySound(level);
             EXPECT_TRUE(ChannelPlaying(held.music)) << "the level's song is not heard on the silent driver";
             EXPECT_FALSE(ChannelPlaying(held.other)) << "the lost device's song still plays";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
        Held held;
        if (c.lostFirst) {
            test::StartUpAudioToItsEnd();
            ASSERT_EQ(CurrentAudioDriver(), "OpenAL");
            held.other = PlaySound(title);
            ASSERT_TRUE(ChannelPlaying(held.other));
            card->lost = true;
            EXPECT_EQ(test::Printed([] { Flip(-1); }), std::vector<std::string>{"sound device lost"});
        }
        // The look, the start-up's or the level song's start's, answers only once the game has gone on
        // on the silent driver.
        card->Hold();
        if (!c.lostFirst) test::StartUpAudio();
        c.beforeAnswer(held);
        ASSERT_TRUE(LookingForSoundDevice()) << "the look did not go on beside the game";
        ASSERT_EQ(CurrentAudioDriver(), "FreeAudio");
        card->Release();
        ASSERT_TRUE(test::LookEnded());
        EXPECT_TRUE(test::Printed([] { Flip(-1); }).empty());
        ASSERT_EQ(CurrentAudioDriver(), "OpenAL") << "the device found is not played at the next frame";
        const test::FakeCard::Device* device = card->newest;
        ASSERT_TRUE(device);
        std::string started;
        for (const test::FakeCard::Device::Started& s : device->started)
            started += std::string(started.empty() ? "" : ", ") +
                       (s.sound == title   ? "the title's song"
                        : s.sound == level ? "the level's song"
                                           : "the effect") +
                       (held.music && s.voice == held.music->voice ? " on the song's channel" : " elsewhere");
        if (c.musicPlays) {
            ASSERT_EQ(device->started.size(), 1u) << "started on the device found: " << started;
            EXPECT_EQ(device->started[0].voice, held.music->voice)
                << "started on the device found: " << started;
            EXPECT_EQ(device->started[0].sound, held.music->song);
            EXPECT_FLOAT_EQ(device->Volume(held.music->voice), c.lostFirst ? 1.0f : 0.4f);
        } else {
            EXPECT_TRUE(device->started.empty()) << "started on the device found: " << started;
        }
        EXPECT_EQ(ChannelPlaying(held.music), c.musicPlays ? 1 : 0);
        EXPECT_FALSE(ChannelPlaying(held.other)) << "the other channel plays on the device found";
        CloseAudio();
    }
}

// An open asked while a look already runs (OpenAL chosen while a song's look waits on the server)
// waits for both in one bound: its open's wait in all, never that wait again for its own look.
TEST(SoundDeviceWaits, AnOpenAskedWhileALookRunsWaitsItsBoundInAll) {
    const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
    card->cardThere = false;
    test::StartUpAudioToItsEnd();
    const SoundPtr song = LoadSong("chosen.ogg");
    ASSERT_TRUE(song);
    const milliseconds bound(1500);
    const test::WaitsSet waits({milliseconds(0), bound, milliseconds(500)});
    // Each look takes a second: the song's, then the open's own, each within the bound alone, the
    // song's with half a second to spare for its thread to wait for a core; both together take two.
    const milliseconds look(1000);
    card->openTakesMs = static_cast<int>(look.count());
    const ChannelPtr music = PlaySound(song);
    ASSERT_TRUE(LookingForSoundDevice()) << "the song's start asked for no look";
    std::vector<std::string> told;
    const test::CallCost cost = test::CostOf([&] { told = test::Printed([] { SetAudioDriver("OpenAL"); }); });
    // A wait of 1.5 s sleeps 1.5 s, however busy the machine; the two looks take 2 s.
    EXPECT_LT(cost.slept, milliseconds(1700)) << "the open waited past its bound for the look before it";
    EXPECT_TRUE(told.empty()) << "a look still running was told as none";
    ASSERT_TRUE(test::LookEnded());
    // The open asked for its own look once the song's had ended within its bound. A song's look
    // whose thread ran or waited for a core for most of what the bound spared it (a busy machine)
    // may end past it, and the open then rightly asks for nothing more: judged by that thread's own
    // time (the last open's, when no third came), never by the wall clock alone.
    const auto lookBusy = std::chrono::duration_cast<milliseconds>(card->openerBusy.load());
    std::printf("the open slept %lld ms; %d tries, the last look's thread ran or waited %lld ms\n",
                static_cast<long long>(cost.slept.count()), card->tries.load(),
                static_cast<long long>(lookBusy.count()));
    if (card->tries == 2 && lookBusy > bound - look - milliseconds(100))
        std::printf("the song's look was held up past the open's bound: the open asked for no other\n");
    else
        EXPECT_EQ(card->tries, 3) << "the open did not ask for its own look within its bound";
    CloseAudio();
}

// With no device, a sound's start waits for no open: an effect never looks for a device, and a
// song's start gives its own look the song's wait, and none while a look runs. That holds after the
// start-up's fallback to the silent driver and after the player's choice of OpenAL found none.
TEST(SoundDeviceWaits, WithNoDeviceASoundsStartWaitsForNoOpen) {
    struct Case {
        const char* how;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"the start-up's fallback", test::StartUpAudio},
        {"OpenAL chosen and not found", [] { EXPECT_FALSE(SetAudioDriver("OpenAL")); }},
    };
    UseHeadlessBackend();
    const SoundPtr song = LoadSong("no-device.ogg");
    const SoundPtr effect = LoadSong("no-device-effect.ogg", 0);
    ASSERT_TRUE(song && effect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
        card->cardThere = false;
        {
            const test::LooksWaitedFor waited;
            EXPECT_EQ(test::Printed(c.start), std::vector<std::string>{"no sound device"});
        }
        // Every open from now on hangs, as on a server that never answers.
        card->cardThere = true;
        card->Hold();
        const int tries = card->tries;
        const test::CallCost effects = test::CostOf([&] {
            for (int i = 0; i < 10; i++)
                PlaySound(effect);
        });
        EXPECT_LT(effects.slept, milliseconds(150)) << "an effect's start waited for an open";
        EXPECT_EQ(card->tries, tries);
        EXPECT_FALSE(LookingForSoundDevice()) << "an effect asked for a look";
        ChannelPtr music;
        const test::CallCost songs = test::CostOf([&] {
            for (int i = 0; i < 3; i++) {
                music = PlaySound(song, music);
                PlaySound(effect);
            }
        });
        // One look's wait of 0.2 s; an open's second, or the song's wait at each start, is more.
        EXPECT_LT(songs.slept, milliseconds(500)) << "a song's start waited for more than its own look";
        EXPECT_TRUE(card->HeldOpen()) << "no song's start asked for a look";
        EXPECT_TRUE(ChannelPlaying(music));
        card->Release();
        ASSERT_TRUE(test::LookEnded());
        CloseAudio();
    }
}

// The backend goes while its open is held: the replacement waits for the look, which calls the
// backend, and closes what it found, which the next backend's songs never play on.
TEST(SoundDeviceWaits, ABackendReplacedWhileAnOpenIsHeldWaitsForItAndLeavesNothingOfIt) {
    const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
    card->cardThere = false;
    test::StartUpAudioToItsEnd();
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
    // Each start-up's look, which ends at once, is waited for to its end however busy the machine.
    const test::LooksWaitedFor waited;
    for (int backend = 1; backend <= 2; backend++) {
        SCOPED_TRACE("backend " + std::to_string(backend));
        test::UseFakeCard()->cardThere = false;
        EXPECT_EQ(test::Printed(test::StartUpAudio), std::vector<std::string>{"no sound device"});
        EXPECT_TRUE(test::Printed(test::StartUpAudio).empty()) << "told twice for one backend";
    }
    CloseAudio();
}

// Where no thread can be started (a process at its limit), what the seeker is handed to close is
// kept and said to be (Keeps), a look asked then opens nothing, and the wait closes what it keeps on
// the thread that waits: through the audio layer, a backend replaced then leaves no device of it.
TEST(SoundDeviceWaits, WithNoThreadTheSeekerKeepsWhatItHoldsAndItsWaitClosesIt) {
    const auto card = std::make_shared<test::FakeCard>();
    {
        DeviceSeeker seeker;
        std::unique_ptr<AudioDevice> lost = card->Open();
        {
            const test::RefuseThreads refused;
            seeker.Close(card->Open());
            EXPECT_TRUE(seeker.Ask(lost, [&] { return card->Open(); }));
            EXPECT_GE(refused.Refused(), 2);
        }
        EXPECT_FALSE(seeker.Busy());
        EXPECT_TRUE(seeker.Keeps()) << "the devices no thread could close are not said to be kept";
        EXPECT_EQ(card->live, 2) << "a device handed over was closed on the game's thread at once";
        EXPECT_EQ(card->tries, 2) << "a look opened a device without a thread";
        seeker.Wait();
        EXPECT_EQ(card->live, 0) << "the wait did not close what no thread could";
        EXPECT_FALSE(seeker.Keeps());
    }

    const std::shared_ptr<test::FakeCard> played = test::UseFakeCard();
    test::StartUpAudioToItsEnd();
    ASSERT_EQ(CurrentAudioDriver(), "OpenAL");
    {
        const test::RefuseThreads refused;
        CloseAudio();
    }
    EXPECT_EQ(played->live, 0) << "the backend's device outlived its replacement";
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

// What the device's close does as the program ends.
enum class CloseIs {
    Answering,
    Held,       // a sound server holds it
    Threadless, // no thread can be started for it
};
const char* Named(CloseIs close) {
    static const char* const names[] = {"answering", "held", "without a thread"};
    return names[static_cast<int>(close)];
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

// A moment of the child's main thread: the monotonic clock, and what the thread had run or waited for
// a core by then.
struct Moment {
    long long at = 0, busy = 0;
};
Moment Now() {
    const Sched s = SchedOf("/proc/thread-self/schedstat");
    return {static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count()),
            s.ran + s.waited};
}

// Whether another open of the lock file finds it free, as a new start's would. It looks with a shared
// lock, which another look beside it, the child's own or the test's, does not hold off.
bool LockFree(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
}

// In a child: where it notes its end, the moment its exit hook ended, and its sound card.
const char* gEndReport = nullptr;
Moment gHookEnded;
test::FakeCard* gCard = nullptr;

// Notes the child's end once its end waits no more (RunProgram returned, or the process ends
// without waiting): the moment its exit hook ended and now; whether the window had left the screen
// before the sound's end (before it and before any device's close in it); and whether the user
// folder's lock is free.
void NoteEnd() {
    const Moment now = Now();
    const bool windowGoneFirst = gCard->displayEnded && gCard->closedOnScreen == 0;
    std::ofstream(gEndReport, std::ios::app)
        << gHookEnded.at << " " << gHookEnded.busy << " " << now.at << " " << now.busy << " "
        << windowGoneFirst << " " << LockFree(std::string(gEndReport) + ".lock") << "\n";
}

// The child's side: its device open, its close as told, the game ends by `way`. The exit hook says
// it ran, whether the user folder's lock was still held and the window still on the screen as it
// saved, and notes when it ended; the end is noted at RunProgram's return, or at the _Exit the end
// calls instead.
[[noreturn]] void EndAsAChild(const std::string& way, CloseIs close, const char* report) {
    const std::shared_ptr<test::FakeCard> card = test::UseFakeCard();
    test::StartUpAudioToItsEnd();
    if (CurrentAudioDriver() != "OpenAL") std::_Exit(90);
    if (close == CloseIs::Held) card->HoldCloses();
    // Refused until the process ends.
    if (close == CloseIs::Threadless) new test::RefuseThreads;
    // The game's hold on its user folder, which a new start waits for.
    if (HoldUserFolderLock(std::string(report) + ".lock") != FileLock::Held) std::_Exit(92);
    OnEnd([report, &card] {
        std::ofstream(report) << "saved " << !LockFree(std::string(report) + ".lock") << " "
                              << !card->displayEnded << "\n";
        gHookEnded = Now();
    });
    gEndReport = report;
    gCard = card.get();
    card->closedOnScreen = 0; // what the start-up closed is no part of the end
    for (const EndWay& w : EndWays()) {
        if (way != w.name) continue;
        const int code = RunProgram(w.program);
        NoteEnd();
        std::exit(kReturned + code);
    }
    std::_Exit(91);
}

struct ChildEnd {
    int status = -1;
    bool saved = false;
    milliseconds slept{-1};         // from the exit hook's end to the end's last wait
    bool lockFreeBeforeEnd = false; // the user folder's lock taken by another while the child still ran
    bool lockHeldInSave = false;    // the lock still held while the exit hook saved
    bool windowUpInSave = false;    // the window still on the screen while the exit hook saved
    bool windowGoneFirst = false;   // the window off the screen before the sound's end began
    bool lockFreeAtEnd = false;     // the lock free at the end's last wait
};

// Runs this test again in a process of its own, ending by `way`. What its end slept is what its main
// thread slept from its exit hook's end to RunProgram's return, or to the _Exit that ends the process
// without waiting: the process's teardown after it (static destructors, other threads' ends, a
// sanitizer's report) is no part of the close's wait, and neither is what the hook itself did.
ChildEnd EndInAChild(const std::string& way, CloseIs close, const std::string& dir) {
    ChildEnd end;
    const std::string report = dir + "/" + way + "-" + Named(close);
    char exe[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) {
        ADD_FAILURE() << "this test's executable is not found";
        return end;
    }
    const std::string filter =
        "--gtest_filter=SoundDeviceWaits.TheEndClosesTheDeviceBesideTheGameForHalfASecondAtMost";
    std::vector<std::string> env = {"VSM_END_WAY=" + way,
                                    "VSM_END_CLOSE=" + std::to_string(static_cast<int>(close)),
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
    // A held close keeps the child in its end's wait for half a second: the lock it held is let go
    // before that, as a new start sees it. Looked at until the child has ended, before it is reaped.
    const auto running = [child] {
        siginfo_t state{};
        return ::waitid(P_PID, static_cast<id_t>(child), &state, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               state.si_pid == 0;
    };
    while (close == CloseIs::Held && running()) {
        if (LockFree(report + ".lock")) {
            end.lockFreeBeforeEnd = running();
            break;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    ::waitpid(child, &end.status, 0);
    std::ifstream moments(report);
    std::string saved;
    Moment hook, last;
    moments >> saved >> end.lockHeldInSave >> end.windowUpInSave >> hook.at >> hook.busy >> last.at >>
        last.busy >> end.windowGoneFirst >> end.lockFreeAtEnd;
    end.saved = saved == "saved";
    if (!end.saved || last.at == 0) return end;
    using std::chrono::nanoseconds;
    end.slept =
        std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(
                                      nanoseconds(last.at - hook.at) - nanoseconds(last.busy - hook.busy)));
    return end;
}

// Every way the program ends closes the device beside it after the save: a close that answers ends
// the program as it always did, through RunProgram's return; one that a sound server holds ends the
// process half a second on, with its code, instead of holding its window and its user folder's
// lock (both kept through the save and let go as soon as it is made, before the sound's end begins,
// which another open of the lock sees meanwhile); and
// one no thread can be started for ends it at once, rather than leave the device to the static
// destructors on the game's own thread. The child process ends by _Exit; the test judges that by its
// sleep, as the parent sees it.
TEST(SoundDeviceWaits, TheEndClosesTheDeviceBesideTheGameForHalfASecondAtMost) {
    if (const char* way = std::getenv("VSM_END_WAY"))
        EndAsAChild(way, static_cast<CloseIs>(std::atoi(std::getenv("VSM_END_CLOSE"))),
                    std::getenv("VSM_END_REPORT"));
    const std::string dir = test::ScratchDir("sound-end");
    for (const EndWay& way : EndWays()) {
        for (const CloseIs close : {CloseIs::Answering, CloseIs::Held, CloseIs::Threadless}) {
            SCOPED_TRACE(std::string(way.name) + ", its close " + Named(close));
            const ChildEnd end = EndInAChild(way.name, close, dir);
            ASSERT_TRUE(end.saved) << "the child " << test::HowChildEnded(end.status)
                                   << " before its exit hook ran; its output is in " << dir;
            ASSERT_GE(end.slept.count(), 0) << "the child " << test::HowChildEnded(end.status)
                                            << " and noted no end; its output is in " << dir;
            // A child whose end did not wait exits with its code; one whose RunProgram returned, with
            // kReturned more.
            const int wanted = close == CloseIs::Answering ? kReturned + way.code : way.code;
            EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == wanted)
                << "the child " << test::HowChildEnded(end.status) << ", " << wanted << " wanted";
            std::printf("%s, its close %s: the end slept %lld ms\n", way.name, Named(close),
                        static_cast<long long>(end.slept.count()));
            // Half a second sleeps half a second, however busy the machine; the close is held 20 s.
            EXPECT_LT(end.slept, milliseconds(900)) << "the end waited for the held close";
            EXPECT_TRUE(end.lockHeldInSave) << "the user folder's lock was let go before the exit save";
            EXPECT_TRUE(end.windowUpInSave) << "the window left the screen before the exit save";
            EXPECT_TRUE(end.windowGoneFirst)
                << "the window was still on the screen when the sound's end began";
            EXPECT_TRUE(end.lockFreeAtEnd) << "the user folder's lock was still held at the end";
            if (close == CloseIs::Held) {
                EXPECT_TRUE(end.lockFreeBeforeEnd)
                    << "the user folder's lock was held through the end's wait for the sound";
            }
        }
    }
}

} // namespace
} // namespace vsm

// This executable's own _Exit, which the program's end calls when it does not wait for the device's
// close: a child of the end's test notes there the end of its wait, as it does at RunProgram's
// return, so that what it slept is judged up to there and not through the process's teardown. Then
// it ends the process as the C library's does.
extern "C" void _Exit(int code) noexcept {
    if (vsm::gEndReport) vsm::NoteEnd();
    for (;;)
        ::syscall(SYS_exit_group, code);
}
