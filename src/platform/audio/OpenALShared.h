// OpenALShared: what an OpenAL device shares with its voices' threads, which may outlive it.
#pragma once

#include "OpenALCalls.h"
#include "OpenALLock.h"
#include "SoundHeads.h"
#include "SoundVerdicts.h"
#include "TSound.h"

#include <condition_variable>
#include <memory>
#include <string>
#include <vector>

namespace vsm {

// What a voice's thread found that the game is to be told, on the frame loop: a sound stopped, or a
// buffer OpenAL refused, with the sound started then and the content it was decoding.
struct VoiceNews {
    std::shared_ptr<TSound> sound;
    std::shared_ptr<const SoundContent> content;
    SoundStop stop = SoundStop::None;
    ALError refused = 0;
    std::string why; // why its file could not be opened (SoundStop::Unopened)
};

// Held by the device and by each of its voices' threads: it outlives the device while a thread
// still decodes. The OpenAL lock guards all of it.
struct OpenALShared {
    explicit OpenALShared(std::unique_ptr<OpenALContext> context) : al(std::move(context)) {}

    const std::unique_ptr<OpenALContext> al;
    bool lost GUARDED_BY(gOpenAL) = false; // the device disconnected: nothing more is queued or played
    std::vector<VoiceNews> news GUARDED_BY(gOpenAL);
    SoundVerdicts verdicts GUARDED_BY(gOpenAL);
    SoundHeads heads GUARDED_BY(gOpenAL);
    int threads GUARDED_BY(gOpenAL) = 0; // voices' threads running
    std::condition_variable threadEnded;
};

} // namespace vsm
