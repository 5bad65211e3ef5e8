// OpenALVoice: the voice's source and buffers, as the game's calls and its thread leave them.
#include "OpenALVoice.h"

#include <algorithm>

namespace vsm {

// Moves a voice's buffers between its free list and its source under the OpenAL lock: queued ones
// leave the list, played ones return, and a detach empties it and advances the generation.
QueueShape QueueFor(int rate) {
    const int fifty = (rate + kBuffersPerSecond - 1) / kBuffersPerSecond; // frames of 50 ms
    const int frames = std::min(fifty, kBufferFramesMost);
    // Rounded up so that capped buffers still span the whole queue: at 192000 Hz, 9600 frames
    // become 4800 and 32 buffers; at 44100 Hz, 2205 frames and 16.
    return {frames, (kBuffers * fifty + frames - 1) / frames};
}

void OpenALVoice::Poke() {
    poked = true;
    wake.notify_one();
    shared->verdicts.turnEnded.notify_all();
}

void OpenALVoice::Detach() {
    shared->al->Rewind(source);
    freeBuffers.clear();
    generation++;
    sound.reset();
    content.reset();
    headFrames = 0;
    finished = false;
}

void OpenALVoice::Quit() {
    quit = true;
    // Comes before the delete, as OpenAL refuses to delete a buffer still queued on a source.
    Detach();
    state = VoiceState::Stopped;
    shared->al->Delete(source, buffers);
    Poke();
}

bool OpenALVoice::Waits() const {
    return state == VoiceState::Playing && !finished && !shared->lost && !quit;
}

ALError OpenALVoice::QueueFree(const void* pcm, int bytes, int channels, int rate) {
    const ALError error = shared->al->Queue(source, freeBuffers.back(), channels, pcm, bytes, rate);
    if (error == 0) freeBuffers.pop_back();
    return error;
}

int OpenALVoice::Reclaim(int most) {
    const int processed = std::min(shared->al->Processed(source), most);
    int taken = 0;
    for (; taken < processed; taken++) {
        const ALName b = shared->al->Unqueue(source);
        // Ends the loop uncounted, so the result matches the buffers added to freeBuffers.
        if (b == 0) break;
        freeBuffers.push_back(b);
    }
    return taken;
}

} // namespace vsm
