// SoundDecoder: streams 16-bit PCM out of an Ogg Vorbis sound, and judges what its decoding costs.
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

// The sound a voice's queue holds ahead of what is heard, in seconds: the device (OpenALDevice)
// queues this much of every sound it plays, so that a decoding held up for less goes unheard.
constexpr double SOUND_QUEUE_SECONDS = 0.8;

// A sound's decoding may take at most this share of a core, measured by its thread's CPU time
// against the sound it gives, and never more of it at once than the queue covers: a credit of CPU
// time that starts full, grows by SOUND_COST_SHARE of each second of sound given, holds at most
// SOUND_COST_SHARE of SOUND_QUEUE_SECONDS (0.16 s), and loses the CPU time each step of decoding
// took (the set-up, each page search step, each packet). The share is what a voice's thread can
// count on where the machine is shared: beside the game and two busy loops on two cores it got a
// third of a core at the least, so that a burst the credit lets through is decoded in under 0.5 s,
// before a queue of 0.7 s runs dry, and the game's own frames keep the rest. ARCHITECTURE.md gives
// the arithmetic. An encoder's densest song takes 3-4 % of a core here (384 kHz stereo noise at the
// highest quality), its costliest packet about a millisecond.
//
// One reading of a clock decides nothing: a stretch of decoding that overspends the credit is
// measured again before it is counted, its last piece of work (a packet, a step of the page search,
// the set-up) done a second time on the same thread, and charged the smaller of the two measures. A
// host's stall charged to the thread does not come back when the work is done again; a costly
// packet does, and the sound is stopped at once, at its first costly stretch, with the music
// broken at most over that stretch and its second measure.
constexpr double SOUND_COST_SHARE = 0.2;

// One decoding pass over a sound; each playing voice owns one. Keeps the content alive, and reads
// it from its file (or its bytes in memory) as it plays.
class SoundDecoder {
  public:
    // Sets the decoder up from the content's headers; Ok() tells whether it could be. Its thread's CPU
    // time is counted from here: the decoder is made and read on one thread.
    explicit SoundDecoder(std::shared_ptr<const SoundContent> content);
    explicit SoundDecoder(const std::shared_ptr<const TSound>& sound);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    bool Ok() const;
    int Channels() const;
    int Rate() const;
    // Decodes up to maxBytes of interleaved signed 16-bit little-endian samples into out, going
    // back to the start of the sound at its end when loop is set (to the first sound packet, never
    // by granule positions). Returns the bytes written: fewer than asked only once Ended(). A sound
    // whose whole pass is short is decoded once and looped from memory. Blocks for as long as the
    // decoding takes (seconds, for a packet crafted to cost that): a voice's thread calls it.
    int Read(char* out, int maxBytes, bool loop);
    // Nothing more will come: the end of a sound played once, or Stopped().
    bool Ended() const;
    // Why the decoder stopped the sound, if it did.
    SoundStop Stopped() const;
    // The CPU time of its thread that the set-up and the reads were charged (a stretch measured
    // twice, the smaller measure), in seconds, and the sound they gave, in seconds of it.
    double CpuSeconds() const;
    double SoundSeconds() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vsm
