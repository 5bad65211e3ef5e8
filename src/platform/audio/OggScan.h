// OggScan: a look over an Ogg Vorbis file's pages before the decoder is given it, refusing the
// shapes that would cost the game far more memory than a song of its size should, or that its own
// look and a reader that seeks would take for something else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vsm {

class ByteSource;

// What a song may hold; anything a Vorbis encoder writes for music is well inside them (its setup
// headers declare at most about 11,000 codebook entries, its pages carry kilobytes). None of them is
// about the time a song takes to decode: it is decoded on a thread of the audio layer, and judged by
// the CPU time that takes (CostMeter.h). They bound what the look itself holds and walks, and
// the memory a song's decoder takes.
// - One logical stream: the decoder plays a file's first stream alone, and a chained or multiplexed
//   file is not a plain song.
// - At most 4096 comments and a comment header of at most 4 MB: the look gathers the header whole
//   in memory (a voice never reads it), and no song needs more (a cover of 3 MB takes 4 MB).
// - Other packets of at most 1 MB: no encoder writes larger, and a whole packet is gathered in
//   memory before it is decoded.
// - Codebooks of at most 2^15 entries and 2^18 values in all, three times an encoder's most (its
//   books declare 11,693 entries and 63,414 values at most): their tables are built in memory
//   once, when the song is looked at, and the format lets a few bytes declare millions of entries.
// - A decoder state of at most 4 MB once it has decoded every mode, as the setup header and the
//   pages declare it (DecoderStateBytes): every voice builds one, its residues' tables among it,
//   and grows it as it decodes (its blocks' local store, the stream layer's room for the packets and
//   pages it is given); a header of a few kilobytes may declare tables of a hundred megabytes. An
//   encoder's songs declare a few hundred kilobytes, most of it their blocks and the stream layer's
//   room; their residues' tables hold a few hundred rows.
// - No floor of type 0: no encoder has written one since before Vorbis 1.0, and libvorbis grows a
//   state by a map of the block's frames for each one and each block size, and a vector of its
//   book's dimension in each block it decodes: megabytes for a few kilobytes of header.
constexpr int MAX_SONG_COMMENTS = 4096;
constexpr size_t MAX_SONG_COMMENT_BYTES = size_t(4) << 20;
constexpr size_t MAX_SONG_PACKET_BYTES = size_t(1) << 20;
constexpr uint64_t MAX_SONG_CODEBOOK_ENTRIES = uint64_t(1) << 15;
constexpr uint64_t MAX_SONG_CODEBOOK_VALUES = uint64_t(1) << 18;
constexpr uint64_t MAX_SONG_DECODER_BYTES = uint64_t(4) << 20;
// - At most 2^19 pages and 2^21 packets: the look takes each of them out of the file in turn, as the
//   song loads (on the frame loop, as a level loads), whether it carries sound or not: at the limits
//   a few tens of milliseconds, about what a look over an ordinary song of 64 MB takes. Three hours
//   of an encoder's song at 96 kHz hold a fraction of either.
constexpr uint64_t MAX_SONG_PAGES = uint64_t(1) << 19;
constexpr uint64_t MAX_SONG_PACKETS = uint64_t(1) << 21;
// - At most 16 false pages: capture patterns that begin no page the decoder takes (a wrong
//   checksum, a page cut short by the end of the file, one of another version, or one inside
//   another page's bytes). The look checks every one it meets for a page hidden inside, and junk
//   made of overlapping ones would cost it minutes over a few megabytes. None hidden whole inside
//   another page: a reader that seeks would find it, and hear another song.
constexpr int MAX_SONG_FALSE_PAGES = 16;
// - At most 1 MB of bytes that belong to no page: the decoder steps through them a capture
//   pattern's first letter at a time, at every pass of a looping song.
constexpr size_t MAX_SONG_JUNK_BYTES = size_t(1) << 20;
// - A rate of at most 384,000 samples a second, the fastest that audio equipment records at. The
//   audio device is handed a rate as an int, and a voice keeps 0.8 s of sound queued at any rate,
//   so what it holds grows with the rate: at this one in stereo, 1.2 MB of buffers. The decoder's
//   own check is only that the rate is not 0.
constexpr long MAX_SONG_RATE = 384000;

// Why a song is refused before it is decoded.
enum class SongFault {
    None,
    SeveralStreams,   // chained or multiplexed
    LargeComments,    // over the comments' limits
    LargePacket,      // a packet over 1 MB
    LargeCodebooks,   // codebooks over their limits
    LargeDecoder,     // a decoder state over MAX_SONG_DECODER_BYTES
    Floor0,           // a floor of type 0
    ManyPages,        // over MAX_SONG_PAGES pages
    ManyPackets,      // over MAX_SONG_PACKETS packets
    Damaged,          // more false pages than the limit
    Junk,             // more bytes outside pages than the limit
    NestedPages,      // a whole page inside another's bytes
    NotOgg,           // not a single Ogg page: some other kind of file
    Rate,             // a rate over MAX_SONG_RATE (found when the stream is opened, not by the look)
    ChangedWhileRead, // its file was written to while it was looked over
};

// What decoding a song's stream needs of its file, found as it is looked over.
struct OggLayout {
    std::vector<uint8_t> id, setup; // its identification and setup headers (empty when it has none)
    uint64_t soundPage = 0;         // where the page that ends the setup header begins
    int soundSkip = 0;              // the packets a stream beginning there gives before the first sound
    uint32_t serial = 0;            // its stream number
    int64_t lastGranule = 0;        // the last page's granule position that is not negative
    uint64_t stateBytes = 0;        // what a voice's decoder state holds at most (DecoderStateBytes)
};

// Looks the file over, reading a window of a few hundred kilobytes at a time; None when nothing in
// it is over the limits, NotOgg when it holds no Ogg page at all. A file whose pages hold no
// Vorbis stream, or that is damaged in a few places, is None here: the decoder refuses or mends it.
// When None and layout is given, fills it.
SongFault ScanOgg(const ByteSource& source, OggLayout* layout = nullptr);
// The reason told for a refused song, e.g. "more than one stream (chained or multiplexed)".
std::string SongFaultText(SongFault fault);

} // namespace vsm
