// vorbis_burn: a library preloaded into the real game (LD_PRELOAD) that burns CPU time of the calling
// thread inside a chosen call of libvorbis's synthesis, as a host's stall charged to a voice's thread
// at exactly that call would. The calls are counted for each decoder apart: from the last
// vorbis_synthesis_init on the calling thread (a voice's thread sets its decoder up there), so a
// song's voice burns at its K-th call, and a decoder that gives less (an effect's head, a second
// measure) never does. bench/burn-song.sh builds the game's run with it; the game is not rebuilt,
// so the same library burns in any build of it.
//
//   VSM_BURN_CALL     vorbis_synthesis, vorbis_synthesis_pcmout or vorbis_synthesis_read
//   VSM_BURN_AT       the call that burns, counted from a decoder's set-up: "200", or "200,900"
//   VSM_BURN_SECONDS  the thread's CPU time a burn takes: 1.0 unless set
//   VSM_BURN_LOG      a file that gets a line for each burn: "burn <call> <number> thread <id> at
//                     <ms since the library was loaded> took <ms of wall time>"
#define _GNU_SOURCE
#include <vorbis/codec.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

enum { kMostBurns = 16 };

static const char* burnCall = "";
static long burnAt[kMostBurns];
static int burns;
static double burnSeconds = 1.0;
static FILE* burnLog;
static double loadedMs;
static pthread_mutex_t logLock = PTHREAD_MUTEX_INITIALIZER;
static __thread long calls; // of burnCall, since this thread's last vorbis_synthesis_init

static double Ms(clockid_t clock) {
    struct timespec t;
    if (clock_gettime(clock, &t) != 0) return 0;
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

__attribute__((constructor)) static void Load(void) {
    loadedMs = Ms(CLOCK_MONOTONIC);
    const char* call = getenv("VSM_BURN_CALL");
    if (call) burnCall = call;
    const char* seconds = getenv("VSM_BURN_SECONDS");
    if (seconds) burnSeconds = atof(seconds);
    const char* at = getenv("VSM_BURN_AT");
    for (char* end = NULL; at && *at && burns < kMostBurns; at = end) {
        const long number = strtol(at, &end, 10);
        if (end == at) break;
        burnAt[burns++] = number;
        if (*end == ',') end++;
    }
    const char* log = getenv("VSM_BURN_LOG");
    if (log) burnLog = fopen(log, "a");
}

// Counts a call of `name` on this thread, and burns when it is one of those chosen.
static void Called(const char* name) {
    if (strcmp(name, burnCall) != 0) return;
    const long number = ++calls;
    int chosen = 0;
    for (int i = 0; i < burns; i++)
        chosen |= burnAt[i] == number;
    if (!chosen) return;
    const double from = Ms(CLOCK_MONOTONIC);
    const double until = Ms(CLOCK_THREAD_CPUTIME_ID) + burnSeconds * 1e3;
    volatile unsigned long x = 1;
    while (Ms(CLOCK_THREAD_CPUTIME_ID) < until)
        for (int i = 0; i < 10000; i++)
            x = x * 6364136223846793005ul + 1442695040888963407ul;
    if (!burnLog) return;
    pthread_mutex_lock(&logLock);
    fprintf(burnLog, "burn %s %ld thread %ld at %.0f took %.0f\n", name, number, (long)syscall(SYS_gettid),
            from - loadedMs, Ms(CLOCK_MONOTONIC) - from);
    fflush(burnLog);
    pthread_mutex_unlock(&logLock);
}

#define NEXT(name, type) ((type)dlsym(RTLD_NEXT, name))

int vorbis_synthesis_init(vorbis_dsp_state* v, vorbis_info* vi) {
    calls = 0;
    return NEXT("vorbis_synthesis_init", int (*)(vorbis_dsp_state*, vorbis_info*))(v, vi);
}

int vorbis_synthesis(vorbis_block* vb, ogg_packet* op) {
    Called("vorbis_synthesis");
    return NEXT("vorbis_synthesis", int (*)(vorbis_block*, ogg_packet*))(vb, op);
}

int vorbis_synthesis_pcmout(vorbis_dsp_state* v, float*** pcm) {
    Called("vorbis_synthesis_pcmout");
    return NEXT("vorbis_synthesis_pcmout", int (*)(vorbis_dsp_state*, float***))(v, pcm);
}

int vorbis_synthesis_read(vorbis_dsp_state* v, int samples) {
    Called("vorbis_synthesis_read");
    return NEXT("vorbis_synthesis_read", int (*)(vorbis_dsp_state*, int))(v, samples);
}
