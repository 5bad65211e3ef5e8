// OpenALCalls: an OpenAL device and its context, and every call the audio layer makes on them, each
// made under the device's lock with the error it leaves read as its own.
#pragma once

#include "OpenALLock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vsm {

// OpenAL's names for a source or a buffer, and its error codes (ALuint, ALenum); 0 is no error.
using ALName = unsigned int;
using ALError = int;

// What OpenAL's error code says, e.g. "invalid operation".
const char* ALErrorText(ALError error);

// A source's state, as OpenAL tells it.
enum class SourceState { Initial, Playing, Paused, Stopped };

// The device and its context. OpenAL keeps one error for the whole context, whichever thread made
// the call that left it: each call here clears it first and reads it right after, within one hold of
// the lock, so no call takes another's error for its own, whatever a careless caller left. Only this
// file's code sees OpenAL itself; every call needs the OpenAL lock held. Calls on a closed device do
// nothing and fail.
class OpenALContext {
  public:
    // The default device, its context made current; null when none opens (no sound card, no server).
    // The lock is held only to make the context current, never while the device opens.
    static std::unique_ptr<OpenALContext> Open() EXCLUDES(gOpenAL);
    // OpenAL Soft's loopback device, mixing stereo 16-bit at `rate` only when Render asks; null when
    // the library has no loopback or refuses that format.
    static std::unique_ptr<OpenALContext> OpenLoopback(int rate) EXCLUDES(gOpenAL);
    // Closes the device if no one did (HoldAndClose).
    ~OpenALContext();
    OpenALContext(const OpenALContext&) = delete;
    OpenALContext& operator=(const OpenALContext&) = delete;

    bool IsOpen() const REQUIRES(gOpenAL);
    bool Loopback() const { return loopback_; }
    // Makes the context current again: another device opened and closed since leaves none current.
    void MakeCurrent() REQUIRES(gOpenAL);
    // Destroys the context and closes the device: every call after fails.
    void Close() REQUIRES(gOpenAL);
    // Whether the device still plays (ALC_CONNECTED); false once closed.
    bool Connected() REQUIRES(gOpenAL);
    // Mixes the next `frames` frames into out (stereo, interleaved) on a loopback device.
    void Render(int16_t* out, int frames) REQUIRES(gOpenAL);

    // A source for plain stereo playback: the listener sits on it. 0 when OpenAL has none left.
    ALName MakeSource() REQUIRES(gOpenAL);
    // `n` buffers onto the end of out; false (out unchanged) when OpenAL has not as many.
    bool MakeBuffers(int n, std::vector<ALName>& out) REQUIRES(gOpenAL);
    void Delete(ALName source, const std::vector<ALName>& buffers) REQUIRES(gOpenAL);

    // Fills the buffer with `bytes` of 16-bit sound and queues it on the source; the error when
    // OpenAL refused either (the buffer then not queued).
    ALError Queue(ALName source, ALName buffer, int channels, const void* pcm, int bytes, int rate)
        REQUIRES(gOpenAL);
    // Takes the source's oldest played buffer back; 0 when it has none or OpenAL refused.
    ALName Unqueue(ALName source) REQUIRES(gOpenAL);
    // Stops the source, takes every buffer back from it and makes it initial again.
    void Rewind(ALName source) REQUIRES(gOpenAL);
    // Plays the source; true only once it says it plays.
    bool Play(ALName source) REQUIRES(gOpenAL);
    void Pause(ALName source) REQUIRES(gOpenAL);
    void SetGain(ALName source, float gain) REQUIRES(gOpenAL);

    SourceState State(ALName source) REQUIRES(gOpenAL);
    int Queued(ALName source) REQUIRES(gOpenAL);
    int Processed(ALName source) REQUIRES(gOpenAL);

  private:
    // OpenAL's own types stay in OpenALCalls.cpp, the one file that calls OpenAL.
    struct Handles;
    explicit OpenALContext(std::unique_ptr<Handles> handles);
    // Close, under a hold of its own: the destructor's whole work, where the analysis reads it.
    void HoldAndClose() EXCLUDES(gOpenAL);

    const std::unique_ptr<Handles> handles_ PT_GUARDED_BY(gOpenAL); // closed: its device null
    const bool loopback_;
};

} // namespace vsm
