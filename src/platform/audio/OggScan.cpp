// OggScan: walks a song's pages with libogg's own page search, as the decoder will, and gathers the
// packets with libogg's stream layer, looking into the comment and setup headers only; no sound is
// decoded, so the look costs a small part of what decoding would.
#include "OggScan.h"

#include "../ByteSource.h"
#include "SetupWalk.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vsm {

namespace {

// The most bytes one page can take: its header, 255 lacing values, 255 segments of 255 bytes.
constexpr size_t kMaxPageBytes = 27 + 255 + 255 * 255;
// How much of the file the walk gives libogg at a time. The pages found are the same whatever the
// step; the step bounds what libogg holds.
constexpr size_t kChunk = 65536;

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool CommentsTooMany(const uint8_t* c, size_t size) {
    // 7 bytes of packet type and "vorbis", the vendor string, then the count of comments.
    if (size < 11) return false;
    uint64_t vendor = Le32(c + 7);
    if (11 + vendor + 4 > size) return false;
    return Le32(c + 11 + vendor) > static_cast<uint32_t>(MAX_SONG_COMMENTS);
}

// What the identification header tells the setup's walk: the channels and the two block sizes, at
// their places in the header; none when it is no Vorbis identification header (libvorbis refuses it).
struct StreamFacts {
    int channels = 0;
    std::array<long, 2> blockSizes{};
};
StreamFacts IdFacts(const uint8_t* id, size_t size) {
    StreamFacts facts;
    if (size < 30 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) return facts;
    facts.channels = id[11];
    facts.blockSizes = {1L << (id[28] & 15), 1L << (id[28] >> 4)};
    return facts;
}

// The setup header walked: codebooks within their limits, no floor of type 0, and what a voice's
// decoder state holds before the stream layer is counted within its limit. A header the walk cannot
// read whole is left to libvorbis, which refuses it; the decoder is never given one whose state the
// walk could not count.
SongFault LookAtSetup(const uint8_t* setup, size_t size, const StreamFacts& id, SetupFacts& facts) {
    facts = WalkSetup(setup, size, MAX_SONG_CODEBOOK_ENTRIES, MAX_SONG_CODEBOOK_VALUES);
    if (facts.entries > MAX_SONG_CODEBOOK_ENTRIES || facts.values > MAX_SONG_CODEBOOK_VALUES)
        return SongFault::LargeCodebooks;
    if (facts.floors0 > 0) return SongFault::Floor0;
    if (facts.whole && DecoderStateBytes(facts, id.channels, id.blockSizes[1], {}) > MAX_SONG_DECODER_BYTES)
        return SongFault::LargeDecoder;
    return SongFault::None;
}

// A window on the file that the walk reads through: where it is, a little behind (a page whose
// bytes are looked into after it was found) and ahead (a page that may begin at a false capture
// pattern), so that the look holds a few hundred kilobytes of the file at a time. A song in memory
// is its own window.
class Window {
  public:
    explicit Window(const ByteSource& source) : source_(source), data_(source.Data()) {}

    // The n bytes at offset, n at most kWindowAhead; past the end of the file they read as zeros.
    // The pointer holds until the next call.
    const uint8_t* At(uint64_t offset, size_t n) {
        if (data_) return data_ + offset;
        if (offset >= start_ && offset + n <= start_ + buffer_.size())
            return buffer_.data() + (offset - start_);
        start_ = offset > kWindowBehind ? offset - kWindowBehind : 0;
        buffer_.assign(kWindowBehind + kWindowAhead, 0);
        source_.ReadAt(start_, buffer_.data(), buffer_.size());
        return buffer_.data() + (offset - start_);
    }

  private:
    static constexpr size_t kWindowBehind = size_t(128) << 10;
    static constexpr size_t kWindowAhead = size_t(384) << 10;
    const ByteSource& source_;
    const uint8_t* data_;
    std::vector<uint8_t> buffer_;
    uint64_t start_ = 0;
};

// libogg's page search over bytes [from, to) of the file, fed a chunk at a time.
class PageWalk {
  public:
    PageWalk(Window& window, uint64_t from, uint64_t to) : window_(window), fed_(from), to_(to) {
        ogg_sync_init(&sync_);
    }
    ~PageWalk() { ogg_sync_clear(&sync_); }
    PageWalk(const PageWalk&) = delete;
    PageWalk& operator=(const PageWalk&) = delete;

    // The next step of the search: > 0, a whole page of that many bytes with a right checksum;
    // < 0, that many bytes skipped as no page; 0, the end of the file.
    long Next(ogg_page& page) {
        for (;;) {
            const long step = ogg_sync_pageseek(&sync_, &page);
            if (step != 0 || fed_ == to_) return step;
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, to_ - fed_));
            char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(n));
            if (!buffer) return 0;
            std::memcpy(buffer, window_.At(fed_, n), n);
            ogg_sync_wrote(&sync_, static_cast<long>(n));
            fed_ += n;
        }
    }

  private:
    Window& window_;
    uint64_t fed_, to_;
    ogg_sync_state sync_;
};

// Whether the capture pattern at `at` begins a whole page with a right checksum: what a page search
// begun there would find.
bool PageAt(Window& window, uint64_t size, uint64_t at) {
    PageWalk walk(window, at, std::min<uint64_t>(size, at + kMaxPageBytes));
    ogg_page page;
    return walk.Next(page) > 0;
}

const uint8_t kCapture[4] = {'O', 'g', 'g', 'S'};

// The bytes a page search holds for the capture pattern at `at` before it can tell whether a page
// begins there: what its header says the page takes, as far as the file goes.
uint64_t ClaimedBytes(Window& window, uint64_t size, uint64_t at) {
    const uint64_t left = size - at;
    if (left < 27) return left;
    const uint8_t* header = window.At(at, 27);
    const uint64_t segments = header[26];
    if (left < 27 + segments) return left;
    const uint8_t* lacing = window.At(at + 27, static_cast<size_t>(segments));
    uint64_t claimed = 27 + segments;
    for (uint64_t i = 0; i < segments; i++)
        claimed += lacing[i];
    return std::min(claimed, left);
}

// Each capture pattern beginning inside [from, to): the decoder's page search stops at every one
// it meets. The range is at most a page and the bytes the search skips at once (two chunks).
template <typename Visit>
bool ForEachCapture(Window& window, uint64_t size, uint64_t from, uint64_t to, Visit visit) {
    // Only as far as a pattern beginning before `to` reaches: the walk calls this a step at a time.
    const uint64_t end = std::min(size, to + 3);
    while (from < to) {
        // Asked again after each visit, which may have moved the window.
        const uint8_t* bytes = window.At(from, static_cast<size_t>(end - from));
        const void* hit = memmem(bytes, static_cast<size_t>(end - from), kCapture, 4);
        if (!hit) return true;
        const uint64_t at = from + static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - bytes);
        if (!visit(at)) return false;
        from = at + 1;
    }
    return true;
}

// The packets that a stream beginning at the page gives from it: what a decoder returning there
// meets before the packets that follow the headers. It drops what the page goes on with from the
// page before, when the page says it does (one that does without saying so gives it as a packet).
int PacketsBeginningAt(ogg_page& page) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, ogg_page_serialno(&page));
    ogg_stream_reset(&stream);
    ogg_stream_pagein(&stream, &page);
    int packets = 0;
    ogg_packet packet;
    while (ogg_stream_packetout(&stream, &packet) != 0)
        packets++;
    ogg_stream_clear(&stream);
    return packets;
}

} // namespace

SongFault ScanOgg(const ByteSource& source, OggLayout* layout) {
    OggLayout found;
    const uint64_t size = source.Size();
    Window window(source);
    PageWalk walk(window, 0, size);
    ogg_stream_state stream;
    bool started = false;
    uint32_t serial = 0;
    uint64_t pages = 0, packets = 0;
    uint64_t junk = 0;
    // The body bytes given to the stream since the last page on which a packet ended, that page's
    // included: at least what the packet being gathered holds, and at most a page more.
    uint64_t gathering = 0;
    // Once the setup header has ended: the most bytes a voice's stream holds at once, from the page
    // that ends it (where a voice begins, its stream empty) on: a packet being gathered, and the
    // page given to it.
    bool sounding = false;
    StreamRoom room;
    StreamFacts id;
    SetupFacts setupFacts;
    int falsePages = 0;
    SongFault fault = SongFault::None;
    // A capture pattern the page search meets and does not take: a page whose checksum is wrong,
    // cut short by the end of the file, or one inside another page's bytes. The decoder checksums
    // each such false page it meets (up to 64 KB apiece); a page hidden
    // inside another, which a reader that seeks would find and one that walks from the start does
    // not, would be a song of its own.
    auto falsePage = [&](uint64_t at) {
        room.page = std::max(room.page, ClaimedBytes(window, size, at));
        if (PageAt(window, size, at)) {
            fault = SongFault::NestedPages;
            return false;
        }
        if (++falsePages > MAX_SONG_FALSE_PAGES) {
            fault = SongFault::Damaged;
            return false;
        }
        return true;
    };
    uint64_t at = 0;
    ogg_page page;
    while (fault == SongFault::None) {
        const long step = walk.Next(page);
        if (step == 0) {
            // What is left after the last page counts as junk between pages does: the decoder
            // steps through it at the end of every pass.
            if (junk + (size - at) > MAX_SONG_JUNK_BYTES)
                fault = SongFault::Junk;
            else
                ForEachCapture(window, size, at, size, falsePage);
            break;
        }
        const auto length = static_cast<uint64_t>(step < 0 ? -step : step);
        const uint64_t from = at;
        at += length;
        if (step < 0) {
            // Bytes that are no page: the decoder steps through them to the next capture pattern.
            junk += length;
            if (junk > MAX_SONG_JUNK_BYTES) {
                fault = SongFault::Junk;
                break;
            }
            ForEachCapture(window, size, from, at, falsePage);
            continue;
        }
        if (!ForEachCapture(window, size, from + 1, at, falsePage)) break;
        room.page = std::max(room.page, length);
        if (++pages > MAX_SONG_PAGES) {
            fault = SongFault::ManyPages;
            break;
        }
        const uint32_t pageSerial = static_cast<uint32_t>(ogg_page_serialno(&page));
        if (!started) {
            started = true;
            serial = pageSerial;
            ogg_stream_init(&stream, ogg_page_serialno(&page));
        } else if (ogg_page_bos(&page) || pageSerial != serial) {
            // Another stream, or a second link of this one: not a plain song. Every page's
            // stream number counts, whatever the page's version.
            fault = SongFault::SeveralStreams;
            break;
        }
        // The stream layer refuses a page of any version but 0 and the decoder goes on without it.
        if (ogg_page_version(&page) != 0) continue;
        if (ogg_page_granulepos(&page) >= 0) found.lastGranule = ogg_page_granulepos(&page);
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        int got;
        bool ended = false;
        int afterSetup = -1; // the packets that end on this page after the setup header, when it ends here
        while (fault == SongFault::None && (got = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (got < 0) continue; // a gap where pages are missing; the decoder steps over it
            ended = true;
            if (afterSetup >= 0) afterSetup++;
            const auto bytes = static_cast<size_t>(packet.bytes);
            if (packets == 0) id = IdFacts(packet.packet, bytes);
            if (packets == 1 && (bytes > MAX_SONG_COMMENT_BYTES || CommentsTooMany(packet.packet, bytes)))
                fault = SongFault::LargeComments;
            else if (packets != 1 && bytes > MAX_SONG_PACKET_BYTES)
                fault = SongFault::LargePacket;
            else if (packets == 2)
                fault = LookAtSetup(packet.packet, bytes, id, setupFacts);
            if (fault == SongFault::None && layout && (packets == 0 || packets == 2)) {
                // The headers a voice sets its decoder up with (never the comments, which may hold
                // megabytes of pictures), and where decoding begins: the page that ends the setup
                // header, whose packets after it are the first sound.
                (packets == 0 ? found.id : found.setup).assign(packet.packet, packet.packet + bytes);
                if (packets == 2) {
                    found.soundPage = from;
                    afterSetup = 0;
                }
            }
            if (fault == SongFault::None && ++packets > MAX_SONG_PACKETS) fault = SongFault::ManyPackets;
        }
        if (afterSetup >= 0) found.soundSkip = PacketsBeginningAt(page) - afterSetup;
        // The packet still being gathered is refused as soon as it is surely over its limit (by at
        // most a page), so that it never grows far past it in memory.
        const auto body = static_cast<uint64_t>(page.body_len);
        if (sounding) room.held = std::max(room.held, gathering + body);
        if (!sounding && packets > 2) {
            sounding = true;
            room.held = body;
        }
        gathering = ended ? body : gathering + body;
        const uint64_t limit = packets == 1 ? MAX_SONG_COMMENT_BYTES : MAX_SONG_PACKET_BYTES;
        if (fault == SongFault::None && gathering > limit + kMaxPageBytes)
            fault = packets == 1 ? SongFault::LargeComments : SongFault::LargePacket;
    }
    found.serial = serial;
    if (fault == SongFault::None && setupFacts.whole) {
        found.stateBytes = DecoderStateBytes(setupFacts, id.channels, id.blockSizes[1], room);
        if (found.stateBytes > MAX_SONG_DECODER_BYTES) fault = SongFault::LargeDecoder;
    }
    if (started) ogg_stream_clear(&stream);
    if (layout && fault == SongFault::None) *layout = std::move(found);
    // Without a single page it is something else: another kind of sound, a picture, a text.
    if (pages == 0 && (fault == SongFault::None || fault == SongFault::Junk || fault == SongFault::Damaged))
        return SongFault::NotOgg;
    return fault;
}

std::string SongFaultText(SongFault fault) {
    switch (fault) {
    case SongFault::None:
        return "";
    case SongFault::SeveralStreams:
        return "more than one stream (chained or multiplexed)";
    case SongFault::LargeComments:
        return "its comments are over " + std::to_string(MAX_SONG_COMMENTS) + " or " +
               std::to_string(MAX_SONG_COMMENT_BYTES >> 20) + " MB";
    case SongFault::LargePacket:
        return "a packet is over " + std::to_string(MAX_SONG_PACKET_BYTES >> 20) + " MB";
    case SongFault::LargeCodebooks:
        return "its codebooks declare over " + std::to_string(MAX_SONG_CODEBOOK_ENTRIES) + " entries or " +
               std::to_string(MAX_SONG_CODEBOOK_VALUES) + " values";
    case SongFault::ManyPages:
        return "over " + std::to_string(MAX_SONG_PAGES) + " pages";
    case SongFault::ManyPackets:
        return "over " + std::to_string(MAX_SONG_PACKETS) + " packets";
    case SongFault::LargeDecoder:
        return "its decoder would hold over " + std::to_string(MAX_SONG_DECODER_BYTES >> 20) + " MB";
    case SongFault::Floor0:
        return "it uses a floor of type 0, which no encoder has written since before Vorbis 1.0";
    case SongFault::Damaged:
        return "damaged in more than " + std::to_string(MAX_SONG_FALSE_PAGES) + " places";
    case SongFault::NotOgg:
        return "not an Ogg Vorbis song";
    case SongFault::Rate:
        return "its rate is over " + std::to_string(MAX_SONG_RATE) + " samples a second";
    case SongFault::Junk:
        return "over " + std::to_string(MAX_SONG_JUNK_BYTES >> 10) + " KB of bytes outside its pages";
    case SongFault::NestedPages:
        return "a page hidden inside another";
    case SongFault::ChangedWhileRead:
        return "its file was changed while it was read";
    }
    return "";
}

} // namespace vsm
