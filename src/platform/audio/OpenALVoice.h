// OpenALVoice: one voice of an OpenAL device, shared by the game's calls and the voice's thread.
#pragma once

#include "OpenALCalls.h"
#include "OpenALLock.h"
#include "OpenALShared.h"
#include "VoiceFeeder.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <vector>

namespace vsm {

enum class VoiceState { Idle, Cued, Playing, Paused, Stopped };

// A voice's queue is measured in time, whatever its sound's rate: 0.8 s (SOUND_QUEUE_SECONDS) of 50-ms
// buffers. Its thread refills each buffer the source has played, so that however long a frame of the
// game takes, the sound goes on. Above 96 kHz its buffers hold kBufferFramesMost frames, and there are
// more of them: a buffer's sound is decoded at once, between two looks at the voice's state.
constexpr int kBuffersPerSecond = 20;
constexpr int kBuffers = static_cast<int>(SOUND_QUEUE_SECONDS * kBuffersPerSecond + 0.5);
static_assert(kBuffers == 16, "0.8 s of 50-ms buffers");
constexpr int kBufferFramesMost = 4800;

// The buffers of a voice's queue for a sound of that rate.
struct QueueShape {
    int bufferFrames = 0;
    int buffers = 0;
};
QueueShape QueueFor(int rate);

// Everything here is the game's calls' and the thread's in turn, under the OpenAL lock, but the feed,
// which only the thread running for the voice (VoiceFeeder) can reach.
struct OpenALVoice {
    OpenALVoice(std::shared_ptr<OpenALShared> shared, ALName source, std::vector<ALName> buffers, bool poll)
        : shared(std::move(shared)), poll(poll), source(source), buffers(std::move(buffers)) {}

    const std::shared_ptr<OpenALShared> shared;
    // Look at the source every buffer's length while playing: a device that plays to a sound card.
    // A loopback device's voices are looked at when it settles them.
    const bool poll;
    std::condition_variable wake;    // the thread waits on it for something to do
    std::condition_variable settled; // Settle waits on it

    ALName source GUARDED_BY(gOpenAL);
    std::vector<ALName> buffers GUARDED_BY(gOpenAL);     // made as the rates it plays need them
    std::vector<ALName> freeBuffers GUARDED_BY(gOpenAL); // of the start's queue, not queued on the source

    // What plays, as the last Start gave it; `generation` counts the starts and stops, so that the
    // thread knows what it decoded for has gone.
    uint64_t generation GUARDED_BY(gOpenAL) = 0;
    std::shared_ptr<TSound> sound GUARDED_BY(gOpenAL); // only the game's code looks into it
    std::shared_ptr<const SoundContent> content GUARDED_BY(gOpenAL);
    bool loop GUARDED_BY(gOpenAL) = false;
    int bufferFrames GUARDED_BY(gOpenAL) = 0;   // of a full buffer: 50 ms of the sound, or kBufferFramesMost
    int64_t headFrames GUARDED_BY(gOpenAL) = 0; // of this start, queued by Start from the sound's head
    VoiceState state GUARDED_BY(gOpenAL) = VoiceState::Idle;
    // Nothing more will be queued of this start: its sound ended, stopped, or never set up.
    bool finished GUARDED_BY(gOpenAL) = false;
    bool toldRefused GUARDED_BY(gOpenAL) = false; // that OpenAL refused a buffer, since the start

    // The thread's waits: poked when there may be something new to do; idle while it waits or has
    // none; running while it has one; quit when the voice is destroyed.
    bool poked GUARDED_BY(gOpenAL) = false;
    bool idle GUARDED_BY(gOpenAL) = true;
    bool running GUARDED_BY(gOpenAL) = false;
    bool quit GUARDED_BY(gOpenAL) = false;

    // Wakes the thread, and any wait for a sound's turn it is in, to look at the voice again.
    void Poke() REQUIRES(gOpenAL);
    // Stops the source, takes every buffer back from it, and drops the sound. Rewound, not only
    // stopped: a source that has played nothing since is then initial, and counts none of the
    // buffers queued on it as played (a stopped one may count them all). Only a start gives the
    // voice buffers to queue again.
    void Detach() REQUIRES(gOpenAL);
    // Tells the thread to end, and deletes the source and its buffers: the thread touches OpenAL no
    // more, whenever its decoding comes back.
    void Quit() REQUIRES(gOpenAL);
    // Whether the thread waits for the source to play more: a playing voice with sound still to come.
    bool Waits() const REQUIRES(gOpenAL);
    // Fills the last free buffer with `bytes` of 16-bit sound and queues it, taking it off the free
    // ones; OpenAL's error when it refused, the buffer then left free.
    ALError QueueFree(const void* pcm, int bytes, int channels, int rate) REQUIRES(gOpenAL);
    // Takes back the buffers the source has played, at most `most` of them; returns how many.
    int Reclaim(int most = 1 << 30) REQUIRES(gOpenAL);

  private:
    friend class VoiceFeeder;
    Feed feed_;
};

} // namespace vsm
