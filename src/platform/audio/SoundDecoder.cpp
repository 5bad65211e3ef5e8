// SoundDecoder: libogg's page search and stream layer and libvorbis's synthesis, driven as the
// libraries' own decoding example drives them, so that the decoder reads nothing but the bytes that
// were looked at, loops to exactly where its first pass began, and has each piece of its work
// charged to its credit (CostMeter) and, when that overspends, done again (DecodeAgain).
#include "SoundDecoder.h"

#include "../ByteSource.h"
#include "DecodeAgain.h"
#include "SoundBytes.h"
#include "SongFiles.h"
#include "VorbisState.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace vsm {

namespace {

// A looping sound whose whole pass decodes to at most this much is kept decoded and looped from
// memory: at 44.1 kHz stereo, three seconds. A song of a single sample then costs nothing a loop.
constexpr size_t kLoopFromMemoryBytes = size_t(512) << 10;

} // namespace

std::shared_ptr<const SoundContent> LookAtSound(std::shared_ptr<const ByteSource> source, OggInfo& info,
                                                const std::string& path) {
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
    if (file && !path.empty())
        content->path = path;
    else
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
    case SoundStop::Unopened:
        return "its file could not be opened again";
    }
    return "";
}

struct SoundDecoder::Impl {
    std::shared_ptr<const SoundContent> content;
    // What it reads: the content's source, or the song's file opened for it, which a second measure
    // of the page search's walk holds too.
    std::shared_ptr<const ByteSource> source;
    std::string unopenedWhy;
    SoundBytes bytes;
    // Shared with a second measure of a packet or a conversion, which may outlive the decoder.
    std::shared_ptr<VorbisState> vorbis;
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    bool oggReady = false;
    bool open = false;
    int channels = 0;
    int rate = 0;
    int frameBytes = 0;

    int skipLeft = 0; // packets still to pass over before the first sound of a pass
    uint64_t pos = 0; // the next byte to give the page search
    // Where the page search stands in the file: the first byte it has not yet passed or returned.
    uint64_t syncAt = 0;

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
    // The frames of sound given, and what the pieces of work took against the credit they earn.
    uint64_t frames = 0;
    CostMeter meter{ThreadCostClocks()};
    // What the open piece worked on, for its second measure: the packet (libogg's memory, which
    // holds until the next ogg_stream_* call), the samples converted, where the walk began.
    ogg_packet packet{};
    float** pcm = nullptr;
    int pcmFrames = 0;
    uint64_t walkFrom = 0;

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

    // Counts frames of sound given, and the credit they earn.
    void Gave(uint64_t n) {
        frames += n;
        meter.Gave(n, rate);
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

    void Keep(const char* samples, size_t n) {
        if (!keepingPass) return;
        if (pass.size() + n > kLoopFromMemoryBytes) {
            keepingPass = false;
            std::vector<char>().swap(pass);
            return;
        }
        // Its whole room at once: growing it would copy what it holds, inside a read.
        if (pass.capacity() < kLoopFromMemoryBytes) pass.reserve(kLoopFromMemoryBytes);
        pass.insert(pass.end(), samples, samples + n);
    }

    // Ends the open piece of work and charges it; when it overspent what the credit has left, it is
    // done again for a second measure: the set-up's state made anew (the old one let go first, so
    // that no two are held at once), the packet synthesized into a block of its own, the walk of
    // the page search walked again from where it began, the samples converted again. True when
    // that stopped the sound, or the state could not be made again.
    bool EndPiece() {
        if (!meter.End()) return false;
        std::shared_ptr<CostRedo> redo;
        std::shared_ptr<SetUpAgain> setUp;
        try {
            switch (meter.Piece()) {
            case CostPiece::SetUp:
                setUp = std::make_shared<SetUpAgain>(vorbis->Stream());
                vorbis.reset();
                redo = setUp;
                break;
            case CostPiece::Packet:
                redo = PacketAgain(vorbis, packet);
                break;
            case CostPiece::Search:
                redo = WalkAgain(content, source, walkFrom, pos);
                break;
            case CostPiece::Convert:
                redo = ConvertAgain(vorbis, pcm, channels, pcmFrames);
                break;
            }
        } catch (const std::bad_alloc&) {
            // No memory to do it again with (a packet's copy): the first measure stands.
        }
        if (meter.Judge(std::move(redo))) {
            // The redo may still run, on the state and the content it holds: nothing here touches
            // them again.
            Stop(SoundStop::Costly);
            return true;
        }
        if (setUp && !(vorbis = setUp->Made())) {
            ended = true;
            return true;
        }
        return false;
    }

    // Begins a walk of the page search, unless one is open: its steps are one piece, done again from
    // the byte its page search had reached.
    void BeginWalk() {
        if (meter.Open()) return;
        meter.Begin(CostPiece::Search);
        walkFrom = syncAt;
    }

    // Ends the walk of the page search, when one is open; true when that stopped the sound.
    bool EndWalk() { return meter.Open() && meter.Piece() == CostPiece::Search && EndPiece(); }

    // Moves up to `room` frames of decoded sound into out, the conversion a piece of its own; the
    // frames moved, 0 when there were none or the conversion's charge stopped the sound.
    int TakePcm(char* out, int room) {
        float** samples = nullptr;
        const int have = vorbis_synthesis_pcmout(&vorbis->Dsp(), &samples);
        const int n = std::min(have, room);
        if (n <= 0) return 0;
        meter.Begin(CostPiece::Convert);
        ConvertSamples(samples, channels, n, reinterpret_cast<int16_t*>(out));
        pcm = samples, pcmFrames = n;
        // libvorbis's samples hold until they are read: the conversion can be done again.
        if (EndPiece()) return 0;
        vorbis_synthesis_read(&vorbis->Dsp(), n);
        return n;
    }

    enum class Step { Walked, Went, Packet, PassEnded, Changed, Failed, Stopped };

    // One step of decoding when no sound is waiting: a packet taken (a piece of its own), or a step
    // of the page search (a page given to the stream, or bytes given to the page search), which goes
    // on the walk open or begins one. Stopped when a piece's charge stopped the sound.
    Step Next() {
        ogg_packet peeked{};
        const int ready = ogg_stream_packetpeek(&stream, &peeked);
        if (ready != 0) {
            // A packet that holds nothing gives libvorbis nothing to decode, and is taken as a step
            // of the walk (the stream layer's work, a step as small as passing over an empty page).
            // Any other ends the walk that gave the stream its page.
            const bool empty = ready > 0 && peeked.bytes == 0;
            if (!empty && EndWalk()) return Step::Stopped;
            const bool skip = skipLeft > 0;
            if (skip) skipLeft--;
            // A gap where pages are missing is told once, by the look that met it, and passed
            // over: decoding goes on after it. libogg's peek passes over a gap as its packetout
            // does, though its documentation says so of packetout alone: so the stream is peeked
            // again, and the gap taken out when it is still there. (No second gap can wait behind
            // it: a page gives the stream at most one, and the next page is given only once the
            // packets before it are taken.)
            if (ready < 0) {
                if (ogg_stream_packetpeek(&stream, nullptr) < 0) ogg_stream_packetout(&stream, &packet);
                return Step::Went;
            }
            if (empty) {
                BeginWalk();
                ogg_stream_packetout(&stream, &packet);
                return Step::Walked;
            }
            if (skip) {
                ogg_stream_packetout(&stream, &packet);
                return Step::Packet;
            }
            meter.Begin(CostPiece::Packet);
            ogg_stream_packetout(&stream, &packet);
            if (vorbis_synthesis(&vorbis->Block(), &packet) == 0)
                vorbis_synthesis_blockin(&vorbis->Dsp(), &vorbis->Block());
            return EndPiece() ? Step::Stopped : Step::Packet;
        }
        BeginWalk();
        // The page search, over what it holds; bytes that are no page are stepped over here, a
        // capture pattern's first letter at a time through junk.
        for (;;) {
            ogg_page page;
            const long step = ogg_sync_pageseek(&sync, &page);
            syncAt += static_cast<uint64_t>(step < 0 ? -step : step);
            if (step > 0) {
                // A page of another stream or version is refused by the stream layer, and passed over.
                ogg_stream_pagein(&stream, &page);
                return Step::Walked;
            }
            if (step == 0) break;
        }
        if (pos >= bytes.Size()) return Step::PassEnded;
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(SOUND_FEED_BYTES));
        if (!buffer) return Step::Failed;
        const size_t n = bytes.Copy(pos, reinterpret_cast<uint8_t*>(buffer), SOUND_FEED_BYTES);
        if (n == 0) return Step::Changed; // cut short, or other bytes than were looked at
        ogg_sync_wrote(&sync, static_cast<long>(n));
        pos += n;
        return Step::Walked;
    }
};

SoundDecoder::SoundDecoder(std::shared_ptr<const SoundContent> content) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.content = std::move(content);
    if (!d.content) return;
    d.source = d.content->source;
    if (!d.source && !d.content->path.empty()) {
        // Opened by the voice's thread, not the frame loop: a file on a hung network mount may hold
        // the open.
        d.source = OpenSongFile(d.content->path, d.unopenedWhy);
        if (!d.source) {
            d.Stop(SoundStop::Unopened);
            return;
        }
    }
    if (!d.source) return;
    d.meter.Begin(CostPiece::SetUp);
    OpenResult opened = OpenResult::Ok;
    std::shared_ptr<VorbisStream> stream =
        d.content->vorbis ? d.content->vorbis : OpenStream(d.content->layout, opened);
    if (opened != OpenResult::Ok) return;
    d.vorbis = std::make_shared<VorbisState>(std::move(stream));
    if (!d.vorbis->Open()) return;
    d.channels = d.vorbis->Info().channels;
    d.rate = static_cast<int>(d.vorbis->Info().rate);
    d.frameBytes = 2 * d.channels;
    d.open = true;
    if (d.EndPiece()) return; // the set-up's time counted: its state made again if it overspends
    ogg_sync_init(&d.sync);
    ogg_stream_init(&d.stream, static_cast<int>(d.content->layout.serial));
    d.oggReady = true;
    d.bytes.Use(*d.content, *d.source);
    d.Restart();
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
const std::string& SoundDecoder::UnopenedWhy() const {
    return impl_->unopenedWhy;
}
double SoundDecoder::CpuSeconds() const {
    return static_cast<double>(impl_->meter.ChargedNs()) / 1e9;
}
double SoundDecoder::SoundSeconds() const {
    return impl_->rate > 0 ? static_cast<double>(impl_->frames) / impl_->rate : 0;
}
SecondMeasure SoundDecoder::LastSecondMeasure() const {
    return impl_->meter.LastMeasure();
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
        if (step == Impl::Step::Stopped) break;
        // A walk of the page search is charged once it has gone on for a millisecond or so: it may
        // walk a whole file of empty pages or junk before the next sound.
        if (step == Impl::Step::Walked) {
            if (d.meter.SearchDue() && d.EndPiece()) break;
            continue;
        }
        if (step == Impl::Step::Went || step == Impl::Step::Packet) continue;
        if (d.EndWalk()) break;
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
            done += d.FromMemory(out + done, maxBytes - done);
            break;
        }
        d.Restart();
    }
    return done;
}

} // namespace vsm
