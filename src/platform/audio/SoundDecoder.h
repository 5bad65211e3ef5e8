// SoundDecoder: streams 16-bit PCM out of an Ogg Vorbis sound, a bounded amount of work at a time.
#pragma once

#include "OggScan.h"
#include "TSound.h"

#include <cstdint>
#include <memory>

namespace vsm {

class ByteSource;

// Stream facts of an Ogg Vorbis file.
struct OggInfo {
    int channels = 0;
    int rate = 0;
    double durationMs = 0;             // as its granule positions tell it; nothing relies on it being true
    SongFault fault = SongFault::None; // why the file was refused before decoding, if it was
};

// Looks the sound over (ScanOgg) and sets a decoder up from its headers, as every voice will: what
// voices decode, with info filled. Null when it is over the limits of ScanOgg (info.fault says
// which, as it does for a rate over MAX_SONG_RATE) or is no playable Ogg Vorbis stream (only mono
// and stereo are played). A file read as it plays is fingerprinted block by block, in the look's
// own read of it.
std::shared_ptr<const SoundContent> LookAtSound(std::shared_ptr<const ByteSource> source, OggInfo& info);
// True when the source holds the bytes the content was looked at in: a file read as it plays, each
// block's fingerprint the same. Read once, up to the first block that differs; false for content
// held in memory, which keeps no fingerprints.
bool SameBytes(const SoundContent& content, const ByteSource& source);

// What a read may do, whatever the sound holds: the bytes of the file it gives the page search, and
// units of work (PacketWork.h): every packet taken counts SOUND_PACKET_WORK, a sound packet what its
// block and bytes cost (PacketWork), and the bytes the search checksums at a capture pattern that
// proves no page count a unit for every SOUND_CHECK_BYTES_PER_WORK. A read's budget follows the
// sound it pays for (SoundDecoder::BudgetFor): an encoder's song never needs it all. Numbers measured
// on the build machine: a byte walked costs at most about 14 ns (a file of capture patterns' first
// letters, a step of the search at each), a unit of work 4 to 8 ns, a byte checksummed about 0.6 ns.
// With cpuNs set, the read also stops before its next packet once it has taken that much of the
// thread's CPU time: a backstop, for a song whose units count less than it costs. It reads the clock
// each time it has taken SOUND_CLOCK_EVERY_WORK units since (tens of microseconds): reading it costs
// about what decoding a packet of the smallest block does.
struct SoundBudget {
    long bytes = 0;
    long work = 0;
    int64_t cpuNs = 0; // 0: no clock
};
constexpr long SOUND_CLOCK_EVERY_WORK = 4096;
constexpr long SOUND_CHECK_BYTES_PER_WORK = 8;
// The work the checksums of so many bytes count at, rounded up.
constexpr long SoundCheckWork(uint64_t checked) {
    return static_cast<long>((checked + SOUND_CHECK_BYTES_PER_WORK - 1) / SOUND_CHECK_BYTES_PER_WORK);
}
// A budget's part for any read: a few pages as encoders write them; two packets of the song's
// costliest (the first of a pass gives no sound, the last may give more than fits) and the checksum
// of a page of the largest size, so that a read can always get past one. The page where the sound
// begins, which a pass reads first (it may end a cover of megabytes in the comments and take 64 KB),
// is paid apart: it is known whole and true, and costs a checksum.
constexpr long SOUND_BASE_BYTES = 32 << 10;
// And for each frame it pays for: an encoder's song takes at most about 1.5 bytes a frame (192 kHz
// stereo noise at the highest quality), searched at SOUND_PACKET_BYTE_WORK each (18 units a frame
// whatever the channels), and at most about 6 units a frame of each channel besides (a long block
// after a short one gives a quarter of its length). Its densest songs need 24.5 units a frame in
// stereo and 13.9 in mono.
constexpr long SOUND_BYTES_PER_FRAME = 3;
constexpr long SOUND_WORK_PER_FRAME = 8;
constexpr long SOUND_SEARCH_WORK_PER_FRAME = 18;

// What one Read cost the decoder: the bytes of the file it was given (those of the page where the
// sound begins among them, apart from its budget), the bytes the search checksummed at false pages,
// the packets it took and the work they were counted at, and whether its CPU allowance ended it.
struct SoundReadCost {
    uint64_t bytes = 0;
    uint64_t soundPage = 0;
    uint64_t checked = 0;
    uint64_t packets = 0;
    long work = 0;
    bool clocked = false; // it stopped at its CPU allowance

    // What the read spent of its budget: the bytes less the sound page's, and the work with what
    // its checksums count at.
    long PaidBytes() const { return static_cast<long>(bytes - soundPage); }
    long PaidWork() const { return work + SoundCheckWork(checked); }
};

// One decoding pass over a sound; each playing voice owns one. Keeps the content alive, and reads
// it from its file (or its bytes in memory) as it plays.
class SoundDecoder {
  public:
    // Sets the decoder up from the content's headers; Ok() tells whether it could be.
    explicit SoundDecoder(std::shared_ptr<const SoundContent> content);
    explicit SoundDecoder(const std::shared_ptr<const TSound>& sound);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    bool Ok() const;
    int Channels() const;
    int Rate() const;
    // The content it decodes.
    const SoundContent* Content() const;
    // Decodes up to maxBytes of interleaved signed 16-bit little-endian samples into out, within
    // the budget, going back to the start of the sound at its end when loop is set (to the first
    // sound packet, never by granule positions). Returns the bytes written: fewer than asked when
    // the budget ran out (the next call goes on), and once Ended(). A sound whose whole pass is
    // short is decoded once and looped from memory.
    int Read(char* out, int maxBytes, bool loop, SoundBudget budget);
    // The same, with the budget for what is asked.
    int Read(char* out, int maxBytes, bool loop);
    // The budget of a read that pays for `frames` frames of sound: an encoder's song at any rate
    // gives them all within it.
    SoundBudget BudgetFor(int64_t frames) const;
    // Nothing more will come: the end of a sound played once, or Stopped().
    bool Ended() const;
    // Why the decoder stopped the sound, if it did.
    SoundStop Stopped() const;
    // What the last Read cost.
    SoundReadCost LastRead() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vsm
