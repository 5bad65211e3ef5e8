// The thread that decodes the heads of the game's effects as they load, watched from inside the
// reads of the sounds it decodes: one thread for all the sounds a level loads, however many; it
// waits its turn while a voice's thread decodes the same sound; a head its decoder stopped is never
// played as if it were the whole sound; and a closing device waits for the thread.
#include "HostileOgg.h"
#include "OggClip.h"
#include "SongPlay.h"
#include "ThreadLook.h"
#include "ThreadWaits.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vsm {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A gate the reads of sounds wait at while it is held, and a record of the threads that came to it
// while it was held: which thread read which sound, how many were inside a read at once, and how many
// reads came back since.
class ReadGate {
  public:
    void Hold() {
        const std::lock_guard<std::mutex> lock(mu_);
        held_ = true;
    }
    void LetGo() {
        const std::lock_guard<std::mutex> lock(mu_);
        held_ = false;
        changed_.notify_all();
    }

    // Called by each read of a sound behind the gate.
    void Pass(const void* sound) {
        std::unique_lock<std::mutex> lock(mu_);
        if (!held_) return;
        entered_.push_back({static_cast<int>(gettid()), sound});
        mostInside_ = std::max(mostInside_, ++inside_);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
        inside_--;
        cameBack_++;
        changed_.notify_all();
    }

    // The thread that first came to the gate for the sound, once one has (0 when none did within what
    // a machine much busier than this one needs).
    int FirstReaderOf(const void* sound) {
        std::unique_lock<std::mutex> lock(mu_);
        changed_.wait_for(lock, seconds(60), [&] { return !ReadersLocked(sound).empty(); });
        const std::vector<int> readers = ReadersLocked(sound);
        return readers.empty() ? 0 : readers.front();
    }
    // The threads that came to the gate for the sound, in the order they came.
    std::vector<int> ReadersOf(const void* sound) {
        const std::lock_guard<std::mutex> lock(mu_);
        return ReadersLocked(sound);
    }
    int MostInsideAtOnce() {
        const std::lock_guard<std::mutex> lock(mu_);
        return mostInside_;
    }
    long CameBack() {
        const std::lock_guard<std::mutex> lock(mu_);
        return cameBack_;
    }

  private:
    struct Entry {
        int thread;
        const void* sound;
    };
    std::vector<int> ReadersLocked(const void* sound) const {
        std::vector<int> readers;
        for (const Entry& e : entered_)
            if (e.sound == sound && std::find(readers.begin(), readers.end(), e.thread) == readers.end())
                readers.push_back(e.thread);
        return readers;
    }

    std::mutex mu_;
    std::condition_variable changed_;
    bool held_ = false;
    std::vector<Entry> entered_;
    int inside_ = 0, mostInside_ = 0;
    long cameBack_ = 0;
};

// A sound held in memory, as every effect of the game is, whose reads pass through a gate.
class GatedBytes final : public ByteSource {
  public:
    GatedBytes(std::vector<uint8_t> bytes, std::shared_ptr<ReadGate> gate)
        : bytes_(std::move(bytes)), gate_(std::move(gate)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override {
        gate_->Pass(this);
        return MemoryBytes(bytes_.data(), bytes_.size()).ReadAt(offset, out, n);
    }
    const uint8_t* Data() const override { return bytes_.data(); }

  private:
    std::vector<uint8_t> bytes_;
    std::shared_ptr<ReadGate> gate_;
};

// An effect (played once) of `seconds` of noise at 48 kHz, stereo, read through the gate.
std::shared_ptr<TSound> GatedEffect(double seconds, const std::shared_ptr<ReadGate>& gate) {
    auto bytes =
        std::make_shared<GatedBytes>(test::EncodeOggTone(seconds, 48000, 2, 0, 0.5, 1.0f, true), gate);
    std::shared_ptr<TSound> sound = test::SoundFrom(bytes, 0);
    EXPECT_NE(sound, nullptr);
    if (!sound) return nullptr;
    sound->path = "effect.ogg";
    EXPECT_TRUE(sound->content->blocks.empty()) << "the effect is not held in memory";
    return sound;
}

const void* SourceOf(const std::shared_ptr<TSound>& sound) {
    return sound->content->source.get();
}

// How many threads the process runs once the ones a runtime and OpenAL start at their first use
// (ThreadSanitizer's helper, OpenAL's from its first device on) have started.
int SettledThreadCount() {
    std::thread([] {}).join();
    OpenALDevice::OpenLoopback(48000);
    return test::ThreadCount();
}

// Waits until the process runs no more than `most` threads, judged by the CPU time it uses
// meanwhile (ThreadWaits); returns how many it runs then.
int ThreadsOnceAtMost(int most) {
    return static_cast<int>(test::WaitForThreadsAtMost(static_cast<size_t>(most), 10));
}

TEST(SoundHeads, OneThreadDecodesTheHeadsOfEverySoundALevelLoadsOneAfterAnother) {
    // A level loads dozens of effects in one frame. The first load starts the thread that decodes
    // heads; held inside that first read here, the other 23 loads start no thread of their own and
    // no read of theirs begins. Let go, the thread decodes the rest, one at a time, and ends.
    const int before = SettledThreadCount();
    std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(48000);
    if (!device) GTEST_SKIP() << "OpenAL has no loopback device here";
    const int open = test::ThreadCount();
    auto gate = std::make_shared<ReadGate>();
    std::vector<std::shared_ptr<TSound>> sounds;
    for (int n = 0; n < 24; n++) {
        sounds.push_back(GatedEffect(0.3, gate));
        ASSERT_NE(sounds.back(), nullptr);
    }
    gate->Hold();
    device->SoundLoaded(*sounds[0]);
    ASSERT_NE(gate->FirstReaderOf(SourceOf(sounds[0])), 0) << "the first sound's head was never read";
    for (size_t n = 1; n < sounds.size(); n++)
        device->SoundLoaded(*sounds[n]);
    const int loading = test::ThreadCount();
    gate->LetGo();
    EXPECT_EQ(loading - open, 1) << "threads decoding the heads of 24 sounds loaded at once";
    device->Settle();
    EXPECT_EQ(gate->MostInsideAtOnce(), 1) << "reads of heads at once";
    EXPECT_EQ(ThreadsOnceAtMost(open), open) << "the thread that decoded the heads did not end";
    device.reset();
    EXPECT_LE(ThreadsOnceAtMost(before), before);
}

TEST(SoundHeads, TheHeadsThreadWaitsItsTurnWhileAVoicesThreadDecodesTheSameSound) {
    // One thread decodes a sound at a time. An effect is started while the thread that decodes heads
    // is inside another effect's head (a read held): its head is asked for behind that one, and its
    // voice's thread decodes it meanwhile, held inside a read of it in turn. The first head let go,
    // the heads thread comes to the effect and sleeps until the voice's thread's turn ends: no other
    // thread reads the effect meanwhile. Let go, the effect is heard to its end.
    const int outRate = 48000;
    std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(outRate);
    if (!device) GTEST_SKIP() << "OpenAL has no loopback device here";
    const int voice = device->CreateVoice();
    ASSERT_GE(voice, 0);
    auto firstGate = std::make_shared<ReadGate>(), gate = std::make_shared<ReadGate>();
    const std::shared_ptr<TSound> first = GatedEffect(0.3, firstGate);
    const double length = 1.5;
    const std::shared_ptr<TSound> effect = GatedEffect(length, gate);
    ASSERT_TRUE(first && effect);
    firstGate->Hold();
    device->SoundLoaded(*first);
    const int heads = firstGate->FirstReaderOf(SourceOf(first));
    ASSERT_NE(heads, 0) << "the first effect's head was never read";
    gate->Hold();
    device->Start(voice, effect, false);
    const int voiceThread = gate->FirstReaderOf(SourceOf(effect));
    ASSERT_NE(voiceThread, 0) << "the effect's voice's thread never read it";
    ASSERT_NE(voiceThread, heads) << "the heads thread read the effect before the first was let go";
    firstGate->LetGo();
    const bool asleep = test::WaitUntilAsleep(heads);
    EXPECT_EQ(gate->ReadersOf(SourceOf(effect)), std::vector<int>{voiceThread})
        << "another thread read the effect while its voice's thread was inside a read of it";
    gate->LetGo();
    EXPECT_TRUE(asleep) << "the heads thread was never seen waiting";
    std::vector<int16_t> pcm(2 * static_cast<size_t>(outRate / 60));
    long heard = 0;
    for (int frame = 0; frame < 10 * 60 && device->Playing(voice); frame++) {
        device->RenderLoopback(pcm.data(), outRate / 60);
        for (size_t f = 0; f < pcm.size() / 2; f++)
            heard += std::abs(pcm[2 * f]) > 256 || std::abs(pcm[2 * f + 1]) > 256 ? 1 : 0;
    }
    EXPECT_FALSE(device->Playing(voice));
    EXPECT_NEAR(static_cast<double>(heard) / outRate, length, 0.01) << "seconds of the effect heard";
}

TEST(SoundHeads, AClosingDeviceWaitsForTheHeadsThread) {
    // The close waits for the thread that decodes heads as it waits for the voices' threads: for
    // one moment (0.2 s) in all, and leaves it to end by itself only when its decoding takes longer.
    // The thread is held inside a read here, and let go once the close is seen asleep (or has come
    // back): a close that came back before it slept its whole wait did so once the read had come
    // back. What the close slept is what it waited: a busy machine makes it take longer, not sleep
    // longer.
    const int before = SettledThreadCount();
    std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(48000);
    if (!device) GTEST_SKIP() << "OpenAL has no loopback device here";
    auto gate = std::make_shared<ReadGate>();
    const std::shared_ptr<TSound> effect = GatedEffect(0.3, gate);
    ASSERT_NE(effect, nullptr);
    gate->Hold();
    device->SoundLoaded(*effect);
    ASSERT_NE(gate->FirstReaderOf(SourceOf(effect)), 0) << "the effect's head was never read";
    struct Closed {
        test::CallCost cost;
        bool readCameBack = false;
    };
    std::promise<int> closer;
    std::future<int> closerId = closer.get_future();
    auto closed = std::async(std::launch::async, [&] {
        closer.set_value(static_cast<int>(gettid()));
        Closed c;
        c.cost = test::CostOf([&] { device.reset(); });
        c.readCameBack = gate->CameBack() > 0;
        return c;
    });
    // Asleep in its wait, or gone: it came back.
    test::WaitUntilAsleep(closerId.get());
    gate->LetGo();
    const Closed c = closed.get();
    std::printf("the close took %lld ms, slept %lld ms of them\n",
                static_cast<long long>(c.cost.took.count()), static_cast<long long>(c.cost.slept.count()));
    EXPECT_TRUE(c.readCameBack || c.cost.slept >= milliseconds(190))
        << "the close came back after sleeping " << c.cost.slept.count()
        << " ms, before its whole wait, while the thread that decodes heads was still inside a read";
    EXPECT_LE(ThreadsOnceAtMost(before), before);
}

// An effect of edge_s48.ogg's packets (tests/platform/songs): six cheap ones that sound, then four
// of its costly silent ones (a third of a second of CPU time each), then cheap ones again to 1.5 s.
// Its decoding is stopped as too costly within its first 0.8 s, with sound given before.
std::vector<uint8_t> EffectStoppedInsideItsHead() {
    const test::VorbisPackets edge = test::SplitVorbis(test::HandMadeSong("edge_s48.ogg"));
    if (edge.audio.empty()) return {};
    const std::vector<uint8_t>& cheap = edge.audio[0].bytes;
    const auto costly = std::find_if(edge.audio.begin(), edge.audio.end(),
                                     [&](const test::OggPacketBytes& p) { return p.bytes != cheap; });
    if (costly == edge.audio.end()) return {};
    std::vector<test::OggPacketBytes> packets;
    for (int n = 0; n < 18; n++) {
        const bool isCostly = n >= 6 && n < 10;
        // Every block is of 8,192 frames: each packet after the first gives 4,096 of them.
        packets.push_back({isCostly ? costly->bytes : cheap, int64_t(4096) * n});
    }
    std::vector<uint8_t> out;
    test::OggPager pager(out, 0x5EED);
    test::WriteHeaders(pager, edge);
    pager.Packets(packets, 4096, false, true);
    return out;
}

TEST(SoundHeads, AnEffectStoppedInsideItsHeadIsToldAndNeverPlayedAsAWholeSound) {
    // The decoding of an effect stopped as too costly within its first 0.8 s gives a head of the
    // sound before the stop, which is not the whole effect: its start is left to its voice's thread,
    // which meets the same stop and tells it, once; the sound is not played again.
    const std::shared_ptr<TSound> sound = test::SoundFrom(EffectStoppedInsideItsHead(), 0);
    ASSERT_NE(sound, nullptr) << "the effect was not taken";
    sound->path = "effect.ogg";
    ASSERT_GT(sound->durationMs, 1000 * SOUND_QUEUE_SECONDS) << "the effect ends inside its head";
    const test::SongPlayed played = test::PlayAsVoice(sound, 100, false);
    ASSERT_EQ(played.stop, SoundStop::Costly);
    ASSERT_GT(played.bytes, 0) << "no sound was given before the stop";
    ASSERT_LT(played.bytes, OpenALDevice::QueueFrames(48000) * 4) << "the stop comes after the head";
    const int outRate = 48000;
    std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(outRate);
    if (!device) GTEST_SKIP() << "OpenAL has no loopback device here";
    const int voice = device->CreateVoice();
    ASSERT_GE(voice, 0);
    device->SoundLoaded(*sound);
    device->Settle();
    const std::vector<std::string> told = test::Printed([&] {
        device->Start(voice, sound, false);
        std::vector<int16_t> pcm(2 * static_cast<size_t>(outRate / 60));
        for (int frame = 0; frame < 10 * 60 && device->Playing(voice); frame++) {
            device->RenderLoopback(pcm.data(), outRate / 60);
            device->Update();
        }
    });
    EXPECT_EQ(told, std::vector<std::string>{"sound stopped: effect.ogg: " +
                                             std::string(SoundStopText(SoundStop::Costly))});
    EXPECT_EQ(sound->stopped, SoundStop::Costly);
    EXPECT_FALSE(device->Playing(voice));
}

} // namespace
} // namespace vsm
