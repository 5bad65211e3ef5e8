// OggScan: a look over an Ogg Vorbis file's pages before the decoder is given it, refusing the
// shapes that would cost the game far more time or memory than a song of its size should.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vsm {

// What a song may hold; anything a Vorbis encoder writes for music is well inside them (its setup
// headers declare at most about 11,000 codebook entries, its pages carry kilobytes).
// - One logical stream: a chained file makes the decoder open every link (thousands of small
//   ones take seconds) and one multiplexed with others is not a plain song.
// - At most 4096 comments and a comment header of at most 4 MB: the decoder copies every comment
//   into an allocation of its own (millions of empty ones ask hundreds of megabytes).
// - Other packets of at most 1 MB: no encoder writes larger, and a whole packet is gathered in
//   memory before it is decoded.
// - Codebooks of at most 2^18 entries and 2^20 values in all: their tables are built in memory
//   when decoding starts, and the format lets a few bytes declare millions of entries.
// - At most one page in 128 bytes and one packet in 32 (beyond the first 1024 of each): pages
//   and packets cost the decoder time whether they carry sound or not, and empty ones carry none.
constexpr int MAX_SONG_COMMENTS = 4096;
constexpr size_t MAX_SONG_COMMENT_BYTES = size_t(4) << 20;
constexpr size_t MAX_SONG_PACKET_BYTES = size_t(1) << 20;
constexpr uint64_t MAX_SONG_CODEBOOK_ENTRIES = uint64_t(1) << 18;
constexpr uint64_t MAX_SONG_CODEBOOK_VALUES = uint64_t(1) << 20;
constexpr size_t SONG_BYTES_PER_PAGE = 128;
constexpr size_t SONG_BYTES_PER_PACKET = 32;
constexpr uint64_t SONG_FREE_PAGES = 1024;
// - At most 16 broken pages (a wrong checksum): the decoder checksums every false page it meets,
//   and junk made of overlapping ones makes it take minutes over a few megabytes.
constexpr int MAX_SONG_BROKEN_PAGES = 16;

// Why a song is refused before it is decoded.
enum class SongFault {
    None,
    SeveralStreams, // chained or multiplexed
    LargeComments,  // over the comments' limits
    LargePacket,    // a packet over 1 MB
    LargeCodebooks, // codebooks over their limits
    ManyPages,      // more pages or packets than its size allows
    Damaged,        // more broken pages than the limit
};

// Looks the file over; None when nothing in it is over the limits. A file that is no Ogg Vorbis
// stream at all, or is damaged in a few places, is None here: the decoder refuses or mends it.
SongFault ScanOgg(const uint8_t* data, size_t size);
// The reason told for a refused song, e.g. "more than one stream (chained or multiplexed)".
std::string SongFaultText(SongFault fault);

} // namespace vsm
