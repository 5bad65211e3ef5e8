// A song's cost as the real decoder has it charged, with the decoding thread's CPU time burnt inside
// libvorbis's and libogg's own calls (VorbisCallBurns) or its file's reads: a stall burnt in a
// packet, in taking samples out or in reading them is never what stops an ordinary song; a set-up, a
// packet, a walk of the page search or a step of it that costs as much when done again stops it
// there, the walk done again from where it began, page by page, and the packet's second measure cut
// off at what the credit had left, on a thread of its own; with no thread or no memory for the
// second measure, the costly packet stops it all the same. A set-up's second measure holds one
// decoder state at a time, and a packet's outlives its decoder on memory of its own.
#include "HostileOgg.h"
#include "RefusedAllocations.h"
#include "SongPlay.h"
#include "ThreadWaits.h"
#include "VorbisCallBurns.h"
#include "platform/ByteSource.h"
#include "platform/Files.h"
#include "platform/audio/CostMeter.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/VorbisState.h"
#include "support/TestSupport.h"
#include "support/ThreadStarts.h"

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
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

// Burns in the page search's step that takes a page, until the case ends, however it ends.
struct PageBurning {
    PageBurning(long page, double seconds) { test::BurnAtPage(page, seconds); }
    ~PageBurning() { test::StopBurning(); }
    PageBurning(const PageBurning&) = delete;
    PageBurning& operator=(const PageBurning&) = delete;
};

// The game's own first level song, read from its file as a player's song is: an ordinary song, as
// an encoder wrote it.
std::shared_ptr<TSound> GameSong() {
    std::shared_ptr<const ByteSource> file =
        ReadOnlyFile::Open(test::ResourcesDir() + "sfx/game-song-1.ogg", MAX_SOUND_BYTES);
    return file ? test::SoundFrom(file) : nullptr;
}

// The room of a read of 50 ms, as a voice's thread makes it.
std::vector<char> ReadRoom(const SoundDecoder& decoder) {
    return std::vector<char>(static_cast<size_t>(decoder.Rate() / 20 * 2 * decoder.Channels()));
}

// Reads of 50 ms into `pcm` (ReadRoom), until the decoder ends or has given `seconds`.
void ReadFor(SoundDecoder& decoder, double seconds, std::vector<char>& pcm) {
    while (!decoder.Ended() && decoder.SoundSeconds() < seconds)
        decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
}
void ReadFor(SoundDecoder& decoder, double seconds) {
    std::vector<char> pcm = ReadRoom(decoder);
    ReadFor(decoder, seconds, pcm);
}

// The time the calling thread has waited for a core, in seconds (/proc's schedstat).
double WaitedForACore() {
    std::ifstream file("/proc/thread-self/schedstat");
    long long ran = 0, waited = 0;
    file >> ran >> waited;
    return static_cast<double>(waited) / 1e9;
}

TEST(SongCost, AStallBurntInsideLibvorbisAtAnyOfItsCallsStopsNoOrdinarySong) {
    // A packet's synthesis is a piece of work: a burn there overspends the credit, and the packet is
    // synthesized again, in a fraction of a millisecond. Taking the samples out and reading them are
    // bookkeeping between pieces: a burn there is no piece's. Calls over the first three seconds, each
    // burning 0.3 s, near twice the whole credit (the meter's own test puts stalls of up to a second
    // everywhere): 21 of them take 6 s of CPU time, which a machine that gives the test a fourteenth
    // of a core stretches to a minute and a half.
    const std::shared_ptr<TSound> sound = GameSong();
    ASSERT_NE(sound, nullptr) << "the game's song was not taken";
    for (VorbisCall call : {VorbisCall::Synthesis, VorbisCall::Pcmout, VorbisCall::Read})
        for (long number : {1L, 2L, 3L, 10L, 40L, 100L, 250L}) {
            SCOPED_TRACE(std::string(test::VorbisCallName(call)) + " call " + std::to_string(number));
            SoundDecoder decoder(sound);
            ASSERT_TRUE(decoder.Ok());
            {
                const Burning burning(call, {{number, 0.3}});
                ReadFor(decoder, 6);
                EXPECT_EQ(test::VorbisCallsBurnt(), 1) << test::VorbisCallsMade() << " calls made";
            }
            EXPECT_EQ(decoder.Stopped(), SoundStop::None);
            EXPECT_GE(decoder.SoundSeconds(), 6);
            // Not charged: the burn was no piece's, or the packet's second measure was charged.
            EXPECT_LT(decoder.CpuSeconds(), 0.25);
            std::printf("%s call %ld, 0.3 s burnt: %s, %.3f s charged for %.1f s of sound\n",
                        test::VorbisCallName(call), number,
                        decoder.Stopped() == SoundStop::None ? "plays on" : "stopped", decoder.CpuSeconds(),
                        decoder.SoundSeconds());
        }
    EXPECT_TRUE(test::AllSecondMeasuresEnded());
}

TEST(SongCost, TheSetUpIsMeasuredAgainWholeAndStopsTheSongThereWhenItCostsAsMuchAgain) {
    // vorbis_synthesis_init makes a decoder's state: the set-up's piece of work, and what its
    // second measure does again, once the decoder has let its own go (no two are held at once).
    // Burnt once, a stall: forgiven. Burnt again as it is done again, the set-up's own cost: stopped
    // before any sound.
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
        test::CountVorbisStates(&sound->content->vorbis->info);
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
        EXPECT_TRUE(test::AllSecondMeasuresEnded());
        std::printf("set-up burnt %s: %s, %.3f s charged, its second measure %.3f s; at most %d states at "
                    "once\n",
                    c.name, decoder.Stopped() == SoundStop::None ? "plays on" : "stopped",
                    decoder.CpuSeconds(), static_cast<double>(second.cpuNs) / 1e9, test::VorbisStatesMost());
        // The decoder let its own go before the second measure made one: the look counted the memory
        // of one state for the voice.
        EXPECT_EQ(test::VorbisStatesMost(), 1);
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
    // What the second measure's thread waited for a core, up to the end of its burn (cut short at the
    // cut-off, as it dropped to the least priority).
    EXPECT_TRUE(test::WaitJudgedByCpu([] { return test::BurnOf(3).has_value(); }, 10));
    const double redoWaited = test::BurnOf(3).value_or(test::BurnEnded{}).waitedForACore;
    std::printf(
        "stopped after %.2f s of sound: the voice's thread took %.3f s, the second measure %.3f s when it "
        "was cut off (%d looks, its thread waited %.3f s for a core); %.3f s charged before\n",
        decoder.SoundSeconds(), voice, static_cast<double>(second.cpuNs) / 1e9, second.looks, redoWaited,
        chargedBefore);
    EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
    EXPECT_LT(decoder.SoundSeconds(), soundBefore + 0.2);
    EXPECT_EQ(test::VorbisCallsBurnt(), 3);
    // The voice's thread did the packet and the stall before it, not the second measure.
    EXPECT_GE(voice, 1.1);
    EXPECT_LT(voice, 1.1 + 0.1);
    // What was left: at most the whole credit less the stall, and what the sound between them
    // earned (a read of 50 ms earns 10 ms); past it by no more than the redo runs between two looks
    // at its clock (the watch's least wait, twice what the redo waited for a core, what the voice's
    // thread waited for a core and ran beside the burns).
    const double left = CostMeter::kCreditMostNs / 1e9 - 0.1 + 0.01;
    EXPECT_TRUE(second.cutOff);
    EXPECT_LE(static_cast<double>(second.cpuNs) / 1e9,
              left + 0.0015 + 2 * redoWaited + waited + (voice - 1.1));
    EXPECT_TRUE(test::AllSecondMeasuresEnded());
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
    EXPECT_TRUE(test::AllSecondMeasuresEnded());
    std::printf("%s after %.2f s of sound; blocks before the seventh read again: %d\n",
                decoder.Stopped() == SoundStop::None ? "not stopped" : "stopped", decoder.SoundSeconds(),
                againBefore.load());
    EXPECT_EQ(burnt.load(), 1);
    EXPECT_GE(againBefore.load(), 1) << "the walk was done again from its new bytes only";
    EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
    // At the seventh block: a block holds about a second and a half of this noise.
    EXPECT_LT(decoder.SoundSeconds(), 10.0 * seventh / static_cast<double>(noise.size()) + 0.5);
}

TEST(SongCost, WithNoThreadOrNoMemoryForASecondMeasureACostlyPacketStillStopsTheSong) {
    // Two seconds into the game's song, a packet costs 0.3 s, and as much again when it is synthesized
    // again. Where no thread can be started for its second measure, that is done on the decoding
    // thread, to its end, with no cut-off: 0.3 s, over what the credit has left. Where no memory is
    // left to make it (the packet's copy), the first measure stands. Either way the song is stopped
    // there, and a measure that had no thread of its own is not counted among those that run.
    const std::shared_ptr<TSound> sound = GameSong();
    ASSERT_NE(sound, nullptr) << "the game's song was not taken";
    for (bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "no thread can be started" : "no memory can be taken");
        SoundDecoder decoder(sound);
        ASSERT_TRUE(decoder.Ok());
        ReadFor(decoder, 2);
        ASSERT_EQ(decoder.Stopped(), SoundStop::None);
        const double before = decoder.SoundSeconds();
        const int running = SecondMeasuresRunning();
        long refused = 0;
        std::vector<char> pcm = ReadRoom(decoder); // taken before memory is refused
        {
            const Burning burning(VorbisCall::Synthesis, {{1, 0.3}, {2, 0.3}});
            std::optional<test::RefuseThreads> noThreads;
            std::optional<test::RefuseAllocations> noMemory;
            if (threads)
                noThreads.emplace();
            else
                noMemory.emplace(1);
            ReadFor(decoder, before + 1, pcm);
            if (noThreads) refused = noThreads->Refused();
        }
        std::printf("%s: %s after %.2f s of sound, %.3f s charged; %ld thread starts refused\n",
                    threads ? "no thread" : "no memory",
                    decoder.Stopped() == SoundStop::None ? "plays on" : "stopped", decoder.SoundSeconds(),
                    decoder.CpuSeconds(), refused);
        EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
        EXPECT_LT(decoder.SoundSeconds(), before + 0.2);
        EXPECT_EQ(test::VorbisCallsBurnt(), threads ? 2 : 1) << "the second measure was not made as asked";
        if (threads) {
            EXPECT_GE(refused, 1);
        }
        EXPECT_LE(SecondMeasuresRunning(), running)
            << "a second measure with no thread is counted as running";
    }
}

TEST(SongCost, APageSearchStepThatCostsAsMuchWhenWalkedAgainStopsTheSongThere) {
    // A third of the base sound, 2,000 empty pages, a third more, held in memory. The page search's
    // step that takes the 100th empty page burns 0.3 s of its thread's CPU time, on whichever thread
    // walks it: the walk that took it overspends, is walked again from where it began, a page at a
    // time, the costly one included, and the song is stopped there, before its second third. A walk
    // done again a step per feed of bytes stops short of that page and forgives it.
    const test::AroundEmptyPages around = test::SoundAroundEmptyPages(2000);
    const std::vector<uint8_t>& bytes = around.bytes;
    const std::vector<size_t> pages = test::PageStarts(bytes);
    const auto first = std::find(pages.begin(), pages.end(), around.from);
    ASSERT_NE(first, pages.end());
    ASSERT_LT(first + 99, pages.end());
    const size_t costly = *(first + 99);
    // The page's sequence number, as its header holds it.
    const long pageNumber = static_cast<long>(bytes[costly + 18] | bytes[costly + 19] << 8 |
                                              bytes[costly + 20] << 16 | uint32_t(bytes[costly + 21]) << 24);
    const std::shared_ptr<TSound> sound = test::SoundFrom(bytes, 0);
    ASSERT_NE(sound, nullptr);
    SoundDecoder decoder(sound);
    ASSERT_TRUE(decoder.Ok());
    long burnt = 0;
    {
        const PageBurning burning(pageNumber, 0.3);
        ReadFor(decoder, 10);
        burnt = test::PagesBurnt();
    }
    EXPECT_TRUE(test::AllSecondMeasuresEnded());
    const double thirdSeconds = static_cast<double>(test::DecodedPass(sound).size()) /
                                (2.0 * decoder.Channels() * decoder.Rate()) / 2;
    std::printf(
        "%s after %.2f s of sound (a third is %.2f s), %.3f s charged; the costly page taken %ld times\n",
        decoder.Stopped() == SoundStop::None ? "not stopped" : "stopped", decoder.SoundSeconds(),
        thirdSeconds, decoder.CpuSeconds(), burnt);
    EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
    EXPECT_EQ(burnt, 2) << "the costly page was not taken by the decoder and by the walk done again";
    EXPECT_LT(decoder.SoundSeconds(), thirdSeconds + 0.1);
}

TEST(SongCost, ADecoderDestroyedWhileItsPacketIsMeasuredAgainLeavesTheMeasureAllItUses) {
    // Two seconds into the game's song, a packet costs 0.3 s, and as much again when synthesized
    // again: the song is stopped, and the second measure, cut off, runs on. It is held just before
    // libvorbis reads the packet while the decoder is destroyed, its stream layer's memory (which
    // held the packet) freed and its share of the decoder's state let go; let go, it reads its own
    // copy of the packet, synthesizes it into its own block, clears that and ends. Under
    // AddressSanitizer a read of the stream layer's memory there is a use after free, and a block
    // never cleared a leak, which LeakSanitizer finds once the measure has ended.
    const std::shared_ptr<TSound> sound = GameSong();
    ASSERT_NE(sound, nullptr) << "the game's song was not taken";
    auto decoder = std::make_unique<SoundDecoder>(sound);
    ASSERT_TRUE(decoder->Ok());
    ReadFor(*decoder, 2);
    ASSERT_EQ(decoder->Stopped(), SoundStop::None);
    const Burning burning(VorbisCall::Synthesis, {{1, 0.3}, {2, 0.3, true}});
    ReadFor(*decoder, 3);
    ASSERT_EQ(decoder->Stopped(), SoundStop::Costly);
    ASSERT_TRUE(decoder->LastSecondMeasure().cutOff);
    ASSERT_TRUE(test::WaitJudgedByCpu(test::HeldCallWaits, 10))
        << "the second measure never came to libvorbis";
    const int redo = test::BurnOf(2).value_or(test::BurnEnded{}).thread;
    ASSERT_NE(redo, 0);
    decoder.reset();
    test::LetHeldCallGo();
    // Its own thread's end: other tests' measures may run on beside it.
    EXPECT_TRUE(test::WaitJudgedByCpu([&] { return !test::PriorityOf(redo); }, 10))
        << "the second measure never ended";
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory the second measure took was never given back";
#endif
}

} // namespace
} // namespace vsm
