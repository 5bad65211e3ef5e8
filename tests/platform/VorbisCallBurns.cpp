// VorbisCallBurns: vorbis_synthesis_init, vorbis_synthesis, vorbis_synthesis_pcmout,
// vorbis_synthesis_read, vorbis_dsp_clear and ogg_sync_pageseek defined in the platform tests'
// executable, each burning or counting where a test asks and calling the library's own through
// dlsym(RTLD_NEXT).
#include "VorbisCallBurns.h"

#include "SongPlay.h"

#include <ogg/ogg.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace vsm::test {

namespace {

struct Burns {
    // The call armed, or -1: looked at without the lock, so that a call no test burns in costs a
    // load (the page search asks for samples at each of its steps, hundreds of thousands a second).
    std::atomic<int> armedCall{-1};
    std::mutex mu;
    std::condition_variable changed;
    bool armed = false;
    VorbisCall call = VorbisCall::Synthesis;
    std::vector<CallBurn> burns;
    long made = 0, burnt = 0;
    std::vector<std::optional<BurnEnded>> ended; // by the burn's place among `burns`
    bool holding = false, letGo = false;
    // The page search's burn, armed when `page` is not -1.
    std::atomic<long> page{-1};
    double pageSeconds = 0;
    long pagesBurnt = 0;
    // The decoder states counted.
    std::atomic<const vorbis_info*> counted{nullptr};
    int states = 0, statesMost = 0;
};

Burns& TheBurns() {
    static Burns* burns = new Burns; // never destroyed: a decoding thread may outlive a test's main
    return *burns;
}

// How long the calling thread has waited for a core since it began, in seconds; read without
// taking memory, as a test may refuse every allocation while the decoder reads.
double OwnWaitForACore() {
    const int file = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    char text[128] = {};
    const ssize_t n = read(file, text, sizeof text - 1);
    close(file);
    if (n <= 0) return 0;
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    return static_cast<double>(std::strtoll(end, nullptr, 10)) / 1e9;
}

// Counts a call, and burns the calling thread's CPU time when it is one a test chose; then, when the
// burn is held, waits until it is let go. True when it burnt and was held.
bool Called(VorbisCall call) {
    Burns& burns = TheBurns();
    if (burns.armedCall.load(std::memory_order_acquire) != static_cast<int>(call)) return false;
    CallBurn chosen{};
    size_t place = 0;
    {
        const std::lock_guard<std::mutex> lock(burns.mu);
        if (!burns.armed || burns.call != call) return false;
        const long number = ++burns.made;
        const auto burn = std::find_if(burns.burns.begin(), burns.burns.end(),
                                       [&](const CallBurn& b) { return b.number == number; });
        if (burn == burns.burns.end()) return false;
        burns.burnt++;
        chosen = *burn;
        place = static_cast<size_t>(burn - burns.burns.begin());
    }
    BurnThreadCpu(chosen.seconds);
    const BurnEnded ended{static_cast<int>(gettid()), OwnWaitForACore()};
    std::unique_lock<std::mutex> lock(burns.mu);
    if (place < burns.ended.size()) burns.ended[place] = ended;
    if (!chosen.held) return false;
    burns.holding = true;
    burns.changed.wait(lock, [&] { return burns.letGo || !burns.armed; });
    burns.holding = false;
    return true;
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
    burns.ended.assign(burns.burns.size(), std::nullopt);
    burns.letGo = false;
    burns.armedCall.store(static_cast<int>(call), std::memory_order_release);
}

void StopBurning() {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    burns.armed = false;
    burns.armedCall.store(-1, std::memory_order_release);
    burns.page.store(-1, std::memory_order_release);
    burns.changed.notify_all();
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

bool HeldCallWaits() {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    return burns.holding;
}

void LetHeldCallGo() {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    burns.letGo = true;
    burns.changed.notify_all();
}

std::optional<BurnEnded> BurnOf(long number) {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    for (size_t place = 0; place < burns.burns.size() && place < burns.ended.size(); place++)
        if (burns.burns[place].number == number) return burns.ended[place];
    return std::nullopt;
}

void BurnAtPage(long page, double seconds) {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    burns.pageSeconds = seconds;
    burns.pagesBurnt = 0;
    burns.page.store(page, std::memory_order_release);
}

long PagesBurnt() {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    return burns.pagesBurnt;
}

void CountVorbisStates(const vorbis_info* info) {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    burns.states = burns.statesMost = 0;
    burns.counted.store(info, std::memory_order_release);
}

int VorbisStatesMost() {
    Burns& burns = TheBurns();
    const std::lock_guard<std::mutex> lock(burns.mu);
    return burns.statesMost;
}

} // namespace vsm::test

using vsm::test::Called;
using vsm::test::Next;
using vsm::test::TheBurns;
using vsm::test::VorbisCall;

namespace {

// One more state over the stream counted, or one fewer.
void CountVorbisState(const vorbis_info* info, int change) {
    vsm::test::Burns& burns = TheBurns();
    if (!info || burns.counted.load(std::memory_order_acquire) != info) return;
    const std::lock_guard<std::mutex> lock(burns.mu);
    burns.states += change;
    burns.statesMost = std::max(burns.statesMost, burns.states);
}

} // namespace

extern "C" int vorbis_synthesis_init(vorbis_dsp_state* v, vorbis_info* vi) {
    static const auto next = Next<int (*)(vorbis_dsp_state*, vorbis_info*)>("vorbis_synthesis_init");
    Called(VorbisCall::Init);
    const int result = next(v, vi);
    if (result == 0) CountVorbisState(vi, 1);
    return result;
}

extern "C" void vorbis_dsp_clear(vorbis_dsp_state* v) {
    static const auto next = Next<void (*)(vorbis_dsp_state*)>("vorbis_dsp_clear");
    if (v && v->backend_state) CountVorbisState(v->vi, -1);
    next(v);
}

extern "C" int vorbis_synthesis(vorbis_block* vb, ogg_packet* op) {
    static const auto next = Next<int (*)(vorbis_block*, ogg_packet*)>("vorbis_synthesis");
    if (Called(VorbisCall::Synthesis) && op && op->packet) {
        // Read here, where AddressSanitizer sees it, as libvorbis (which it does not see) is about to.
        volatile unsigned sum = 0;
        for (long i = 0; i < op->bytes; i++)
            sum = sum + op->packet[i];
    }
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

extern "C" long ogg_sync_pageseek(ogg_sync_state* oy, ogg_page* og) {
    static const auto next = Next<long (*)(ogg_sync_state*, ogg_page*)>("ogg_sync_pageseek");
    const long step = next(oy, og);
    vsm::test::Burns& burns = TheBurns();
    const long page = burns.page.load(std::memory_order_acquire);
    if (step <= 0 || page < 0 || ogg_page_pageno(og) != page) return step;
    double seconds = 0;
    {
        const std::lock_guard<std::mutex> lock(burns.mu);
        if (burns.page.load() != page) return step;
        burns.pagesBurnt++;
        seconds = burns.pageSeconds;
    }
    vsm::test::BurnThreadCpu(seconds);
    return step;
}
