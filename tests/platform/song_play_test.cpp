// A song as a voice plays it: every read stays within its budget whatever the song holds (counted
// here from the bytes taken and from libogg's own packets, not from the decoder's word) and takes all
// it pays for, to the last unit; a read paid for a frame of sound gets past a false page of the
// largest size; it loops to its first sound packet whatever its granules say, every pass paying the
// same, a short one loops from memory, and a song that gives almost no sound for its work is
// stopped, and told once, while a sound played once keeps no room to loop from memory. Ordinary
// songs, as encoders write them, play on.
#include "CraftedVorbis.h"
#include "HostileOgg.h"
#include "RefusedAllocations.h"
#include "SongPlay.h"
#include "platform/Audio.h"
#include "platform/ByteSource.h"
#include "platform/Files.h"
#include "platform/Headless.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::CountedBytes;
using test::HostileOgg;
using test::PlayAsVoice;
using test::Printed;
using test::SongShape;
using test::SoundFrom;

const size_t kMB = size_t(1) << 20;

std::vector<uint8_t> Regranuled(std::vector<uint8_t> song, int64_t first, int64_t middle) {
    return test::WithGranules(std::move(song), [=](size_t n, bool last, int64_t old) {
        return last ? old : n == 0 ? first : middle;
    });
}

// What each packet a decoder takes from the first sound page on costs, counted with libogg and
// libvorbis here: SOUND_PACKET_WORK, and when it is sound what a packet of its block and its bytes
// costs in the song's setup (PacketWork, as the look found it). A gap where pages are missing counts
// as a packet. Every packet of one pass, in order.
std::vector<long> PacketCosts(const std::vector<uint8_t>& song) {
    OggLayout layout;
    EXPECT_EQ(ScanOgg(MemoryBytes(song.data(), song.size()), &layout), SongFault::None);
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    const test::VorbisPackets headers = test::SplitVorbis(song);
    int number = 0;
    for (const std::vector<uint8_t>* h : {&headers.id, &headers.comment, &headers.setup}) {
        ogg_packet p{};
        p.packet = const_cast<unsigned char*>(h->data());
        p.bytes = static_cast<long>(h->size());
        p.b_o_s = number == 0;
        p.packetno = number++;
        EXPECT_EQ(vorbis_synthesis_headerin(&vi, &vc, &p), 0);
    }
    const std::array<long, 2> sizes = {vorbis_info_blocksize(&vi, 0), vorbis_info_blocksize(&vi, 1)};
    auto soundWork = [&](long block, long bytes) {
        return block == sizes[0] && block == sizes[1] ? layout.work.Most(bytes)
                                                      : layout.work.Of(block == sizes[1] ? 1 : 0, bytes);
    };
    std::vector<long> costs;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(layout.serial));
    ogg_stream_reset(&stream); // the pages before are not missing: the stream begins here
    const size_t from = static_cast<size_t>(layout.soundPage);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(song.size() - from));
    std::memcpy(buffer, song.data() + from, song.size() - from);
    ogg_sync_wrote(&sync, static_cast<long>(song.size() - from));
    ogg_page page;
    for (int got; (got = ogg_sync_pageout(&sync, &page)) != 0;) {
        if (got < 0) continue;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        for (int out; (out = ogg_stream_packetout(&stream, &packet)) != 0;) {
            const long block = out > 0 ? vorbis_packet_blocksize(&vi, &packet) : 0;
            costs.push_back(SOUND_PACKET_WORK + (block > 0 ? soundWork(block, packet.bytes) : 0));
        }
    }
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return costs;
}

// The shapes that cost a decoder most for their size, each well inside the song limits.
struct Shape {
    const char* name;
    std::vector<uint8_t> bytes;
};
std::vector<Shape> CostlyShapes() {
    return {
        {"one sample, then 20,000 empty pages", test::OneSampleSong(20000)},
        {"every page the end of the stream, granule 0", test::EndOfStreamPagesSong(test::BaseSound(), 5800)},
        {"empty pages going on a packet, then granule -2", test::BackwardSeekSong(kMB / 27)},
        {"granules -1, the first -10^9",
         Regranuled(HostileOgg(SongShape::Ordinary, 2 * kMB), -1000000000, -1)},
        {"one-byte packets of 8192-frame blocks", test::TinyPacketsSong(kMB, 13, false)},
        {"one-byte packets of 8192-frame blocks, each cut away", test::TinyPacketsSong(kMB, 13, true)},
        {"empty packets", test::EmptyPagesSong((MAX_SONG_PACKETS - 1000) / 255, 255)},
        {"empty pages", HostileOgg(SongShape::EmptyPages, 8 * kMB)},
        {"junk between pages", HostileOgg(SongShape::Junk, MAX_SONG_JUNK_BYTES - 4096)},
        {"sixteen pages whose checksums are wrong",
         test::WithBrokenPages(HostileOgg(SongShape::Ordinary, 100 * 1024), MAX_SONG_FALSE_PAGES)},
        // Shapes no encoder writes, within the limits: each packet charged what its shape asks.
        {"three stages of one-bit codewords",
         test::CraftedShapeSong(test::CraftedShape::Residue3Bits, 44100, 4)},
        {"three stages of searched codewords",
         test::CraftedShapeSong(test::CraftedShape::Residue3Search, 44100, 4)},
        {"256 channel couplings", test::CraftedShapeSong(test::CraftedShape::Coupling256Short, 44100, 4)},
    };
}

TEST(SongPlay, EveryReadStaysWithinItsBudgetWhateverTheSongHolds) {
    for (const Shape& shape : CostlyShapes()) {
        SCOPED_TRACE(shape.name);
        ASSERT_EQ(ScanOgg(MemoryBytes(shape.bytes.data(), shape.bytes.size())), SongFault::None);
        const std::vector<long> costs = PacketCosts(shape.bytes);
        for (bool loop : {false, true}) {
            SCOPED_TRACE(loop ? "looping" : "played once");
            auto counted = std::make_shared<const CountedBytes>(shape.bytes);
            auto sound = SoundFrom(counted);
            ASSERT_NE(sound, nullptr);
            SoundDecoder decoder(sound);
            ASSERT_TRUE(decoder.Ok());
            std::vector<char> pcm(8192 * 4);
            uint64_t packets = 0;
            long work = 0;
            // Reads of a buffer, and of the few frames a frame of the game pays for between two.
            for (int read = 0; read < 400 && !decoder.Ended(); read++) {
                const int frames = read % 2 ? 8192 : 735;
                const SoundBudget budget = decoder.BudgetFor(frames);
                const uint64_t before = counted->taken;
                decoder.Read(pcm.data(), frames * 4, loop, budget);
                const SoundReadCost cost = decoder.LastRead();
                EXPECT_EQ(cost.bytes, counted->taken - before) << "read " << read;
                EXPECT_LE(cost.PaidBytes(), budget.bytes) << "read " << read;
                EXPECT_LE(cost.PaidWork(), budget.work) << "read " << read;
                packets += cost.packets;
                work += cost.work;
            }
            if (!loop) {
                // What the decoder charged is what libogg counts for the packets it took, in order.
                ASSERT_LE(packets, costs.size());
                EXPECT_EQ(work,
                          std::accumulate(costs.begin(), costs.begin() + static_cast<long>(packets), 0L));
                if (decoder.Ended() && decoder.Stopped() == SoundStop::None) {
                    EXPECT_EQ(packets, costs.size());
                }
            }
        }
    }
}

TEST(SongPlay, AReadTakesWhatItsBudgetPaysForAndNoMore) {
    // Packets of the costliest transform whose sound is cut away: only the budget ends a read.
    const std::vector<uint8_t> song = test::TinyPacketsSong(256 * 1024, 13, true);
    const std::vector<long> costs = PacketCosts(song);
    ASSERT_GT(costs.size(), 10u);
    std::vector<char> pcm(8192 * 4);
    for (size_t taken : {size_t(1), size_t(3), size_t(7)}) {
        const long exact = std::accumulate(costs.begin(), costs.begin() + static_cast<long>(taken), 0L);
        for (long work : {exact, exact + costs[taken] - 1}) {
            SCOPED_TRACE(std::to_string(taken) + " packets, work " + std::to_string(work));
            SoundDecoder decoder(SoundFrom(song));
            decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true, {1 << 20, work});
            EXPECT_EQ(decoder.LastRead().packets, taken);
            EXPECT_EQ(decoder.LastRead().work, exact);
        }
    }
    // Pages of the largest size whose checksums are wrong: a read checks no more of them than its
    // work pays for (each checksum counting a unit a SOUND_CHECK_BYTES_PER_WORK bytes), and as many as
    // it pays for, to the last unit.
    {
        std::vector<uint8_t> falsePages;
        const test::VorbisPackets& v = test::BaseSound();
        test::OggPager pager(falsePages, 0x5eed);
        test::WriteHeaders(pager, v);
        for (int n = 0; n < MAX_SONG_FALSE_PAGES; n++)
            test::AppendFalsePage(falsePages);
        pager.Packets(v.audio, 4096, false, true);
        const uint64_t pageBytes = test::kLargestPageBytes;
        for (uint64_t checks : {0, 1, 2, 5}) {
            SCOPED_TRACE(std::to_string(checks) + " checksums paid for");
            // The packets of the page before them take a little of it.
            const long work = SoundCheckWork((checks + 1) * pageBytes) - 1;
            SoundDecoder decoder(SoundFrom(falsePages));
            decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true, {4 << 20, work});
            EXPECT_EQ(decoder.LastRead().checked, checks * pageBytes);
            EXPECT_LE(decoder.LastRead().PaidWork(), work);
        }
        for (uint64_t pages : {1, 2, 5}) {
            // A first read takes the page where the sound begins (paid apart) and its packets, and no
            // byte more; the next has work for exactly the checksums of `pages` false pages, or a unit
            // less.
            const long exact = SoundCheckWork(pages * pageBytes);
            for (long work : {exact, exact - 1}) {
                SCOPED_TRACE(std::to_string(pages) + " pages, work " + std::to_string(work));
                SoundDecoder decoder(SoundFrom(falsePages));
                decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true, {0, 1 << 20});
                decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true, {4 << 20, work});
                const uint64_t checked = (work == exact ? pages : pages - 1) * pageBytes;
                EXPECT_EQ(decoder.LastRead().checked, checked);
                EXPECT_EQ(decoder.LastRead().PaidWork(), SoundCheckWork(checked));
            }
        }
    }
    // Bytes that are no page after the headers: only the bytes end a read, and it takes exactly its
    // budget of the file.
    std::vector<uint8_t> zeros;
    uint64_t soundPage = 0; // the page that ends the headers, paid apart, is read first
    {
        const test::VorbisPackets& v = test::BaseSound();
        test::OggPager pager(zeros, 0x5eed);
        test::WriteHeaders(pager, v);
        soundPage = zeros.size() - test::PageStarts(zeros).back();
        zeros.resize(zeros.size() + 512 * 1024, 0);
        test::OggPager(zeros, 0x5eed).Packets(v.audio, 4096, false, true);
    }
    for (long bytes : {1L, 4095L, 4096L, 10000L, 100000L}) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes");
        auto counted = std::make_shared<const CountedBytes>(zeros);
        SoundDecoder decoder(SoundFrom(counted));
        const uint64_t before = counted->taken;
        decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true, {bytes, 1 << 20});
        EXPECT_EQ(counted->taken - before, soundPage + static_cast<uint64_t>(bytes));
        EXPECT_EQ(decoder.LastRead().bytes, soundPage + static_cast<uint64_t>(bytes));
        EXPECT_EQ(decoder.LastRead().soundPage, soundPage);
        EXPECT_FALSE(decoder.Ended());
    }
}

// Silence at 8 kHz in blocks of 64 frames, the least a stream may declare, so that a frame's budget is
// the least it can be: an encoder's headers with their blocks made that size, then one-byte packets,
// each a whole transform, 255 to a page (a second each); a false page of the largest size after
// `before` of those pages, and `after` more.
std::vector<uint8_t> SmallBlockSong(int channels, int before, int after) {
    test::VorbisPackets v = test::SplitVorbis(test::EncodeOggTone(0.5, 8000, channels));
    v.id[28] = 6 | 6 << 4;
    std::vector<uint8_t> out;
    test::OggPager pager(out, 0x5eed);
    test::WriteHeaders(pager, v);
    int64_t granule = 0;
    for (int n = 0; n < before + after; n++) {
        if (n == before) test::AppendFalsePage(out);
        granule += 255 * 32;
        pager.Page(std::vector<uint8_t>(255, 1), std::vector<uint8_t>(255, 0), granule, false,
                   n + 1 == before + after);
    }
    return out;
}

TEST(SongPlay, ReadsEachPaidForAFrameOfSoundGetPastAFalsePageOfTheLargestSize) {
    // A read's budget for any number of frames holds the checksum of a page of the largest size
    // besides its packets: a song of the smallest blocks plays through one on reads that each pay for a
    // frame of the game at 60 a second, and a few more for the bytes the page takes.
    for (int channels : {1, 2}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        const auto sound = SoundFrom(SmallBlockSong(channels, 2, 2), 0);
        ASSERT_NE(sound, nullptr);
        const int64_t length = static_cast<int64_t>(test::DecodedPass(sound).size()) / (2 * channels);
        ASSERT_GT(length, 3 * 8000);
        SoundDecoder decoder(sound);
        ASSERT_TRUE(decoder.Ok());
        const int frames = decoder.Rate() / 60;
        std::vector<char> pcm(static_cast<size_t>(frames * 2 * channels));
        int64_t given = 0;
        uint64_t checked = 0;
        const int64_t reads = length / frames + 5;
        for (int64_t read = 0; read < reads && !decoder.Ended(); read++) {
            given +=
                decoder.Read(pcm.data(), static_cast<int>(pcm.size()), false, decoder.BudgetFor(frames)) /
                (2 * channels);
            checked += decoder.LastRead().checked;
        }
        EXPECT_EQ(given, length) << "after " << reads << " reads";
        EXPECT_EQ(checked, test::kLargestPageBytes);
        EXPECT_EQ(decoder.Stopped(), SoundStop::None);
    }
}

// White noise: the costliest sound for an encoder, the most bytes for each frame. Two seconds at
// each rate, channels and quality, made once for the tests that share them.
struct Encoded {
    std::string name;
    int rate, channels;
    std::vector<uint8_t> bytes;
};
const std::vector<Encoded>& EncodersSongs() {
    static const std::vector<Encoded> songs = [] {
        std::vector<Encoded> out;
        for (int rate : {8000, 11025, 22050, 44100, 48000, 96000, 192000})
            for (int channels : {1, 2})
                for (float quality : {-0.1f, 0.4f, 1.0f}) {
                    const std::string name = std::to_string(rate) + " Hz, " + std::to_string(channels) +
                                             " ch, q" + std::to_string(quality);
                    out.push_back({"noise " + name, rate, channels,
                                   test::EncodeOggTone(2, rate, channels, 0, 0.5, quality, true)});
                    out.push_back({"tone " + name, rate, channels,
                                   test::EncodeOggTone(0.7, rate, channels, 440, 0.5, quality)});
                }
        // Longer than is looped from memory: every pass decoded from the file again; one with a
        // tag after its last page, as some taggers leave one, and one cut short inside a page that
        // begins after its last, as a copy broken off leaves it.
        out.push_back({"44.1 kHz tone, 12 s", 44100, 2, test::EncoderSong(12, 44100, 2, 1.0f, true)});
        std::vector<uint8_t> tagged = test::EncoderSong(8, 48000, 2, 0.4f, true);
        const std::string tag = "TAGOcean Of Stars                Old Orchestra                 ";
        tagged.insert(tagged.end(), tag.begin(), tag.end());
        tagged.resize(tagged.size() + 128 - tag.size(), 0);
        out.push_back({"48 kHz tone, 8 s, with a tag after it", 48000, 2, tagged});
        std::vector<uint8_t> cut = test::EncoderSong(8, 48000, 2, 0.4f, true);
        const std::vector<size_t> pages = test::PageStarts(cut);
        cut.insert(cut.end(), cut.begin() + static_cast<long>(pages[pages.size() / 2]),
                   cut.begin() + static_cast<long>(pages[pages.size() / 2] + 200));
        out.push_back({"48 kHz tone, 8 s, then a page cut short", 48000, 2, cut});
        // A cover of 2.9 MB in the comments, paged as encoders page the headers: the setup header
        // ends the comments' last page, read again at every loop.
        test::VorbisPackets covered = test::SplitVorbis(test::EncoderSong(8, 44100, 2, 0.4f, true));
        covered.comment = test::CommentHeader(8, 1, 2900 * 1024);
        std::vector<uint8_t> withCover;
        test::OggPager pager(withCover, 0x5eed);
        pager.Packets({{covered.id, 0}}, 255 * 255, true, false);
        pager.Packets({{covered.comment, 0}, {covered.setup, 0}}, 255 * 255, false, false);
        pager.Packets(covered.audio, 4096, false, true);
        out.push_back({"44.1 kHz tone, 8 s, with a cover of 2.9 MB", 44100, 2, withCover});
        out.push_back({"192 kHz tone, 6 s", 192000, 2, test::EncoderSong(6, 192000, 2, 1.0f, true)});
        return out;
    }();
    return songs;
}

TEST(SongPlay, AReadOfAnEncodersSongGivesAllItsBudgetPaysFor) {
    // Each read gives every frame it is asked for, within the budget of those frames, pass after
    // pass: the queue of a voice never falls behind what was played. None of these has a false page,
    // and nothing is charged for one.
    for (const Encoded& song : EncodersSongs()) {
        SCOPED_TRACE(song.name);
        SoundDecoder decoder(SoundFrom(song.bytes));
        ASSERT_TRUE(decoder.Ok());
        std::vector<char> pcm(static_cast<size_t>(song.rate) * 2 * song.channels);
        for (int read = 0; read < 100; read++) {
            const int frames = (read % 4 + 1) * song.rate / 20; // a few buffers of 50 ms
            const int asked = frames * 2 * song.channels;
            ASSERT_EQ(decoder.Read(pcm.data(), asked, true, decoder.BudgetFor(frames)), asked)
                << "read " << read;
            ASSERT_EQ(decoder.LastRead().checked, 0u) << "read " << read;
        }
    }
}

TEST(SongPlay, AReadThatRunsOutOfItsBudgetDoesNotEndTheSong) {
    // A second of sound, 400 KB of empty pages (more than a few reads' worth of the file), a second
    // more: both seconds play, each pass, and the pass is as long as without the empty pages.
    const test::VorbisPackets& v = test::BaseSound();
    auto song = [&](size_t emptyPages) {
        std::vector<uint8_t> out;
        test::OggPager pager(out, 0x5eed);
        test::WriteHeaders(pager, v);
        const long third = static_cast<long>(v.audio.size() / 3);
        pager.Packets({v.audio.begin(), v.audio.begin() + third}, 4096, false, false);
        for (size_t n = 0; n < emptyPages; n++)
            pager.Page({}, {}, -1, false, false);
        pager.Packets({v.audio.begin() + third, v.audio.begin() + 2 * third}, 4096, false, true);
        return out;
    };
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
    const Case cases[] = {
        {"as the encoder wrote it", song},
        {"granules all -1", Regranuled(song, -1, -1)},
        {"granules all -2^62", Regranuled(song, -(int64_t(1) << 62), -(int64_t(1) << 62))},
        {"granules -1, the first -10^9", Regranuled(song, -1000000000, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<char> once = test::DecodedPass(SoundFrom(c.bytes));
        ASSERT_GT(once.size(), 0u);
        SoundDecoder decoder(SoundFrom(c.bytes));
        ASSERT_TRUE(decoder.Ok());
        std::vector<char> played, pcm(8192 * 4);
        while (played.size() < once.size() * 5 / 2 && !decoder.Ended()) {
            const int n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            played.insert(played.end(), pcm.begin(), pcm.begin() + n);
        }
        ASSERT_GE(played.size(), once.size() * 5 / 2);
        EXPECT_EQ(decoder.Stopped(), SoundStop::None);
        // Each pass is the first again, sample for sample, the seam included.
        for (size_t pass = 0; pass < 2; pass++)
            EXPECT_TRUE(
                std::equal(once.begin(), once.end(), played.begin() + static_cast<long>(pass * once.size())))
                << "pass " << pass;
    }
}

TEST(SongPlay, EveryPassOfALoopingSongPaysTheSame) {
    // Five seconds, more than is looped from memory, with a false page of the largest size halfway:
    // each pass decodes it from the file again and checksums the false page again, however the file
    // ends (what is left after its last page stays behind in the page search at the end of a pass).
    const test::VorbisPackets v = test::SplitVorbis(test::EncoderSong(5, 44100, 2, 0.4f, true));
    std::vector<uint8_t> song;
    {
        test::OggPager pager(song, 0x5eed);
        test::WriteHeaders(pager, v);
        const auto half = static_cast<long>(v.audio.size() / 2);
        pager.Packets({v.audio.begin(), v.audio.begin() + half}, 4096, false, false);
        test::AppendFalsePage(song);
        pager.Packets({v.audio.begin() + half, v.audio.end()}, 4096, false, true);
    }
    std::vector<uint8_t> tagged = song;
    const std::string tag = "TAGOcean Of Stars                Old Orchestra                 ";
    tagged.insert(tagged.end(), tag.begin(), tag.end());
    tagged.resize(tagged.size() + 128 - tag.size(), 0);
    std::vector<uint8_t> cut = song;
    const size_t page = test::PageStarts(song)[4];
    cut.insert(cut.end(), song.begin() + static_cast<long>(page),
               song.begin() + static_cast<long>(page + 200));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"ending with its last page", song},
        {"a tag after its last page", tagged},
        {"a page cut short after its last", cut},
        {"a few bytes after its last page",
         [&] {
             std::vector<uint8_t> b = song;
             b.insert(b.end(), {'O', 'g', 'g'});
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto passBytes = static_cast<int64_t>(test::DecodedPass(SoundFrom(c.bytes)).size());
        ASSERT_GT(passBytes, 0);
        SoundDecoder decoder(SoundFrom(c.bytes));
        std::vector<char> pcm(4096 * 4);
        // Each read's cost counted to the pass it began in; four passes.
        std::vector<uint64_t> checked(4, 0);
        for (int64_t given = 0; given < 4 * passBytes && !decoder.Ended();) {
            const size_t pass = static_cast<size_t>(given / passBytes);
            given += decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            checked[pass] += decoder.LastRead().checked;
        }
        EXPECT_EQ(checked, std::vector<uint64_t>(4, test::kLargestPageBytes));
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

TEST(SongPlay, ASongThatGivesAlmostNoSoundForItsWorkIsStopped) {
    // A minute of an encoder's sound (more than a stretch judged), then 3 MB of empty pages: a
    // stretch of pages alone is judged on its own.
    std::vector<uint8_t> soundThenPages = test::EncoderSong(60, 44100, 2, 1.0f, true);
    {
        const test::VorbisPackets v = test::SplitVorbis(soundThenPages);
        soundThenPages.clear();
        test::OggPager pager(soundThenPages, 0x5eed);
        test::WriteHeaders(pager, v);
        pager.Packets(v.audio, 4096, false, false);
        for (size_t n = 0; n < 3 * kMB / 27; n++)
            pager.Page({}, {}, -1, false, false);
        pager.Packets({v.audio.begin(), v.audio.begin() + 40}, 4096, false, true);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int reads; // at most, a frame each
    };
    const Case cases[] = {
        {"no sound at all", test::EncodeOggTone(0, 44100, 2), 1},
        {"every page the end of the stream, granule 0", test::EndOfStreamPagesSong(test::BaseSound(), 5800),
         300},
        {"one-byte packets, each cut away", test::TinyPacketsSong(kMB, 13, true), 300},
        {"a second of sound after 1 MB of empty pages", HostileOgg(SongShape::EmptyPages, 2 * kMB), 40},
        {"a single sample after 14 MB of empty pages", test::OneSampleSong(MAX_SONG_PAGES - 100), 40},
        {"3 MB of empty pages after a minute of sound", soundThenPages, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::SongPlayed played = PlayAsVoice(SoundFrom(c.bytes), c.reads);
        EXPECT_EQ(played.stop, SoundStop::NoSound);
        EXPECT_TRUE(played.ended);
    }
}

TEST(SongPlay, SongsAsEncodersWriteThemAreNeverStopped) {
    std::vector<Encoded> cases = EncodersSongs();
    cases.push_back(
        {"8 kHz silence, three hours", 8000, 1, test::EncoderSong(3 * 3600, 8000, 1, -0.1f, false)});
    cases.push_back({"8 kHz tone, three hours", 8000, 2, test::EncoderSong(3 * 3600, 8000, 2, -0.1f, true)});
    cases.push_back({"44.1 kHz, an hour", 44100, 2, test::EncoderSong(3600, 44100, 2, 1.0f, true)});
    cases.push_back({"a single sample", 44100, 2, test::OneSampleSong(0)});
    for (const Encoded& c : cases) {
        SCOPED_TRACE(c.name);
        const test::SongPlayed played = PlayAsVoice(SoundFrom(c.bytes), 600);
        EXPECT_EQ(played.stop, SoundStop::None);
        EXPECT_FALSE(played.ended);
        EXPECT_GT(played.bytes, 0);
    }
}

TEST(SongPlay, AStoppedSongIsToldOnceAndNotPlayedAgain) {
    std::unique_ptr<OpenALDevice> device = OpenALDevice::Open();
    if (!device) GTEST_SKIP() << "no OpenAL device opens here";
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("song-stopped");
    const std::string path = dir + "/eos.ogg";
    ASSERT_TRUE(test::WriteBytes(path, test::EndOfStreamPagesSong(test::BaseSound(), 5800)));
    SoundPtr sound = LoadSound(path, SOUND_LOOP);
    ASSERT_NE(sound, nullptr);
    const int voice = device->CreateVoice();
    ASSERT_GE(voice, 0);
    const std::vector<std::string> lines = Printed([&] {
        device->Start(voice, sound, false);
        // Frames of the game: each refills the voice with one bounded read.
        for (int frame = 0; frame < 2000 && device->Playing(voice); frame++)
            device->Update();
    });
    EXPECT_EQ(lines,
              std::vector<std::string>{"sound stopped: " + path + ": it gives almost no sound for its size"});
    EXPECT_FALSE(device->Playing(voice));
    EXPECT_EQ(sound->stopped, SoundStop::NoSound);
    // Started again (the next level, the same song): nothing plays, nothing more is told.
    EXPECT_TRUE(Printed([&] {
                    device->Start(voice, sound, false);
                    device->Update();
                }).empty());
    EXPECT_FALSE(device->Playing(voice));
    device->DestroyVoice(voice);
}

} // namespace
} // namespace vsm
