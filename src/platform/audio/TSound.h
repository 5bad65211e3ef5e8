// TSound and TChannel: a sound kept compressed, in memory or in its open file, and a playback channel.
#pragma once

#include "../Audio.h"
#include "../ByteSource.h"
#include "OggScan.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vsm {

// A file of at most this size is held in memory as it loads (every effect of the game's own); a
// larger one, a song, is read from its file as it plays, the file opened again by each voice.
constexpr int64_t SOUND_HELD_BYTES = int64_t(512) << 10;

// Why a voice stopped a sound before its end.
enum class SoundStop {
    None,
    NoSound,     // a whole pass of it gives no sound
    Costly,      // decoding it takes more than a fifth of a core (SOUND_COST_SHARE), measured twice
    FileChanged, // its file no longer holds what was looked at when it loaded
    Unopened,    // its file could not be opened again for a voice (gone, no descriptor left)
};
// The reason told for a stopped sound, e.g. "it gives no sound".
const char* SoundStopText(SoundStop stop);

// libvorbis's picture of a stream, its decoding tables built (VorbisState.h).
struct VorbisStream;

// What voices decode, as the file was when it was looked at: its bytes (held, or a file read as it
// plays), the stream's layout, for a file read as it plays a fingerprint of each of its blocks, so
// that a voice reads nothing but what was looked at, and libvorbis's picture of the stream, set up
// once and shared by every voice. A song's file is held by no content: each voice opens it again by
// its name and closes it when it stops (SongFiles.h), so that songs that do not play hold no
// descriptor.
struct SoundContent {
    std::shared_ptr<const ByteSource> source; // null when each voice opens `path` again
    std::string path;                         // the file a voice opens, when source is null
    OggLayout layout;
    std::vector<uint64_t> blocks;         // empty when the bytes are in memory
    std::shared_ptr<VorbisStream> vorbis; // null: each voice sets up its own
};

// A loaded sound. The Ogg file stays compressed; every voice that plays it decodes its own stream,
// so a preloaded sound costs at most its file size, and a song read from its file a few kilobytes.
class TSound {
  public:
    std::string path;                            // the file it was loaded from (after FixPath)
    std::shared_ptr<const SoundContent> content; // what a voice decodes; null in a test's stand-in
    int flags = 0;                               // SOUND_LOOP
    int channels = 0;                            // 1 or 2
    int rate = 0;                                // samples per second
    double durationMs = 0;                       // length of one pass, as its granule positions tell it
    // A voice stopped its content and told why, once: it is not played again until its file changes.
    SoundStop stopped = SoundStop::None;
    // The file as it was last looked at, and whether it was refused then (and told, once).
    FileStamp lookedAt;
    bool refused = false;
    // Whether a voice may start it.
    bool Playable() const { return content && !refused && stopped == SoundStop::None; }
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
    // The looping sound last started on it and not stopped since, and its voice's gain: what a device
    // found while the silent driver stands in for one plays on from it.
    std::shared_ptr<TSound> song;
    float gain = 1;
};

// Keeps streamed voices fed and recycles the voices of dropped channels that finished.
// The real backend calls it from Flip and PollSystem.
void UpdateAudio();
// Resumes the channels that asked for it with ResumeChannelAtFrameEnd; Flip calls it once the
// frame is shown and the queues fed.
void ResumeChannelsAtFrameEnd();
// Closes the audio device, if one is open, leaving every existing channel inert, and forgets what
// was told of devices: the next sound opens the default one as at a start. Must run before the
// backend that opened the device is replaced (InstallBackend) or destroyed: it waits for the audio
// layer's thread, which closes there the device, and what a look for one found, for as long as that
// takes.
void CloseAudio();
// True while the audio layer's thread closes a device or looks for one (a song's start asked).
bool LookingForSoundDevice();
// How long the frame loop waits for the audio layer's thread: a song's start for the look it asked
// for (200 ms: a server that answers plays that very song), an OpenAL device asked for outside a
// song's start, the start-up's included (1 s), and the program's end for the device's close (500 ms).
struct SoundDeviceWaits {
    std::chrono::milliseconds songStart, open, end;
};
// Sets the waits; returns those before. Tests whose device opens at once and that check which song
// plays on it make the waits long; the frame loop then waits for their looks.
SoundDeviceWaits SetSoundDeviceWaits(SoundDeviceWaits waits);
// The program's last call, its saving done. The open device, when its close may wait on a sound
// server, is handed to the audio layer's thread to close, with what a look found, and waited for up
// to the end's wait: closed by then, it returns (a device that closes at once is left to the static
// destructors). Else, or at once while that thread is still inside the sound library for a look (a
// sound server that accepts and never answers holds an open or a close for half a minute), the
// process ends here with `code`, its output flushed, running no destructor and no exit handler.
void EndSound(int code);

} // namespace vsm
