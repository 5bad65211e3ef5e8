// song_start_trace: a library preloaded into the real game (LD_PRELOAD) that writes down, for every
// OpenAL source, when it was set playing, paused, stopped and rewound (a voice's start and stop
// rewind its source), and when its buffers played were next counted (what every refill of a voice
// begins with, on the voice's own thread), with how many were queued then. bench/song-start.sh
// builds it and reads what it wrote; the game is not rebuilt, so the same library times any build
// of it.
//
// Lines, to the file named by VSM_SONG_TRACE, each with microseconds of the wall clock (as
// `date +%s%6N` gives them, so that the driving script's own moments line up with them):
//   play <source> <us>          alSourcePlay
//   pause <source> <us>         alSourcePause
//   stop <source> <us>          alSourceStop
//   rewind <source> <us>        alSourceRewind
//   feed <source> <us> <played> <queued>   alGetSourcei(AL_BUFFERS_PROCESSED)
#define _GNU_SOURCE
#include <AL/al.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE* out;
static pthread_once_t opened = PTHREAD_ONCE_INIT;

static void Open(void) {
    const char* path = getenv("VSM_SONG_TRACE");
    if (path) out = fopen(path, "w");
}

static long long Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static void Note(const char* what, ALuint source) {
    pthread_once(&opened, Open);
    if (!out) return;
    fprintf(out, "%s %u %lld\n", what, source, Now());
    fflush(out);
}

#define FORWARD(name, type) ((type)dlsym(RTLD_NEXT, name))

void AL_APIENTRY alSourcePlay(ALuint source) {
    Note("play", source);
    FORWARD("alSourcePlay", void (*)(ALuint))(source);
}

void AL_APIENTRY alSourcePause(ALuint source) {
    Note("pause", source);
    FORWARD("alSourcePause", void (*)(ALuint))(source);
}

void AL_APIENTRY alSourceStop(ALuint source) {
    Note("stop", source);
    FORWARD("alSourceStop", void (*)(ALuint))(source);
}

void AL_APIENTRY alSourceRewind(ALuint source) {
    Note("rewind", source);
    FORWARD("alSourceRewind", void (*)(ALuint))(source);
}

void AL_APIENTRY alGetSourcei(ALuint source, ALenum param, ALint* value) {
    void (*get)(ALuint, ALenum, ALint*) = FORWARD("alGetSourcei", void (*)(ALuint, ALenum, ALint*));
    get(source, param, value);
    if (param != AL_BUFFERS_PROCESSED) return;
    ALint queued = 0;
    get(source, AL_BUFFERS_QUEUED, &queued);
    pthread_once(&opened, Open);
    if (!out) return;
    fprintf(out, "feed %u %lld %d %d\n", source, Now(), (int)*value, (int)queued);
    fflush(out);
}
