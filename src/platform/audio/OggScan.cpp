// OggScan: walks a song's pages with libogg's own page search, as the decoder will, and gathers the
// packets with libogg's stream layer, looking into the comment and setup headers only; no sound is
// decoded, so the look costs a small part of what decoding would.
#include "OggScan.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vsm {

namespace {

// The most bytes one page can take: its header, 255 lacing values, 255 segments of 255 bytes.
constexpr size_t kMaxPageBytes = 27 + 255 + 255 * 255;
// What the decoder reads at a time, so that the scan holds no more of the file than it does.
constexpr size_t kChunk = 65536;

// Bits read least significant first, as Vorbis packs them; reading past the end sets `over`.
class BitReader {
  public:
    BitReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    uint32_t Read(int bits) {
        uint32_t v = 0;
        for (int i = 0; i < bits; i++, at_++) {
            if (at_ / 8 >= size_) {
                over = true;
                return 0;
            }
            if ((bytes_[at_ / 8] >> (at_ % 8)) & 1) v |= 1u << i;
        }
        return v;
    }
    void Skip(uint64_t bits) {
        at_ += bits;
        if (at_ > uint64_t(size_) * 8) over = true;
    }
    bool over = false;

  private:
    const uint8_t* bytes_;
    size_t size_;
    uint64_t at_ = 0;
};

int ILog(uint32_t v) {
    int n = 0;
    for (; v; v >>= 1)
        n++;
    return n;
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The number of values of a lookup of type 1: the largest v with v^dim <= entries.
uint64_t Lookup1Values(uint32_t entries, uint32_t dim) {
    if (dim == 0) return 0;
    uint64_t v = 0;
    for (;;) {
        uint64_t p = 1;
        for (uint32_t d = 0; d < dim && p <= entries; d++)
            p *= v + 1;
        if (p > entries) return v;
        v++;
    }
}

bool CommentsTooMany(const uint8_t* c, size_t size) {
    // 7 bytes of packet type and "vorbis", the vendor string, then the count of comments.
    if (size < 11) return false;
    uint64_t vendor = Le32(c + 7);
    if (11 + vendor + 4 > size) return false;
    return Le32(c + 11 + vendor) > static_cast<uint32_t>(MAX_SONG_COMMENTS);
}

// Adds up the entries and lookup values the setup header's codebooks declare; stops early once
// over the limits, or where the header is cut short (the decoder refuses it then).
bool CodebooksTooLarge(const uint8_t* setup, size_t size) {
    BitReader r(setup, size);
    r.Skip(7 * 8);
    const int books = static_cast<int>(r.Read(8)) + 1;
    uint64_t entriesSum = 0, valuesSum = 0;
    for (int b = 0; b < books && !r.over; b++) {
        if (r.Read(24) != 0x564342) return false;
        const uint32_t dim = r.Read(16), entries = r.Read(24);
        entriesSum += entries;
        valuesSum += uint64_t(entries) * dim;
        if (entriesSum > MAX_SONG_CODEBOOK_ENTRIES || valuesSum > MAX_SONG_CODEBOOK_VALUES) return true;
        if (r.Read(1)) { // ordered: runs of lengths one longer each
            uint32_t length = r.Read(5) + 1;
            for (uint32_t i = 0; i < entries && !r.over; length++) {
                if (length > 32) return false; // the decoder refuses the header
                i += r.Read(ILog(entries - i));
            }
        } else {
            const bool sparse = r.Read(1) != 0;
            for (uint32_t i = 0; i < entries && !r.over; i++)
                if (!sparse || r.Read(1)) r.Skip(5);
        }
        const uint32_t map = r.Read(4);
        if (map == 1 || map == 2) {
            r.Skip(64);
            const int bits = static_cast<int>(r.Read(4)) + 1;
            r.Skip(1);
            const uint64_t values = map == 1 ? Lookup1Values(entries, dim) : uint64_t(entries) * dim;
            r.Skip(values * static_cast<uint64_t>(bits));
        } else if (map != 0) {
            return false;
        }
    }
    return false;
}

// libogg's page search over the file in memory, fed as the decoder feeds it, a chunk at a time.
class PageWalk {
  public:
    PageWalk(const uint8_t* data, size_t size) : data_(data), size_(size) { ogg_sync_init(&sync_); }
    ~PageWalk() { ogg_sync_clear(&sync_); }
    PageWalk(const PageWalk&) = delete;
    PageWalk& operator=(const PageWalk&) = delete;

    // The next step of the search: > 0, a whole page of that many bytes with a right checksum;
    // < 0, that many bytes skipped as no page; 0, the end of the file.
    long Next(ogg_page& page) {
        for (;;) {
            const long step = ogg_sync_pageseek(&sync_, &page);
            if (step != 0 || fed_ == size_) return step;
            const size_t n = std::min(kChunk, size_ - fed_);
            char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(n));
            if (!buffer) return 0;
            std::memcpy(buffer, data_ + fed_, n);
            ogg_sync_wrote(&sync_, static_cast<long>(n));
            fed_ += n;
        }
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t fed_ = 0;
    ogg_sync_state sync_;
};

// Whether the capture pattern at `at` begins a whole page with a right checksum: what the decoder
// finds when it starts its search there, as it does whenever it seeks.
bool PageAt(const uint8_t* data, size_t size, size_t at) {
    PageWalk walk(data + at, std::min(kMaxPageBytes, size - at));
    ogg_page page;
    return walk.Next(page) > 0;
}

const uint8_t kCapture[4] = {'O', 'g', 'g', 'S'};

// Each capture pattern inside [from, to): the decoder's search stops at every one it meets.
template <typename Visit>
bool ForEachCapture(const uint8_t* data, size_t size, size_t from, size_t to, Visit visit) {
    // Only as far as a pattern beginning before `to` reaches: the walk calls this a step at a time.
    const size_t end = std::min(size, to + 3);
    while (from < to) {
        const void* hit = memmem(data + from, end - from, kCapture, 4);
        if (!hit) return true;
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
        if (!visit(at)) return false;
        from = at + 1;
    }
    return true;
}

} // namespace

SongFault ScanOgg(const uint8_t* data, size_t size) {
    if (size == 0) return SongFault::None;
    PageWalk walk(data, size);
    ogg_stream_state stream;
    bool started = false;
    uint32_t serial = 0;
    uint64_t pages = 0, packets = 0;
    size_t junk = 0;
    int broken = 0;
    SongFault fault = SongFault::None;
    // A capture pattern the page search meets and does not take: a page whose checksum is wrong,
    // cut short by the end of the file, or one inside another page's bytes. The decoder checksums
    // each such false page it meets (up to 64 KB apiece), and meets those inside other pages when
    // it seeks; a page hidden inside another, found only by seeking, would be a song of its own.
    auto falsePage = [&](size_t at) {
        if (PageAt(data, size, at)) {
            fault = SongFault::NestedPages;
            return false;
        }
        if (++broken > MAX_SONG_BROKEN_PAGES) {
            fault = SongFault::Damaged;
            return false;
        }
        return true;
    };
    size_t at = 0;
    ogg_page page;
    while (fault == SongFault::None) {
        const long step = walk.Next(page);
        if (step == 0) {
            // What is left after the last page: the decoder searches it backwards from the end
            // when it opens the song, as it does junk between pages.
            if (size - at > MAX_SONG_JUNK_BYTES - std::min(junk, MAX_SONG_JUNK_BYTES))
                fault = SongFault::Junk;
            else
                ForEachCapture(data, size, at, size, falsePage);
            break;
        }
        const size_t length = static_cast<size_t>(step < 0 ? -step : step);
        const size_t from = at;
        at += length;
        if (step < 0) {
            // Bytes that are no page: the decoder steps through them to the next capture pattern.
            junk += length;
            if (junk > MAX_SONG_JUNK_BYTES) {
                fault = SongFault::Junk;
                break;
            }
            ForEachCapture(data, size, from, at, falsePage);
            continue;
        }
        if (!ForEachCapture(data, size, from + 1, at, falsePage)) break;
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
            // When it opens a song the decoder reads every page's stream number, whatever the
            // page's version, to find where one stream ends and another begins.
            fault = SongFault::SeveralStreams;
            break;
        }
        // The stream layer refuses a page of any version but 0 and the decoder goes on without it.
        if (ogg_page_version(&page) != 0) continue;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        int got;
        while (fault == SongFault::None && (got = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (got < 0) continue; // a gap where pages are missing; the decoder steps over it
            const auto bytes = static_cast<size_t>(packet.bytes);
            if (packets == 1 && (bytes > MAX_SONG_COMMENT_BYTES || CommentsTooMany(packet.packet, bytes)))
                fault = SongFault::LargeComments;
            else if (packets != 1 && bytes > MAX_SONG_PACKET_BYTES)
                fault = SongFault::LargePacket;
            else if (packets == 2 && CodebooksTooLarge(packet.packet, bytes))
                fault = SongFault::LargeCodebooks;
            else if (++packets > MAX_SONG_PACKETS)
                fault = SongFault::ManyPackets;
        }
        // What is left in the stream is the packet still being gathered: refused as soon as it
        // is over its limit, so that it never grows far past it in memory.
        const auto gathering = static_cast<size_t>(stream.body_fill - stream.body_returned);
        if (fault == SongFault::None &&
            gathering > (packets == 1 ? MAX_SONG_COMMENT_BYTES : MAX_SONG_PACKET_BYTES))
            fault = packets == 1 ? SongFault::LargeComments : SongFault::LargePacket;
    }
    if (started) ogg_stream_clear(&stream);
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
    case SongFault::Damaged:
        return "damaged in more than " + std::to_string(MAX_SONG_BROKEN_PAGES) + " places";
    case SongFault::Junk:
        return "over " + std::to_string(MAX_SONG_JUNK_BYTES >> 10) + " KB of bytes outside its pages";
    case SongFault::NestedPages:
        return "a page hidden inside another";
    }
    return "";
}

} // namespace vsm
