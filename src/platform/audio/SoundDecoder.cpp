// SoundDecoder: vorbisfile reading a sound's file (or its bytes in memory) through callbacks that
// meter its work. Every byte the decoder reads passes through Reader::Give, which also counts the
// packets it has taken since (vorbisfile's stream state numbers them); once a read's budget is
// spent it gives nothing more, and vorbisfile returns what it has as if the file ended there, its
// state kept, so that the next read goes on where this one stopped.
#include "SoundDecoder.h"

#include "../ByteSource.h"
#include "TSound.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vsm {

namespace {

// At most this much of the file is given to a voice's decoder at a time, so that it looks at its
// budget every few pages: a piece completes at most three pages (the one it ends and two of the
// smallest, 28 bytes), and a page decodes at most one packet that gives no sound (the last, whose
// granule may cut its sound away) before the decoder returns to a read.
constexpr size_t kFeedBytes = 64;
// A file is read into a buffer of this size, so that small feeds are not each a system call.
constexpr size_t kFileBufferBytes = size_t(16) << 10;
// A looping sound whose whole pass decodes to at most this much is kept decoded and looped from
// memory: at 44.1 kHz stereo, three seconds. A song of a single sample then costs nothing a loop.
constexpr size_t kLoopFromMemoryBytes = size_t(512) << 10;
// At most what one packet gives (half the longest block a stream may have, 8192).
constexpr int kEarlyFrames = 4096;
// The rule for a sound that gives almost no sound for its work, judged over each stretch of
// reading of 1 MB of its file or 2^22 units of transform work (64 reads' worth), whichever comes
// first: it must give at least one frame for every 16 bytes and every 64 units of work, and a whole
// pass must give a frame. An encoder's packet gives at least a quarter of a frame for each unit it
// costs (a block of 2048 frames of two channels gives 1024 frames), and at least 0.14 on the rare
// packet that goes from a short block to a long one; an encoder's songs take at most about 1.5 bytes
// a frame (192 kHz stereo noise at the highest quality). So ordinary songs have ten times the margin
// on both; padding, junk, empty pages and packets, and packets whose sound their granules cut
// away have none.
constexpr uint64_t kJudgeBytes = uint64_t(1) << 20;
constexpr uint64_t kJudgeWork = uint64_t(1) << 22;
constexpr uint64_t kBytesPerFrame = 16;
constexpr uint64_t kWorkPerFrame = 64;

// What vorbisfile reads through: the sound's bytes from a position, and while a read plays, its
// budget.
struct Reader {
    const ByteSource* source = nullptr;
    uint64_t pos = 0;
    std::vector<uint8_t> buffer; // a file's bytes from bufferAt (a sound in memory needs none)
    uint64_t bufferAt = 0;
    // A voice's decoder is given the file in small pieces from the start, its headers included, so
    // that what it reads beyond them as it opens is no more than a piece.
    size_t feed = SIZE_MAX;

    // While a read plays: the decoder's state (to see the packets it took), the budget and counts.
    const OggVorbis_File* file = nullptr;
    long longBlockWork = 0; // the work of a packet of the song's longest block
    long seenPacketNo = 0;
    long bytesLeft = 0, workLeft = 0, budgetWork = SOUND_READ_WORK;
    uint64_t bytes = 0, packets = 0; // read and taken during this read
    bool starved = false;            // the budget ran out and the decoder was given nothing

    // Counts the packets the decoder took since the last look; false once the budget is spent.
    // Between two looks the decoder transforms at most five packets (the one that gives sound, the
    // first after a return to the start, and one for each of the three pages a small piece of the
    // file completes, whose granule may cut its sound away); every other packet it takes it refuses
    // at its first bits. The last transformed is seen by its number and its block; the others are
    // counted at the longest block.
    bool Charge() {
        const long now = file->os.packetno;
        // A return to the start sets the stream's count back to 0.
        const long from = now >= seenPacketNo ? seenPacketNo : 0;
        const long taken = now - from;
        seenPacketNo = now;
        if (taken > 0) {
            long work = taken * SOUND_PACKET_WORK;
            if (file->vb.sequence >= from) { // transformed at least one
                const long last = file->vb.pcmend > 0 ? file->vb.pcmend * file->vi->channels : longBlockWork;
                work += std::min(last, longBlockWork) + std::min(taken - 1, 4L) * longBlockWork;
            }
            workLeft -= work;
            packets += static_cast<uint64_t>(taken);
        }
        return workLeft > 0 && bytesLeft > 0;
    }

    size_t Give(void* out, size_t wanted) {
        if (file) {
            if (!Charge()) {
                starved = true;
                return 0;
            }
            wanted = std::min(wanted, static_cast<size_t>(bytesLeft));
        }
        wanted = std::min(wanted, feed);
        const size_t n = Copy(out, wanted);
        pos += n;
        if (file) {
            bytesLeft -= static_cast<long>(n);
            bytes += n;
        }
        return n;
    }

    size_t Copy(void* out, size_t n) {
        if (source->Data()) return source->ReadAt(pos, out, n);
        if (pos < bufferAt || pos >= bufferAt + buffer.size()) {
            buffer.resize(kFileBufferBytes);
            bufferAt = pos;
            buffer.resize(source->ReadAt(pos, buffer.data(), buffer.size()));
        }
        n = std::min<size_t>(n, bufferAt + buffer.size() - pos);
        std::memcpy(out, buffer.data() + (pos - bufferAt), n);
        return n;
    }
};

size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    return static_cast<Reader*>(source)->Give(ptr, size * count) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<Reader*>(source);
    const auto size = static_cast<ogg_int64_t>(r->source->Size());
    const ogg_int64_t base = whence == SEEK_CUR   ? static_cast<ogg_int64_t>(r->pos)
                             : whence == SEEK_END ? size
                             : whence == SEEK_SET ? 0
                                                  : -1;
    if (base < 0 || base + offset < 0 || base + offset > size) return -1;
    r->pos = static_cast<uint64_t>(base + offset);
    return 0;
}

long TellCallback(void* source) {
    return static_cast<long>(static_cast<Reader*>(source)->pos);
}

// The probe may seek (to learn the length); a voice reads straight through and returns to the
// start by itself, so vorbisfile opens it without walking the file.
const ov_callbacks kSeekingCallbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};
const ov_callbacks kStreamingCallbacks = {ReadCallback, nullptr, nullptr, nullptr};

bool PlayableLayout(const vorbis_info* vi) {
    return vi && vi->channels >= 1 && vi->channels <= 2 && vi->rate > 0 && vi->rate <= MAX_SONG_RATE;
}

} // namespace

bool ProbeOgg(const ByteSource& source, OggInfo& info) {
    info.fault = ScanOgg(source);
    if (info.fault != SongFault::None) return false;
    Reader reader;
    reader.source = &source;
    OggVorbis_File file{};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, kSeekingCallbacks) != 0) return false;
    const vorbis_info* vi = ov_info(&file, -1);
    bool ok = PlayableLayout(vi);
    if (vi && vi->rate > MAX_SONG_RATE) info.fault = SongFault::Rate;
    if (ok) {
        info.channels = vi->channels;
        info.rate = static_cast<int>(vi->rate);
        const ogg_int64_t frames = ov_pcm_total(&file, -1);
        info.durationMs =
            frames > 0 ? static_cast<double>(frames) * 1000.0 / static_cast<double>(vi->rate) : 0;
    }
    ov_clear(&file);
    return ok;
}

bool ProbeOgg(const std::vector<uint8_t>& bytes, OggInfo& info) {
    return ProbeOgg(MemoryBytes(bytes.data(), bytes.size()), info);
}

const char* SoundStopText(SoundStop stop) {
    switch (stop) {
    case SoundStop::None:
        return "";
    case SoundStop::NoSound:
        return "it gives almost no sound for its size";
    case SoundStop::FileChanged:
        return "its file was changed while it played";
    }
    return "";
}

struct SoundDecoder::Impl {
    std::shared_ptr<const TSound> sound; // owns the file or bytes the reader reads
    std::unique_ptr<MemoryBytes> memory; // a view of the sound's bytes, when it has no file
    Reader reader;
    OggVorbis_File file{};
    bool open = false;
    int channels = 0;
    int rate = 0;
    int frameBytes = 0;
    uint64_t soundStart = 0; // where the first page after the headers begins

    bool ended = false;
    SoundStop stopped = SoundStop::None;
    uint64_t passFrames = 0;
    // Sound decoded as the decoder was set up, given first.
    std::vector<char> early;
    // The first pass of a looping sound, kept while it fits; once the pass has ended inside it,
    // the sound is played from here and the stream is closed.
    std::vector<char> pass;
    bool keepingPass = true;
    bool fromMemory = false;
    size_t memoryAt = 0;
    // The stretch of reading being judged.
    uint64_t judgedBytes = 0, judgedWork = 0, judgedFrames = 0;

    ~Impl() { Close(); }
    void Close() {
        if (open) ov_clear(&file);
        open = false;
    }

    void Stop(SoundStop why) {
        stopped = why;
        ended = true;
        pass = {};
        Close();
    }

    // Back to the first page after the headers, by its place in the file: what vorbisfile's own
    // return to a byte position does first, without its look for a granule position on the way,
    // which a stream opened to be read straight through has none to look for.
    void Restart() {
        reader.pos = soundStart;
        reader.buffer.clear();
        ogg_sync_reset(&file.oy);
        file.offset = static_cast<ogg_int64_t>(soundStart);
        ogg_stream_reset_serialno(&file.os, static_cast<int>(file.current_serialno));
        if (file.ready_state == INITSET) vorbis_synthesis_restart(&file.vd);
        file.pcm_offset = -1;
        passFrames = 0;
    }

    int FromMemory(char* out, int maxBytes) {
        if (pass.empty()) return 0;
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
            pass = {};
            return;
        }
        // Its whole room at once: growing it would copy what it holds, inside a read.
        if (pass.capacity() < kLoopFromMemoryBytes) pass.reserve(kLoopFromMemoryBytes);
        pass.insert(pass.end(), pcm, pcm + n);
    }

    // Judges the stretch of reading so far, once it is long enough to judge.
    void Judge(uint64_t frames) {
        judgedBytes += reader.bytes;
        judgedWork += static_cast<uint64_t>(reader.budgetWork - reader.workLeft);
        judgedFrames += frames;
        if (judgedBytes < kJudgeBytes && judgedWork < kJudgeWork) return;
        if (judgedFrames * kBytesPerFrame < judgedBytes || judgedFrames * kWorkPerFrame < judgedWork)
            Stop(SoundStop::NoSound);
        judgedBytes = judgedWork = judgedFrames = 0;
    }
};

SoundDecoder::SoundDecoder(std::shared_ptr<const TSound> sound) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.sound = std::move(sound);
    if (!d.sound) return;
    if (d.sound->source) {
        d.reader.source = d.sound->source.get();
    } else {
        d.memory = std::make_unique<MemoryBytes>(d.sound->bytes.data(), d.sound->bytes.size());
        d.reader.source = d.memory.get();
    }
    d.reader.feed = kFeedBytes;
    d.open = ov_open_callbacks(&d.reader, &d.file, nullptr, 0, kStreamingCallbacks) == 0;
    if (!d.open) return;
    const vorbis_info* vi = ov_info(&d.file, -1);
    if (!PlayableLayout(vi)) {
        d.Close();
        return;
    }
    d.channels = vi->channels;
    d.rate = static_cast<int>(vi->rate);
    d.frameBytes = 2 * d.channels;
    d.soundStart = static_cast<uint64_t>(d.file.dataoffsets[0]);
    d.reader.longBlockWork = vorbis_info_blocksize(const_cast<vorbis_info*>(vi), 1) * d.channels;
    // The comments (cover art may take megabytes) are of no use to a voice.
    vorbis_comment_clear(d.file.vc);
    vorbis_comment_init(d.file.vc);
    // The decoder sets itself up (its transforms, its codebooks' tables) at its first packet: that
    // is done now, with no budget to read with, so that every Read only decodes. What the pages read
    // with the headers give meanwhile is kept for the first Read.
    d.reader.file = &d.file;
    d.reader.seenPacketNo = d.file.os.packetno;
    d.reader.bytesLeft = d.reader.workLeft = 0;
    d.early.resize(static_cast<size_t>(kEarlyFrames * d.frameBytes));
    int section = 0;
    const long n = ov_read(&d.file, d.early.data(), static_cast<int>(d.early.size()), 0, 2, 1, &section);
    d.early.resize(n > 0 ? static_cast<size_t>(n) : 0);
    d.reader.file = nullptr;
    d.reader.bytes = d.reader.packets = 0;
    d.reader.workLeft = SOUND_READ_WORK;
}

SoundDecoder::~SoundDecoder() = default;

bool SoundDecoder::Ok() const {
    return impl_->open || impl_->fromMemory;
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
SoundReadCost SoundDecoder::LastRead() const {
    const Reader& r = impl_->reader;
    return {r.bytes, r.packets, r.budgetWork - r.workLeft};
}

int SoundDecoder::Read(char* out, int maxBytes, bool loop) {
    return Read(out, maxBytes, loop, SoundBudget{});
}

SoundBudget SoundDecoder::BudgetFor(int64_t frames) const {
    const Impl& d = *impl_;
    frames = std::max<int64_t>(frames, 0);
    return {static_cast<long>(65536 + 4 * frames),
            static_cast<long>(2 * (d.reader.longBlockWork + SOUND_PACKET_WORK) + 6 * frames * d.channels)};
}

int SoundDecoder::Read(char* out, int maxBytes, bool loop, SoundBudget budget) {
    Impl& d = *impl_;
    d.reader.bytes = d.reader.packets = 0;
    d.reader.workLeft = d.reader.budgetWork = budget.work;
    if (Ended() || maxBytes < d.frameBytes) return 0;
    maxBytes -= maxBytes % d.frameBytes;
    if (d.fromMemory) return d.FromMemory(out, maxBytes);
    if (d.reader.source->Changed()) {
        d.Stop(SoundStop::FileChanged);
        return 0;
    }
    Reader& r = d.reader;
    r.file = &d.file;
    r.seenPacketNo = d.file.os.packetno;
    r.bytesLeft = budget.bytes;
    r.workLeft = budget.work;
    r.budgetWork = budget.work;
    r.bytes = r.packets = 0;
    r.starved = false;
    bool restarted = false;
    int done = 0;
    if (!d.early.empty()) {
        done = static_cast<int>(std::min(d.early.size(), static_cast<size_t>(maxBytes)));
        std::memcpy(out, d.early.data(), static_cast<size_t>(done));
        d.Keep(out, static_cast<size_t>(done));
        d.passFrames += static_cast<uint64_t>(done / d.frameBytes);
        d.early.erase(d.early.begin(), d.early.begin() + done);
    }
    while (done < maxBytes && r.Charge()) {
        int section = 0;
        const long n = ov_read(&d.file, out + done, maxBytes - done, 0, 2, 1, &section);
        if (n == OV_HOLE) continue; // a gap in the data; the next read goes on after it
        // A decoding error, or another stream's headers (a file that changed in memory) ends it.
        if (n < 0 || d.file.vi->channels != d.channels || d.file.vi->rate != d.rate) {
            d.ended = true;
            break;
        }
        if (n > 0) {
            d.Keep(out + done, static_cast<size_t>(n));
            d.passFrames += static_cast<uint64_t>(n) / static_cast<uint64_t>(d.frameBytes);
            done += static_cast<int>(n);
            continue;
        }
        if (r.starved) break;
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
            d.Close();
            d.fromMemory = true;
            done += d.FromMemory(out + done, maxBytes - done);
            break;
        }
        if (restarted) break;
        d.Restart();
        restarted = true;
    }
    r.file = nullptr;
    if (!d.fromMemory && !d.ended) d.Judge(static_cast<uint64_t>(done / d.frameBytes));
    if (!loop && d.keepingPass) { // a sound played once is not looped from memory
        d.keepingPass = false;
        d.pass = {};
    }
    return done;
}

} // namespace vsm
