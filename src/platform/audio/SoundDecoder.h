// SoundDecoder: streams 16-bit PCM out of an Ogg Vorbis sound, each piece of its work charged to its
// credit of CPU time (CostMeter).
#pragma once

#include "CostMeter.h"
#include "OggScan.h"
#include "TSound.h"

#include <cstdint>
#include <memory>
#include <string>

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
// own read of it. With a path, the content keeps no hold of a file read as it plays: each decoder
// opens the file at that path again (OpenSongFile); without one, it keeps the source.
std::shared_ptr<const SoundContent> LookAtSound(std::shared_ptr<const ByteSource> source, OggInfo& info,
                                                const std::string& path = {});
// True when the source holds the bytes the content was looked at in: a file read as it plays, each
// block's fingerprint the same. Read once, up to the first block that differs; false for content
// held in memory, which keeps no fingerprints.
bool SameBytes(const SoundContent& content, const ByteSource& source);

// One decoding pass over a sound; each playing voice owns one. Keeps the content alive, and reads
// it from its file (or its bytes in memory) as it plays.
class SoundDecoder {
  public:
    // Sets the decoder up from the content's headers; Ok() tells whether it could be. The set-up is
    // the first piece charged (SOUND_COST_SHARE), and the decoder is made and read on one thread,
    // whose CPU clock charges each piece of its work. A song's file is opened here, by its name,
    // and held until the decoder and any second measure of its work are gone; one that cannot be
    // opened stops the sound (SoundStop::Unopened, UnopenedWhy saying why).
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
    // decoding takes (seconds, for a packet crafted to cost that), and while a piece that overspent
    // the credit is measured again on a thread of its own: a voice's thread calls it. A sound stopped
    // as too costly (Stopped) may leave that second measure running on the state and the content it
    // holds, to its end.
    int Read(char* out, int maxBytes, bool loop);
    // Nothing more will come: the end of a sound played once, or Stopped().
    bool Ended() const;
    // Why the decoder stopped the sound, if it did.
    SoundStop Stopped() const;
    // Why the song's file could not be opened (e.g. "cannot be read: Too many open files"); empty
    // unless Stopped() is SoundStop::Unopened.
    const std::string& UnopenedWhy() const;
    // The CPU time of its thread that the set-up and the reads were charged (a piece measured twice,
    // the smaller measure), in seconds, and the sound they gave, in seconds of it.
    double CpuSeconds() const;
    double SoundSeconds() const;
    // The last second measure of a piece, as the meter took it (cut off at what the credit had left,
    // for the piece that stopped the sound); zero when none was taken.
    SecondMeasure LastSecondMeasure() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vsm
