// What decoding a song costs and what it is charged: a packet counts the work its shape asks for
// (its codewords, its channel couplings, the bytes a search may cost), whatever an encoder would
// write; a voice's start does at most a start's work, and the updates fill the rest of its queue;
// and a read held to CPU time stops before its next packet once it has taken it.
#include "CraftedVorbis.h"
#include "HostileOgg.h"
#include "SongPlay.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::CraftedShape;

// The work one pass of the song was charged, read with budgets that never end a read.
long PassWork(const std::shared_ptr<TSound>& sound) {
    SoundDecoder decoder(sound);
    EXPECT_TRUE(decoder.Ok());
    std::vector<char> pcm(8192 * 4);
    long work = 0;
    while (!decoder.Ended()) {
        decoder.Read(pcm.data(), static_cast<int>(pcm.size()), false, {1L << 40, 1L << 40});
        work += decoder.LastRead().work;
    }
    return work;
}

TEST(SongCost, APacketCountsTheWorkItsShapeAsksFor) {
    // Each shape's sound packets, and what each asks of the decoder at least, from how the shape was
    // written (not from the look's walk of it).
    struct Case {
        CraftedShape shape;
        const char* asks;
        long least; // work a sound packet asks for at least
    };
    const test::CraftedStream search = test::CraftedShapeStream(CraftedShape::Residue3Search, 44100);
    const long n = 2048, shortN = 256;
    // A searched codeword's bytes, as the packet writer wrote them.
    uint32_t seed = 0;
    std::vector<test::CraftedCodes> codes;
    for (const test::CraftedBook& b : search.books)
        codes.emplace_back(b);
    const auto searchBytes = static_cast<long>(test::CraftedPacket(search, codes, 0, seed).size());
    const Case cases[] = {
        {CraftedShape::Residue3Bits, "a codeword of one bit for each value of each of three stages",
         n * 2 + 3 * (n / 2) * 2 * SOUND_CODEWORD_WORK},
        {CraftedShape::Residue3Search, "its bytes searched for codewords",
         shortN * 2 + searchBytes * SOUND_PACKET_BYTE_WORK},
        {CraftedShape::Coupling256Short, "256 coupling passes over half its block",
         shortN * 2 + 256 * (shortN / 2) / SOUND_COUPLING_VALUES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(test::CraftedName(c.shape)) + ": " + c.asks);
        const std::vector<uint8_t> song = test::CraftedShapeSong(c.shape, 44100, 1);
        const auto packets = static_cast<long>(test::SplitVorbis(song).audio.size());
        const std::shared_ptr<TSound> sound = test::SoundFrom(song, 0);
        ASSERT_NE(sound, nullptr);
        EXPECT_GE(PassWork(sound), packets * c.least);
    }
}

// White noise at the encoder's highest quality, the most work for a frame an encoder writes; above
// 192 kHz, encoded at 192 kHz and its header made to say its rate.
std::vector<uint8_t> DenseSong(double seconds, int rate) {
    const int encoded = std::min(rate, 192000);
    std::vector<uint8_t> song = test::EncodeOggTone(seconds * rate / encoded, encoded, 2, 0, 0.5, 1.0f, true);
    return encoded == rate ? song : test::WithRate(std::move(song), static_cast<uint32_t>(rate));
}

TEST(SongCost, AStartDoesAtMostAStartsWorkAndTheUpdatesFillTheRest) {
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool whole; // its start fills the whole queue
    };
    const Case cases[] = {
        {"an encoder's densest song at 48 kHz", DenseSong(3, 48000), true},
        {"the same at 192 kHz", DenseSong(3, 192000), true},
        {"the same at 384 kHz", DenseSong(3, 384000), false},
        {"three stages of one-bit codewords at 44.1 kHz",
         test::CraftedShapeSong(CraftedShape::Residue3Bits, 44100, 4), false},
        {"the same at 384 kHz", test::CraftedShapeSong(CraftedShape::Residue3Bits, 384000, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<TSound> sound = test::SoundFrom(c.bytes);
        ASSERT_NE(sound, nullptr);
        std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(outRate);
        ASSERT_NE(device, nullptr);
        const int voice = device->CreateVoice();
        device->Start(voice, sound, false);
        const VoiceRead start = device->LastRead(voice);
        const int64_t queue = OpenALDevice::QueueFrames(sound->rate);
        EXPECT_LE(start.budget.work,
                  sound->rate > SOUND_SLOW_RATE_MOST ? SOUND_FAST_START_WORK : SOUND_START_WORK);
        EXPECT_LE(start.cost.PaidWork(), start.budget.work);
        if (c.whole) {
            EXPECT_EQ(start.frames, queue);
            continue;
        }
        EXPECT_LT(start.frames, queue);
        // Frames of 1/60 s: each update reads what was played and the catch-up, until the queue is
        // whole again (a song that costs more than its budget pays for is never whole, and is heard
        // with breaks: one not whole after ten seconds). A frame plays one buffer or two.
        const SoundDecoder reference(sound);
        const int64_t paid = 2 * std::min(sound->rate / 20, 4800) + OpenALDevice::CatchUpFrames(sound->rate);
        int64_t ahead = start.frames; // read and not yet played
        std::vector<int16_t> mix(2 * outRate / 60);
        for (int frame = 0; frame < 600 && ahead < queue - queue / 16; frame++) {
            device->RenderLoopback(mix.data(), outRate / 60);
            device->Update();
            ahead += device->LastRead(voice).frames - sound->rate / 60;
            ASSERT_LE(device->LastRead(voice).budget.work, reference.BudgetFor(paid).work)
                << "frame " << frame;
        }
        EXPECT_GE(ahead, queue - queue / 16) << "the queue was not filled again in ten seconds";
    }
}

TEST(SongCost, AtAFastRateAnUpdateRefillsBuffersOfAtMost4800Frames) {
    // Frames of 1/60 s once the queue is whole: an update reads the buffers played since the last,
    // of 50 ms or at most 4800 frames, one or two of them, and its budget pays for no more (its
    // catch-up, two buffers of 50 ms, pays for room the queue does not have).
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    for (int rate : {44100, 96000, 384000}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        const std::vector<uint8_t> song = test::EncoderSong(4, std::min(rate, 192000), 2, 0.4f, true);
        const std::shared_ptr<TSound> sound =
            test::SoundFrom(rate > 192000 ? test::WithRate(song, static_cast<uint32_t>(rate)) : song);
        ASSERT_NE(sound, nullptr);
        const SoundDecoder reference(sound);
        const int64_t buffer = std::min(rate / 20, 4800);
        EXPECT_EQ(OpenALDevice::CatchUpFrames(rate), 2 * ((rate + 19) / 20));
        std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(outRate);
        const int voice = device->CreateVoice();
        device->Start(voice, sound, false);
        std::vector<int16_t> mix(2 * outRate / 60);
        int reads = 0;
        for (int frame = 0; frame < 120; frame++) {
            device->RenderLoopback(mix.data(), outRate / 60);
            device->Update();
            const VoiceRead read = device->LastRead(voice);
            if (read.frames == 0) continue;
            reads++;
            EXPECT_LE(read.frames, 2 * buffer) << "frame " << frame;
            EXPECT_LE(read.budget.work, reference.BudgetFor(2 * buffer).work) << "frame " << frame;
        }
        EXPECT_GT(reads, 20);
    }
}

TEST(SongCost, AReadHeldToCpuTimeStopsBeforeItsNextPacketOnceItIsSpent) {
    // A nanosecond is spent by the read's first look at the clock, once it has taken
    // SOUND_CLOCK_EVERY_WORK units: it takes no packet after that. Not held, it reads all it is asked.
    const std::shared_ptr<TSound> sound = test::SoundFrom(test::EncoderSong(4, 44100, 2, 0.4f, true));
    ASSERT_NE(sound, nullptr);
    std::vector<char> pcm(44100 * 4);
    for (int64_t cpuNs : {int64_t(0), int64_t(1)}) {
        SCOPED_TRACE(cpuNs ? "held to a nanosecond" : "not held");
        SoundDecoder decoder(sound);
        const int read =
            decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true, {1L << 30, 1L << 30, cpuNs});
        const SoundReadCost cost = decoder.LastRead();
        EXPECT_EQ(cost.clocked, cpuNs != 0);
        if (cpuNs == 0) {
            EXPECT_EQ(read, static_cast<int>(pcm.size()));
        } else {
            EXPECT_GE(cost.work, SOUND_CLOCK_EVERY_WORK);
            EXPECT_LT(cost.work, SOUND_CLOCK_EVERY_WORK + decoder.BudgetFor(0).work);
            EXPECT_LT(read, static_cast<int>(pcm.size()));
        }
    }
    // The game's device holds its reads to CPU time, a loopback device only when it is asked to.
    std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(48000);
    if (!device) GTEST_SKIP() << "OpenAL has no loopback device here";
    const int voice = device->CreateVoice();
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "not held");
        device->HoldReadsToCpuTime(held);
        device->Start(voice, sound, false);
        EXPECT_EQ(device->LastRead(voice).budget.cpuNs > 0, held);
        // A tenth of a second: two buffers played, for the update to read.
        std::vector<int16_t> mix(2 * 4800);
        device->RenderLoopback(mix.data(), 4800);
        device->Update();
        EXPECT_EQ(device->LastRead(voice).budget.cpuNs > 0, held);
    }
}

} // namespace
} // namespace vsm
