// A song decodes sample for sample as libvorbisfile's ov_read decodes it (the samples an encoder's
// granule positions cut at the start and the end included), pass after pass when it loops, the
// seam included: songs written by oggenc at every quality and by sox, at every rate from 8 to 192
// kHz, mono and stereo; a stream whose first sound shares the setup header's page or goes on from
// it; two voices of one song playing at once; one with a page missing, which plays on past the
// gap; and one that ends in a page header claiming more than the whole file, which no pass's page
// search holds over to the next.
#include "HostileOgg.h"
#include "SongPlay.h"
#include "platform/Audio.h"
#include "platform/Headless.h"
#include "platform/audio/SoundDecoder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::SoundFrom;

// The samples libvorbisfile's ov_read gives, 16-bit little-endian, from start to end, reading the
// song as a stream (no seeking) as the game's decoder does; a gap in the data it reports is passed
// over, as a player goes on after it. Empty when it does not open.
std::vector<char> VorbisfilePass(const std::vector<uint8_t>& bytes) {
    struct Memory {
        const std::vector<uint8_t>* bytes;
        size_t at = 0;
    } memory{&bytes};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* from) -> size_t {
        auto* m = static_cast<Memory*>(from);
        const size_t n = std::min(size * count, m->bytes->size() - m->at);
        std::memcpy(out, m->bytes->data() + m->at, n);
        m->at += n;
        return size ? n / size : 0;
    };
    OggVorbis_File file;
    std::vector<char> out;
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return out;
    std::vector<char> pcm(65536);
    for (;;) {
        int section = 0;
        const long n = ov_read(&file, pcm.data(), static_cast<int>(pcm.size()), 0, 2, 1, &section);
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        out.insert(out.end(), pcm.begin(), pcm.begin() + n);
    }
    ov_clear(&file);
    return out;
}

// The song decoded once, then looped for `passes` passes and a half: each pass must be vorbisfile's.
void ExpectDecodedAsVorbisfileDoes(const std::vector<uint8_t>& song, size_t passes = 2) {
    const std::vector<char> expected = VorbisfilePass(song);
    ASSERT_FALSE(expected.empty());
    auto sound = SoundFrom(song);
    ASSERT_NE(sound, nullptr);
    const std::vector<char> once = test::DecodedPass(sound);
    ASSERT_EQ(once.size(), expected.size());
    EXPECT_TRUE(once == expected) << "the first difference at byte "
                                  << std::mismatch(once.begin(), once.end(), expected.begin()).first -
                                         once.begin();
    const test::Looped looped = test::LoopedPasses(sound, expected.size(), static_cast<double>(passes) + 0.5);
    EXPECT_EQ(looped.stop, SoundStop::None) << "stopped: " << SoundStopText(looped.stop);
    const std::vector<char>& played = looped.played;
    ASSERT_GE(played.size(), expected.size() * passes);
    for (size_t pass = 0; pass < passes; pass++)
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                               played.begin() + static_cast<long>(pass * expected.size())))
            << "looped pass " << pass;
}

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// What oggenc and sox write is a test for each group, the group its parameter: at each rate (its
// name), noise for a second and a half at every quality, mono and stereo; "long", six seconds at
// 44.1 kHz, more than is looped from memory, so that each pass is decoded again. All in one test took
// 109 s of its 300 under AddressSanitizer on two cores beside two busy loops, its encoders run side by
// side beside it; apart, each group has a time of its own and CTest runs them side by side.
class SongDecodeOfTools : public ::testing::TestWithParam<std::string> {};

TEST_P(SongDecodeOfTools, SongsThatOggencAndSoxWriteDecodeAsVorbisfileDecodesThem) {
    if (!Shell("command -v oggenc") || !Shell("command -v sox")) GTEST_SKIP() << "oggenc or sox is missing";
    const std::string dir = test::ScratchDir("song-decode");
    std::string script = "set -e; cd '" + dir + "'\n";
    std::vector<std::string> songs;
    auto add = [&](const std::string& name, const std::string& make) {
        script += "(" + make + ") &\n";
        songs.push_back(dir + "/" + name);
    };
    if (GetParam() == "long") {
        script += "sox -n -r 44100 -c 2 -b 16 long.wav synth 6 pinknoise vol 0.5\n";
        add("long.oggenc.ogg", "oggenc -Q -q 4 -o long.oggenc.ogg long.wav");
        add("long.sox.ogg", "sox long.wav -C 3 long.sox.ogg");
        script += "wait\n";
    } else {
        const int rate = std::stoi(GetParam());
        for (int channels : {1, 2}) {
            const std::string wave = std::to_string(rate) + "-" + std::to_string(channels) + ".wav";
            script += "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 " +
                      wave + " synth 1.5 whitenoise vol 0.5\n";
            for (int q = -1; q <= 10; q++)
                add(wave + ".q" + std::to_string(q) + ".ogg", "oggenc -Q -q " + std::to_string(q) + " -o " +
                                                                  wave + ".q" + std::to_string(q) + ".ogg " +
                                                                  wave);
            add(wave + ".sox.ogg", "sox " + wave + " -C 6 " + wave + ".sox.ogg");
            script += "wait\n";
        }
    }
    ASSERT_TRUE(test::WriteBytes(dir + "/make.sh", std::vector<uint8_t>(script.begin(), script.end())));
    ASSERT_TRUE(Shell("bash '" + dir + "/make.sh'"));
    for (const std::string& song : songs) {
        SCOPED_TRACE(song);
        ExpectDecodedAsVorbisfileDoes(FileBytes(song));
    }
}

// Each test is named after its group (…/8000, …/long).
INSTANTIATE_TEST_SUITE_P(, SongDecodeOfTools,
                         ::testing::Values("8000", "11025", "22050", "32000", "44100", "48000", "96000",
                                           "192000", "long"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(SongDecode, TheSamplesAnEncodersGranulesCutAreCutAsVorbisfileCutsThem) {
    const std::vector<uint8_t> song = test::EncoderSong(4, 44100, 2, 0.4f, true);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"the end cut by the last granule", song},
        // A stream cut out of a longer one: its first page's granule says fewer samples than its
        // packets give, and the first are dropped.
        {"the start cut by the first page's granule",
         test::WithGranules(song, [](size_t n, bool, int64_t old) { return n == 0 ? old - 1500 : old; })},
        {"a single sample", test::OneSampleSong(0)},
        {"a quarter of a second", test::EncodeOggTone(0.25, 22050, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectDecodedAsVorbisfileDoes(c.bytes);
    }
}

TEST(SongDecode, SoundThatSharesOrGoesOnFromTheSetupHeadersPageLoopsWhole) {
    // Longer than is looped from memory, so that every pass is decoded again from the first sound.
    const test::VorbisPackets v = test::SplitVorbis(test::EncoderSong(5, 44100, 2, 0.4f, true));
    auto song = [&](size_t setupPage, bool splitSetup) {
        std::vector<uint8_t> out;
        test::OggPager pager(out, 0x5eed);
        pager.Packets({{v.id, 0}}, 255 * 255, true, false);
        // The comment and setup headers, then the first sound, on pages of setupPage bytes: with a
        // small page the setup header goes on over the next page, where the sound begins.
        std::vector<test::OggPacketBytes> first = {{v.comment, -1}, {v.setup, -1}};
        first.insert(first.end(), v.audio.begin(), v.audio.begin() + 12);
        if (splitSetup) {
            pager.Packets({first.begin(), first.begin() + 1}, 65025, false, false);
            first.erase(first.begin());
        }
        pager.Packets(first, setupPage, false, false);
        pager.Packets({v.audio.begin() + 12, v.audio.end()}, 4096, false, true);
        return out;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The same, its page that goes on with the setup header not saying so: read from the start the
    // stream is whole, as libogg joins segments whatever the page says.
    std::vector<uint8_t> unsaid = song(v.setup.size() / 2, true);
    {
        OggLayout layout;
        ASSERT_EQ(ScanOgg(MemoryBytes(unsaid.data(), unsaid.size()), &layout), SongFault::None);
        uint8_t* page = unsaid.data() + layout.soundPage;
        ASSERT_EQ(page[5] & 1, 1);
        page[5] &= ~1;
        unsaid = test::WithChecksum(std::move(unsaid), static_cast<size_t>(layout.soundPage));
    }
    const Case cases[] = {
        {"the first sound on the setup header's page", song(65025, false)},
        {"the setup header going on over a page that holds the first sound", song(v.setup.size() / 2, true)},
        {"the same page going on without saying so", unsaid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OggLayout layout;
        ASSERT_EQ(ScanOgg(MemoryBytes(c.bytes.data(), c.bytes.size()), &layout), SongFault::None);
        ASSERT_GT(layout.soundPage, 0u);
        ExpectDecodedAsVorbisfileDoes(c.bytes);
    }
}

// A page header whose lacing values claim `body` bytes, without them: what a copy broken off inside
// a page leaves after the last, or junk that looks like one. Its checksum is for a body of zeros.
std::vector<uint8_t> PageHeaderClaiming(size_t body) {
    std::vector<uint8_t> lacing(body / 255, 255);
    if (body % 255 != 0) lacing.push_back(static_cast<uint8_t>(body % 255));
    std::vector<uint8_t> page;
    test::OggPager(page, 0x5eed).Page(lacing, std::vector<uint8_t>(body, 0), -1, false, false);
    page.resize(page.size() - body);
    return page;
}

TEST(SongDecode, ASongEndingInAPageHeaderLoopsWholePassAfterPass) {
    // Four seconds in 14 KB: a pass of 700 KB, more than is looped from memory, so that every pass is
    // decoded from the file again, from its first sound page; and fewer bytes than a page may claim.
    // The page search holds what the file ends with, waiting for the rest of the page it may begin;
    // a pass begun again is another search, which no bytes of the last pass's end may hold up: a
    // header claiming more than the whole file from its first sound page on would take it all.
    const std::vector<uint8_t> song = test::EncoderSong(4, 44100, 2, 0.4f, true);
    OggLayout layout;
    ASSERT_EQ(ScanOgg(MemoryBytes(song.data(), song.size()), &layout), SongFault::None);
    ASSERT_LT(song.size() - layout.soundPage, size_t(255) * 255 / 2);
    // The song and a header claiming `beyond` bytes more than the file holds from its first sound
    // page on, the header itself included.
    auto endingClaiming = [&](int64_t beyond) {
        for (size_t segments = 1; segments <= 255; segments++) {
            const auto body = static_cast<size_t>(
                static_cast<int64_t>(song.size() - layout.soundPage + 27 + segments) + beyond);
            if ((body + 254) / 255 != segments) continue;
            std::vector<uint8_t> out = song;
            const std::vector<uint8_t> header = PageHeaderClaiming(body);
            out.insert(out.end(), header.begin(), header.end());
            return out;
        }
        ADD_FAILURE() << "no header claims " << beyond << " bytes beyond the file";
        return song;
    };
    auto ending = [&](std::vector<uint8_t> end) {
        std::vector<uint8_t> out = song;
        out.insert(out.end(), end.begin(), end.end());
        return out;
    };
    std::vector<uint8_t> cutInLacing = PageHeaderClaiming(255 * 255);
    cutInLacing.resize(27 + 100);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a header claiming a byte more than the file holds from its first sound page on", endingClaiming(1)},
        {"a header claiming as many bytes as the file holds from its first sound page on", endingClaiming(0)},
        {"a header claiming the most a page can hold", ending(PageHeaderClaiming(255 * 255))},
        {"a header cut inside its lacing values", ending(cutInLacing)},
        {"a capture pattern alone", ending({'O', 'g', 'g', 'S'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectDecodedAsVorbisfileDoes(c.bytes, 3);
    }
}

TEST(SongDecode, VoicesOfOneSongPlayingTogetherEachDecodeItAsVorbisfileDoes) {
    // The voices share libvorbis's picture of the stream, set up once when the song was looked at;
    // each decodes with a state of its own. The second starts as the first is a fifth of the way in.
    const std::vector<uint8_t> song = test::EncoderSong(5, 44100, 2, 0.4f, true);
    const std::vector<char> expected = VorbisfilePass(song);
    ASSERT_FALSE(expected.empty());
    const auto sound = SoundFrom(song, 0);
    ASSERT_NE(sound, nullptr);
    SoundDecoder first(sound), second(sound);
    std::vector<char> heard[2], pcm(8192 * 4);
    for (int read = 0; !first.Ended() || !second.Ended(); read++) {
        for (int v = 0; v < 2; v++) {
            SoundDecoder& decoder = v == 0 ? first : second;
            if (v == 1 && heard[0].size() < expected.size() / 5) continue;
            const int n = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), false);
            heard[v].insert(heard[v].end(), pcm.begin(), pcm.begin() + n);
        }
        ASSERT_LT(read, 1000);
    }
    for (int v = 0; v < 2; v++) {
        SCOPED_TRACE(v == 0 ? "the first voice" : "the second voice");
        EXPECT_TRUE(heard[v] == expected)
            << "the first difference at byte "
            << std::mismatch(heard[v].begin(), heard[v].end(), expected.begin(), expected.end()).first -
                   heard[v].begin();
    }
}

TEST(SongDecode, ASongWithAPageMissingPlaysOnPastTheGap) {
    // Small pages, so that the one missing is a small part of the song.
    const test::VorbisPackets v = test::SplitVorbis(test::EncoderSong(5, 44100, 2, 0.4f, true));
    std::vector<uint8_t> whole;
    test::OggPager pager(whole, 0x5eed);
    test::WriteHeaders(pager, v);
    pager.Packets(v.audio, 256, false, true);
    const std::vector<size_t> pages = test::PageStarts(whole);
    ASSERT_GT(pages.size(), 20u);
    std::vector<uint8_t> holed = whole;
    holed.erase(holed.begin() + static_cast<long>(pages[10]), holed.begin() + static_cast<long>(pages[11]));
    ExpectDecodedAsVorbisfileDoes(holed);
    // Past the gap: nearly all of the song, less the missing page's sound.
    const std::vector<char> once = test::DecodedPass(SoundFrom(holed));
    EXPECT_GT(once.size(), test::DecodedPass(SoundFrom(whole)).size() * 9 / 10);
}

} // namespace
} // namespace vsm
