// OggScan: walks the pages by their headers alone (no checksums, no decoding), gathering only the
// comment and setup headers, so that the look costs a small part of what decoding would.
#include "OggScan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vsm {

namespace {

// Bits read least significant first, as Vorbis packs them; reading past the end sets `over`.
class BitReader {
  public:
    explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint32_t Read(int bits) {
        uint32_t v = 0;
        for (int i = 0; i < bits; i++, at_++) {
            if (at_ / 8 >= bytes_.size()) {
                over = true;
                return 0;
            }
            if ((bytes_[at_ / 8] >> (at_ % 8)) & 1) v |= 1u << i;
        }
        return v;
    }
    void Skip(uint64_t bits) {
        at_ += bits;
        if (at_ > bytes_.size() * 8) over = true;
    }
    bool over = false;

  private:
    const std::vector<uint8_t>& bytes_;
    uint64_t at_ = 0;
};

int ILog(uint32_t v) {
    int n = 0;
    for (; v; v >>= 1)
        n++;
    return n;
}

// The page checksum: CRC-32 of polynomial 0x04c11db7, most significant bit first, eight bytes a
// step (a table per byte of the step), since an ordinary song's every byte goes through it.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

const CrcTables& Tables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; b++)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[0][i] = r;
        }
        for (size_t k = 1; k < 8; k++)
            for (uint32_t i = 0; i < 256; i++)
                t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
        return t;
    }();
    return tables;
}

uint32_t CrcUpdate(uint32_t crc, const uint8_t* p, size_t n) {
    const CrcTables& t = Tables();
    for (; n >= 8; p += 8, n -= 8) {
        const uint32_t a = crc ^ (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
        crc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^ t[3][p[4]] ^
              t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; p++, n--)
        crc = (crc << 8) ^ t[0][((crc >> 24) ^ *p) & 0xFF];
    return crc;
}

// The checksum of a page of `header` bytes and `body` bytes, its checksum field read as zero.
uint32_t PageCrc(const uint8_t* page, size_t header, size_t body) {
    uint8_t head[27 + 255];
    std::memcpy(head, page, header);
    std::memset(head + 22, 0, 4);
    return CrcUpdate(CrcUpdate(0, head, header), page + header, body);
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

bool CommentsTooMany(const std::vector<uint8_t>& c) {
    // 7 bytes of packet type and "vorbis", the vendor string, then the count of comments.
    if (c.size() < 11) return false;
    uint64_t vendor = Le32(&c[7]);
    if (11 + vendor + 4 > c.size()) return false;
    return Le32(&c[11 + vendor]) > static_cast<uint32_t>(MAX_SONG_COMMENTS);
}

// Adds up the entries and lookup values the setup header's codebooks declare; stops early once
// over the limits, or where the header is cut short (the decoder refuses it then).
bool CodebooksTooLarge(const std::vector<uint8_t>& setup) {
    BitReader r(setup);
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

} // namespace

SongFault ScanOgg(const uint8_t* data, size_t size) {
    static const uint8_t kCapture[4] = {'O', 'g', 'g', 'S'};
    // The counts only grow, so the walk stops as soon as one is over its bound.
    const uint64_t maxPages = SONG_FREE_PAGES + size / SONG_BYTES_PER_PAGE;
    const uint64_t maxPackets = SONG_FREE_PAGES + size / SONG_BYTES_PER_PACKET;
    uint64_t pages = 0, packets = 0;
    bool started = false;
    uint32_t serial = 0;
    size_t packet = 0;              // bytes of the packet being gathered so far
    std::vector<uint8_t> header[3]; // the three headers' bytes, gathered whole
    size_t pos = 0;
    int broken = 0;
    while (pos + 27 <= size) {
        const uint8_t* h = data + pos;
        size_t segments = 0, body = 0;
        bool page = std::memcmp(h, kCapture, 4) == 0 && h[4] == 0;
        if (page) {
            segments = h[26];
            if (pos + 27 + segments > size) break;
            for (size_t i = 0; i < segments; i++)
                body += h[27 + i];
            if (pos + 27 + segments + body > size) break; // cut short: the decoder stops there
            page = PageCrc(h, 27 + segments, body) == Le32(h + 22);
            // The decoder checks every capture pattern it meets and looks on from the byte after a
            // broken one: overlapping false pages make it checksum each of them, up to 64 KB apiece.
            if (!page && ++broken > MAX_SONG_BROKEN_PAGES) return SongFault::Damaged;
        }
        if (!page) {
            // Not a page here: the decoder looks on for the next one, and so does the scan.
            const uint8_t* next = static_cast<const uint8_t*>(memmem(h + 1, size - pos - 1, kCapture, 4));
            if (!next) break;
            pos = static_cast<size_t>(next - data);
            continue;
        }
        const uint32_t pageSerial = Le32(h + 14);
        const bool bos = (h[5] & 2) != 0;
        if (!started) {
            started = true;
            serial = pageSerial;
        } else if (bos || pageSerial != serial) {
            return SongFault::SeveralStreams;
        }
        if (++pages > maxPages) return SongFault::ManyPages;
        const uint8_t* bytes = h + 27 + segments;
        for (size_t i = 0; i < segments; i++) {
            const size_t len = h[27 + i];
            if (packets < 3) header[packets].insert(header[packets].end(), bytes, bytes + len);
            bytes += len;
            packet += len;
            if (packet > (packets == 1 ? MAX_SONG_COMMENT_BYTES : MAX_SONG_PACKET_BYTES))
                return packets == 1 ? SongFault::LargeComments : SongFault::LargePacket;
            if (len < 255) {
                if (packets == 1 && CommentsTooMany(header[1])) return SongFault::LargeComments;
                if (packets == 2 && CodebooksTooLarge(header[2])) return SongFault::LargeCodebooks;
                if (++packets > maxPackets) return SongFault::ManyPages;
                packet = 0;
            }
        }
        pos += 27 + segments + body;
    }
    return SongFault::None;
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
        return "more pages or packets than a song of its size holds";
    case SongFault::Damaged:
        return "damaged in more than " + std::to_string(MAX_SONG_BROKEN_PAGES) + " places";
    }
    return "";
}

} // namespace vsm
