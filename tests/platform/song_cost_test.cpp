// A song's cost as the real decoder has it charged, with the decoding thread's CPU time burnt inside
// libvorbis's own calls (VorbisCallBurns) or its file's reads: a burn of a second in a packet, in
// taking samples out or in reading them is never what stops an ordinary song; a set-up, a packet or
// a walk of the page search that costs as much when done again stops it there, the walk done again
// from where it began, and the packet's second measure cut off at what the credit had left, on a
// thread of its own.
#include "SongPlay.h"
#include "VorbisCallBurns.h"
#include "HostileOgg.h"
#include "platform/ByteSource.h"
#include "platform/Files.h"
#include "platform/audio/CostMeter.h"
#include "platform/audio/SoundDecoder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vsm {
namespace {

using test::CallBurn;
using test::VorbisCall;

// Stops the burns when a case ends, however it ends.
struct Burning {
    Burning(VorbisCall call, std::vector<CallBurn> burns) { test::BurnInVorbisCalls(call, std::move(burns)); }
    ~Burning() { test::StopBurning(); }
    Burning(const Burning&) = delete;
    Burning& operator=(const Burning&) = delete;
};

// The game's own first level song, read from its file as a player's song is: an ordinary song, as
// an encoder wrote it.
std::shared_ptr<TSound> GameSong() {
    std::shared_ptr<const ByteSource> file =
        ReadOnlyFile::Open(test::ResourcesDir() + "sfx/game-song-1.ogg", MAX_SOUND_BYTES);
    return file ? test::SoundFrom(file) : nullptr;
}

// Reads of 50 ms, as a voice's thread makes them, until the decoder ends or has given `seconds`.
void ReadFor(SoundDecoder& decoder, double seconds) {
    std::vector<char> pcm(static_cast<size_t>(decoder.Rate() / 20 * 2 * decoder.Channels()));
    while (!decoder.Ended() && decoder.SoundSeconds() < seconds)
        decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
}

// The time the calling thread has waited for a core, in seconds (/proc's schedstat).
double WaitedForACore() {
    std::ifstream file("/proc/thread-self/schedstat");
    long long ran = 0, waited = 0;
    file >> ran >> waited;
    return static_cast<double>(waited) / 1e9;
}

TEST(SongCost, ASecondBurntInsideLibvorbisAtAnyOfItsCallsStopsNoOrdinarySong) {
    // A packet's synthesis is a piece of work: a burn there overspends the credit, and the packet is
    // synthesized again, in a fraction of a millisecond. Taking the samples out and reading them are
    // bookkeeping between pieces: a burn there is no piece's. Calls over the first three seconds.
    const std::shared_ptr<TSound> sound = GameSong();
    ASSERT_NE(sound, nullptr) << "the game's song was not taken";
    for (VorbisCall call : {VorbisCall::Synthesis, VorbisCall::Pcmout, VorbisCall::Read})
        for (long number : {1L, 2L, 3L, 10L, 40L, 100L, 250L}) {
            SCOPED_TRACE(std::string(test::VorbisCallName(call)) + " call " + std::to_string(number));
            SoundDecoder decoder(sound);
            ASSERT_TRUE(decoder.Ok());
            {
                const Burning burning(call, {{number, 1.0}});
                ReadFor(decoder, 6);
                EXPECT_EQ(test::VorbisCallsBurnt(), 1) << test::VorbisCallsMade() << " calls made";
            }
            EXPECT_EQ(decoder.Stopped(), SoundStop::None);
            EXPECT_GE(decoder.SoundSeconds(), 6);
            // Not charged: the burn was no piece's, or the packet's second measure was charged.
            EXPECT_LT(decoder.CpuSeconds(), 0.5);
            std::printf("%s call %ld, a second burnt: %s, %.3f s charged for %.1f s of sound\n",
                        test::VorbisCallName(call), number,
                        decoder.Stopped() == SoundStop::None ? "plays on" : "stopped", decoder.CpuSeconds(),
                        decoder.SoundSeconds());
        }
    EXPECT_TRUE(AwaitSecondMeasures(std::chrono::seconds(60)));
}

TEST(SongCost, TheSetUpIsMeasuredAgainWholeAndStopsTheSongThereWhenItCostsAsMuchAgain) {
    // vorbis_synthesis_init makes a decoder's state: the set-up's piece of work, and what its
    // second measure does again. Burnt once, a stall: forgiven. Burnt again as it is done again,
    // the set-up's own cost: stopped before any sound.
    const std::shared_ptr<TSound> sound = GameSong();
    ASSERT_NE(sound, nullptr) << "the game's song was not taken";
    struct Case {
        const char* name;
        std::vector<CallBurn> burns;
        bool stopped;
    };
    for (const Case& c :
         {Case{"once", {{1, 0.5}}, false}, Case{"again when done again", {{1, 0.5}, {2, 0.5}}, true}}) {
        SCOPED_TRACE(c.name);
        const Burning burning(VorbisCall::Init, c.burns);
        SoundDecoder decoder(sound);
        ASSERT_TRUE(decoder.Ok());
        EXPECT_EQ(test::VorbisCallsMade(), 2) << "the set-up was not made, or not made again";
        const SecondMeasure second = decoder.LastSecondMeasure();
        if (c.stopped) {
            EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
            EXPECT_TRUE(decoder.Ended());
            EXPECT_TRUE(second.cutOff);
        } else {
            EXPECT_EQ(decoder.Stopped(), SoundStop::None);
            EXPECT_FALSE(second.cutOff);
            ReadFor(decoder, 2);
            EXPECT_GE(decoder.SoundSeconds(), 2);
            EXPECT_LT(decoder.CpuSeconds(), 0.25);
        }
        std::printf("set-up burnt %s: %s, %.3f s charged, its second measure %.3f s\n", c.name,
                    decoder.Stopped() == SoundStop::None ? "plays on" : "stopped", decoder.CpuSeconds(),
                    static_cast<double>(second.cpuNs) / 1e9);
        EXPECT_TRUE(AwaitSecondMeasures(std::chrono::seconds(60)));
    }
}

TEST(SongCost, ACostlyPacketsSecondMeasureIsCutOffAtWhatTheCreditHasLeft) {
    // Two seconds in, a packet charged 0.1 s (a stall within the credit, charged as measured), and
    // the next packet costs a second, and a second again when it is synthesized again: its second
    // measure runs on a thread of its own and is cut off once it passes what the credit has left, a
    // little over 0.06 s. The music breaks over the packet's own second and that, not over two
    // seconds, as the CPU time of the two threads says.
    const std::shared_ptr<TSound> sound = GameSong();
    ASSERT_NE(sound, nullptr) << "the game's song was not taken";
    SoundDecoder decoder(sound);
    ASSERT_TRUE(decoder.Ok());
    ReadFor(decoder, 2);
    ASSERT_EQ(decoder.Stopped(), SoundStop::None);
    const double soundBefore = decoder.SoundSeconds(), chargedBefore = decoder.CpuSeconds();
    const Burning burning(VorbisCall::Synthesis, {{1, 0.1}, {2, 1.0}, {3, 1.0}});
    const double cpuFrom = test::ThreadCpuSeconds(), waitedFrom = WaitedForACore();
    ReadFor(decoder, soundBefore + 1);
    const double voice = test::ThreadCpuSeconds() - cpuFrom, waited = WaitedForACore() - waitedFrom;
    const SecondMeasure second = decoder.LastSecondMeasure();
    std::printf(
        "stopped after %.2f s of sound: the voice's thread took %.3f s, the second measure %.3f s when it "
        "was cut off; %.3f s charged before\n",
        decoder.SoundSeconds(), voice, static_cast<double>(second.cpuNs) / 1e9, chargedBefore);
    EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
    EXPECT_LT(decoder.SoundSeconds(), soundBefore + 0.2);
    EXPECT_EQ(test::VorbisCallsBurnt(), 3);
    // The voice's thread did the packet and the stall before it, not the second measure.
    EXPECT_GE(voice, 1.1);
    EXPECT_LT(voice, 1.1 + 0.1);
    // What was left: at most the whole credit less the stall, and what the sound between them
    // earned (a read of 50 ms earns 10 ms); past it by no more than the redo runs between two looks
    // at its clock (the watch's least wait, what the voice's thread waited for a core and ran beside
    // the burns).
    const double left = CostMeter::kCreditMostNs / 1e9 - 0.1 + 0.01;
    EXPECT_TRUE(second.cutOff);
    EXPECT_LE(static_cast<double>(second.cpuNs) / 1e9, left + 0.0015 + waited + (voice - 1.1));
    EXPECT_TRUE(AwaitSecondMeasures(std::chrono::seconds(60)));
}

TEST(SongCost, AWalkOfThePageSearchIsMeasuredAgainFromWhereItBegan) {
    // Ten seconds of noise read from its file as it plays. The walk of the page search that reads its
    // seventh block began in the sixth, at the page the block cuts: the decoding thread's first read
    // of the seventh block burns half a second, and so does a read of any block before it made by
    // another thread, the walk done again from where it began. Its cost comes back: stopped there.
    // A walk done again from the new bytes alone would read the seventh block only, and forgive it.
    const std::vector<uint8_t> noise = test::EncodeOggTone(10, 44100, 2, 0, 0.5, 1.0f, true);
    const uint64_t seventh = 6 * 16 * 1024;
    for (size_t page : test::PageStarts(noise))
        ASSERT_NE(page, seventh) << "a page begins with the block: no walk goes over both";
    auto source = std::make_shared<test::CostlyReads>(noise);
    const std::shared_ptr<TSound> sound = test::SoundFrom(source);
    ASSERT_NE(sound, nullptr);
    SoundDecoder decoder(sound);
    ASSERT_TRUE(decoder.Ok());
    const std::thread::id decoding = std::this_thread::get_id();
    std::atomic<int> burnt{0}, againBefore{0};
    std::atomic<bool> first{true};
    source->cost = [&, decoding](uint64_t offset) {
        if (std::this_thread::get_id() == decoding) {
            if (offset != seventh || !first.exchange(false)) return 0.0;
            burnt++;
            return 0.5;
        }
        if (offset >= seventh) return 0.0;
        againBefore++;
        return 0.5;
    };
    ReadFor(decoder, 10);
    EXPECT_TRUE(AwaitSecondMeasures(std::chrono::seconds(60)));
    std::printf("%s after %.2f s of sound; blocks before the seventh read again: %d\n",
                decoder.Stopped() == SoundStop::None ? "not stopped" : "stopped", decoder.SoundSeconds(),
                againBefore.load());
    EXPECT_EQ(burnt.load(), 1);
    EXPECT_GE(againBefore.load(), 1) << "the walk was done again from its new bytes only";
    EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
    // At the seventh block: a block holds about a second and a half of this noise.
    EXPECT_LT(decoder.SoundSeconds(), 10.0 * seventh / static_cast<double>(noise.size()) + 0.5);
}

} // namespace
} // namespace vsm
