// Benchmark: a song a player may bring (custom-art/, a custom level's music) in the shapes that
// cost a decoder most for their size, at 1 MB and where it matters 64 MB, beside the floor: an
// ordinary song of the same size, and songs as an encoder writes them (44.1 kHz stereo tone and
// noise at two qualities, 192 kHz noise); then the costliest songs the limits let through (a cover
// of 2.9 MB, 4 MB of comments, junk just under its limit) and codebooks past them, songs of as many
// empty pages and packets as the look takes, the shapes that cost most as they loop (a single
// sample, sound cut away by granule positions, granules that send a seek back page by page,
// packets of the largest block), the longest an encoder writes at 8 and 96 kHz, its densest noise
// made to say 384 kHz, streams written by hand in the shapes no encoder writes that cost most for a
// second of sound (CraftedVorbis.h: a floor of type 0, residues of many stages and long codewords,
// 256 coupling steps, a codebook of 2^18 entries) at 44.1 and 384 kHz, and the tests' hand-made
// songs (tests/platform/songs: residues' tables of 74 MB a voice declared in 7 KB; packets of five
// bytes that cost libvorbis a second or two each).
//
// Every voice is decoded on a thread of its own (OpenALDevice); the game's thread only hands it
// its sound and asks how it goes. So:
// Memory: the bytes the C library's allocator holds (mallinfo2, every thread's arena) for a voice's
// decoder once set up (its state, which the look bounds) and once it has decoded the 0.8 s a queue
// holds in buffers as a voice's thread reads them, beside what the look counted for the state
// (OggLayout::stateBytes, DecoderStateBytes; for a song refused by that count, the count from its
// headers). Runs first, while no other thread allocates.
// Frame calls: what the game's thread pays for a voice that plays the song, looped, on a device
// opened as the game opens it (OpenALDevice::Open, OpenAL Soft's null output: it plays to nothing in
// real time), in frames of the game of 1/60 s slept out on the wall clock: the song cued
// (OpenALDevice::Start, paused), resumed at the end of the first frame (as ResumeChannelAtFrameEnd
// has it), then each frame OpenALDevice::Update and Playing, each timed by the thread's CPU clock
// and the wall clock (a call that waits for the voice's lock waits on the wall clock only); beside
// them the CPU time the process's other threads took a second of sound played (the voice's thread
// and OpenAL's mixer). VSM_SONG_FRAMES frames (6 unless set).
// Stream: ten seconds of sound decoded in buffers of 8192 frames, looping as the music does, the
// thread's CPU time per second of sound, and the share the decoder's own clock judges it by (its
// set-up included; SOUND_COST_SHARE): by the voice's decoder (not for the songs that differ from the
// floor only in their headers), and for songs as an encoder writes them by libvorbisfile's ov_read
// too.
// Look again: the thread's CPU time of a song's next start after its file was touched or had a byte
// changed (the file looked at again), beside a start of the file untouched.
// Open: what is done before the song plays (the file checked, LoadSound: the look, on the game's
// thread; then a decoder set up, on the voice's thread), with the peak resident memory above where
// it started (VmHWM, reset through /proc/self/clear_refs), the file included when it is held. Runs
// last: it sets the allocator to give memory back at once.
#include "BenchProcess.h"
#include "CraftedVorbis.h"
#include "HostileOgg.h"

#include "platform/Audio.h"
#include "platform/ByteSource.h"
#include "platform/Files.h"
#include "platform/Headless.h"
#include "platform/audio/OggScan.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/SetupWalk.h"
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
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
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
    // Headers: the base sound behind large headers, which cost the look but decode as the floor does
    // (not streamed). Encoder: as an encoder writes a song, decoded by libvorbisfile too. Crafted:
    // written by hand in a shape no encoder writes (CraftedVorbis.h). HandMade: the tests' own
    // hand-made songs (tests/platform/songs).
    enum class Kind { Shape, Headers, Encoder, Crafted, HandMade } kind = Kind::Shape;
};

// The most pages and packets the look takes: a song of as many of either as that, the costliest of
// its kind the look walks.
constexpr size_t kPagesOnceMost = vsm::MAX_SONG_PAGES;
constexpr size_t kPacketsOnceMost = vsm::MAX_SONG_PACKETS;

// The bytes of a song's file, as the game's loader reads them; empty when it cannot be read.
std::vector<uint8_t> FileBytes(const std::string& path) {
    return vsm::LoadFileBytes(path, vsm::MAX_SOUND_BYTES).value_or(std::vector<uint8_t>{});
}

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
// encoder writes them; then the crafted shapes and the tests' hand-made songs. The order is the one
// the benchmark had before the songs were decoded on threads (the hand-made songs came after), so
// that a case's number means the same song in both.
const std::vector<BenchSong>& Songs() {
    static const std::vector<BenchSong> songs = [] {
        std::vector<BenchSong> out;
        for (auto [shape, big] : kShapes)
            for (size_t size = 0; size < (big ? 2u : 1u); size++)
                // Eight extra codebooks are enough to show their cost at any file size.
                out.push_back({std::string(vsm::test::ShapeName(shape)) + "_" + kSizeNames[size],
                               [shape, size] { return vsm::test::HostileOgg(shape, kSizes[size], 8); }});
        out.push_back(
            {"EmptyPages_524188", [] { return vsm::test::EmptyPagesSong(kPagesOnceMost - 100, 0); }});
        out.push_back({"EmptyPackets_2096100",
                       [] { return vsm::test::EmptyPagesSong((kPacketsOnceMost - 1000) / 255, 255); }});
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
        // Codebooks past the look's limits (MAX_SONG_CODEBOOK_ENTRIES, _VALUES), refused at the look:
        // one of 2^17 entries of 7 values beside the stream's own, and fifteen of 2^14 entries of 4
        // values. (Each book's entries a power of two: libvorbis refuses a book whose lengths leave
        // codes unused.)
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
        out.push_back(
            {"OneSample_524188_empty_pages", [] { return vsm::test::OneSampleSong(kPagesOnceMost - 100); }});
        out.push_back({"EndOfStreamPages_907KB",
                       [] { return vsm::test::EndOfStreamPagesSong(vsm::test::BaseSound(), 10600); }});
        out.push_back({"EndOfStreamPages_524188", [] {
                           const vsm::test::VorbisPackets silence =
                               vsm::test::SplitVorbis(vsm::test::EncodeOggTone(10, 44100, 2, 440, 0));
                           return vsm::test::EndOfStreamPagesSong(silence, kPagesOnceMost - 100);
                       }});
        out.push_back({"BackwardSeek_1MB", [mb] { return vsm::test::BackwardSeekSong(mb / 27); }});
        out.push_back(
            {"BackwardSeek_523288", [] { return vsm::test::BackwardSeekSong(kPagesOnceMost - 1000); }});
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
        // second of sound (CraftedVorbis.h), at 44.1 kHz (four seconds: more than is looped from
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
        // The tests' hand-made songs: residues' tables of 74 MB a voice declared in 7 KB (refused
        // at the look), packets of five bytes that cost libvorbis a second or two each, and cheap
        // packets but for one of a third of a second every 0.8 s of sound (stopped at its second).
        for (const char* name : {"mr64_s44", "dl13_s48", "edge_s48"})
            out.push_back({std::string("HandMade_") + name,
                           [name] { return FileBytes(std::string(VSM_SONGS_DIR "/") + name + ".ogg"); },
                           BenchSong::Kind::HandMade});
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
// once set it stays for the process, so BM_OpenSong, which sets it, runs last.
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

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the C library's allocator holds for the program, in every thread's arena.
int64_t HeldBytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<int64_t>(m.uordblks + m.hblkhd);
}

// Why the look refuses the song: its fault (None when it takes it) and what is told, kept for the
// run, as SkipWithError keeps the text it is given.
struct Refused {
    vsm::SongFault fault = vsm::SongFault::None;
    std::string text;
};
const Refused& Refusal(int song) {
    static std::vector<Refused> why(Songs().size());
    static std::vector<bool> known(Songs().size());
    const auto i = static_cast<size_t>(song);
    if (!known[i]) {
        known[i] = true;
        std::shared_ptr<const vsm::ByteSource> file =
            vsm::ReadOnlyFile::Open(SongFile(song), vsm::MAX_SOUND_BYTES);
        vsm::OggInfo info;
        if (!vsm::LookAtSound(file, info))
            why[i] = {info.fault,
                      "refused: " + (info.fault != vsm::SongFault::None ? vsm::SongFaultText(info.fault)
                                                                        : "no playable stream")};
    }
    return why[i];
}

// The song, loaded as a level loads its music, once a run (a look at a song of 64 MB takes up to a
// second; BM_OpenSong times it); null when it is refused.
vsm::SoundPtr Loaded(int song) {
    static std::vector<vsm::SoundPtr> sounds(Songs().size());
    static std::vector<bool> loaded(Songs().size());
    const auto i = static_cast<size_t>(song);
    if (!loaded[i]) sounds[i] = vsm::LoadSound(SongFile(song), vsm::SOUND_LOOP);
    loaded[i] = true;
    return sounds[i];
}

// The benchmark's song (Loaded); null, and the benchmark skipped with the reason, when it is refused.
vsm::SoundPtr LoadedSong(benchmark::State& state) {
    const int song = Setup(state);
    vsm::SoundPtr sound = Loaded(song);
    if (!sound) state.SkipWithError(Refusal(song).text.c_str());
    return sound;
}

// What a voice's decoder state of the song holds as its headers declare it (DecoderStateBytes), read
// from the headers themselves, its stream layer's room for packets left out: the look tells it only
// of a song it takes.
uint64_t DeclaredStateBytes(const std::vector<uint8_t>& song) {
    const vsm::test::VorbisPackets v = vsm::test::SplitVorbis(song);
    if (v.id.size() < 30) return 0;
    const vsm::SetupFacts facts = vsm::WalkSetup(
        v.setup.data(), v.setup.size(), vsm::MAX_SONG_CODEBOOK_ENTRIES, vsm::MAX_SONG_CODEBOOK_VALUES);
    if (!facts.whole) return 0;
    return vsm::DecoderStateBytes(facts, v.id[11], long(1) << (v.id[28] >> 4), {});
}

// The frames of a voice's buffer at the rate, as its thread decodes them: 50 ms, at most 4800.
int BufferFrames(int rate) {
    return std::min((rate + 19) / 20, 4800);
}

// A voice's memory beside what the look counted for its decoder state (counted_MB): state_MB the
// decoder once set up over the song's bytes held in memory (libvorbis's state, the stream layer's
// and the decoder's own: what the count bounds, measured as the tests measure it), voice_MB the
// decoder as a voice makes it once it has decoded what a queue holds (a song read from its file
// holds a window of the file's blocks, and a looping song its first pass while it may be short
// enough to loop from memory; its buffer of sound included). A song the look refuses has no voice:
// counted_MB is then, for a song refused for that count, the count from its headers.
void BM_VoiceMemory(benchmark::State& state) {
    const int song = Setup(state);
    QuietOutput quiet;
    const vsm::SoundPtr sound = Loaded(song);
    double counted = 0, stateBytes = 0, voiceBytes = 0;
    if (sound)
        counted = static_cast<double>(sound->content->layout.stateBytes);
    else if (Refusal(song).fault == vsm::SongFault::LargeDecoder)
        counted = static_cast<double>(DeclaredStateBytes(FileBytes(SongFile(song))));
    int stopped = 0;
    for (auto _ : state) {
        if (!sound) continue;
        auto inMemory = std::make_shared<vsm::SoundContent>(*sound->content);
        inMemory->source = std::make_shared<vsm::HeldBytes>(FileBytes(SongFile(song)));
        inMemory->blocks.clear();
        int64_t before = HeldBytes();
        auto decoder = std::make_unique<vsm::SoundDecoder>(inMemory);
        stateBytes = static_cast<double>(HeldBytes() - before);
        decoder.reset();
        inMemory.reset();
        before = HeldBytes();
        decoder = std::make_unique<vsm::SoundDecoder>(sound);
        const int frameBytes = 2 * sound->channels;
        std::vector<char> pcm(static_cast<size_t>(BufferFrames(sound->rate) * frameBytes));
        for (int64_t given = 0; given < vsm::OpenALDevice::QueueFrames(sound->rate) && !decoder->Ended();)
            given += decoder->Read(pcm.data(), static_cast<int>(pcm.size()), true) / frameBytes;
        voiceBytes = static_cast<double>(HeldBytes() - before);
        stopped = static_cast<int>(decoder->Stopped());
        // A costly song's second measure, cut off, holds its memory until it ends: before the next.
        decoder.reset();
        vsm::AwaitSecondMeasures();
    }
    if (!sound) state.SetLabel(Songs()[static_cast<size_t>(song)].label + " (" + Refusal(song).text + ")");
    state.counters["counted_MB"] = counted / (1 << 20);
    state.counters["state_MB"] = stateBytes / (1 << 20);
    state.counters["voice_MB"] = voiceBytes / (1 << 20);
    state.counters["refused"] = sound ? 0 : 1;
    state.counters["stopped"] = stopped;
}

// Up to `frames` frames of sound read by the voice's decoder in buffers of 8192 frames, looping;
// the frames given (fewer when it stops or ends). Not inlined, so that callgrind can count it alone
// (--toggle-collect).
[[gnu::noinline]] int64_t DecodeWithVoiceDecoder(vsm::SoundDecoder& decoder, int64_t frames,
                                                 std::vector<char>& pcm) {
    const int frameBytes = 2 * decoder.Channels();
    int64_t given = 0;
    while (given < frames && !decoder.Ended())
        given += decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true) / frameBytes;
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

// Ten seconds of sound read in buffers of 8192 frames (a voice's thread reads 50 ms at a time, the
// same decoding in smaller pieces); the thread's CPU time per second of sound given (a read may give less
// than a buffer), and the seconds given (the last buffer may go past ten). A song that stops or ends first
// counts what it gave; stopped says why it stopped (SoundStop: 2, its decoding too costly), cpu_s what the
// decoder's own clock counted by then, and cpu_share the share of a core it judged the song by (its set-up
// included).
void BM_StreamSong(benchmark::State& state) {
    QuietOutput quiet;
    const vsm::SoundPtr sound = LoadedSong(state);
    if (!sound) return;
    std::vector<char> pcm(static_cast<size_t>(8192 * 2 * sound->channels));
    double perSecond = 0, soundSeconds = 0, decoderCpu = 0, share = 0;
    int stopped = 0;
    for (auto _ : state) {
        vsm::SoundDecoder decoder(sound);
        const double start = ThreadCpuSeconds();
        const int64_t given = DecodeWithVoiceDecoder(decoder, int64_t(10) * sound->rate, pcm);
        const double spent = ThreadCpuSeconds() - start;
        soundSeconds = static_cast<double>(given) / sound->rate;
        perSecond = given > 0 ? spent / soundSeconds : 0;
        decoderCpu = decoder.CpuSeconds();
        share = decoder.SoundSeconds() > 0 ? decoderCpu / decoder.SoundSeconds() : 0;
        stopped = static_cast<int>(decoder.Stopped());
        // A costly song's second measure, cut off, goes on by itself: it ends before the next pass.
        state.PauseTiming();
        vsm::AwaitSecondMeasures();
        state.ResumeTiming();
    }
    state.counters["ms_per_sound_s"] = perSecond * 1000;
    state.counters["sound_s"] = soundSeconds;
    state.counters["cpu_s"] = decoderCpu;
    state.counters["cpu_share"] = share;
    state.counters["stopped"] = stopped;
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

// The frames of the game a voice is heard for in BM_FrameCalls: VSM_SONG_FRAMES, else a tenth of a
// second's worth, in which a voice's thread fills its queue and looks at it a few times over.
int FramesToPlay() {
    const char* set = std::getenv("VSM_SONG_FRAMES");
    const int frames = set ? std::atoi(set) : 0;
    return frames > 0 ? frames : 6;
}

// The device the game opens, with one voice (OpenAL Soft's null output, which main chooses); skips
// the benchmark when none opens.
struct GameDevice {
    std::unique_ptr<vsm::OpenALDevice> device;
    int voice = -1;
    explicit GameDevice(benchmark::State& state) : device(vsm::OpenALDevice::Open()) {
        if (device) voice = device->CreateVoice();
        if (voice < 0) state.SkipWithError("no OpenAL device opens here");
    }
    // Waits for the voice's thread to come back from a packet that may take seconds, so that it
    // takes no core from the benchmarks after.
    ~GameDevice() {
        if (voice < 0) return;
        device->Stop(voice);
        device->Settle();
    }
    bool Ok() const { return voice >= 0; }
};

// One call of the game's thread, by its thread's CPU clock and the wall clock, in seconds.
struct CallTime {
    double cpu = 0, wall = 0;
};
template <typename Call> CallTime Timed(Call call) {
    const double cpu = ThreadCpuSeconds(), wall = WallSeconds();
    call();
    return {ThreadCpuSeconds() - cpu, WallSeconds() - wall};
}

// The game's thread's calls for a voice that plays the song, looped, frame by frame on the wall
// clock: cue_us and resume_us the start (CPU time; resume_wall_us on the wall clock), then each
// frame's Update and Playing: calls_us their mean CPU time a frame and worst_calls_us the most,
// wall_us the median on the wall clock and worst_wall_us the most (a time slice lost to another
// process is counted there too); again_us the mean CPU time of the same calls made again at once
// (the first, after the frame was slept out, finds the caches cold), clocks_us what reading the two
// clocks costs, around nothing. threads_ms is the CPU time the process's other threads took a
// second of sound (the voice's thread and OpenAL's mixer); stopped_at the frame the voice stopped
// playing in (0: it played every frame), stopped why (SoundStop: 2, its decoding too costly; 1, no
// sound).
void BM_FrameCalls(benchmark::State& state) {
    QuietOutput quiet;
    const vsm::SoundPtr sound = LoadedSong(state);
    if (!sound) return;
    GameDevice game(state);
    if (!game.Ok()) return;
    const int frames = FramesToPlay();
    const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / 60));
    std::vector<CallTime> calls(static_cast<size_t>(frames));
    CallTime cue, resume;
    double again = 0;  // the same calls made again at once
    double clocks = 0; // the clocks' own reading, around nothing
    double others = 0, played = 0;
    int stoppedAt = 0;
    for (auto _ : state) {
        sound->stopped = vsm::SoundStop::None;
        const double process = ProcessCpuSeconds(), own = ThreadCpuSeconds(), begun = WallSeconds();
        auto next = std::chrono::steady_clock::now();
        cue = Timed([&] { game.device->Start(game.voice, sound, true); });
        for (int f = 0; f < frames; f++) {
            next += frame;
            std::this_thread::sleep_until(next);
            // The end of the frame the song was asked in: the frame shown, the voice resumed.
            if (f == 0) resume = Timed([&] { game.device->Resume(game.voice); });
            bool playing = true;
            calls[static_cast<size_t>(f)] = Timed([&] {
                game.device->Update();
                playing = game.device->Playing(game.voice);
            });
            if (!playing && stoppedAt == 0) stoppedAt = f + 1;
            again += Timed([&] {
                         game.device->Update();
                         game.device->Playing(game.voice);
                     }).cpu;
            clocks += Timed([] {}).cpu;
        }
        others = (ProcessCpuSeconds() - process) - (ThreadCpuSeconds() - own);
        played = WallSeconds() - begun;
    }
    std::vector<double> cpu, wall;
    for (const CallTime& c : calls) {
        cpu.push_back(c.cpu);
        wall.push_back(c.wall);
    }
    double sum = 0;
    for (double c : cpu)
        sum += c;
    std::sort(wall.begin(), wall.end());
    state.counters["cue_us"] = cue.cpu * 1e6;
    state.counters["resume_us"] = resume.cpu * 1e6;
    state.counters["resume_wall_us"] = resume.wall * 1e6;
    state.counters["calls_us"] = sum * 1e6 / frames;
    state.counters["again_us"] = again * 1e6 / frames;
    state.counters["clocks_us"] = clocks * 1e6 / frames;
    state.counters["worst_calls_us"] = *std::max_element(cpu.begin(), cpu.end()) * 1e6;
    state.counters["wall_us"] = wall[wall.size() / 2] * 1e6;
    state.counters["worst_wall_us"] = wall.back() * 1e6;
    state.counters["threads_ms"] = others * 1000 / played;
    state.counters["stopped_at"] = stoppedAt;
    state.counters["stopped"] = static_cast<int>(sound->stopped);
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
        // The pages' headers come on top of the sound asked for: asked less them, in the share they
        // take of the ordinary song of 64 MB (made once a run already; its headers' few kilobytes
        // more are inside the margin).
        const double asked = static_cast<double>(kSizes[1]);
        const double made = static_cast<double>(std::filesystem::file_size(SongFile(1)));
        vsm::test::WriteBytes(path, vsm::test::HostileOgg(SongShape::Ordinary,
                                                          static_cast<size_t>(static_cast<double>(s.bytes) *
                                                                              0.999 * asked / made)));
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

// What is done before a song plays: LoadSound (the look, on the game's thread), then a voice's
// decoder set up (on the voice's thread); look_ms and setup_ms the least thread CPU time of each,
// peak_MB the most resident memory above where it started, taken whether the decoder set up.
void BM_OpenSong(benchmark::State& state) {
    const int song = Setup(state, true);
    const std::string& path = SongFile(song);
    const double fileMB = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    double peakMB = 0, look = std::numeric_limits<double>::infinity(), setup = look;
    int taken = 0;
    QuietOutput quiet;
    for (auto _ : state) {
        state.PauseTiming(); // the peak's reset and reading cost as much as the whole RSS
        if (!ResetPeak()) {
            state.SkipWithError("/proc/self/clear_refs cannot be written");
            break;
        }
        const long before = StatusKB("VmRSS");
        state.ResumeTiming();
        {
            const double t0 = ThreadCpuSeconds();
            vsm::SoundPtr sound = vsm::LoadSound(path, vsm::SOUND_LOOP);
            const double t1 = ThreadCpuSeconds();
            taken = 0;
            if (sound) {
                const vsm::SoundDecoder decoder(sound);
                setup = std::min(setup, ThreadCpuSeconds() - t1);
                taken = decoder.Ok() ? 1 : 0;
            }
            look = std::min(look, t1 - t0);
            benchmark::DoNotOptimize(taken);
        }
        state.PauseTiming();
        peakMB = std::max(peakMB, static_cast<double>(StatusKB("VmHWM") - before) / 1024.0);
        state.ResumeTiming();
    }
    if (!taken && !Refusal(song).text.empty())
        state.SetLabel(Songs()[static_cast<size_t>(song)].label + " (" + Refusal(song).text + ")");
    state.counters["look_ms"] = look * 1000;
    state.counters["setup_ms"] = std::isinf(setup) ? 0 : setup * 1000;
    state.counters["peak_MB"] = peakMB;
    state.counters["taken"] = taken;
    state.counters["file_MB"] = fileMB;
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

void StreamCases(benchmark::internal::Benchmark* b) {
    for (int song = 0; song < static_cast<int>(Songs().size()); song++)
        if (Songs()[static_cast<size_t>(song)].kind != BenchSong::Kind::Headers) b->Args({song});
}

void EncoderCases(benchmark::internal::Benchmark* b) {
    for (int song = 0; song < static_cast<int>(Songs().size()); song++)
        if (Songs()[static_cast<size_t>(song)].kind == BenchSong::Kind::Encoder) b->Args({song});
}

// Memory first, while no voice's thread allocates; the open last, as it sets the allocator.
BENCHMARK(BM_VoiceMemory)->Apply(Cases)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FrameCalls)->Apply(Cases)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamSong)->Apply(StreamCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamVorbisfile)->Apply(EncoderCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookAgain)->Apply(LookAgainCases)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenSong)->Apply(Cases)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The frames are timed on the device the game opens, made to play to nothing (OpenAL Soft's
    // null output, as the game's tests run it): no sound card is needed, and nothing is heard.
    setenv("ALSOFT_DRIVERS", "null", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
