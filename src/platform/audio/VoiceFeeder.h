// VoiceFeeder: a voice's thread, which keeps its source's queue full while it has sound to decode.
#pragma once

#include "OpenALLock.h"
#include "SoundDecoder.h"
#include "TSound.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vsm {

struct OpenALVoice;

// What a voice's thread does for one start, step by step:
//
//     SetUp ──▶ Skip ──▶ Fill ──▶ Drain ──▶ Done
//       │        │                  ▲        ▲
//       │        └───── ended ──────┘        │
//       └── stopped for good, or no decoder ─┘
//
// SetUp: the decoder is still to be made, once the sound's turn comes (SoundVerdicts); a sound
//        stopped for good ends the start there.
// Skip:  the frames the start queued from the sound's head are decoded again and passed over.
// Fill:  a buffer's sound is decoded whenever a buffer is free and none waits to be queued.
// Drain: the decoder gave its last (the sound ended, or was stopped); what it gave is still to be
//        queued.
// Done:  nothing more will be queued for this start: the voice is finished, its decoder let go.
// A new start or a stop (the voice's generation moves on) begins again at SetUp, or at Done when the
// start has nothing to decode (a stop, or a head that was the whole sound).
enum class FeedPhase { SetUp, Skip, Fill, Drain, Done };

// What a voice's thread keeps of the start it decodes for. Only the thread running for the voice
// touches it (the voice keeps it private to VoiceFeeder, the thread's own class), and a thread that
// ends leaves it to the next: a paused song goes on where it was.
struct Feed {
    uint64_t generation = 0;
    FeedPhase phase = FeedPhase::Done;
    std::shared_ptr<TSound> sound;
    std::shared_ptr<const SoundContent> content;
    std::unique_ptr<SoundDecoder> decoder;
    bool loop = false;
    int bufferBytes = 0;
    std::vector<char> pcm;
    int pending = 0;        // bytes of pcm decoded and not yet queued
    int64_t skipFrames = 0; // frames still to pass over (Skip)
};

// Gives the voice a thread when it has none, and wakes the one it has; false when none can be started.
bool EnsureThread(const std::shared_ptr<OpenALVoice>& voice) REQUIRES(gOpenAL);

} // namespace vsm
