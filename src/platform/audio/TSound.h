// TSound and TChannel: a sound kept compressed, in memory or in its open file, and a playback channel.
#pragma once

#include "../Audio.h"
#include "../ByteSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vsm {

// A file of at most this size is held in memory as it loads (every sound of the game's own); a
// larger one, a song a player brings, is read from its open file as it plays.
constexpr int64_t SOUND_HELD_BYTES = int64_t(512) << 10;

// A loaded sound. The Ogg file stays compressed; every voice that plays it decodes its own stream,
// so a preloaded sound costs at most its file size, and a song read from its file a few kilobytes.
class TSound {
  public:
    std::string path;                         // the file it was loaded from (after FixPath)
    std::vector<uint8_t> bytes;               // the whole Ogg Vorbis file, when held in memory
    std::shared_ptr<const ByteSource> source; // else what it is read from as it plays: its open file
    int flags = 0;                            // SOUND_LOOP
    int channels = 0;                         // 1 or 2
    int rate = 0;                             // samples per second
    double durationMs = 0;                    // length of one pass, as its granule positions tell it
    // A voice stopped it and told why, once: it is not played again.
    bool stopped = false;
    bool Loops() const { return (flags & SOUND_LOOP) != 0; }
};

// A channel: one voice of the audio device that opened it. A channel of a device that has
// since been closed is inert (plays nothing, reports not playing).
class TChannel {
  public:
    TChannel(int voice, uint64_t device) : voice(voice), device(device) {}
    // A channel dropped while it still plays keeps playing to its end; its voice is recycled
    // by UpdateAudio afterwards.
    ~TChannel();
    TChannel(const TChannel&) = delete;
    TChannel& operator=(const TChannel&) = delete;
    int voice;
    uint64_t device; // serial of the device the voice belongs to
};

// Keeps streamed voices fed and recycles the voices of dropped channels that finished.
// The real backend calls it from Flip and PollSystem.
void UpdateAudio();
// Closes the audio device, if one is open, leaving every existing channel inert. Must run
// before the backend that opened the device is replaced (InstallBackend) or destroyed.
void CloseAudio();

} // namespace vsm
