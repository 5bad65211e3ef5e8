// SoundDecoder: streams 16-bit PCM out of an Ogg Vorbis sound, a bounded amount of work at a time.
#pragma once

#include "OggScan.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vsm {

class ByteSource;
class TSound;

// Stream facts of an Ogg Vorbis file.
struct OggInfo {
    int channels = 0;
    int rate = 0;
    double durationMs = 0;             // as its granule positions tell it; nothing relies on it being true
    SongFault fault = SongFault::None; // why the file was refused before decoding, if it was
};

// Fills info from the file; false when it is not a playable Ogg Vorbis stream (only mono and stereo
// at rates up to MAX_SONG_RATE are played), or is one over the limits of ScanOgg (info.fault says
// which), which the decoder is never given.
bool ProbeOgg(const ByteSource& source, OggInfo& info);
bool ProbeOgg(const std::vector<uint8_t>& bytes, OggInfo& info);

// The most work one Read does, whatever the sound holds. The bytes bound the pages and the bytes
// between them the decoder walks; the transform work is counted per packet decoded, at the size
// of its block times its channels (a packet whose size is not seen is counted at the song's longest
// block). Numbers, measured on the build machine: an Ogg page walked costs about 0.5 ns a byte and
// a packet about 8 ns a unit of work, so a read costs at most about 0.5 + 0.6 ms; an 8192-frame
// buffer of an encoder's song at 44.1 kHz stereo takes 8 long packets, 32,768 units.
constexpr long SOUND_READ_BYTES = 65536;
constexpr long SOUND_READ_WORK = 65536;
// What every packet taken counts besides its transform: one the decoder refuses at its first bits
// (an empty one) costs it about a hundredth of a transform of 2048 frames.
constexpr long SOUND_PACKET_WORK = 64;

// The most one Read may do: bytes of the file given to the decoder and units of transform work.
struct SoundBudget {
    long bytes = SOUND_READ_BYTES;
    long work = SOUND_READ_WORK;
};

// What one Read cost the decoder: the bytes of the file it was given, the packets it took and the
// transform work they were counted at. The last check can let a few packets past the budget, those
// of the pages the last small piece of the file completed (at most three).
struct SoundReadCost {
    uint64_t bytes = 0;
    uint64_t packets = 0;
    long work = 0;
};

// Why a decoder stopped a sound before its end.
enum class SoundStop {
    None,
    NoSound,     // it gives almost no sound for the work it takes
    FileChanged, // its file was written to while it played
};
// The reason told for a stopped sound, e.g. "it gives almost no sound for its size".
const char* SoundStopText(SoundStop stop);

// One decoding pass over a sound; each playing voice owns one. Keeps the sound alive, and reads it
// from its file (or its bytes in memory) as it plays.
class SoundDecoder {
  public:
    // Opens the stream (its headers only); Ok() tells whether it could be decoded.
    explicit SoundDecoder(std::shared_ptr<const TSound> sound);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    bool Ok() const;
    int Channels() const;
    int Rate() const;
    // Decodes up to maxBytes of interleaved signed 16-bit little-endian samples into out, going back
    // to the start at the end when loop is set, at most once a call (by the first sound page's place
    // in the file, never by granule positions). Does at most SOUND_READ_BYTES and SOUND_READ_WORK of
    // decoder work a call. Returns the bytes written: fewer than asked when that work ran out (the
    // next call goes on), and once Ended(). A sound whose whole pass is short is decoded once and
    // looped from memory.
    int Read(char* out, int maxBytes, bool loop);
    // The same within the budget given.
    int Read(char* out, int maxBytes, bool loop, SoundBudget budget);
    // What a read is let do for `frames` frames of sound: enough to decode them from any song an
    // encoder writes, and a little for a page and a packet more.
    SoundBudget BudgetFor(int64_t frames) const;
    // Nothing more will come: the end of a sound played once, a decoding error, or Stopped().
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
