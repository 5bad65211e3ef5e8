// slow_open: a library preloaded into the real game (LD_PRELOAD) that makes its sound device slow to
// answer, as a sound server still starting at login, a wireless headset waking or a loaded machine
// does: each alcOpenDevice sleeps before it calls OpenAL's own. The game is not rebuilt, so the same
// library slows any build of it; late_device.sh runs the game with it.
//
//   VSM_OPEN_AFTER  a file each open waits for first, until it exists (the driving script makes it
//                   when the game has reached the moment the device is to answer after)
//   VSM_OPEN_SLEEP  seconds each open sleeps then (a fraction allowed); "never": it never answers
//   VSM_OPEN_LOG    a file that gets a line for each open: "open <ms asked> <ms answered> <device or
//                   none>", in milliseconds of the wall clock since the epoch (as `date +%s%3N`
//                   gives them, so that the driving script's own moments line up with them)
#define _GNU_SOURCE
#include <AL/alc.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static long long Ms(void) {
    struct timespec t;
    if (clock_gettime(CLOCK_REALTIME, &t) != 0) return 0;
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Sleeps the whole time asked, whatever signal wakes the sleep early.
static void SleepFor(double seconds) {
    struct timespec left;
    left.tv_sec = (time_t)seconds;
    left.tv_nsec = (long)((seconds - (double)left.tv_sec) * 1e9);
    while (nanosleep(&left, &left) != 0) {
    }
}

ALC_API ALCdevice* ALC_APIENTRY alcOpenDevice(const ALCchar* name) {
    typedef ALCdevice* (*Open)(const ALCchar*);
    static Open real;
    if (!real) real = (Open)dlsym(RTLD_NEXT, "alcOpenDevice");
    const long long asked = Ms();
    const char* after = getenv("VSM_OPEN_AFTER");
    struct stat made;
    while (after && stat(after, &made) != 0)
        SleepFor(0.01);
    const char* sleep = getenv("VSM_OPEN_SLEEP");
    if (sleep && strcmp(sleep, "never") == 0) {
        for (;;)
            pause();
    }
    if (sleep) SleepFor(atof(sleep));
    ALCdevice* device = real ? real(name) : NULL;
    const char* log = getenv("VSM_OPEN_LOG");
    FILE* out = log ? fopen(log, "a") : NULL;
    if (out) {
        fprintf(out, "open %lld %lld %s\n", asked, Ms(), device ? "device" : "none");
        fclose(out);
    }
    return device;
}
