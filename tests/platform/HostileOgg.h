// HostileOgg: Ogg Vorbis files in the shapes that cost a decoder most for their size: huge comment
// headers, oversized codebooks, millions of empty pages or packets, thousands of chained streams,
// megabyte packets; and an ordinary song of the same size to measure them against. Each is built
// from the packets of a short encoded tone, paged by hand.
#pragma once

#include "OggClip.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vsm::test {

enum class SongShape {
    Ordinary,      // a normal song: audio packets in pages of about 4 KB
    BigVendor,     // one vendor string filling the file
    ManyComments,  // the comment header filled with empty comments
    HugeCodebooks, // a few bytes of setup header declaring codebooks of millions of entries
    EmptyPages,    // pages without a packet between the headers and one second of sound
    EmptyPackets,  // empty packets between the headers and one second of sound
    BigPackets,    // audio packets padded to 1 MB each (a decoder reads only what it needs)
    Chained,       // thousands of short streams one after the other
    Multiplexed,   // two streams interleaved page by page
    FalsePages,    // a second of sound with its middle filled by overlapping capture patterns
    FalsePagesV1,  // the same, each false page of Ogg version 1, which the decoder never looks at
    HiddenPages,   // ManyComments, its pages after the first carried inside pages that sit inside
                   // version-1 pages
    Junk,          // a second of sound with its middle filled by capture patterns' first letter
};

inline const char* ShapeName(SongShape s) {
    switch (s) {
    case SongShape::Ordinary:
        return "Ordinary";
    case SongShape::BigVendor:
        return "BigVendor";
    case SongShape::ManyComments:
        return "ManyComments";
    case SongShape::HugeCodebooks:
        return "HugeCodebooks";
    case SongShape::EmptyPages:
        return "EmptyPages";
    case SongShape::EmptyPackets:
        return "EmptyPackets";
    case SongShape::BigPackets:
        return "BigPackets";
    case SongShape::Chained:
        return "Chained";
    case SongShape::Multiplexed:
        return "Multiplexed";
    case SongShape::FalsePages:
        return "FalsePages";
    case SongShape::FalsePagesV1:
        return "FalsePagesV1";
    case SongShape::HiddenPages:
        return "HiddenPages";
    case SongShape::Junk:
        return "Junk";
    }
    return "?";
}

struct OggPacketBytes {
    std::vector<uint8_t> bytes;
    int64_t granule = 0; // of the page it ends on, when it is the last to end there
};

// The packets of a one-stream Ogg Vorbis file, with the granule position after each audio packet.
struct VorbisPackets {
    std::vector<uint8_t> id, comment, setup;
    std::vector<OggPacketBytes> audio;
};

inline VorbisPackets SplitVorbis(const std::vector<uint8_t>& file) {
    VorbisPackets out;
    ogg_sync_state oy;
    ogg_sync_init(&oy);
    char* buf = ogg_sync_buffer(&oy, static_cast<long>(file.size()));
    std::memcpy(buf, file.data(), file.size());
    ogg_sync_wrote(&oy, static_cast<long>(file.size()));
    ogg_stream_state os;
    bool started = false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    ogg_page page;
    int n = 0;
    long prevBlock = 0;
    int64_t granule = 0;
    while (ogg_sync_pageout(&oy, &page) == 1) {
        if (!started) {
            ogg_stream_init(&os, ogg_page_serialno(&page));
            started = true;
        }
        ogg_stream_pagein(&os, &page);
        ogg_packet op;
        while (ogg_stream_packetout(&os, &op) == 1) {
            std::vector<uint8_t> bytes(op.packet, op.packet + op.bytes);
            if (n < 3) {
                vorbis_synthesis_headerin(&vi, &vc, &op);
                (n == 0 ? out.id : n == 1 ? out.comment : out.setup) = bytes;
            } else {
                long block = vorbis_packet_blocksize(&vi, &op);
                if (prevBlock > 0 && block > 0) granule += prevBlock / 4 + block / 4;
                if (block > 0) prevBlock = block;
                out.audio.push_back({std::move(bytes), granule});
            }
            n++;
        }
    }
    if (started) ogg_stream_clear(&os);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ogg_sync_clear(&oy);
    return out;
}

// Writes pages by hand, so that any paging can be made, empty pages included.
class OggPager {
  public:
    OggPager(std::vector<uint8_t>& out, int serial) : out_(out), serial_(serial) {}

    // One page of whole segments; granule -1 when no packet ends on it.
    void Page(const std::vector<uint8_t>& lacing, const std::vector<uint8_t>& body, int64_t granule, bool bos,
              bool eos, bool continued = false, uint8_t version = 0) {
        std::vector<uint8_t> header(27 + lacing.size());
        std::memcpy(header.data(), "OggS", 4);
        header[4] = version;
        header[5] = static_cast<uint8_t>((continued ? 1 : 0) | (bos ? 2 : 0) | (eos ? 4 : 0));
        for (int i = 0; i < 8; i++)
            header[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
        for (int i = 0; i < 4; i++) {
            header[14 + i] = static_cast<uint8_t>(static_cast<uint32_t>(serial_) >> (8 * i));
            header[18 + i] = static_cast<uint8_t>(seq_ >> (8 * i));
        }
        header[26] = static_cast<uint8_t>(lacing.size());
        std::copy(lacing.begin(), lacing.end(), header.begin() + 27);
        ogg_page og;
        og.header = header.data();
        og.header_len = static_cast<long>(header.size());
        og.body = const_cast<unsigned char*>(body.data());
        og.body_len = static_cast<long>(body.size());
        ogg_page_checksum_set(&og);
        out_.insert(out_.end(), header.begin(), header.end());
        out_.insert(out_.end(), body.begin(), body.end());
        seq_++;
    }

    // Packets laced into pages of at most maxBody body bytes (a packet larger than a page goes on
    // over the next ones); the first page opens the stream when bos is set, the last closes it when
    // eos is set.
    void Packets(const std::vector<OggPacketBytes>& packets, size_t maxBody, bool bos, bool eos) {
        std::vector<uint8_t> lacing, body;
        int64_t granule = -1;
        bool continued = false; // the page being laced begins with the rest of a packet
        auto flush = [&](bool last, bool nextContinues) {
            Page(lacing, body, granule, bos, last && eos, continued);
            bos = false;
            lacing.clear();
            body.clear();
            granule = -1;
            continued = nextContinues;
        };
        for (size_t p = 0; p < packets.size(); p++) {
            const std::vector<uint8_t>& b = packets[p].bytes;
            size_t at = 0;
            for (;;) {
                size_t seg = std::min<size_t>(255, b.size() - at);
                if (lacing.size() == 255 || (body.size() + seg > maxBody && !lacing.empty()))
                    flush(false, at > 0);
                lacing.push_back(static_cast<uint8_t>(seg));
                body.insert(body.end(), b.begin() + static_cast<long>(at),
                            b.begin() + static_cast<long>(at + seg));
                at += seg;
                if (seg < 255) break;
            }
            granule = packets[p].granule;
        }
        if (!lacing.empty() || eos) flush(true, false);
    }

  private:
    std::vector<uint8_t>& out_;
    int serial_;
    uint32_t seq_ = 0;
};

// The most bytes a page can take: its header, 255 lacing values and 255 segments of 255 bytes.
constexpr size_t kLargestPageBytes = 27 + 255 + 255 * 255;

// Appends a page of the largest size whose checksum is wrong (its body zeros, one of them changed
// after it was summed): a false page, which a page search checksums whole before it passes it. It
// takes no sequence number of the stream around it.
inline void AppendFalsePage(std::vector<uint8_t>& out) {
    OggPager(out, 0x5eed)
        .Page(std::vector<uint8_t>(255, 255), std::vector<uint8_t>(255 * 255, 0), -1, false, false);
    out[out.size() - 300] ^= 1;
}

// The stream's three headers on their own pages, as an encoder writes them.
inline void WriteHeaders(OggPager& pager, const VorbisPackets& v) {
    pager.Packets({{v.id, 0}}, 255 * 255, true, false);
    pager.Packets({{v.comment, 0}, {v.setup, 0}}, 4096, false, false);
}

// Audio packets of `sound` repeated until they fill about `bytes`, their granules going on.
inline std::vector<OggPacketBytes> RepeatAudio(const VorbisPackets& sound, size_t bytes) {
    std::vector<OggPacketBytes> out;
    size_t total = 0;
    int64_t base = 0;
    while (total < bytes && !sound.audio.empty()) {
        for (const OggPacketBytes& p : sound.audio) {
            out.push_back({p.bytes, base + p.granule});
            total += p.bytes.size() + p.bytes.size() / 255 + 1;
            if (total >= bytes) break;
        }
        base = out.back().granule;
    }
    return out;
}

// Bits written least significant first, as Vorbis packs them.
class BitWriter {
  public:
    void Put(uint64_t value, int bits) {
        for (int i = 0; i < bits; i++) {
            if (n_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1u << (n_ % 8));
            n_++;
        }
    }
    std::vector<uint8_t> Bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    size_t n_ = 0;
};

inline uint32_t ReadBits(const std::vector<uint8_t>& b, size_t& at, int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; i++, at++)
        if (at / 8 < b.size() && ((b[at / 8] >> (at % 8)) & 1)) v |= 1u << i;
    return v;
}

inline int ILog(uint32_t v) {
    int n = 0;
    while (v) {
        n++;
        v >>= 1;
    }
    return n;
}

// The setup header with `extra` codebooks of `entries` entries of `dim` values added after its
// own, each taking 8 bytes (ordered lengths, one run of the shortest length that holds them all,
// no lookup).
inline std::vector<uint8_t> SetupWithHugeBooks(const std::vector<uint8_t>& setup, int extra,
                                               uint32_t entries = (1u << 23) - 1, uint32_t dim = 1) {
    size_t at = 7 * 8;
    int books = static_cast<int>(ReadBits(setup, at, 8)) + 1;
    extra = std::min(extra, 256 - books);
    for (int b = 0; b < books; b++) { // skips the stream's own books
        at += 24;
        uint32_t dim = ReadBits(setup, at, 16), entries = ReadBits(setup, at, 24);
        if (ReadBits(setup, at, 1)) { // ordered
            at += 5;
            for (uint32_t i = 0; i < entries;)
                i += ReadBits(setup, at, ILog(entries - i));
        } else {
            bool sparse = ReadBits(setup, at, 1);
            for (uint32_t i = 0; i < entries; i++)
                if (!sparse || ReadBits(setup, at, 1)) at += 5;
        }
        uint32_t map = ReadBits(setup, at, 4);
        if (map == 1 || map == 2) {
            at += 64;
            int bits = static_cast<int>(ReadBits(setup, at, 4)) + 1;
            at += 1;
            uint64_t vals = 0;
            if (map == 1) {
                while (true) { // the largest v with v^dim <= entries
                    uint64_t p = 1;
                    for (uint32_t d = 0; d < dim && p <= entries; d++)
                        p *= vals + 1;
                    if (p > entries) break;
                    vals++;
                }
            } else {
                vals = uint64_t(entries) * dim;
            }
            at += vals * static_cast<uint64_t>(bits);
        }
    }
    BitWriter w;
    for (size_t i = 0; i < 7; i++)
        w.Put(setup[i], 8);
    w.Put(static_cast<uint64_t>(books + extra - 1), 8);
    size_t from = 7 * 8 + 8;
    for (size_t i = from; i < at; i++) {
        size_t j = i;
        w.Put(ReadBits(setup, j, 1), 1);
    }
    for (int b = 0; b < extra; b++) {
        w.Put(0x564342, 24);
        w.Put(dim, 16);
        w.Put(entries, 24);
        w.Put(1, 1);                                            // ordered
        w.Put(static_cast<uint64_t>(ILog(entries - 1) - 1), 5); // every length the same
        w.Put(entries, ILog(entries));
        w.Put(0, 4); // no lookup
    }
    for (size_t i = at; i < setup.size() * 8; i++) {
        size_t j = i;
        w.Put(ReadBits(setup, j, 1), 1);
    }
    return w.Bytes();
}

// A comment header: the vendor string, then `comments` comments of `each` bytes.
inline std::vector<uint8_t> CommentHeader(size_t vendor, size_t comments, size_t each) {
    std::vector<uint8_t> c = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    auto put32 = [&](size_t v) {
        for (int i = 0; i < 4; i++)
            c.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(vendor);
    c.insert(c.end(), vendor, 'v');
    put32(comments);
    for (size_t i = 0; i < comments; i++) {
        put32(each);
        c.insert(c.end(), each, 'c');
    }
    c.push_back(1); // framing bit
    return c;
}

// The short sound every shape is built from: a tone of three seconds, 44.1 kHz stereo.
inline const VorbisPackets& BaseSound() {
    static const VorbisPackets sound = SplitVorbis(EncodeOggTone(3.0, 44100, 2, 440, 0.5));
    return sound;
}

// Where each page of a file written page after page begins, read from the pages' headers.
inline std::vector<size_t> PageStarts(const std::vector<uint8_t>& file) {
    std::vector<size_t> starts;
    for (size_t at = 0; at + 27 < file.size();) {
        starts.push_back(at);
        size_t body = 0;
        for (size_t i = 0; i < file[at + 26]; i++)
            body += file[at + 27 + i];
        at += 27 + file[at + 26] + body;
    }
    return starts;
}

// The stream's headers, `pages` pages of `packets` empty packets each, then a second of sound.
inline std::vector<uint8_t> EmptyPagesSong(size_t pages, size_t packets) {
    std::vector<uint8_t> out;
    OggPager pager(out, 0x5eed);
    const VorbisPackets& v = BaseSound();
    WriteHeaders(pager, v);
    const std::vector<uint8_t> zeros(packets, 0);
    for (size_t n = 0; n < pages; n++)
        pager.Page(zeros, {}, -1, false, false);
    pager.Packets({v.audio.begin(), v.audio.begin() + static_cast<long>(v.audio.size() / 3)}, 4096, false,
                  true);
    return out;
}

// A second of sound (a third of the base sound), `pages` empty pages, and a second more; where the
// empty pages begin and end.
struct AroundEmptyPages {
    std::vector<uint8_t> bytes;
    size_t from = 0, to = 0;
};
inline AroundEmptyPages SoundAroundEmptyPages(size_t pages) {
    const VorbisPackets& v = BaseSound();
    AroundEmptyPages song;
    OggPager pager(song.bytes, 0x5eed);
    WriteHeaders(pager, v);
    const long third = static_cast<long>(v.audio.size() / 3);
    pager.Packets({v.audio.begin(), v.audio.begin() + third}, 4096, false, false);
    song.from = song.bytes.size();
    for (size_t n = 0; n < pages; n++)
        pager.Page({}, {}, -1, false, false);
    song.to = song.bytes.size();
    pager.Packets({v.audio.begin() + third, v.audio.begin() + 2 * third}, 4096, false, true);
    return song;
}

// The song with the checksum of the page at `at` made right again.
inline std::vector<uint8_t> WithChecksum(std::vector<uint8_t> song, size_t at) {
    uint8_t* page = song.data() + at;
    for (int b = 0; b < 4; b++)
        page[22 + b] = 0;
    ogg_page og;
    og.header = page;
    og.header_len = 27 + page[26];
    og.body = page + og.header_len;
    og.body_len = 0;
    for (int l = 0; l < page[26]; l++)
        og.body_len += page[27 + l];
    ogg_page_checksum_set(&og);
    return song;
}

// The song's identification header (alone on its first page, as encoders page it) made to say
// `rate`, the page's checksum set again.
inline std::vector<uint8_t> WithRate(std::vector<uint8_t> song, uint32_t rate) {
    const size_t headerBytes = 27 + song[26];
    for (int b = 0; b < 4; b++)
        song[headerBytes + 12 + b] = static_cast<uint8_t>(rate >> (8 * b));
    return WithChecksum(std::move(song), 0);
}

// The song with the granule position of every sound page (every page whose granule is not 0, as the
// headers' are) set by `granule`, given the page's number among them, whether it is the last and
// its granule; the checksums made right again.
template <typename Granule> std::vector<uint8_t> WithGranules(std::vector<uint8_t> song, Granule granule) {
    const std::vector<size_t> starts = PageStarts(song);
    size_t number = 0;
    for (size_t i = 0; i < starts.size(); i++) {
        uint8_t* page = song.data() + starts[i];
        uint64_t old = 0;
        for (int b = 0; b < 8; b++)
            old |= uint64_t(page[6 + b]) << (8 * b);
        if (old == 0) continue;
        const uint64_t g =
            static_cast<uint64_t>(granule(number++, i + 1 == starts.size(), static_cast<int64_t>(old)));
        for (int b = 0; b < 8; b++)
            page[6 + b] = static_cast<uint8_t>(g >> (8 * b));
        song = WithChecksum(std::move(song), starts[i]);
    }
    return song;
}

// The song with one byte changed in each of its last `count` pages' bodies, so that their checksums
// are wrong (the decoder skips those pages).
inline std::vector<uint8_t> WithBrokenPages(std::vector<uint8_t> bytes, int count) {
    const std::vector<size_t> pages = PageStarts(bytes);
    if (pages.size() < static_cast<size_t>(count) + 3) return {};
    for (size_t i = pages.size() - static_cast<size_t>(count); i < pages.size(); i++)
        bytes[pages[i] + 27 + bytes[pages[i] + 26]] ^= 0x55;
    return bytes;
}

// A song of a single sample, as an encoder writes a file of one sample, then `pages` empty pages,
// the last of which ends the stream at the sample's granule, as a tool that pads a file leaves it.
inline std::vector<uint8_t> OneSampleSong(size_t pages) {
    VorbisPackets v = SplitVorbis(EncodeOggTone(1.0 / 44100, 44100, 2, 440, 0.5));
    // The end's granule says one sample, as the encoder's did (the blocks hold more, cut away).
    if (!v.audio.empty()) v.audio.back().granule = 1;
    std::vector<uint8_t> out;
    OggPager pager(out, 0x5eed);
    WriteHeaders(pager, v);
    pager.Packets(v.audio, 4096, false, pages == 0);
    const int64_t end = 1;
    for (size_t n = 0; n < pages; n++)
        pager.Page({}, {}, n + 1 == pages ? end : -1, false, n + 1 == pages);
    return out;
}

// `sound`'s audio packets repeated, one to a page, every page but the last marked as the end of the
// stream with granule 0: the decoder cuts each page's sound away, and a pass gives a page's worth.
inline std::vector<uint8_t> EndOfStreamPagesSong(const VorbisPackets& sound, size_t pages) {
    std::vector<uint8_t> out;
    OggPager pager(out, 0x5eed);
    WriteHeaders(pager, sound);
    int64_t granule = 0;
    for (size_t n = 0; n < pages && !sound.audio.empty(); n++) {
        const OggPacketBytes& p = sound.audio[n % sound.audio.size()];
        const bool last = n + 1 == pages;
        granule += 1024;
        std::vector<uint8_t> lacing(p.bytes.size() / 255, 255);
        lacing.push_back(static_cast<uint8_t>(p.bytes.size() % 255));
        pager.Page(lacing, p.bytes, last ? granule : 0, false, true);
    }
    return out;
}

// A second of sound, then `pages` empty pages flagged as going on with a packet, then a page of
// granule -2: a decoder that finds the start by granule positions steps back over them one by one.
inline std::vector<uint8_t> BackwardSeekSong(size_t pages) {
    const VorbisPackets& v = BaseSound();
    std::vector<uint8_t> out;
    OggPager pager(out, 0x5eed);
    WriteHeaders(pager, v);
    pager.Packets({v.audio.begin(), v.audio.begin() + static_cast<long>(v.audio.size() / 3)}, 4096, false,
                  false);
    for (size_t n = 0; n < pages; n++)
        pager.Page({}, {}, -1, false, false, true);
    const std::vector<uint8_t>& last = v.audio[v.audio.size() / 3].bytes;
    std::vector<uint8_t> lacing(last.size() / 255, 255);
    lacing.push_back(static_cast<uint8_t>(last.size() % 255));
    pager.Page(lacing, last, -2, false, true);
    return out;
}

// The base sound's headers, its identification header declaring blocks of 2^blockBits (both short
// and long), then packets of one byte, 255 to a page: every packet a whole transform of silence,
// the costliest a packet can be for its size. With `cut`, each packet is alone on a page marked as
// the end of the stream with granule 0, so that its sound is cut away: costly packets that give
// nothing.
inline std::vector<uint8_t> TinyPacketsSong(size_t bytes, int blockBits, bool cut) {
    VorbisPackets v = BaseSound();
    v.id[28] = static_cast<uint8_t>(blockBits | blockBits << 4);
    std::vector<uint8_t> out;
    OggPager pager(out, 0x5eed);
    WriteHeaders(pager, v);
    const int64_t step = int64_t(1) << (blockBits - 1);
    int64_t granule = 0;
    while (out.size() < bytes) {
        if (cut) {
            granule += step;
            pager.Page({1}, {0}, 0, false, true);
        } else {
            granule += 255 * step;
            pager.Page(std::vector<uint8_t>(255, 1), std::vector<uint8_t>(255, 0), granule, false, false);
        }
    }
    pager.Page({1}, {0}, granule + step, false, true);
    return out;
}

// A song as an encoder writes it, `seconds` long: ten seconds of a tone (or silence) encoded at
// the given rate, channels and quality, its sound packets repeated to the length asked and paged
// by libogg as the encoder pages them, so that hours cost no more to make than seconds.
inline std::vector<uint8_t> EncoderSong(double seconds, int rate, int channels, float quality, bool tone) {
    const double piece = std::min(seconds, 10.0);
    const VorbisPackets v = SplitVorbis(EncodeOggTone(piece, rate, channels, 440, tone ? 0.5 : 0, quality));
    std::vector<uint8_t> out;
    if (v.audio.empty()) return out;
    ogg_stream_state os;
    ogg_stream_init(&os, 0x50a6);
    ogg_page page;
    auto append = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    int64_t number = 0;
    auto put = [&](const std::vector<uint8_t>& bytes, int64_t granule, bool bos, bool eos) {
        ogg_packet op{};
        op.packet = const_cast<unsigned char*>(bytes.data());
        op.bytes = static_cast<long>(bytes.size());
        op.b_o_s = bos ? 1 : 0;
        op.e_o_s = eos ? 1 : 0;
        op.granulepos = granule;
        op.packetno = number++;
        ogg_stream_packetin(&os, &op);
    };
    put(v.id, 0, true, false);
    put(v.comment, 0, false, false);
    put(v.setup, 0, false, false);
    while (ogg_stream_flush(&os, &page))
        append(page);
    const int64_t wanted = static_cast<int64_t>(seconds * rate);
    const int64_t pieceFrames = v.audio.back().granule;
    for (int64_t base = 0; base < wanted; base += pieceFrames) {
        for (size_t i = 0; i < v.audio.size(); i++) {
            const int64_t granule = std::min(base + v.audio[i].granule, wanted);
            const bool last = granule >= wanted || (i + 1 == v.audio.size() && base + pieceFrames >= wanted);
            put(v.audio[i].bytes, granule, false, last);
            while (ogg_stream_pageout(&os, &page))
                append(page);
            if (last) {
                base = wanted;
                break;
            }
        }
    }
    while (ogg_stream_flush(&os, &page))
        append(page);
    ogg_stream_clear(&os);
    return out;
}

// A song of about `bytes` bytes in the given shape (HugeCodebooks: `books` extra codebooks;
// BigPackets: packets of `packetBytes`).
inline std::vector<uint8_t> HostileOgg(SongShape shape, size_t bytes, int books = 4,
                                       size_t packetBytes = (size_t(1) << 20) - 1024) {
    const VorbisPackets& base = BaseSound();
    std::vector<uint8_t> out;
    OggPager pager(out, 0x5eed);
    VorbisPackets v = base;
    std::vector<OggPacketBytes> oneSecond(base.audio.begin(),
                                          base.audio.begin() + static_cast<long>(base.audio.size() / 3));
    switch (shape) {
    case SongShape::Ordinary:
    case SongShape::BigPackets:
    case SongShape::HugeCodebooks: {
        if (shape == SongShape::HugeCodebooks) v.setup = SetupWithHugeBooks(base.setup, books);
        WriteHeaders(pager, v);
        if (shape == SongShape::BigPackets) {
            std::vector<OggPacketBytes> big;
            for (size_t i = 0; big.size() * packetBytes < bytes; i++) {
                OggPacketBytes p = base.audio[i % base.audio.size()];
                p.granule += static_cast<int64_t>(i / base.audio.size()) * base.audio.back().granule;
                p.bytes.resize(packetBytes, 0);
                big.push_back(std::move(p));
            }
            pager.Packets(big, 65025, false, true);
        } else {
            pager.Packets(RepeatAudio(base, bytes > out.size() ? bytes - out.size() : 0), 4096, false, true);
        }
        break;
    }
    case SongShape::BigVendor:
    case SongShape::ManyComments:
        v.comment =
            shape == SongShape::BigVendor ? CommentHeader(bytes, 0, 0) : CommentHeader(4, bytes / 4, 0);
        WriteHeaders(pager, v);
        pager.Packets(oneSecond, 4096, false, true);
        break;
    case SongShape::EmptyPages:
        return EmptyPagesSong(bytes / 27, 0);
    case SongShape::EmptyPackets:
        return EmptyPagesSong(bytes / (27 + 255), 255);
    case SongShape::Chained:
        for (int serial = 1; out.size() < bytes; serial++) {
            OggPager link(out, serial);
            WriteHeaders(link, v);
            link.Packets({oneSecond.begin(), oneSecond.begin() + 4}, 4096, false, true);
        }
        break;
    case SongShape::FalsePages:
    case SongShape::FalsePagesV1:
    case SongShape::Junk: {
        WriteHeaders(pager, v);
        pager.Packets({oneSecond.begin(), oneSecond.begin() + static_cast<long>(oneSecond.size() / 2)}, 4096,
                      false, false);
        // "OggS" and a version every five bytes: each is a page header whose length runs into
        // the next ones and whose checksum is wrong. Junk is the first letter alone.
        const uint8_t capture[5] = {'O', 'g', 'g', 'S',
                                    shape == SongShape::FalsePagesV1 ? uint8_t(1) : uint8_t(0)};
        for (size_t i = 0; out.size() < bytes; i++)
            out.push_back(shape == SongShape::Junk ? uint8_t('O') : capture[i % 5]);
        pager.Packets({oneSecond.begin() + static_cast<long>(oneSecond.size() / 2), oneSecond.end()}, 4096,
                      false, true);
        break;
    }
    case SongShape::HiddenPages: {
        // Runs of the song's whole pages, each the body of a page P whose header is the whole
        // body of a page of version 1 just before the run: the decoder takes the version-1 page,
        // drops it, and reads the run; a look that passes over the version-1 page finds P and
        // steps over the run.
        const std::vector<uint8_t> song = HostileOgg(SongShape::ManyComments, bytes);
        std::vector<size_t> starts = PageStarts(song);
        starts.push_back(song.size());
        // The stream's first page stays where it is: the decoder wants it first.
        out.insert(out.end(), song.begin(), song.begin() + static_cast<long>(starts[1]));
        for (size_t first = 1; first + 1 < starts.size();) {
            size_t last = first + 1;
            while (last + 1 < starts.size() && starts[last + 1] - starts[first] <= 254 * 255)
                last++;
            const std::vector<uint8_t> run(song.begin() + static_cast<long>(starts[first]),
                                           song.begin() + static_cast<long>(starts[last]));
            std::vector<uint8_t> lacing(run.size() / 255, 255);
            lacing.push_back(static_cast<uint8_t>(run.size() % 255));
            std::vector<uint8_t> inner;
            OggPager(inner, 0x5eed).Page(lacing, run, -1, false, false);
            inner.resize(inner.size() - run.size()); // P's header alone
            std::vector<uint8_t> outerLacing(inner.size() / 255, 255);
            outerLacing.push_back(static_cast<uint8_t>(inner.size() % 255));
            OggPager(out, 0x5eed).Page(outerLacing, inner, -1, false, false, false, 1);
            out.insert(out.end(), run.begin(), run.end());
            first = last;
        }
        break;
    }
    case SongShape::Multiplexed: {
        OggPager other(out, 0x0dd);
        pager.Packets({{v.id, 0}}, 255 * 255, true, false);
        other.Packets({{v.id, 0}}, 255 * 255, true, false);
        pager.Packets({{v.comment, 0}, {v.setup, 0}}, 4096, false, false);
        other.Packets({{v.comment, 0}, {v.setup, 0}}, 4096, false, false);
        pager.Packets(oneSecond, 4096, false, true);
        other.Packets(oneSecond, 4096, false, true);
        break;
    }
    }
    return out;
}

} // namespace vsm::test
