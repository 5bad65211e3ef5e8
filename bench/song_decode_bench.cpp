// Benchmark: a song a player may bring (custom-art/, a custom level's music) in the shapes that
// cost a decoder most for their size, at 1 MB and where it matters 64 MB, beside the floor: an
// ordinary song of the same size, and songs as an encoder writes them (44.1 kHz stereo tone and
// noise at two qualities, 192 kHz noise); then the costliest songs the limits let through (empty
// pages, empty packets, junk just under their limits, a cover of 2.9 MB, 4 MB of comments, the
// largest codebooks), the shapes that cost most as they loop (a single sample, sound cut away by
// granule positions, granules that send a seek back page by page, packets of the largest block),
// the longest an encoder writes at 8 and 96 kHz, its densest noise made to say 384 kHz, and streams
// written by hand in the shapes no encoder writes that cost most for a frame of sound
// (CraftedVorbis.h: a floor of type 0, residues of many stages and long codewords, 256 coupling
// steps, a codebook of 2^18 entries), at 44.1 and 384 kHz.
//
// Frames: a voice of an OpenAL loopback device at 44.1 kHz plays the song looped, in frames of the
// game of 1/60 s: a frame's worth of sound mixed (untimed), then OpenALDevice::Update timed with
// the thread's CPU clock; 600 frames, three times over. A frame's cost is the least of its three
// (the same frame does the same work; a time slice lost to another process is not the decoder's);
// worst_frame_ms is the most of those, with what that frame's read was let spend and spent, and
// whether its CPU allowance ended it (clocked).
// Start: the thread's CPU time of OpenALDevice::Start (the decoder's state made from the stream set
// up at load, the queue of 0.8 s read as far as a start may, its buffers uploaded), the least of
// three, beside the decoder's set-up alone.
// Both on a device whose reads are held to CPU time as the game's are (second argument 1) and, for
// the crafted songs and the encoder's noise at 384 kHz, held to their units of work alone (0).
// Stream: ten seconds of sound decoded in buffers of 8192 frames, looping as the music does, the
// thread's CPU time per second of sound: by the voice's decoder (not for the songs that differ
// from the floor only in their headers), and for songs as an encoder writes them by
// libvorbisfile's ov_read too.
// Open: what the game does before the song plays (the file checked, LoadSound, then a decoder set
// up and one read of 8192 frames), with the peak resident memory above where it started (VmHWM,
// reset through /proc/self/clear_refs), the file included when it is held.
// Look again: the thread's CPU time of a song's next start after its file was touched or had a byte
// changed (the file looked at again), beside a start of the file untouched.
#include "BenchProcess.h"
#include "CraftedVorbis.h"
#include "HostileOgg.h"

#include "platform/Audio.h"
#include "platform/Headless.h"
#include "platform/audio/OggScan.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using vsm::bench::QuietOutput;
using vsm::bench::ResetPeak;
using vsm::bench::StatusKB;

using vsm::test::SongShape;

// Every shape at 1 MB, and at 64 MB the floor and the shapes played at 1 MB (a larger file takes
// some past a limit). The others are refused at 1 MB already, where the look stops at the same
// place at any size (the count of comments, the setup header, the second stream, the seventeenth
// false page, the first page inside another), and a file of 64 MB takes seconds to make.
struct ShapeSizes {
    SongShape shape;
    bool big;
};
const ShapeSizes kShapes[] = {
    {SongShape::Ordinary, true},       {SongShape::BigVendor, true},     {SongShape::ManyComments, false},
    {SongShape::HugeCodebooks, false}, {SongShape::EmptyPages, true},    {SongShape::EmptyPackets, true},
    {SongShape::BigPackets, true},     {SongShape::Chained, false},      {SongShape::Multiplexed, false},
    {SongShape::FalsePages, false},    {SongShape::FalsePagesV1, false}, {SongShape::HiddenPages, false},
    {SongShape::Junk, true},
};
// 1 MB, and as near 64 MB as every shape comes while inside the file limit (MAX_SOUND_BYTES).
const size_t kSizes[] = {size_t(1) << 20, (size_t(64) << 20) - (size_t(3) << 19)};
const char* const kSizeNames[] = {"1MB", "64MB"};

struct BenchSong {
    std::string label;
    std::function<std::vector<uint8_t>()> make;
    // Headers: the base sound behind large headers, which cost the load and the start but decode as
    // the floor does (not streamed). Encoder: as an encoder writes a song, decoded by libvorbisfile too.
    // Crafted: written by hand in a shape no encoder writes, played by the device both as the game's
    // (its reads held to CPU time) and by its units of work alone.
    enum class Kind { Shape, Headers, Encoder, Crafted } kind = Kind::Shape;
};

// The base sound (three seconds) behind the headers given.
std::vector<uint8_t> WithHeaders(const vsm::test::VorbisPackets& v) {
    std::vector<uint8_t> out;
    vsm::test::OggPager pager(out, 0x5eed);
    vsm::test::WriteHeaders(pager, v);
    pager.Packets(v.audio, 4096, false, true);
    return out;
}

// Eleven seconds (ten decoded, none looped) of 44.1 kHz or 192 kHz stereo, a tone or white noise
// (the most bytes and work an encoder's song takes for its sound), as the encoder writes it.
BenchSong EncoderSong(int rate, float quality, bool noise) {
    char label[64];
    std::snprintf(label, sizeof label, "Encoder_%gkHz_q%.1f_%s_11s", rate / 1000.0,
                  static_cast<double>(quality), noise ? "noise" : "tone");
    return {label,
            [=] { return vsm::test::EncodeOggTone(11, rate, 2, noise ? 0 : 440, 0.5, quality, noise); },
            BenchSong::Kind::Encoder};
}

// Every shape at 1 MB and some at 64 MB, then the costliest songs the limits let through, beside
// the longest songs an encoder writes at its lowest and highest rates, and everyday songs as an
// encoder writes them.
const std::vector<BenchSong>& Songs() {
    static const std::vector<BenchSong> songs = [] {
        std::vector<BenchSong> out;
        for (auto [shape, big] : kShapes)
            for (size_t size = 0; size < (big ? 2u : 1u); size++)
                // Eight extra codebooks are enough to show their cost at any file size.
                out.push_back({std::string(vsm::test::ShapeName(shape)) + "_" + kSizeNames[size],
                               [shape, size] { return vsm::test::HostileOgg(shape, kSizes[size], 8); }});
        out.push_back(
            {"EmptyPages_at_limit", [] { return vsm::test::EmptyPagesSong(vsm::MAX_SONG_PAGES - 100, 0); }});
        out.push_back({"EmptyPackets_at_limit",
                       [] { return vsm::test::EmptyPagesSong((vsm::MAX_SONG_PACKETS - 1000) / 255, 255); }});
        out.push_back({"Junk_at_limit", [] {
                           return vsm::test::HostileOgg(SongShape::Junk, vsm::MAX_SONG_JUNK_BYTES - 4096);
                       }});
        // A tagged file's picture: one comment of 2.9 MB.
        out.push_back({"Cover_2.9MB",
                       [] {
                           vsm::test::VorbisPackets v = vsm::test::BaseSound();
                           v.comment = vsm::test::CommentHeader(32, 1, (size_t(29) << 20) / 10);
                           return WithHeaders(v);
                       },
                       BenchSong::Kind::Headers});
        // 4096 comments of 1019 bytes: the comment header 4,048 bytes under MAX_SONG_COMMENT_BYTES.
        out.push_back({"Comments_4MB_at_limit",
                       [] {
                           vsm::test::VorbisPackets v = vsm::test::BaseSound();
                           v.comment = vsm::test::CommentHeader(32, vsm::MAX_SONG_COMMENTS, 1019);
                           return WithHeaders(v);
                       },
                       BenchSong::Kind::Headers});
        // The largest codebooks the look takes, their decoding tables built at every start: one of
        // 2^17 entries of 7 values beside the stream's own (under both limits), and the most entries:
        // fifteen of 2^14 entries of 4 values. (Each book's entries a power of two: libvorbis refuses
        // a book whose lengths leave codes unused.)
        for (auto [books, entries, dim] : {std::array<uint32_t, 3>{1, 1u << 17, 7}, {15, 1u << 14, 4}}) {
            const std::string label = "Codebooks_" + (books > 1 ? std::to_string(books) + "x" : "") + "2^" +
                                      std::to_string(std::countr_zero(entries)) + "x" + std::to_string(dim);
            out.push_back({label,
                           [books, entries, dim] {
                               vsm::test::VorbisPackets v = vsm::test::BaseSound();
                               v.setup = vsm::test::SetupWithHugeBooks(v.setup, static_cast<int>(books),
                                                                       entries, dim);
                               return WithHeaders(v);
                           },
                           BenchSong::Kind::Headers});
        }
        const size_t mb = size_t(1) << 20;
        out.push_back({"OneSample", [] { return vsm::test::OneSampleSong(0); }});
        out.push_back({"OneSample_20000_empty_pages", [] { return vsm::test::OneSampleSong(20000); }});
        out.push_back({"OneSample_empty_pages_at_limit",
                       [] { return vsm::test::OneSampleSong(vsm::MAX_SONG_PAGES - 100); }});
        out.push_back({"EndOfStreamPages_907KB",
                       [] { return vsm::test::EndOfStreamPagesSong(vsm::test::BaseSound(), 10600); }});
        out.push_back({"EndOfStreamPages_at_limit", [] {
                           const vsm::test::VorbisPackets silence =
                               vsm::test::SplitVorbis(vsm::test::EncodeOggTone(10, 44100, 2, 440, 0));
                           return vsm::test::EndOfStreamPagesSong(silence, vsm::MAX_SONG_PAGES - 100);
                       }});
        out.push_back({"BackwardSeek_1MB", [mb] { return vsm::test::BackwardSeekSong(mb / 27); }});
        out.push_back({"BackwardSeek_at_limit",
                       [] { return vsm::test::BackwardSeekSong(vsm::MAX_SONG_PAGES - 1000); }});
        for (size_t size : {34 * mb, 63 * mb})
            out.push_back({"Regranuled_" + std::to_string(size / mb) + "MB", [size] {
                               return vsm::test::WithGranules(
                                   vsm::test::HostileOgg(SongShape::Ordinary, size),
                                   [](size_t n, bool last, int64_t old) {
                                       return last ? old : n == 0 ? int64_t(-1000000000) : int64_t(-1);
                                   });
                           }});
        out.push_back({"Granules_all_-1", [mb] {
                           return vsm::test::WithGranules(vsm::test::HostileOgg(SongShape::Ordinary, mb),
                                                          [](size_t, bool, int64_t) { return int64_t(-1); });
                       }});
        out.push_back({"Granules_all_-2^62", [mb] {
                           return vsm::test::WithGranules(
                               vsm::test::HostileOgg(SongShape::Ordinary, mb),
                               [](size_t, bool, int64_t) { return -(int64_t(1) << 62); });
                       }});
        out.push_back({"TinyPackets_8192_1MB", [mb] { return vsm::test::TinyPacketsSong(mb, 13, false); }});
        out.push_back({"CutTinyPackets_8192_1MB", [mb] { return vsm::test::TinyPacketsSong(mb, 13, true); }});
        out.push_back({"Encoder_8kHz_silence_3h",
                       [] { return vsm::test::EncoderSong(3 * 3600, 8000, 1, -0.1f, false); }});
        out.push_back(
            {"Encoder_96kHz_q-0.1_1h", [] { return vsm::test::EncoderSong(3600, 96000, 2, -0.1f, true); }});
        for (float quality : {0.4f, 1.0f})
            for (bool noise : {false, true})
                out.push_back(EncoderSong(44100, quality, noise));
        out.push_back(EncoderSong(192000, 1.0f, true));
        // The same noise, its header made to say 384 kHz (the encoder takes at most 192): the
        // costliest sound for a frame at the fastest rate the game plays.
        out.push_back({"Encoder_384kHz_q1.0_noise_11s",
                       [] {
                           std::vector<uint8_t> song =
                               vsm::test::EncodeOggTone(5.5, 192000, 2, 0, 0.5, 1.0f, true);
                           return vsm::test::WithRate(std::move(song), 384000);
                       },
                       BenchSong::Kind::Encoder});
        // Streams written by hand in the shapes no encoder writes that cost a decoder most for a
        // frame of sound (CraftedVorbis.h), at 44.1 kHz (four seconds: more than is looped from
        // memory) and at 384 kHz.
        using vsm::test::CraftedShape;
        for (CraftedShape shape :
             {CraftedShape::Floor0, CraftedShape::DeepResidue, CraftedShape::Residue3Bits,
              CraftedShape::Residue3Search, CraftedShape::Coupling256, CraftedShape::Coupling256Short,
              CraftedShape::BigCodebook})
            out.push_back({std::string("Crafted_") + vsm::test::CraftedName(shape) + "_44.1kHz",
                           [shape] { return vsm::test::CraftedShapeSong(shape, 44100, 4); },
                           BenchSong::Kind::Crafted});
        for (CraftedShape shape : {CraftedShape::Floor0Residue64, CraftedShape::Residue3Bits,
                                   CraftedShape::Residue3Search, CraftedShape::Coupling256Short})
            out.push_back({std::string("Crafted_") + vsm::test::CraftedName(shape) + "_384kHz",
                           [shape] { return vsm::test::CraftedShapeSong(shape, 384000, 1); },
                           BenchSong::Kind::Crafted});
        return out;
    }();
    return songs;
}

const std::string& Dir() {
    static const std::string dir = [] {
        const std::string d =
            (std::filesystem::temp_directory_path() / ("vsm-song-bench-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("vsm-song-bench-" + std::to_string(getpid())),
                                        ignored);
        });
        return d;
    }();
    return dir;
}

// The song's file, made once a run.
const std::string& SongFile(int song) {
    static std::vector<std::string> paths(Songs().size());
    std::string& path = paths[static_cast<size_t>(song)];
    if (path.empty()) {
        path = Dir() + "/" + Songs()[static_cast<size_t>(song)].label + ".ogg";
        vsm::test::WriteBytes(path, Songs()[static_cast<size_t>(song)].make());
    }
    return path;
}

// memory: the allocator set to give memory back at once, so that a peak measures what was used;
// once set it stays for the process, so the benchmarks that time reads run before.
int Setup(benchmark::State& state, bool memory = false) {
    if (memory) {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
    }
    vsm::UseHeadlessBackend();
    const int song = static_cast<int>(state.range(0));
    state.SetLabel(Songs()[static_cast<size_t>(song)].label);
    return song;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_OpenSong(benchmark::State& state) {
    const std::string& path = SongFile(Setup(state, true));
    const double fileMB = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    double peakMB = 0;
    int played = 0;
    QuietOutput quiet;
    std::vector<char> pcm(8192 * 4);
    for (auto _ : state) {
        state.PauseTiming(); // the peak's reset and reading cost as much as the whole RSS
        if (!ResetPeak()) {
            state.SkipWithError("/proc/self/clear_refs cannot be written");
            break;
        }
        const long before = StatusKB("VmRSS");
        state.ResumeTiming();
        {
            vsm::SoundPtr sound = vsm::LoadSound(path, vsm::SOUND_LOOP);
            int bytes = 0;
            if (sound) {
                vsm::SoundDecoder decoder(sound);
                if (decoder.Ok()) bytes += decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            }
            played = bytes > 0 ? 1 : 0;
            benchmark::DoNotOptimize(bytes);
        }
        state.PauseTiming();
        peakMB = std::max(peakMB, static_cast<double>(StatusKB("VmHWM") - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMB;
    state.counters["plays"] = played;
    state.counters["file_MB"] = fileMB;
}

// The benchmark's song, loaded as a level loads its music; null, and the benchmark skipped, when
// the song is refused.
vsm::SoundPtr LoadedSong(benchmark::State& state) {
    vsm::SoundPtr sound = vsm::LoadSound(SongFile(Setup(state)), vsm::SOUND_LOOP);
    if (!sound) state.SkipWithError("refused");
    return sound;
}

// Up to `frames` frames of sound read by the voice's decoder in buffers of 8192 frames, looping;
// the frames given (fewer when it gives nothing for a thousand reads in a row, or stops). Not
// inlined, so that callgrind can count it alone (--toggle-collect).
[[gnu::noinline]] int64_t DecodeWithVoiceDecoder(vsm::SoundDecoder& decoder, int64_t frames,
                                                 std::vector<char>& pcm) {
    const int frameBytes = 2 * decoder.Channels();
    int64_t given = 0;
    for (int idle = 0; given < frames && idle < 1000 && !decoder.Ended();) {
        const int bytes = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
        given += bytes / frameBytes;
        idle = bytes > 0 ? 0 : idle + 1;
    }
    return given;
}

// The same by libvorbisfile, going back to the start at the end.
[[gnu::noinline]] int64_t DecodeWithVorbisfile(OggVorbis_File& file, int frameBytes, int64_t frames,
                                               std::vector<char>& pcm) {
    int64_t given = 0;
    for (int idle = 0; given < frames && idle < 1000;) {
        int stream = 0;
        const long bytes = ov_read(&file, pcm.data(), static_cast<int>(pcm.size()), 0, 2, 1, &stream);
        if (bytes == 0 && ov_pcm_seek(&file, 0) != 0) break;
        if (bytes > 0) given += bytes / frameBytes;
        idle = bytes > 0 ? 0 : idle + 1;
    }
    return given;
}

// Ten seconds of sound read in buffers of 8192 frames, as a voice reads them; the thread's CPU time
// per second of sound given (a read may give less than a buffer), and the seconds given (the last
// buffer may go past ten). A song that stops or ends first counts what it gave.
void BM_StreamSong(benchmark::State& state) {
    QuietOutput quiet;
    const vsm::SoundPtr sound = LoadedSong(state);
    if (!sound) return;
    std::vector<char> pcm(static_cast<size_t>(8192 * 2 * sound->channels));
    double perSecond = 0, soundSeconds = 0;
    for (auto _ : state) {
        vsm::SoundDecoder decoder(sound);
        const double start = ThreadCpuSeconds();
        const int64_t given = DecodeWithVoiceDecoder(decoder, int64_t(10) * sound->rate, pcm);
        const double spent = ThreadCpuSeconds() - start;
        soundSeconds = static_cast<double>(given) / sound->rate;
        perSecond = given > 0 ? spent / soundSeconds : 0;
    }
    state.counters["ms_per_sound_s"] = perSecond * 1000;
    state.counters["sound_s"] = soundSeconds;
}

// The same by libvorbisfile (ov_read, its file opened with ov_fopen outside the timing), for songs
// as an encoder writes them: what the decoding costs beside the library's own reader.
void BM_StreamVorbisfile(benchmark::State& state) {
    const std::string& path = SongFile(Setup(state));
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        state.SkipWithError("libvorbisfile does not open it");
        return;
    }
    const vorbis_info* info = ov_info(&file, -1);
    const int frameBytes = 2 * info->channels;
    const int64_t frames = int64_t(10) * info->rate;
    std::vector<char> pcm(static_cast<size_t>(8192 * frameBytes));
    double perSecond = 0, soundSeconds = 0;
    for (auto _ : state) {
        ov_pcm_seek(&file, 0);
        const double start = ThreadCpuSeconds();
        const int64_t given = DecodeWithVorbisfile(file, frameBytes, frames, pcm);
        const double spent = ThreadCpuSeconds() - start;
        soundSeconds = static_cast<double>(given) / static_cast<double>(info->rate);
        perSecond = given > 0 ? spent / soundSeconds : 0;
    }
    ov_clear(&file);
    state.counters["ms_per_sound_s"] = perSecond * 1000;
    state.counters["sound_s"] = soundSeconds;
}

constexpr int kOutRate = 44100;
constexpr int kFrameMix = kOutRate / 60; // a frame of the game at 60 a second
constexpr int kFrames = 600;

// A loopback device with one voice, its reads held to CPU time as the game's device holds them
// unless the benchmark's second argument is 0; skips the benchmark when OpenAL has no loopback here.
struct Loopback {
    std::unique_ptr<vsm::OpenALDevice> device;
    int voice = -1;
    explicit Loopback(benchmark::State& state) : device(vsm::OpenALDevice::OpenLoopback(kOutRate)) {
        if (device) voice = device->CreateVoice();
        if (voice < 0) state.SkipWithError("OpenAL has no loopback device here");
        if (device) device->HoldReadsToCpuTime(state.range(1) != 0);
        if (state.range(1) == 0)
            state.SetLabel(Songs()[static_cast<size_t>(state.range(0))].label + " (units alone)");
    }
    bool Ok() const { return voice >= 0; }
};

// What a voice's read took and was let take. bytes: the file's bytes given to the page search, of
// them sound_page those of the page where the sound begins, which is paid apart; checked: bytes
// checksummed at false pages; work: the packets' units. Against the budget (budget_bytes,
// budget_work) count paid_bytes and paid_work, as the decoder counts them; clocked: the read's CPU
// allowance ended it; frames: the frames of sound it gave.
void ReadCounters(benchmark::State& state, const vsm::VoiceRead& read) {
    const vsm::SoundReadCost& cost = read.cost;
    state.counters["bytes"] = static_cast<double>(cost.bytes);
    state.counters["sound_page"] = static_cast<double>(cost.soundPage);
    state.counters["checked"] = static_cast<double>(cost.checked);
    state.counters["work"] = static_cast<double>(cost.work);
    state.counters["paid_bytes"] = static_cast<double>(cost.PaidBytes());
    state.counters["paid_work"] = static_cast<double>(cost.PaidWork());
    state.counters["budget_bytes"] = static_cast<double>(read.budget.bytes);
    state.counters["budget_work"] = static_cast<double>(read.budget.work);
    state.counters["clocked"] = cost.clocked ? 1 : 0;
    state.counters["frames"] = static_cast<double>(read.frames);
}

// The song played by a voice, looped, through frames of the game, three times over: a frame's
// cost is the least of its three, and worst_frame_ms the most of those, with what that frame's
// read took and was let take (ReadCounters). stopped_at is the frame the voice stopped playing in
// (0: it played every frame).
void BM_Frames(benchmark::State& state) {
    QuietOutput quiet;
    const vsm::SoundPtr sound = LoadedSong(state);
    if (!sound) return;
    std::vector<double> cost(kFrames, std::numeric_limits<double>::infinity());
    std::vector<vsm::VoiceRead> reads(kFrames);
    std::vector<int16_t> mix(2 * kFrameMix);
    int stoppedAt = 0;
    Loopback loopback(state);
    if (!loopback.Ok()) return;
    for (auto _ : state) {
        for (int run = 0; run < 3; run++) {
            sound->stopped = vsm::SoundStop::None; // stopped in the run before: played again
            loopback.device->Start(loopback.voice, sound, false);
            stoppedAt = 0;
            for (int frame = 0; frame < kFrames; frame++) {
                loopback.device->RenderLoopback(mix.data(), kFrameMix);
                const double start = ThreadCpuSeconds();
                loopback.device->Update();
                cost[frame] = std::min(cost[frame], ThreadCpuSeconds() - start);
                reads[frame] = loopback.device->LastRead(loopback.voice);
                if (stoppedAt == 0 && !loopback.device->Playing(loopback.voice)) stoppedAt = frame + 1;
            }
        }
    }
    const size_t worst = static_cast<size_t>(std::max_element(cost.begin(), cost.end()) - cost.begin());
    double sum = 0;
    for (double c : cost)
        sum += c;
    state.counters["worst_frame_ms"] = cost[worst] * 1000;
    state.counters["mean_frame_ms"] = sum * 1000 / kFrames;
    ReadCounters(state, reads[worst]);
    state.counters["stopped_at"] = stoppedAt;
}

// A voice's start, three times over: start_ms the least thread CPU
// time of OpenALDevice::Start, setup_ms the least of the decoder's set-up from the headers alone;
// and what the start's read took and was let take (ReadCounters).
void BM_Start(benchmark::State& state) {
    QuietOutput quiet;
    const vsm::SoundPtr sound = LoadedSong(state);
    if (!sound) return;
    double start = std::numeric_limits<double>::infinity(), setup = start;
    vsm::VoiceRead read;
    Loopback loopback(state);
    if (!loopback.Ok()) return;
    for (auto _ : state) {
        for (int run = 0; run < 3; run++) {
            const double t0 = ThreadCpuSeconds();
            auto decoder = std::make_unique<vsm::SoundDecoder>(sound->content);
            setup = std::min(setup, ThreadCpuSeconds() - t0);
            benchmark::DoNotOptimize(decoder->Ok());
            decoder.reset();
            loopback.device->Stop(loopback.voice); // the run before's decoder let go of outside the timing
            sound->stopped = vsm::SoundStop::None;
            const double t1 = ThreadCpuSeconds();
            loopback.device->Start(loopback.voice, sound, false);
            start = std::min(start, ThreadCpuSeconds() - t1);
            read = loopback.device->LastRead(loopback.voice);
        }
    }
    state.counters["start_ms"] = start * 1000;
    state.counters["setup_ms"] = setup * 1000;
    ReadCounters(state, read);
}

// The songs a start looks at again: the ordinary song at 48.7 MB and at 64 MB, the most a song's
// file may hold (MAX_SOUND_BYTES), both read from their file as they play.
struct LookAgainSong {
    const char* label;
    size_t bytes;
};
const LookAgainSong kLookAgainSongs[] = {{"Ordinary_48.7MB", size_t(48.7 * (1 << 20))},
                                         {"Ordinary_64MB", size_t(64) << 20}};
// What is done to the file before the start: nothing; its times set anew (a `touch`); one byte of
// its first block, or of its last, changed in place (its size kept).
enum class FileChange { None, Touch, FirstBlock, LastBlock };
const char* const kFileChangeNames[] = {"untouched", "touched", "first_block_changed", "last_block_changed"};

// The song's file, made once a run, no larger than MAX_SOUND_BYTES.
const std::string& LookAgainFile(int song) {
    static std::string paths[std::size(kLookAgainSongs)];
    std::string& path = paths[static_cast<size_t>(song)];
    if (path.empty()) {
        const LookAgainSong& s = kLookAgainSongs[static_cast<size_t>(song)];
        path = Dir() + "/LookAgain_" + s.label + ".ogg";
        // The pages' headers come on top of the sound asked for: asked again, less them.
        std::vector<uint8_t> bytes = vsm::test::HostileOgg(SongShape::Ordinary, s.bytes);
        bytes = vsm::test::HostileOgg(
            SongShape::Ordinary,
            static_cast<size_t>(static_cast<double>(s.bytes) * 0.999 * static_cast<double>(s.bytes) /
                                static_cast<double>(bytes.size())));
        vsm::test::WriteBytes(path, bytes);
    }
    return path;
}

// A song's start (CueSound, which looks at its file again, then StopChannel) after its file was
// changed as the case says, outside the timing: start_ms the least thread CPU time of five starts,
// each after its own change (a byte changed is changed back the next time: a change again).
void BM_LookAgain(benchmark::State& state) {
    const int song = static_cast<int>(state.range(0));
    const auto change = static_cast<FileChange>(state.range(1));
    vsm::UseHeadlessBackend();
    state.SetLabel(std::string(kLookAgainSongs[static_cast<size_t>(song)].label) + "_" +
                   kFileChangeNames[static_cast<size_t>(change)]);
    const std::string& path = LookAgainFile(song);
    QuietOutput quiet;
    const vsm::SoundPtr sound = vsm::LoadSound(path, vsm::SOUND_LOOP);
    if (!sound) {
        state.SkipWithError("refused");
        return;
    }
    const uint64_t size = std::filesystem::file_size(path);
    double least = std::numeric_limits<double>::infinity();
    bool plays = true;
    for (auto _ : state) {
        for (int run = 0; run < 5; run++) {
            if (change == FileChange::Touch) {
                const timespec when{1000000000 + run, 0};
                const timespec times[2] = {when, when};
                utimensat(AT_FDCWD, path.c_str(), times, 0);
            } else if (change != FileChange::None) {
                const uint64_t at = change == FileChange::FirstBlock ? 8192 : size - 100;
                const int fd = open(path.c_str(), O_RDWR);
                uint8_t byte = 0;
                if (fd < 0 || pread(fd, &byte, 1, static_cast<off_t>(at)) != 1) {
                    state.SkipWithError("the song's file cannot be changed");
                    break;
                }
                byte ^= 1;
                if (pwrite(fd, &byte, 1, static_cast<off_t>(at)) != 1) state.SkipWithError("not written");
                close(fd);
            }
            const double t0 = ThreadCpuSeconds();
            const vsm::ChannelPtr channel = vsm::CueSound(sound);
            least = std::min(least, ThreadCpuSeconds() - t0);
            vsm::StopChannel(channel);
            plays = plays && sound->Playable();
        }
    }
    state.counters["start_ms"] = least * 1000;
    state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
    state.counters["plays"] = plays ? 1 : 0;
}

void LookAgainCases(benchmark::internal::Benchmark* b) {
    for (int song = 0; song < static_cast<int>(std::size(kLookAgainSongs)); song++)
        for (int change = 0; change < static_cast<int>(std::size(kFileChangeNames)); change++)
            b->Args({song, change});
}

void Cases(benchmark::internal::Benchmark* b) {
    for (int song = 0; song < static_cast<int>(Songs().size()); song++)
        b->Args({song});
}

// Every song on a device held to CPU time, and by their units alone the crafted ones and those an
// encoder writes whose reads the clock may end (above 192 kHz).
void DeviceCases(benchmark::internal::Benchmark* b) {
    for (int song = 0; song < static_cast<int>(Songs().size()); song++) {
        b->Args({song, 1});
        const BenchSong& s = Songs()[static_cast<size_t>(song)];
        if (s.kind == BenchSong::Kind::Crafted || s.label.find("384kHz") != std::string::npos)
            b->Args({song, 0});
    }
}

void StreamCases(benchmark::internal::Benchmark* b) {
    for (int song = 0; song < static_cast<int>(Songs().size()); song++)
        if (Songs()[static_cast<size_t>(song)].kind != BenchSong::Kind::Headers) b->Args({song});
}

void EncoderCases(benchmark::internal::Benchmark* b) {
    for (int song = 0; song < static_cast<int>(Songs().size()); song++)
        if (Songs()[static_cast<size_t>(song)].kind == BenchSong::Kind::Encoder) b->Args({song});
}

BENCHMARK(BM_Frames)->Apply(DeviceCases)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Start)->Apply(DeviceCases)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamSong)->Apply(StreamCases)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_StreamVorbisfile)->Apply(EncoderCases)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_LookAgain)->Apply(LookAgainCases)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenSong)->Apply(Cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);

} // namespace

BENCHMARK_MAIN();
