// VorbisCallBurns: vorbis_synthesis_init, vorbis_synthesis, vorbis_synthesis_pcmout and
// vorbis_synthesis_read defined in the platform tests' executable, each burning where a test asks
// and calling libvorbis's own through dlsym(RTLD_NEXT).
#include "VorbisCallBurns.h"

#include "SongPlay.h"

#include <vorbis/codec.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace vsm::test {

namespace {

struct Burns {
    // The call armed, or -1: looked at without the lock, so that a call no test burns in costs a
    // load (the page search asks for samples at each of its steps, hundreds of thousands a second).
    std::atomic<int> armedCall{-1};
    std::mutex mu;
    bool armed = false;
    VorbisCall call = VorbisCall::Synthesis;
    std::vector<CallBurn> burns;
    long made = 0, burnt = 0;
};

Burns& TheBurns() {
    static Burns* burns = new Burns; // never destroyed: a decoding thread may outlive a test's main
    return *burns;
}

// Counts a call, and burns the calling thread's CPU time when it is one a test chose.
void Called(VorbisCall call) {
    Burns& burns = TheBurns();
    if (burns.armedCall.load(std::memory_order_acquire) != static_cast<int>(call)) return;
    double seconds = 0;
    {
        const std::lock_guard<std::mutex> lock(burns.mu);
        if (!burns.armed || burns.call != call) return;
        const long number = ++burns.made;
        const auto burn = std::find_if(burns.burns.begin(), burns.burns.end(),
                                       [&](const CallBurn& b) { return b.number == number; });
        if (burn == burns.burns.end()) return;
        burns.burnt++;
        seconds = burn->seconds;
    }
    BurnThreadCpu(seconds);
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

const char* VorbisCallName(VorbisCall call) {
    switch (call) {
    case VorbisCall::Init:
        return "vorbis_synthesis_init";
    case VorbisCall::Synthesis:
        return "vorbis_synthesis";
    case VorbisCall::Pcmout:
        return "vorbis_synthesis_pcmout";
    case VorbisCall::Read:
        return "vorbis_synthesis_read";
    }
    return "";
}

void BurnInVorbisCalls(VorbisCall call, std::vector<CallBurn> chosen) {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    burns.armed = true;
    burns.call = call;
    burns.burns = std::move(chosen);
    burns.made = burns.burnt = 0;
    burns.armedCall.store(static_cast<int>(call), std::memory_order_release);
}

void StopBurning() {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    burns.armed = false;
    burns.armedCall.store(-1, std::memory_order_release);
}

long VorbisCallsMade() {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    return burns.made;
}

long VorbisCallsBurnt() {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    return burns.burnt;
}

} // namespace vsm::test

using vsm::test::Called;
using vsm::test::Next;
using vsm::test::VorbisCall;

extern "C" int vorbis_synthesis_init(vorbis_dsp_state* v, vorbis_info* vi) {
    static const auto next = Next<int (*)(vorbis_dsp_state*, vorbis_info*)>("vorbis_synthesis_init");
    Called(VorbisCall::Init);
    return next(v, vi);
}

extern "C" int vorbis_synthesis(vorbis_block* vb, ogg_packet* op) {
    static const auto next = Next<int (*)(vorbis_block*, ogg_packet*)>("vorbis_synthesis");
    Called(VorbisCall::Synthesis);
    return next(vb, op);
}

extern "C" int vorbis_synthesis_pcmout(vorbis_dsp_state* v, float*** pcm) {
    static const auto next = Next<int (*)(vorbis_dsp_state*, float***)>("vorbis_synthesis_pcmout");
    Called(VorbisCall::Pcmout);
    return next(v, pcm);
}

extern "C" int vorbis_synthesis_read(vorbis_dsp_state* v, int samples) {
    static const auto next = Next<int (*)(vorbis_dsp_state*, int)>("vorbis_synthesis_read");
    Called(VorbisCall::Read);
    return next(v, samples);
}
