// SoundDecoder: libogg's page search and stream layer and libvorbis's synthesis, driven as the
// libraries' own decoding example drives them, so that the decoder reads nothing but the bytes that
// were looked at, loops to exactly where its first pass began, and measures what its work costs.
#include "SoundDecoder.h"

#include "../ByteSource.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>

namespace vsm {

namespace {

// A file read as it plays is read, and fingerprinted when it is looked at, in blocks of this size.
constexpr size_t kBlockBytes = size_t(16) << 10;
// The blocks a voice holds: the page search may be up to a page behind what it was given.
constexpr size_t kHeldBlocks = 8;
// The bytes given to the page search at a time.
constexpr size_t kFeedBytes = 4096;
// A looping sound whose whole pass decodes to at most this much is kept decoded and looped from
// memory: at 44.1 kHz stereo, three seconds. A song of a single sample then costs nothing a loop.
constexpr size_t kLoopFromMemoryBytes = size_t(512) << 10;
// A fingerprint of a block of the file: four lanes of eight-byte words, each step of a lane a
// bijection of its state, so that a change of any one word always changes it.
uint64_t Fingerprint(const uint8_t* p, size_t n) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::array<uint64_t, 4> lane = {n, 0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull};
    auto step = [&](uint64_t& h, uint64_t w) {
        h = (h ^ w) * kMul;
        h ^= h >> 31;
    };
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (size_t l = 0; l < 4; l++) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * l, 8);
            step(lane[l], w);
        }
    for (size_t l = 0; i < n; i++, l = (l + 1) % 4)
        step(lane[l], p[i]);
    uint64_t h = 0;
    for (uint64_t v : lane)
        step(h, v);
    return h;
}

// Reads the file's blocks from block `first` on, a few at a time, and gives visit each one's index
// and fingerprint, until it returns false; false then, or when the file could not be read whole.
template <typename Visit> bool EachBlock(const ByteSource& source, size_t first, Visit visit) {
    const uint64_t size = source.Size();
    std::vector<uint8_t> buffer(32 * kBlockBytes);
    for (uint64_t at = first * kBlockBytes; at < size;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - at));
        if (source.ReadAt(at, buffer.data(), n) != n) return false;
        for (size_t b = 0; b < n; b += kBlockBytes)
            if (!visit(static_cast<size_t>((at + b) / kBlockBytes),
                       Fingerprint(buffer.data() + b, std::min(kBlockBytes, n - b))))
                return false;
        at += n;
    }
    return true;
}

size_t BlockCount(uint64_t size) {
    return static_cast<size_t>((size + kBlockBytes - 1) / kBlockBytes);
}

// A file as the look reads it, fingerprinting each block the first time a read holds it whole, in
// order: the look reads the file from its start to its end, a window at a time, each window
// beginning inside the one before, so that it and the fingerprints take one pass over the file.
class FingerprintedReads final : public ByteSource {
  public:
    explicit FingerprintedReads(const ByteSource& source)
        : source_(source), prints_(BlockCount(source.Size())) {}
    uint64_t Size() const override { return source_.Size(); }
    bool Changed() const override { return source_.Changed(); }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override {
        const size_t got = source_.ReadAt(offset, out, n);
        const uint64_t end = offset + got;
        for (; next_ < prints_.size(); next_++) {
            const uint64_t from = next_ * kBlockBytes;
            const size_t length = static_cast<size_t>(std::min<uint64_t>(kBlockBytes, Size() - from));
            if (from < offset || from + length > end) break;
            prints_[next_] = Fingerprint(static_cast<const uint8_t*>(out) + (from - offset), length);
        }
        return got;
    }
    // Every block's fingerprint, those no read held whole in their turn read for it now; empty
    // when the file could not be read whole.
    std::vector<uint64_t> Finish() {
        if (!EachBlock(source_, next_, [&](size_t block, uint64_t print) {
                prints_[block] = print;
                return true;
            }))
            return {};
        return std::move(prints_);
    }

  private:
    const ByteSource& source_;
    mutable std::vector<uint64_t> prints_;
    mutable size_t next_ = 0; // the first block not fingerprinted
};

// The sound's bytes as the page search is given them: from memory, or a file's blocks read whole
// and each checked against its fingerprint before any of it is used.
class SoundBytes {
  public:
    void Use(const SoundContent& content) {
        source_ = content.source.get();
        data_ = source_->Data();
        blocks_ = &content.blocks;
        size_ = source_->Size();
        if (!data_) held_.assign(kHeldBlocks * kBlockBytes, 0);
    }
    uint64_t Size() const { return size_; }
    bool Changed() const { return changed_; }
    // The block the last Copy read from the file (its number + 1), 0 when it read none.
    uint64_t LastRead() const { return lastRead_; }

    // Reads the block again from the file, past the held one, and fingerprints it, as Copy read it:
    // the same work, for a second measure of it. Changes nothing held.
    void ReadAgain(uint64_t index) const {
        const uint64_t from = index * kBlockBytes;
        if (from >= size_) return;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlockBytes, size_ - from));
        std::vector<uint8_t> again(n);
        if (source_->ReadAt(from, again.data(), n) == n) (void)Fingerprint(again.data(), n);
    }

    // Up to n bytes from pos as held in memory, never read from the file; fewer where what is held
    // ends.
    size_t Held(uint64_t pos, uint8_t* out, size_t n) const {
        n = static_cast<size_t>(std::min<uint64_t>(n, size_ - std::min(pos, size_)));
        if (data_) {
            std::memcpy(out, data_ + pos, n);
            return n;
        }
        const uint64_t index = pos / kBlockBytes;
        const size_t slot = static_cast<size_t>(index % kHeldBlocks);
        if (heldIndex_[slot] != index + 1) return 0;
        n = std::min<size_t>(n, kBlockBytes - pos % kBlockBytes);
        std::memcpy(out, held_.data() + slot * kBlockBytes + pos % kBlockBytes, n);
        return n;
    }

    // Copies up to n bytes from pos (fewer only where a block ends or the file does); 0 when the
    // file no longer holds what was looked at.
    size_t Copy(uint64_t pos, uint8_t* out, size_t n) {
        lastRead_ = 0;
        n = static_cast<size_t>(std::min<uint64_t>(n, size_ - std::min(pos, size_)));
        if (data_) return source_->ReadAt(pos, out, n);
        const uint8_t* block = Block(pos / kBlockBytes);
        if (!block) return 0;
        n = std::min<size_t>(n, kBlockBytes - pos % kBlockBytes);
        std::memcpy(out, block + pos % kBlockBytes, n);
        return n;
    }

    // Whether a capture pattern begins at pos. Asked at every step of the page search, a byte at a
    // time through junk: the bytes are looked at where they are held.
    bool CaptureAt(uint64_t pos) {
        static const uint8_t kCapture[4] = {'O', 'g', 'g', 'S'};
        if (pos + 4 > size_) return false;
        if (data_) return std::memcmp(data_ + pos, kCapture, 4) == 0;
        const size_t at = static_cast<size_t>(pos % kBlockBytes);
        if (at + 4 <= kBlockBytes) {
            const uint8_t* block = Block(pos / kBlockBytes);
            return block && std::memcmp(block + at, kCapture, 4) == 0;
        }
        uint8_t bytes[4];
        for (size_t i = 0; i < 4; i++)
            if (Copy(pos + i, bytes + i, 1) != 1) return false;
        return std::memcmp(bytes, kCapture, 4) == 0;
    }

  private:
    // The block, read and checked when it is not held; null when it no longer matches.
    const uint8_t* Block(uint64_t index) {
        const size_t slot = static_cast<size_t>(index % kHeldBlocks);
        uint8_t* at = held_.data() + slot * kBlockBytes;
        if (heldIndex_[slot] == index + 1) return at;
        heldIndex_[slot] = 0;
        const uint64_t from = index * kBlockBytes;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlockBytes, size_ - from));
        if (changed_ || index >= blocks_->size() || source_->ReadAt(from, at, n) != n ||
            Fingerprint(at, n) != (*blocks_)[index]) {
            changed_ = true;
            return nullptr;
        }
        heldIndex_[slot] = index + 1;
        lastRead_ = index + 1;
        return at;
    }

    const ByteSource* source_ = nullptr;
    const uint8_t* data_ = nullptr;
    const std::vector<uint64_t>* blocks_ = nullptr;
    uint64_t size_ = 0;
    std::vector<uint8_t> held_;
    std::array<uint64_t, kHeldBlocks> heldIndex_{}; // each slot's block number + 1; 0 when empty
    bool changed_ = false;
    uint64_t lastRead_ = 0;
};

bool PlayableLayout(const vorbis_info& vi) {
    return vi.channels >= 1 && vi.channels <= 2 && vi.rate > 0 && vi.rate <= MAX_SONG_RATE;
}

enum class OpenResult { Ok, NotVorbis, Unplayable };

} // namespace

// libvorbis's picture of a stream, read from its identification and setup headers once, when the
// song is looked at, and shared by the song's voices. The comment header it wants between them is
// given an empty one: a voice has no use for the comments. The first decoder state made from it builds
// the codebooks' decoding tables into it, and every state after that finds them there: a voice's
// start builds none (a song's largest take milliseconds).
struct VorbisStream {
    vorbis_info info;
    vorbis_comment comment;
    VorbisStream() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~VorbisStream() {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    OpenResult Open(const OggLayout& layout) {
        static const uint8_t kEmptyComments[] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};
        auto header = [&](const uint8_t* bytes, size_t size, int number) {
            ogg_packet packet{};
            packet.packet = const_cast<unsigned char*>(bytes);
            packet.bytes = static_cast<long>(size);
            packet.b_o_s = number == 0;
            packet.packetno = number;
            return vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
        };
        if (layout.id.empty() || !header(layout.id.data(), layout.id.size(), 0)) return OpenResult::NotVorbis;
        if (!PlayableLayout(info)) return OpenResult::Unplayable;
        if (!header(kEmptyComments, sizeof kEmptyComments, 1) ||
            !header(layout.setup.data(), layout.setup.size(), 2))
            return OpenResult::NotVorbis;
        return OpenResult::Ok;
    }
};

namespace {

// One decoder's state over a shared stream: its own synthesis and block.
class VorbisState {
  public:
    explicit VorbisState(std::shared_ptr<VorbisStream> stream) : stream_(std::move(stream)) {}
    ~VorbisState() {
        if (block_) vorbis_block_clear(&blockState_);
        if (dsp_) vorbis_dsp_clear(&dspState_);
    }
    VorbisState(const VorbisState&) = delete;
    VorbisState& operator=(const VorbisState&) = delete;

    // False when libvorbis cannot decode the stream's setup.
    bool Open() {
        if (vorbis_synthesis_init(&dspState_, &stream_->info) != 0) return false;
        dsp_ = true;
        if (vorbis_block_init(&dspState_, &blockState_) != 0) return false;
        block_ = true;
        return true;
    }

    vorbis_info& Info() { return stream_->info; }
    const std::shared_ptr<VorbisStream>& Stream() const { return stream_; }
    vorbis_dsp_state& Dsp() { return dspState_; }
    vorbis_block& Block() { return blockState_; }

  private:
    std::shared_ptr<VorbisStream> stream_;
    vorbis_dsp_state dspState_{};
    vorbis_block blockState_{};
    bool dsp_ = false, block_ = false;
};

// A stream libvorbis decodes, from the layout's headers, and why not when it is none: its decoding
// tables built, by a first state.
std::shared_ptr<VorbisStream> OpenStream(const OggLayout& layout, OpenResult& result) {
    auto stream = std::make_shared<VorbisStream>();
    result = stream->Open(layout);
    if (result != OpenResult::Ok) return stream;
    // A state the look could not count is memory no voice can bound.
    if (layout.stateBytes == 0) {
        result = OpenResult::NotVorbis;
        return stream;
    }
    if (!VorbisState(stream).Open()) result = OpenResult::NotVorbis;
    return stream;
}

// The thread's CPU time, in nanoseconds. A system call: about a microsecond and a half here, longer
// than the stream layer takes to pass over an empty page.
int64_t ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The monotonic clock, in nanoseconds: read without a system call, in a few tens of nanoseconds. A
// thread's CPU time never runs ahead of it.
int64_t WallNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// After a step of decoding, the thread's CPU time is read only once the wall clock has moved this
// far since it was last read (or half the credit left, if that is less): until then the steps cannot
// have spent the credit. A song of half a million empty pages is walked in some 40 ms, and would take
// ten times that with the CPU clock read at every page; one of two million empty packets, more.
constexpr int64_t kCpuReadEveryNs = 1000000;

// Samples as 16-bit integers, rounded to the nearest (ties to even, as the FPU rounds) and clamped.
inline int16_t ToSample(float v) {
    v *= 32768.f;
    if (!(v > -32768.f)) return v != v ? 0 : -32768; // also NaN, as silence
    if (v >= 32767.f) return 32767;
#if defined(__SSE__)
    return static_cast<int16_t>(_mm_cvtss_si32(_mm_set_ss(v)));
#else
    return static_cast<int16_t>(std::lrintf(v));
#endif
}

} // namespace

std::shared_ptr<const SoundContent> LookAtSound(std::shared_ptr<const ByteSource> source, OggInfo& info) {
    info = {};
    if (!source) return nullptr;
    auto content = std::make_shared<SoundContent>();
    // A file read as it plays is fingerprinted in the same pass as the look reads it.
    std::optional<FingerprintedReads> file;
    if (!source->Data()) file.emplace(*source);
    info.fault = ScanOgg(file ? static_cast<const ByteSource&>(*file) : *source, &content->layout);
    if (info.fault != SongFault::None) return nullptr;
    OpenResult opened = OpenResult::NotVorbis;
    std::shared_ptr<VorbisStream> stream = OpenStream(content->layout, opened);
    switch (opened) {
    case OpenResult::Ok:
        break;
    case OpenResult::Unplayable:
        if (stream->info.rate > MAX_SONG_RATE) info.fault = SongFault::Rate;
        return nullptr;
    case OpenResult::NotVorbis:
        return nullptr;
    }
    info.channels = stream->info.channels;
    info.rate = static_cast<int>(stream->info.rate);
    info.durationMs = static_cast<double>(content->layout.lastGranule) * 1000.0 / info.rate;
    if (file) {
        content->blocks = file->Finish();
        // Changed while it was looked at: what was looked at is not what would be played.
        if (content->blocks.empty() || source->Changed()) {
            info.fault = SongFault::ChangedWhileRead;
            return nullptr;
        }
    }
    content->source = std::move(source);
    content->vorbis = std::move(stream);
    return content;
}

bool SameBytes(const SoundContent& content, const ByteSource& source) {
    if (content.blocks.empty() || content.blocks.size() != BlockCount(source.Size())) return false;
    return EachBlock(source, 0, [&](size_t block, uint64_t print) { return print == content.blocks[block]; });
}

const char* SoundStopText(SoundStop stop) {
    switch (stop) {
    case SoundStop::None:
        return "";
    case SoundStop::NoSound:
        return "it gives no sound";
    case SoundStop::Costly:
        return "decoding it takes over a fifth of a processor core";
    case SoundStop::FileChanged:
        return "its file was changed while it played";
    }
    return "";
}

struct SoundDecoder::Impl {
    std::shared_ptr<const SoundContent> content;
    SoundBytes bytes;
    std::unique_ptr<VorbisState> vorbis;
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    bool oggReady = false;
    bool open = false;
    int channels = 0;
    int rate = 0;
    int frameBytes = 0;

    int skipLeft = 0; // packets still to pass over before the first sound of a pass
    uint64_t pos = 0; // the next byte to give the page search

    bool ended = false;
    SoundStop stopped = SoundStop::None;
    uint64_t passFrames = 0;
    // The first pass of a looping sound, kept while it fits; once the pass has ended inside it,
    // the sound is played from here and the stream is closed. Dropped by a swap with an empty one:
    // assigning {} empties it and keeps its room of 512 KB.
    std::vector<char> pass;
    bool keepingPass = true;
    bool fromMemory = false;
    size_t memoryAt = 0;
    // The thread's CPU time the decoder took, and the frames of sound it gave. `clockFrom` is when the
    // work going on began, on the thread's CPU clock and (`wallFrom`) on the wall clock.
    int64_t cpuNs = 0, clockFrom = 0, wallFrom = 0;
    uint64_t frames = 0;
    // The CPU time its decoding may still take, in nanoseconds: full at the start, earned by the sound
    // given, at most what the queue's length earns (SOUND_COST_SHARE, SOUND_QUEUE_SECONDS).
    double creditNs = kCreditMostNs;
    static constexpr double kCreditMostNs = SOUND_COST_SHARE * SOUND_QUEUE_SECONDS * 1e9;
    // The last piece of work since the CPU clock was read, to be done again when the stretch
    // overspends the credit, and when it began and ended on the wall clock (`wallStep` is the last
    // reading of it, where the next piece of work begins).
    enum class Work { None, SetUp, Taken, Packet, Search, Convert };
    Work last = Work::None;
    int64_t lastFrom = 0, lastTo = 0, wallStep = 0;
    ogg_packet lastPacket{}; // libogg's memory, which holds until the next ogg_stream_* call
    uint64_t searchFrom = 0, searchTo = 0, searchRead = 0; // the bytes walked, the block read (+ 1)
    float** lastPcm = nullptr;
    char* lastOut = nullptr;
    int lastFrames = 0;
    // Where the page search stands in the file: the first byte it has not yet passed or returned.
    uint64_t syncAt = 0;

    ~Impl() {
        if (oggReady) {
            ogg_stream_clear(&stream);
            ogg_sync_clear(&sync);
        }
    }

    void Stop(SoundStop why) {
        stopped = why;
        ended = true;
        std::vector<char>().swap(pass);
    }

    // Back to where the page that ends the setup header begins: the packets it gives after the
    // headers' are the first sound, on every pass alike.
    void Restart() {
        pos = content->layout.soundPage;
        syncAt = pos;
        skipLeft = content->layout.soundSkip;
        ogg_sync_reset(&sync);
        ogg_stream_reset(&stream);
        vorbis_synthesis_restart(&vorbis->Dsp());
        passFrames = 0;
    }

    int FromMemory(char* out, int maxBytes) {
        if (pass.empty()) return 0;
        Gave(static_cast<uint64_t>(maxBytes / frameBytes));
        int done = 0;
        while (done < maxBytes) {
            const size_t n = std::min(pass.size() - memoryAt, static_cast<size_t>(maxBytes - done));
            std::memcpy(out + done, pass.data() + memoryAt, n);
            done += static_cast<int>(n);
            memoryAt = (memoryAt + n) % pass.size();
        }
        return done;
    }

    void Keep(const char* pcm, size_t n) {
        if (!keepingPass) return;
        if (pass.size() + n > kLoopFromMemoryBytes) {
            keepingPass = false;
            std::vector<char>().swap(pass);
            return;
        }
        // Its whole room at once: growing it would copy what it holds, inside a read.
        if (pass.capacity() < kLoopFromMemoryBytes) pass.reserve(kLoopFromMemoryBytes);
        pass.insert(pass.end(), pcm, pcm + n);
    }

    void Convert(float** pcm, char* out, int frames) const {
        auto* samples = reinterpret_cast<int16_t*>(out);
        for (int c = 0; c < channels; c++) {
            const float* from = pcm[c];
            int16_t* to = samples + c;
            for (int i = 0; i < frames; i++, to += channels)
                *to = ToSample(from[i]);
        }
    }

    // Moves up to `room` frames of decoded sound into out, charging what the steps before it took
    // (the conversion the last of them) before the sound earns credit; the frames moved, 0 when
    // there were none or the charge stopped the sound.
    int TakePcm(char* out, int room) {
        float** pcm = nullptr;
        const int have = vorbis_synthesis_pcmout(&vorbis->Dsp(), &pcm);
        const int frames = std::min(have, room);
        if (frames <= 0) return 0;
        Began(Work::Convert, WallNs());
        Convert(pcm, out, frames);
        lastPcm = pcm, lastOut = out, lastFrames = frames;
        lastTo = WallNs();
        // libvorbis's samples hold until they are read: the conversion can be done again.
        if (OverCost()) return 0;
        vorbis_synthesis_read(&vorbis->Dsp(), frames);
        return frames;
    }

    enum class Step { Went, Packet, PassEnded, Changed, Failed };

    // One step of decoding when no sound is waiting: a packet taken, a page given to the stream,
    // or bytes given to the page search.
    Step Next() {
        ogg_packet packet;
        const int peeked = ogg_stream_packetpeek(&stream, &packet);
        if (peeked != 0) {
            const bool skip = skipLeft > 0;
            if (skip) skipLeft--;
            Began(Work::Taken, wallStep);
            // A gap where pages are missing is told once, by the look that met it, and passed
            // over: decoding goes on after it. libogg's peek passes over a gap as its packetout
            // does, though its documentation says so of packetout alone: so the stream is peeked
            // again, and the gap taken out when it is still there. (No second gap can wait behind
            // it: a page gives the stream at most one, and the next page is given only once the
            // packets before it are taken.)
            if (peeked < 0) {
                if (ogg_stream_packetpeek(&stream, nullptr) < 0) ogg_stream_packetout(&stream, &packet);
                return Step::Went;
            }
            ogg_stream_packetout(&stream, &packet);
            if (!skip) {
                last = Work::Packet;
                lastPacket = packet;
                if (vorbis_synthesis(&vorbis->Block(), &packet) == 0)
                    vorbis_synthesis_blockin(&vorbis->Dsp(), &vorbis->Block());
            }
            return Step::Packet;
        }
        Began(Work::Search, wallStep);
        searchFrom = syncAt;
        searchTo = pos;
        searchRead = 0;
        // The page search, over what it holds; bytes that are no page are stepped over here, a
        // capture pattern's first letter at a time through junk.
        for (;;) {
            ogg_page page;
            const long step = ogg_sync_pageseek(&sync, &page);
            syncAt += static_cast<uint64_t>(step < 0 ? -step : step);
            if (step > 0) {
                // A page of another stream or version is refused by the stream layer, and passed over.
                ogg_stream_pagein(&stream, &page);
                return Step::Went;
            }
            if (step == 0) break;
        }
        if (pos >= bytes.Size()) return Step::PassEnded;
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(kFeedBytes));
        if (!buffer) return Step::Failed;
        const size_t n = bytes.Copy(pos, reinterpret_cast<uint8_t*>(buffer), kFeedBytes);
        searchRead = bytes.LastRead();
        if (n == 0) return Step::Changed; // cut short, or other bytes than were looked at
        ogg_sync_wrote(&sync, static_cast<long>(n));
        pos += n;
        searchTo = pos;
        return Step::Went;
    }

    void Began(Work work, int64_t wall) {
        last = work;
        lastFrom = wall;
    }

    // Does the last piece of work again, changing nothing the decoder holds: the packet synthesized
    // into a block of its own, made for it and cleared (libvorbis's state changes only when a block
    // is taken in); the block the page search read, read from the file again, and the bytes it
    // walked walked by a page search of its own; the decoder's state made anew, the old one cleared
    // first; the samples converted again. False when the state could not be made anew.
    bool DoAgain() {
        switch (last) {
        case Work::None:
        case Work::Taken:
            return true;
        case Work::SetUp: {
            std::shared_ptr<VorbisStream> stream = vorbis->Stream();
            vorbis.reset();
            vorbis = std::make_unique<VorbisState>(std::move(stream));
            return vorbis->Open();
        }
        case Work::Packet: {
            vorbis_block block{};
            if (vorbis_block_init(&vorbis->Dsp(), &block) != 0) return true;
            vorbis_synthesis(&block, &lastPacket);
            vorbis_block_clear(&block);
            return true;
        }
        case Work::Search: {
            if (searchRead != 0) bytes.ReadAgain(searchRead - 1);
            ogg_sync_state walk{};
            ogg_sync_init(&walk);
            for (uint64_t at = searchFrom; at < searchTo;) {
                char* buffer = ogg_sync_buffer(&walk, static_cast<long>(kFeedBytes));
                const size_t n = buffer ? bytes.Held(at, reinterpret_cast<uint8_t*>(buffer), kFeedBytes) : 0;
                if (n == 0) break;
                ogg_sync_wrote(&walk, static_cast<long>(n));
                at += n;
                ogg_page page;
                while (ogg_sync_pageseek(&walk, &page) != 0) {
                }
            }
            ogg_sync_clear(&walk);
            return true;
        }
        case Work::Convert:
            Convert(lastPcm, lastOut, lastFrames);
            return true;
        }
        return true;
    }

    // Counts frames of sound given, and the credit they earn.
    void Gave(uint64_t n) {
        frames += n;
        creditNs = std::min(kCreditMostNs, creditNs + SOUND_COST_SHARE * static_cast<double>(n) / rate * 1e9);
    }

    // Charges the CPU time taken since clockFrom to the credit; true when it stopped the sound. One
    // reading of the clock decides nothing: a stretch that overspends the credit is measured again,
    // the work before its last piece by the wall clock (CPU time never runs ahead of it, and the
    // clock was not read over it because it took under kCpuReadEveryNs), the last piece by doing it
    // again on this thread. It is charged the smaller measure, and the sound stopped when that
    // still overspends: a host's stall charged to the thread does not come back when the work is
    // done again, a costly packet does. The second measure's own time is not charged.
    bool OverCost() {
        const int64_t now = ThreadCpuNs();
        int64_t charge = now - clockFrom;
        bool remade = true;
        if (static_cast<double>(charge) > creditNs) {
            const int64_t wall = WallNs();
            const int64_t around = (wall - wallFrom) - (last == Work::None ? 0 : lastTo - lastFrom);
            const int64_t from = ThreadCpuNs();
            remade = DoAgain();
            charge = std::min(charge, std::max<int64_t>(around, 0) + ThreadCpuNs() - from);
        }
        cpuNs += charge;
        creditNs -= static_cast<double>(charge);
        StartClocks(ThreadCpuNs());
        if (!remade) {
            ended = true;
            return true;
        }
        if (creditNs >= 0) return false;
        Stop(SoundStop::Costly);
        return true;
    }

    // The same after a step of decoding, the CPU clock read only once the credit could be spent
    // (kCpuReadEveryNs). The steps are charged in full before sound earns credit, so that the cap on
    // the credit is met as if every step had been charged as it was taken.
    bool StepOverCost() {
        wallStep = lastTo = WallNs();
        const double wall = static_cast<double>(wallStep - wallFrom);
        if (wall < std::min(static_cast<double>(kCpuReadEveryNs), creditNs / 2)) return false;
        return OverCost();
    }

    void StartClocks(int64_t cpu) {
        clockFrom = cpu;
        wallFrom = wallStep = WallNs();
        last = Work::None;
    }
};

SoundDecoder::SoundDecoder(std::shared_ptr<const SoundContent> content) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.StartClocks(ThreadCpuNs());
    d.content = std::move(content);
    if (!d.content || !d.content->source) return;
    OpenResult opened = OpenResult::Ok;
    std::shared_ptr<VorbisStream> stream =
        d.content->vorbis ? d.content->vorbis : OpenStream(d.content->layout, opened);
    if (opened != OpenResult::Ok) return;
    d.Began(Impl::Work::SetUp, WallNs());
    d.vorbis = std::make_unique<VorbisState>(std::move(stream));
    if (!d.vorbis->Open()) return;
    d.lastTo = WallNs();
    d.channels = d.vorbis->Info().channels;
    d.rate = static_cast<int>(d.vorbis->Info().rate);
    d.frameBytes = 2 * d.channels;
    ogg_sync_init(&d.sync);
    ogg_stream_init(&d.stream, static_cast<int>(d.content->layout.serial));
    d.oggReady = true;
    d.bytes.Use(*d.content);
    d.Restart();
    d.open = true;
    d.OverCost(); // the set-up's time, counted: its state made again if it overspends
}

SoundDecoder::SoundDecoder(const std::shared_ptr<const TSound>& sound)
    : SoundDecoder(sound ? sound->content : nullptr) {}

SoundDecoder::~SoundDecoder() = default;

bool SoundDecoder::Ok() const {
    return impl_->open;
}
int SoundDecoder::Channels() const {
    return impl_->channels;
}
int SoundDecoder::Rate() const {
    return impl_->rate;
}
bool SoundDecoder::Ended() const {
    return impl_->ended || !Ok();
}
SoundStop SoundDecoder::Stopped() const {
    return impl_->stopped;
}
double SoundDecoder::CpuSeconds() const {
    return static_cast<double>(impl_->cpuNs) / 1e9;
}
double SoundDecoder::SoundSeconds() const {
    return impl_->rate > 0 ? static_cast<double>(impl_->frames) / impl_->rate : 0;
}

int SoundDecoder::Read(char* out, int maxBytes, bool loop) {
    Impl& d = *impl_;
    if (Ended() || maxBytes < d.frameBytes) return 0;
    maxBytes -= maxBytes % d.frameBytes;
    if (d.fromMemory) return d.FromMemory(out, maxBytes);
    if (!loop && d.keepingPass) { // a sound played once is not looped from memory: nothing is kept
        d.keepingPass = false;
        std::vector<char>().swap(d.pass);
    }
    d.StartClocks(ThreadCpuNs());
    int done = 0;
    while (done < maxBytes) {
        const int frames = d.TakePcm(out + done, (maxBytes - done) / d.frameBytes);
        if (d.ended) break;
        if (frames > 0) {
            const int n = frames * d.frameBytes;
            d.Keep(out + done, static_cast<size_t>(n));
            d.passFrames += static_cast<uint64_t>(frames);
            d.Gave(static_cast<uint64_t>(frames));
            done += n;
            continue;
        }
        const Impl::Step step = d.Next();
        // Every step's cost is judged as it is taken: a packet may take seconds, and the page
        // search may walk a whole file of empty pages or junk before the next one.
        if (d.StepOverCost()) break;
        if (step == Impl::Step::Went || step == Impl::Step::Packet) continue;
        if (step == Impl::Step::Changed) {
            d.Stop(SoundStop::FileChanged);
            break;
        }
        if (step == Impl::Step::Failed) {
            d.ended = true;
            break;
        }
        // The end of a pass.
        if (d.passFrames == 0) {
            d.Stop(SoundStop::NoSound);
            break;
        }
        if (!loop) {
            d.ended = true;
            break;
        }
        if (d.keepingPass) {
            d.fromMemory = true;
            if (d.OverCost()) break;
            done += d.FromMemory(out + done, maxBytes - done);
            break;
        }
        d.Restart();
    }
    // Also the read in which the first pass ended and the sound went on from memory: it may have
    // walked the whole file.
    if (!d.ended) d.OverCost();
    return done;
}

} // namespace vsm
