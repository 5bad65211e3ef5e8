// A song as a voice decodes it: it loops to its first sound packet whatever its granules say or its
// file holds after its last page, pass after pass the same, and a short one loops from memory, while
// a sound played once keeps no room to loop from memory; empty pages do not end it. A song whose pass
// gives no sound is stopped; so is one whose decoding takes more than a fifth of a core, on average
// or in a burst, judged by its own thread's CPU time, every step of it charged (the page search's
// too), at its first costly stretch once that is measured again, while a stall that does not come
// back when the work is done again is forgiven however often it comes; each is told once. Songs as
// encoders write them never are.
#include "HostileOgg.h"
#include "LoopbackAudio.h"
#include "RefusedAllocations.h"
#include "SongPlay.h"
#include "ThreadOnCall.h"
#include "ThreadWaits.h"
#include "platform/Audio.h"
#include "platform/ByteSource.h"
#include "platform/Files.h"
#include "platform/Headless.h"
#include "platform/audio/OggScan.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vsm {
namespace {

using test::CostlyReads;
using test::CountedBytes;
using test::HostileOgg;
using test::PlayAsVoice;
using test::Printed;
using test::SongShape;
using test::SoundFrom;

std::vector<uint8_t> Regranuled(std::vector<uint8_t> song, int64_t first, int64_t middle) {
    return test::WithGranules(std::move(song), [=](size_t n, bool last, int64_t old) {
        return last ? old : n == 0 ? first : middle;
    });
}

// A hand-made stream (tests/platform/songs/dl13_s48.ogg, 576 bytes): 48 kHz stereo, five seconds in
// blocks of 8192 frames, each packet five bytes that libvorbis takes one to two seconds of CPU time
// to decode (a residue of eight stages read with single-entry books of dimension 65,535: its loop
// over a partition's values turns 65,535 times for each partition, stage and channel, reading
// nothing). Taken by the look: nothing in it is large.
std::vector<uint8_t> SecondsAPacketSong() {
    return test::HandMadeSong("dl13_s48.ogg");
}

// A hand-made stream (tests/platform/songs/pulse_s48.ogg, 49 KB): 48 kHz stereo, a minute in blocks
// of 8192 frames. Its packets are cheap and sound, but for one silent packet 3.85 s into every four
// seconds of sound that takes libvorbis more than a second (the residue of dl13_s48.ogg, over 2,000
// one-value partitions): a third of a core on average, in bursts far longer than a voice's queue,
// which runs dry at each of them.
std::vector<uint8_t> BurstsSong() {
    return test::HandMadeSong("pulse_s48.ogg");
}

// A hand-made stream (tests/platform/songs/edge_s48.ogg, 9 KB): 48 kHz stereo, twelve seconds of
// cheap packets that sound, but for one silent packet every 0.8 s of sound that takes libvorbis
// about a third of a second (the residue of dl13_s48.ogg, over 700 one-value partitions): 0.4 of a
// core on average, each burst shorter than the voice's queue but longer than a thread given a third
// of a core decodes in it.
std::vector<uint8_t> EdgeSong() {
    return test::HandMadeSong("edge_s48.ogg");
}

// A hand-made stream (tests/platform/songs/spaced_s48.ogg, 52 KB): 48 kHz stereo, 63 s of cheap
// packets that sound, but for one silent packet at 1 s of sound and then every 21 s that takes
// libvorbis nearly two seconds (the residue of dl13_s48.ogg, over 4,096 one-value partitions):
// under a tenth of a core on average, its bursts far apart.
std::vector<uint8_t> SpacedSong() {
    return test::HandMadeSong("spaced_s48.ogg");
}

// A looping song read from its file as it plays, its reads costing what `cost` says; made once it
// has been looked at, and decoded by `decoder`, whose reads the cost may follow.
struct CostlySong {
    std::shared_ptr<CostlyReads> source;
    std::shared_ptr<TSound> sound;
};
CostlySong CostlyReadsOf(std::vector<uint8_t> bytes) {
    CostlySong song;
    song.source = std::make_shared<CostlyReads>(std::move(bytes));
    song.sound = SoundFrom(song.source);
    return song;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Reads of 50 ms, as a voice's thread makes them, until the decoder ends or has given `seconds` of
// sound.
void ReadAsAVoice(SoundDecoder& decoder, double seconds) {
    std::vector<char> pcm(static_cast<size_t>(decoder.Rate() / 20 * 2 * decoder.Channels()));
    while (!decoder.Ended() && decoder.SoundSeconds() < seconds)
        decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
}

// Songs as encoders write them, by group: at each rate the game takes (its name), white noise (the
// costliest sound for an encoder, the most bytes for each frame) for two seconds and a tone for
// 0.7 s, in each channels and quality; "longer", songs longer than is looped from memory, every pass
// decoded from the file again; "hours", songs of hours and one of a single sample. Made when a group
// is asked for.
struct Encoded {
    std::string name;
    std::vector<uint8_t> bytes;
};
const std::string kEncoderGroups[] = {"8000",  "11025",  "22050",  "44100", "48000",
                                      "96000", "192000", "longer", "hours"};
std::vector<Encoded> EncodersSongs(const std::string& group) {
    std::vector<Encoded> out;
    if (group == "longer") {
        // One with a tag after its last page, as some taggers leave one, and one cut short inside a
        // page that begins after its last, as a copy broken off leaves it.
        out.push_back({"44.1 kHz tone, 12 s", test::EncoderSong(12, 44100, 2, 1.0f, true)});
        std::vector<uint8_t> tagged = test::EncoderSong(8, 48000, 2, 0.4f, true);
        const std::string tag = "TAGOcean Of Stars                Old Orchestra                 ";
        tagged.insert(tagged.end(), tag.begin(), tag.end());
        tagged.resize(tagged.size() + 128 - tag.size(), 0);
        out.push_back({"48 kHz tone, 8 s, with a tag after it", tagged});
        std::vector<uint8_t> cut = test::EncoderSong(8, 48000, 2, 0.4f, true);
        const std::vector<size_t> pages = test::PageStarts(cut);
        cut.insert(cut.end(), cut.begin() + static_cast<long>(pages[pages.size() / 2]),
                   cut.begin() + static_cast<long>(pages[pages.size() / 2] + 200));
        out.push_back({"48 kHz tone, 8 s, then a page cut short", cut});
        // A cover of 2.9 MB in the comments, paged as encoders page the headers: the setup header
        // ends the comments' last page, read again at every loop.
        test::VorbisPackets covered = test::SplitVorbis(test::EncoderSong(8, 44100, 2, 0.4f, true));
        covered.comment = test::CommentHeader(8, 1, 2900 * 1024);
        std::vector<uint8_t> withCover;
        test::OggPager pager(withCover, 0x5eed);
        pager.Packets({{covered.id, 0}}, 255 * 255, true, false);
        pager.Packets({{covered.comment, 0}, {covered.setup, 0}}, 255 * 255, false, false);
        pager.Packets(covered.audio, 4096, false, true);
        out.push_back({"44.1 kHz tone, 8 s, with a cover of 2.9 MB", withCover});
        out.push_back({"192 kHz tone, 6 s", test::EncoderSong(6, 192000, 2, 1.0f, true)});
    } else if (group == "hours") {
        out.push_back({"8 kHz silence, three hours", test::EncoderSong(3 * 3600, 8000, 1, -0.1f, false)});
        out.push_back({"8 kHz tone, three hours", test::EncoderSong(3 * 3600, 8000, 2, -0.1f, true)});
        out.push_back({"44.1 kHz, an hour", test::EncoderSong(3600, 44100, 2, 1.0f, true)});
        out.push_back({"a single sample", test::OneSampleSong(0)});
    } else {
        const int rate = std::stoi(group);
        for (int channels : {1, 2})
            for (float quality : {-0.1f, 0.4f, 1.0f}) {
                const std::string name = std::to_string(rate) + " Hz, " + std::to_string(channels) +
                                         " ch, q" + std::to_string(quality);
                out.push_back(
                    {"noise " + name, test::EncodeOggTone(2, rate, channels, 0, 0.5, quality, true)});
                out.push_back({"tone " + name, test::EncodeOggTone(0.7, rate, channels, 440, 0.5, quality)});
            }
    }
    return out;
}

TEST(SongPlay, EmptyPagesInASongDoNotEndIt) {
    // A second of sound, 400 KB of empty pages (many reads' worth of the file), a second more: both
    // seconds play, each pass, and the pass is as long as without the empty pages.
    auto song = [](size_t emptyPages) { return test::SoundAroundEmptyPages(emptyPages).bytes; };
    const std::vector<uint8_t> padded = song(400 * 1024 / 27);
    const size_t whole = test::DecodedPass(SoundFrom(song(0))).size();
    ASSERT_GT(whole, 2u * 40000 * 4);
    EXPECT_EQ(test::DecodedPass(SoundFrom(padded)).size(), whole);
    // Looping: three passes' worth, every one whole.
    const test::SongPlayed played = PlayAsVoice(SoundFrom(padded), 200);
    EXPECT_EQ(played.stop, SoundStop::None);
    EXPECT_GE(played.bytes, static_cast<int64_t>(3 * whole));
}

TEST(SongPlay, ASongLoopsToItsFirstSoundPacketWhateverItsGranulesSay) {
    // Five seconds, more than is looped from memory: every pass is decoded from the file again.
    const std::vector<uint8_t> song = test::EncoderSong(5, 44100, 2, 0.4f, true);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // What a file may hold after its last page stays behind in the page search at the end of a
    // pass: a tag, as some taggers leave one, a page cut short, as a copy broken off leaves it, a few
    // bytes; and a false page of the largest size halfway, met again at every pass.
    auto after = [&](std::vector<uint8_t> end) {
        std::vector<uint8_t> b = song;
        b.insert(b.end(), end.begin(), end.end());
        return b;
    };
    std::vector<uint8_t> tag(128, 0);
    const std::string title = "TAGOcean Of Stars                Old Orchestra                 ";
    std::copy(title.begin(), title.end(), tag.begin());
    const size_t page = test::PageStarts(song)[4];
    std::vector<uint8_t> withFalsePage;
    {
        const test::VorbisPackets v = test::SplitVorbis(song);
        test::OggPager pager(withFalsePage, 0x5eed);
        test::WriteHeaders(pager, v);
        const auto half = static_cast<long>(v.audio.size() / 2);
        pager.Packets({v.audio.begin(), v.audio.begin() + half}, 4096, false, false);
        test::AppendFalsePage(withFalsePage);
        pager.Packets({v.audio.begin() + half, v.audio.end()}, 4096, false, true);
    }
    const Case cases[] = {
        {"as the encoder wrote it", song},
        {"granules all -1", Regranuled(song, -1, -1)},
        {"granules all -2^62", Regranuled(song, -(int64_t(1) << 62), -(int64_t(1) << 62))},
        {"granules -1, the first -10^9", Regranuled(song, -1000000000, -1)},
        {"a tag after its last page", after(tag)},
        {"a page cut short after its last",
         after({song.begin() + static_cast<long>(page), song.begin() + static_cast<long>(page + 200)})},
        {"a few bytes after its last page", after({'O', 'g', 'g'})},
        {"a false page of the largest size halfway", withFalsePage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<char> once = test::DecodedPass(SoundFrom(c.bytes));
        ASSERT_GT(once.size(), 0u);
        const test::Looped looped = test::LoopedPasses(SoundFrom(c.bytes), once.size(), 2.5);
        const std::vector<char>& played = looped.played;
        ASSERT_GE(played.size(), once.size() * 5 / 2);
        EXPECT_EQ(looped.stop, SoundStop::None);
        // Each pass is the first again, sample for sample, the seam included.
        for (size_t pass = 0; pass < 2; pass++)
            EXPECT_TRUE(
                std::equal(once.begin(), once.end(), played.begin() + static_cast<long>(pass * once.size())))
                << "pass " << pass;
    }
}

TEST(SongPlay, AShortSongIsDecodedOnceAndLoopedFromMemoryAsItsPass) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a single sample", test::OneSampleSong(0)},
        {"a single sample, then 20,000 empty pages", test::OneSampleSong(20000)},
        {"a quarter of a second", test::EncodeOggTone(0.25, 44100, 2)},
        {"two seconds of noise", test::EncodeOggTone(2, 44100, 2, 0, 0.5, 0.4f, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<char> pass = test::DecodedPass(SoundFrom(c.bytes));
        ASSERT_FALSE(pass.empty());
        auto counted = std::make_shared<const CountedBytes>(c.bytes);
        SoundDecoder decoder(SoundFrom(counted));
        std::vector<char> pcm(8192 * 4), played;
        // The first pass, however many reads it takes, then reads that take nothing from the file.
        for (int read = 0; read < 200 && played.size() < 3 * pass.size(); read++) {
            const int n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            played.insert(played.end(), pcm.begin(), pcm.begin() + n);
        }
        const uint64_t taken = counted->taken;
        for (int more = 0; more < 50; more++) {
            const int n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            EXPECT_EQ(n, static_cast<int>(pcm.size()));
            played.insert(played.end(), pcm.begin(), pcm.begin() + n);
        }
        EXPECT_EQ(counted->taken, taken);
        EXPECT_FALSE(decoder.Ended());
        // Pass after pass, the decoded pass sample for sample.
        for (size_t at = 0; at + pass.size() <= played.size(); at += pass.size())
            ASSERT_TRUE(std::equal(pass.begin(), pass.end(), played.begin() + static_cast<long>(at)))
                << "pass at byte " << at;
    }
}

TEST(SongPlay, ASoundPlayedOnceAsksForNoRoomToLoopFromMemory) {
    // An effect: short enough that a looping voice would keep its whole pass to loop from memory.
    const std::shared_ptr<TSound> sound = SoundFrom(test::EncodeOggTone(0.25, 44100, 2), 0);
    ASSERT_NE(sound, nullptr);
    const std::vector<char> expected = test::DecodedPass(sound);
    ASSERT_FALSE(expected.empty());
    SoundDecoder decoder(sound);
    std::vector<char> pcm(8192 * 4), played;
    played.reserve(expected.size() + pcm.size());
    {
        // Its reads need no memory of their own: anything the size of a loop's room is refused.
        test::RefuseAllocations refuse(size_t(64) << 10);
        EXPECT_NO_THROW({
            for (int read = 0; read < 100 && !decoder.Ended(); read++) {
                const int n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), false);
                played.insert(played.end(), pcm.begin(), pcm.begin() + n);
            }
        });
    }
    EXPECT_TRUE(decoder.Ended());
    EXPECT_TRUE(played == expected);
}

TEST(SongPlay, ASongWhosePassGivesNoSoundIsStopped) {
    // Looped, it would go back to its start for ever, giving nothing.
    const test::SongPlayed played = PlayAsVoice(SoundFrom(test::EncodeOggTone(0, 44100, 2)), 400);
    EXPECT_EQ(played.stop, SoundStop::NoSound);
    EXPECT_TRUE(played.ended);
    EXPECT_EQ(played.bytes, 0);
}

TEST(SongPlay, ASongWhoseDecodingTakesMoreThanAFifthOfACoreIsStoppedAtItsFirstCostlyStretch) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        double soundFrom, soundTo; // the seconds of sound given before it is stopped
    };
    const Case cases[] = {
        // Its first packet, before any sound.
        {"seconds a packet", SecondsAPacketSong(), 0, 0.2},
        // Each packet a transform of 8192 frames whose sound the granules cut away: nothing to hear
        // for a thousand of them.
        {"one-byte packets of 8192-frame blocks, each cut away", test::TinyPacketsSong(256 * 1024, 13, true),
         0, 0.4},
        // Cheap on average, but each burst costs more than the voice's queue holds: stopped at the
        // first, 3.85 s in, having played what came before it.
        {"a burst of more than a second every four seconds", BurstsSong(), 3.5, 4.2},
        // Each burst shorter than the queue, and more than the credit.
        {"a burst of a third of a second every 0.8 s", EdgeSong(), 0.3, 1.2},
        // Cheap on average; its one costly packet in 21 s is enough, and is not waited past.
        {"a burst of two seconds every 21 s", SpacedSong(), 0.8, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<TSound> sound = SoundFrom(c.bytes);
        ASSERT_NE(sound, nullptr) << "the look refused it";
        SoundDecoder decoder(sound);
        ASSERT_TRUE(decoder.Ok());
        ReadAsAVoice(decoder, 20);
        EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
        // Judged as soon as its cost passes the credit its sound earned: within the packet that
        // passes it, which may take seconds, and its second measure.
        std::printf("%s: stopped after %.2f s of CPU time, %.3f s of sound\n", c.name, decoder.CpuSeconds(),
                    decoder.SoundSeconds());
        EXPECT_GE(decoder.SoundSeconds(), c.soundFrom);
        EXPECT_LT(decoder.SoundSeconds(), c.soundTo);
    }
}

// Ten seconds of white noise at the highest quality, 44.1 kHz stereo: a song an encoder writes, of
// some 600 KB, whose blocks a voice reads again at every pass (it holds eight of 16 KB), one every
// quarter of a second of sound. Made once.
const std::vector<uint8_t>& ReadAgainEveryPass() {
    static const std::vector<uint8_t> song = test::EncodeOggTone(10, 44100, 2, 0, 0.5, 1.0f, true);
    return song;
}

TEST(SongPlay, AStallChargedToOneReadIsForgivenWhereverItComesAndACostThatComesBackIsNot) {
    // A host that stops the virtual CPU a thread runs on charges the stop to the thread (the guest is
    // never told): a read of a cheap song charged more than the whole credit, as a read of its file
    // that burns the thread's CPU time is. Measured again (the same block read again) it costs
    // nothing, however many stalls came before and however close: the song plays on. A read whose
    // cost comes back when it is read again is the song's own, and stops it at once.
    struct Stall {
        double at;   // the seconds of sound after which a read burns
        double burn; // seconds of CPU time
    };
    struct Case {
        const char* name;
        std::vector<Stall> stalls;
        bool comesBack; // the block burns as much again when it is next read
    };
    const double credit = SOUND_COST_SHARE * SOUND_QUEUE_SECONDS;
    const Case cases[] = {
        {"once", {{2, 0.6}}, false},
        {"1.0 s, then 0.6 s a minute later", {{3, 1.0}, {63, 0.6}}, false},
        {"1.0 s, then 0.6 s 25 s later", {{2, 1.0}, {27, 0.6}}, false},
        {"twice 0.2 s, ten seconds apart", {{2, 0.2}, {12, 0.2}}, false},
        {"a little under half the credit, then the whole credit", {{2, 0.09}, {20, credit}}, false},
        {"0.6 s, again when read again", {{2, 0.6}}, true},
        {"a little over the credit, again when read again", {{2, credit * 1.1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CostlySong song = CostlyReadsOf(ReadAgainEveryPass());
        ASSERT_NE(song.sound, nullptr);
        SoundDecoder decoder(song.sound);
        ASSERT_TRUE(decoder.Ok());
        size_t burnt = 0;
        double burntSeconds = 0;
        // The block whose next read burns once more: the second measure reads it again, after the
        // blocks its walk began in.
        std::optional<uint64_t> again;
        song.source->cost = [&](uint64_t offset) {
            if (again && *again == offset) {
                again.reset();
                burntSeconds += c.stalls[burnt - 1].burn;
                return c.stalls[burnt - 1].burn;
            }
            if (again || burnt == c.stalls.size() || decoder.SoundSeconds() < c.stalls[burnt].at) return 0.0;
            if (c.comesBack) again = offset;
            burntSeconds += c.stalls[burnt].burn;
            return c.stalls[burnt++].burn;
        };
        const double last = c.stalls.back().at;
        // The decoder reads on this thread: what the thread took, less the burns, is what the
        // decoding took, measured again where it was.
        const double threadFrom = ThreadCpuSeconds();
        ReadAsAVoice(decoder, last + 10);
        const double took = ThreadCpuSeconds() - threadFrom;
        // A second measure cut off burns on by itself, and touches what the cost touches.
        ASSERT_TRUE(test::AllSecondMeasuresEnded());
        std::printf("%s: %.2f s burnt, %.2f s of CPU time charged for %.1f s of sound, %.2f s taken\n",
                    c.name, burntSeconds, decoder.CpuSeconds(), decoder.SoundSeconds(), took);
        if (c.comesBack) {
            EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
            // At the read that burnt, within the block of sound that read began.
            EXPECT_GE(decoder.SoundSeconds(), last);
            EXPECT_LT(decoder.SoundSeconds(), last + 1);
            EXPECT_GE(decoder.CpuSeconds(), credit);
        } else {
            EXPECT_EQ(burnt, c.stalls.size());
            EXPECT_EQ(decoder.Stopped(), SoundStop::None);
            EXPECT_GE(decoder.SoundSeconds(), last + 10);
            // Charged the second measure, not the stalls that overspent the credit (one within it
            // is charged as it was measured); a few milliseconds of slack for what the second
            // measure bounds by the wall clock.
            double overspent = 0;
            for (const Stall& stall : c.stalls)
                if (stall.burn >= credit) overspent += stall.burn;
            EXPECT_LT(decoder.CpuSeconds(), took - overspent + 0.05);
        }
    }
}

TEST(SongPlay, ASongIsJudgedByTheShareOfACoreItTakesOnAverage) {
    // A song whose every read of its file burns what its decoding has been charged less than a share
    // of a core of the sound it gave (and as much again when a read is made again): a little under
    // SOUND_COST_SHARE, it plays on; a little over, its credit runs out, and it is stopped. Each read burns a
    // few hundredths of a second, far less than the credit: a song costly on average, never in a burst.
    struct Case {
        double share; // of SOUND_COST_SHARE
        bool stopped;
    };
    for (const Case& c : {Case{0.75, false}, Case{1.25, true}}) {
        SCOPED_TRACE(std::to_string(c.share) + " of the share");
        CostlySong song = CostlyReadsOf(ReadAgainEveryPass());
        ASSERT_NE(song.sound, nullptr);
        SoundDecoder decoder(song.sound);
        ASSERT_TRUE(decoder.Ok());
        // What each read burnt, and the most: a read made again by another thread (a second
        // measure, which may go on after the decoder has stopped) burns as much again.
        const std::thread::id decoding = std::this_thread::get_id();
        std::mutex burnsLock;
        std::map<uint64_t, double> burns;
        double most = 0;
        song.source->cost = [&](uint64_t offset) {
            const std::lock_guard<std::mutex> lock(burnsLock);
            if (std::this_thread::get_id() != decoding) return burns[offset];
            const double owed = c.share * SOUND_COST_SHARE * decoder.SoundSeconds() - decoder.CpuSeconds();
            most = std::max(most, owed);
            burns[offset] = owed;
            return owed;
        };
        // Long enough for the costlier song's credit to run out twice over.
        const double seconds = 2 * SOUND_QUEUE_SECONDS / 0.25 + 4;
        ReadAsAVoice(decoder, seconds);
        ASSERT_TRUE(test::AllSecondMeasuresEnded());
        std::printf("%.2f of the share: %.2f s of CPU time for %.1f s of sound, the costliest read %.3f s\n",
                    c.share, decoder.CpuSeconds(), decoder.SoundSeconds(), most);
        EXPECT_LT(most, SOUND_COST_SHARE * SOUND_QUEUE_SECONDS / 2);
        if (c.stopped) {
            EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
        } else {
            EXPECT_EQ(decoder.Stopped(), SoundStop::None);
            EXPECT_GE(decoder.SoundSeconds(), seconds);
        }
    }
}

TEST(SongPlay, ADecodingIsChargedItsOwnThreadsCpuTimeNotTheProcesss) {
    // While the decoding thread waits in each read of the file, another thread of the process burns a
    // tenth of a second of CPU time: twice what a fifth of a core earns for the sound between two
    // reads. The decoding took none of it, and plays on.
    CostlySong song = CostlyReadsOf(ReadAgainEveryPass());
    ASSERT_NE(song.sound, nullptr);
    test::ThreadOnCall other([] { test::BurnThreadCpu(0.1); });
    SoundDecoder decoder(song.sound);
    ASSERT_TRUE(decoder.Ok());
    song.source->cost = [&](uint64_t) {
        other.Run();
        return 0.0;
    };
    ReadAsAVoice(decoder, 4);
    const long burnt = other.Runs();
    std::printf("another thread burnt %.1f s over %.1f s of sound; the decoding was charged %.3f s\n",
                0.1 * burnt, decoder.SoundSeconds(), decoder.CpuSeconds());
    // More than a song may take: a fifth of a core of its sound, and two credits.
    EXPECT_GT(0.1 * burnt, SOUND_COST_SHARE * (decoder.SoundSeconds() + 2 * SOUND_QUEUE_SECONDS));
    EXPECT_EQ(decoder.Stopped(), SoundStop::None);
    EXPECT_GE(decoder.SoundSeconds(), 4);
}

TEST(SongPlay, ThePageSearchIsChargedAsItWalksPagesThatGiveNoSound) {
    // A second of sound, some 800 KB of empty pages, and a second more; the reads of the file over
    // the empty pages each burn 50 ms of the thread's CPU time: the page search alone costs, and no
    // sound comes until it ends. It is stopped within the walk, at the read that overspends the
    // credit (read again to measure it again), a few reads in, and not once the walk of fifty reads
    // (2.5 s) is over.
    // Empty pages of 27 bytes each.
    const test::AroundEmptyPages around = test::SoundAroundEmptyPages((800 * 1024 + 26) / 27);
    const size_t walkFrom = around.from, walkTo = around.to;
    CostlySong song = CostlyReadsOf(around.bytes);
    ASSERT_NE(song.sound, nullptr);
    SoundDecoder decoder(song.sound);
    ASSERT_TRUE(decoder.Ok());
    std::atomic<int> burnt{0}; // also by the second measure's thread
    song.source->cost = [&](uint64_t offset) {
        if (offset < walkFrom || offset + 16 * 1024 > walkTo) return 0.0;
        burnt++;
        return 0.05;
    };
    ReadAsAVoice(decoder, 10);
    ASSERT_TRUE(test::AllSecondMeasuresEnded());
    std::printf("stopped after %d reads that burnt 50 ms, %.2f s of CPU time, %.2f s of sound\n",
                burnt.load(), decoder.CpuSeconds(), decoder.SoundSeconds());
    EXPECT_EQ(decoder.Stopped(), SoundStop::Costly);
    // The credit's worth, the read that passes it, and that walk done again: its block, and the one
    // it began in.
    EXPECT_LE(burnt.load(), static_cast<int>(std::ceil(SOUND_COST_SHARE * SOUND_QUEUE_SECONDS / 0.05)) + 2);
    EXPECT_LT(decoder.SoundSeconds(), 1.5);
}

// Songs as encoders write them are a test for each group of EncodersSongs, the group its parameter:
// the whole table in one test took 43 s under AddressSanitizer on two cores beside two busy loops, and
// beside six it once ran into its time of 300 s; apart, each group has a time of its own and CTest
// runs them side by side.
class SongPlayOfEncoders : public ::testing::TestWithParam<std::string> {};

TEST_P(SongPlayOfEncoders, SongsAsEncodersWriteThemAreNeverStopped) {
    // The share of a core the costliest of them took, to show how far inside SOUND_COST_SHARE it
    // stays in this build.
    double costliest = 0;
    std::string costliestName;
    for (const Encoded& c : EncodersSongs(GetParam())) {
        SCOPED_TRACE(c.name);
        const test::SongPlayed played = PlayAsVoice(SoundFrom(c.bytes), 600);
        EXPECT_EQ(played.stop, SoundStop::None);
        EXPECT_FALSE(played.ended);
        EXPECT_GT(played.bytes, 0);
        if (played.soundSeconds > 0 && played.cpuSeconds / played.soundSeconds > costliest)
            costliest = played.cpuSeconds / played.soundSeconds, costliestName = c.name;
    }
    std::printf("the costliest: %s, %.1f %% of a core\n", costliestName.c_str(), 100 * costliest);
}

// Each test is named after its group (…/192000, …/hours).
INSTANTIATE_TEST_SUITE_P(, SongPlayOfEncoders, ::testing::ValuesIn(kEncoderGroups),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's instrumentation makes every step of the page search costlier than in the game's own
// build, by a factor of its own that no figure of that build could tell from a slip: a walk of a
// quarter of the pages the look takes took 0.025-0.042 s of CPU time under AddressSanitizer on a
// busy machine (load 41) and 0.069-0.118 s under ThreadSanitizer (whose pass leaves this test out,
// as one-thread), against a credit of 0.16 s. There the walks are of that quarter, and the test
// checks only that such a walk plays: what a walk costs is judged in the plain build alone.
constexpr uint64_t kLongestWalk = MAX_SONG_PAGES / 4;
#else
constexpr uint64_t kLongestWalk = MAX_SONG_PAGES;
#endif

TEST(SongPlay, SongsOfAsManyPagesAsTheLookTakesAreNotStoppedForTheirWalk) {
    // Each walks as many pages as the look takes between its sounds (half a million; a quarter of
    // them under a sanitizer, kLongestWalk), once: their cost is the stream layer's, not the
    // decoder's own counting of it. In the plain build that holds the look's limit to the credit of
    // 0.16 s: a walk took 0.040-0.051 s of CPU time on an idle core and on two cores beside two busy
    // loops, and 0.065-0.069 s on six cores at a load of 40 (0.079 s has been seen at 36-39): under
    // half the credit, not under a third. A page step three and a half times costlier stops the song.
    // (Two million empty packets before a second of sound take 0.15 s here, over the credit: not
    // among these, as their cost is not left out.)
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a single sample, then as many empty pages as the look takes",
         test::OneSampleSong(kLongestWalk - 100)},
        {"a second of sound, then as many empty pages as the look takes",
         test::BackwardSeekSong(kLongestWalk - 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<TSound> sound = SoundFrom(c.bytes);
        ASSERT_NE(sound, nullptr) << "the look refused it";
        // Reads of 50 ms for ten seconds of sound: every pass of each, walk and all, more than once.
        SoundDecoder decoder(sound);
        ReadAsAVoice(decoder, 10);
        std::printf("%s: %.3f s of CPU time for %.1f s of sound\n", c.name, decoder.CpuSeconds(),
                    decoder.SoundSeconds());
        EXPECT_EQ(decoder.Stopped(), SoundStop::None);
        EXPECT_GE(decoder.SoundSeconds(), 10);
    }
}

TEST(SongPlay, AStoppedSongIsToldOnceAndNotPlayedAgain) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        SoundStop stop;
    };
    const Case cases[] = {
        {"no sound", test::EncodeOggTone(0, 44100, 2), SoundStop::NoSound},
        {"seconds a packet", SecondsAPacketSong(), SoundStop::Costly},
        {"a burst of more than a second every four seconds", BurstsSong(), SoundStop::Costly},
        {"a burst of a third of a second every 0.8 s", EdgeSong(), SoundStop::Costly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int outRate = 48000;
        test::LoopbackAudioBackend& backend = test::UseLoopbackAudio(outRate);
        const std::string dir = test::ScratchDir("song-stopped");
        const std::string path = dir + "/song.ogg";
        ASSERT_TRUE(test::WriteBytes(path, c.bytes));
        SoundPtr sound = LoadSound(path, SOUND_LOOP);
        ASSERT_NE(sound, nullptr);
        if (!backend.Device()) GTEST_SKIP() << "OpenAL has no loopback device here";
        std::vector<int16_t> pcm;
        ChannelPtr channel;
        const std::vector<std::string> lines = Printed([&] {
            channel = PlaySound(sound);
            // Frames of the game, until the voice no longer plays (20 s at most: the second burst of
            // the song that bursts every four seconds comes 7.85 s in).
            for (int frame = 0; frame < 1200 && ChannelPlaying(channel); frame++)
                backend.Frame(outRate / 60, pcm);
        });
        EXPECT_EQ(lines, std::vector<std::string>{"sound stopped: " + path + ": " + SoundStopText(c.stop)});
        EXPECT_FALSE(ChannelPlaying(channel));
        EXPECT_EQ(sound->stopped, c.stop);
        // Started again (the next level, the same song): nothing plays, nothing more is told.
        EXPECT_TRUE(Printed([&] {
                        PlaySound(sound, channel);
                        backend.Frame(outRate / 60, pcm);
                    }).empty());
        EXPECT_FALSE(ChannelPlaying(channel));
        CloseAudio();
    }
}

} // namespace
} // namespace vsm
