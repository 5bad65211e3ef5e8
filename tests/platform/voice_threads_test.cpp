// The threads that feed the OpenAL device's voices: each ends once its voice is destroyed or its
// device closed; a close waits for them at most once, however many are inside a packet that costs
// seconds, and those end by themselves later, their packets' second measures cut off and left at the
// least priority; and the game's calls made at random against a device that mixes in real time, its
// voices' threads running free beside them, end with no crash, no hang and nothing ThreadSanitizer
// reports.
#include "OggClip.h"
#include "SongPlay.h"
#include "ThreadLook.h"
#include "ThreadWaits.h"
#include "platform/Audio.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/TSound.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vsm {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The threads of the process before a test opens its device. A runtime may start a helper thread
// with the first thread a program makes (ThreadSanitizer does), and OpenAL may keep one from its
// first device on: both are made to start here first, so that they are counted.
std::set<int> ThreadsBefore() {
    std::thread([] {}).join();
    OpenALDevice::OpenLoopback(48000);
    return test::ProcessThreads();
}

// Waits until `n` threads that are not among `before` have each used `cpu` of CPU time: voices'
// threads inside the first packet of a song whose packets cost a second and more each. False when
// they did not before the process had used ten times what that takes.
bool WaitForBusyThreads(const std::set<int>& before, size_t n, milliseconds cpu) {
    return test::WaitJudgedByCpu(
        [&] {
            size_t busy = 0;
            for (int id : test::ProcessThreads())
                if (!before.count(id) && test::CpuSecondsOf(id) >= std::chrono::duration<double>(cpu).count())
                    busy++;
            return busy >= n;
        },
        10 * static_cast<double>(n) * std::chrono::duration<double>(cpu).count() + 1);
}

std::shared_ptr<TSound> Clip(double seconds, int rate, int channels, bool loop) {
    std::shared_ptr<TSound> sound =
        test::SoundFrom(test::EncodeOggTone(seconds, rate, channels), loop ? SOUND_LOOP : 0);
    EXPECT_NE(sound, nullptr);
    if (sound) sound->path = "clip-" + std::to_string(rate) + ".ogg";
    return sound;
}

// The hand-made song whose every packet costs libvorbis one to two seconds of CPU time
// (tests/platform/songs/dl13_s48.ogg). A sound of its own each time: a voice stops it as too
// costly, and a sound stopped is not played again.
std::shared_ptr<TSound> CostlySong() {
    static const std::vector<uint8_t> bytes = test::HandMadeSong("dl13_s48.ogg");
    std::shared_ptr<TSound> sound = test::SoundFrom(bytes, SOUND_LOOP);
    EXPECT_NE(sound, nullptr) << "tests/platform/songs/dl13_s48.ogg was not taken";
    if (sound) sound->path = "dl13_s48.ogg";
    return sound;
}

// A device that mixes in real time on its own thread: OpenAL's null backend.
bool RealTimeDeviceAsked() {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    return drivers && std::strcmp(drivers, "null") == 0;
}

// Eight voices of the device, each left as the game leaves voices: never started, playing a looping
// clip (one at 192 kHz, one at no volume), played to its end, cued, paused, stopped, started on a
// sound that is no longer playable. Their threads are then idle, or about to be.
std::vector<int> IdleVoices(OpenALDevice& device) {
    static const std::shared_ptr<TSound> looping = Clip(0.3, 44100, 2, true);
    static const std::shared_ptr<TSound> fast = Clip(0.3, 192000, 1, true);
    static const std::shared_ptr<TSound> once = Clip(0.05, 22050, 1, false);
    static const std::shared_ptr<TSound> refused = [] {
        std::shared_ptr<TSound> sound = Clip(0.1, 8000, 1, false);
        if (sound) sound->refused = true;
        return sound;
    }();
    std::vector<int> voices;
    for (int n = 0; n < 8; n++) {
        const int voice = device.CreateVoice();
        EXPECT_GE(voice, 0) << "voice " << n << " was not made";
        voices.push_back(voice);
    }
    device.Start(voices[1], looping, false);
    device.Start(voices[2], fast, false);
    device.Start(voices[3], looping, false);
    device.SetVolume(voices[3], 0);
    device.Start(voices[4], once, false);
    device.Start(voices[5], looping, true);
    device.Start(voices[6], looping, false);
    device.Pause(voices[6]);
    device.Start(voices[7], looping, false);
    device.Stop(voices[7]);
    device.Start(voices[0], refused, false);
    // Played to its end: on a loopback device the mix the test asks for plays it, and a device
    // that mixes in real time plays it by itself. Whether it ended is the concern of the tests of
    // what is heard; a voice still playing here is as good a voice to end.
    std::vector<int16_t> mixed(2 * 4800);
    const auto until = Clock::now() + seconds(60);
    while (device.Playing(voices[4]) && Clock::now() < until) {
        device.RenderLoopback(mixed.data(), 4800);
        std::this_thread::sleep_for(milliseconds(1));
    }
    return voices;
}

struct DeviceKind {
    const char* name;
    bool realTime;
    std::function<std::unique_ptr<OpenALDevice>()> open;
};

TEST(VoiceThreads, DestroyedVoicesAndClosedDevicesLeaveNoThreadBehind) {
    const DeviceKind kinds[] = {
        {"a loopback device", false, [] { return OpenALDevice::OpenLoopback(48000); }},
        {"a device that mixes in real time", true, [] { return OpenALDevice::Open(); }},
    };
    for (const DeviceKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        if (kind.realTime && !RealTimeDeviceAsked()) {
            std::printf("not run on a device that mixes in real time: ALSOFT_DRIVERS is not \"null\"\n");
            continue;
        }
        const size_t before = ThreadsBefore().size();
        // Each idle thread ends as soon as it is told to: the close never waits its whole wait for
        // threads (0.2 s) on them. What the close slept is what it waited for them (they wait for a
        // core on a busy machine, and the close meanwhile, but for far less than that), and three
        // closes are judged by the one that slept least: a close that waits out its wait sleeps
        // 0.2 s each time.
        milliseconds leastSlept = milliseconds::max();
        for (int close = 0; close < 3; close++) {
            SCOPED_TRACE("close " + std::to_string(close + 1));
            std::unique_ptr<OpenALDevice> device = kind.open();
            if (!device) {
                std::printf("not run on %s: OpenAL opened none\n", kind.name);
                break;
            }
            const size_t open = test::ProcessThreads().size();
            // Voices made and destroyed over and over, as the game's channels are.
            for (int round = 0; round < (close == 0 ? 3 : 0); round++) {
                SCOPED_TRACE("round " + std::to_string(round + 1));
                for (int voice : IdleVoices(*device))
                    device->DestroyVoice(voice);
                const size_t left = test::WaitForThreadsAtMost(open, 10);
                ASSERT_LE(left, open)
                    << left - open
                    << " thread(s) of destroyed voices still ran after 10 s of the process's "
                       "CPU time";
            }
            IdleVoices(*device);
            const test::CallCost cost = test::CostOf([&] { device.reset(); });
            std::printf("%s: the close of idle voices took %lld ms, slept %lld ms of them\n", kind.name,
                        static_cast<long long>(cost.took.count()),
                        static_cast<long long>(cost.slept.count()));
            leastSlept = std::min(leastSlept, cost.slept);
            const size_t left = test::WaitForThreadsAtMost(before, 10);
            EXPECT_LE(left, before) << left - before
                                    << " thread(s) still ran after 10 s of the process's CPU time since the "
                                       "device closed";
        }
        if (leastSlept != milliseconds::max()) {
            EXPECT_LT(leastSlept, milliseconds(150))
                << "each close of a device whose voices were idle slept " << leastSlept.count()
                << " ms or more, waiting for threads that had been told to end";
        }
    }
}

TEST(VoiceThreads, AClosingDeviceWaitsOnceForVoicesInsideCostlyPacketsAndTheyEndByThemselves) {
    // Ten voices, each inside the first packet of a song whose packets cost a second and more: two
    // destroyed, then the device closed with the other eight. The close waits for the threads for
    // 0.2 s in all, not 0.2 s for each, and leaves them to end once their packets come back; it
    // sleeps far less than the 1.6 s that eight waits of their own would take.
    const size_t before = ThreadsBefore().size();
    std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(48000);
    if (!device) GTEST_SKIP() << "OpenAL has no loopback device here";
    const std::set<int> open = test::ProcessThreads();
    // A song of its own for each voice: one song is decoded by one thread at a time.
    std::vector<std::shared_ptr<TSound>> songs;
    std::vector<int> voices;
    for (int n = 0; n < 10; n++) {
        songs.push_back(CostlySong());
        ASSERT_NE(songs.back(), nullptr);
        voices.push_back(device->CreateVoice());
        ASSERT_GE(voices.back(), 0);
        device->Start(voices.back(), songs.back(), false);
    }
    // A packet costs a second and more: a thread that has decoded for 50 ms is well inside one.
    ASSERT_TRUE(WaitForBusyThreads(open, voices.size(), milliseconds(50)))
        << "the voices' threads were not all seen decoding the song";
    device->DestroyVoice(voices[0]);
    device->DestroyVoice(voices[1]);
    // What the close slept is what it waited for the threads: a busy machine makes it take longer,
    // not sleep longer.
    const test::CallCost cost = test::CostOf([&] { device.reset(); });
    std::printf("the close of eight voices inside costly packets took %lld ms, slept %lld ms of them\n",
                static_cast<long long>(cost.took.count()), static_cast<long long>(cost.slept.count()));
    EXPECT_LT(cost.slept, milliseconds(1000))
        << "the close of a device with eight voices inside costly packets slept " << cost.slept.count()
        << " ms waiting for them";
    EXPECT_GT(test::ProcessThreads().size(), before)
        << "every thread had ended when the device closed: none was "
           "inside a packet, and nothing here was shown";
    // Each packet costs one to two seconds of CPU time, and its second measure, cut off, as much
    // again at the least priority (which a busy machine may give none): the voices' threads end
    // after ten such packets at most, whatever the wall clock shows meanwhile.
    const size_t left = test::WaitForThreadsAtMost(before, 10 * 2 * 2.0);
    EXPECT_LE(left, before) << left - before
                            << " thread(s) of voices that were inside costly packets still ran after 40 s of "
                               "the process's CPU time";
    // The second measures of their packets that still run were cut off: at the least priority.
    for (int id : test::AllProcessThreads()) {
        if (!test::IsSecondMeasure(id)) continue;
        const std::optional<test::ThreadPriority> priority = test::PriorityOf(id);
        if (!priority) continue; // ended meanwhile
        EXPECT_EQ(priority->nice, 19) << "second measure " << id;
    }
}

// Ends the process, naming the seed, when a run has not ended within what a machine many times
// busier than this one needs: a hang would otherwise hold the test to its time limit, its seed
// lost among the rest of the output.
class Watchdog {
  public:
    Watchdog(seconds bound, std::string what)
        : what_(std::move(what)), thread_([this, bound] {
              std::unique_lock<std::mutex> lock(mu_);
              if (ended_.wait_for(lock, bound, [&] { return done_; })) return;
              std::fprintf(stderr, "%s\n", what_.c_str());
              std::abort();
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard<std::mutex> lock(mu_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

  private:
    std::string what_;
    std::mutex mu_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

// The seed of a random run: VSM_AUDIO_SEED's when it is set, else the clock's. Fails the test
// (and gives 0) when VSM_AUDIO_SEED is set to anything but a seed.
uint32_t ChooseSeed() {
    const char* chosen = std::getenv("VSM_AUDIO_SEED");
    if (!chosen || !*chosen) return static_cast<uint32_t>(Clock::now().time_since_epoch().count());
    uint32_t seed = 0;
    const char* end = chosen + std::strlen(chosen);
    const auto [stop, error] = std::from_chars(chosen, end, seed);
    if (error != std::errc() || stop != end) {
        ADD_FAILURE() << "VSM_AUDIO_SEED=\"" << chosen << "\" is not a seed (a number from 0 to 4294967295)";
        return 0;
    }
    return seed;
}

TEST(VoiceThreads, RandomCallsAgainstADeviceMixingInRealTimeEndWithNoCrashHangOrRace) {
    // The loopback device's tests wait for the voices' threads before each call, so that they hear
    // the same samples each run: no thread of theirs ever meets a call of the game's. Here the
    // threads run free against a device that mixes on its own thread, and the game's calls come at
    // random, so that ThreadSanitizer sees every call meet the threads in every state.
    if (!RealTimeDeviceAsked())
        GTEST_SKIP() << "mixes in real time on OpenAL's null backend: run with ALSOFT_DRIVERS=null, as "
                        "ctest does";
    const uint32_t seed = ChooseSeed();
    if (HasFailure()) return;
    const std::string replay =
        "random calls from seed " + std::to_string(seed) + "; VSM_AUDIO_SEED=" + std::to_string(seed) +
        " ctest -R "
        "'^platform\\.VoiceThreads\\.RandomCallsAgainstADeviceMixingInRealTimeEndWithNoCrashHangOrRace$'"
        " makes the same calls again";
    std::printf("%s\n", replay.c_str());
    std::fflush(stdout);
    SCOPED_TRACE(replay);

    // Short clips and looping ones at every rate the game meets, up to 192 kHz.
    static const std::vector<std::shared_ptr<TSound>> clips = [] {
        std::vector<std::shared_ptr<TSound>> out;
        int n = 0;
        for (int rate : {8000, 22050, 44100, 48000, 96000, 192000})
            for (bool loop : {false, true}) {
                out.push_back(Clip(loop ? 0.3 : 0.05 + 0.05 * (n % 4), rate, 1 + n % 2, loop));
                n++;
            }
        return out;
    }();
    const Watchdog watchdog(seconds(240), "no end after four minutes: " + replay);
    const size_t before = ThreadsBefore().size();
    std::unique_ptr<OpenALDevice> device = OpenALDevice::Open();
    ASSERT_NE(device, nullptr) << "OpenAL's null backend did not open";

    std::mt19937 random(seed);
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::vector<int> voices(8);
    const auto makeVoices = [&] {
        for (int& voice : voices) {
            voice = device->CreateVoice();
            EXPECT_GE(voice, 0) << "a voice was not made";
        }
    };
    makeVoices();
    // One voice inside a costly packet from the start, whatever the draws bring later.
    device->Start(voices[static_cast<size_t>(below(static_cast<int>(voices.size())))], CostlySong(), false);
    const float volumes[] = {0.0f, 0.3f, 1.0f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    long calls = 0, costly = 1, reopened = 0;
    const auto until = Clock::now() + milliseconds(2500);
    while (Clock::now() < until) {
        int& voice = voices[static_cast<size_t>(below(static_cast<int>(voices.size())))];
        const int what = below(1000);
        calls++;
        if (what < 200) {
            device->Start(voice, clips[static_cast<size_t>(below(static_cast<int>(clips.size())))], false);
        } else if (what < 280) {
            device->Start(voice, clips[static_cast<size_t>(below(static_cast<int>(clips.size())))], true);
        } else if (what < 420) {
            device->Resume(voice);
        } else if (what < 520) {
            device->Pause(voice);
        } else if (what < 580) {
            device->Stop(voice);
        } else if (what < 660) {
            device->SetVolume(voice, volumes[below(6)]);
        } else if (what < 800) {
            device->Playing(voice);
        } else if (what < 880) {
            device->Update();
        } else if (what < 940) {
            device->DestroyVoice(voice);
            voice = device->CreateVoice();
            ASSERT_GE(voice, 0) << "a voice was not made again";
        } else if (what < 942) {
            // Its thread is then inside a packet for a second and more, while the game's calls go
            // on on its voice: a start, a stop, a destroy or a close meets it there.
            device->Start(voice, CostlySong(), below(2) == 1);
            costly++;
        } else if (what < 943) {
            // The device closed and opened again, its threads wherever they are.
            device.reset();
            device = OpenALDevice::Open();
            ASSERT_NE(device, nullptr) << "OpenAL's null backend did not open again";
            makeVoices();
            reopened++;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(below(2000)));
        }
        // A moment for the threads between the calls, as the game's frame leaves them.
        std::this_thread::sleep_for(std::chrono::microseconds(below(300)));
    }
    device.reset();
    std::printf("%ld calls, %ld of them starts of the costly song, the device opened again %ld times\n",
                calls, costly, reopened);
    const size_t left = test::WaitForThreadsAtMost(before, 60);
    EXPECT_LE(left, before)
        << left - before
        << " thread(s) still ran after 60 s of the process's CPU time since the device closed";
}

} // namespace
} // namespace vsm
