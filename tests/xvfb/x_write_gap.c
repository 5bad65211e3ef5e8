// x_write_gap: a library preloaded into the real game alone (LD_PRELOAD) that widens the moment
// between the X library's wait for its connection to take more bytes and its write of them: after a
// poll() that asked whether the X connection's socket can be written to returns, the calling thread
// sleeps a while before the write that follows. Another client that destroys the game's window
// (XKillClient closes the game's connection) or a display that ends then meets the write at a
// socket whose other end is gone, a moment that is otherwise a few microseconds wide.
//
//   VSM_X_WRITE_GAP_US     how long each such poll is followed by a sleep: 2000 unless set
//   VSM_X_WRITE_GAP_ARMED  a file: when named, the sleeps are made only once it exists, so that
//                          the game starts at its own pace and the gap is widened where it is met
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

static long gapUs = 2000;
static const char* armedBy;
static volatile int armed;

__attribute__((constructor)) static void Load(void) {
    const char* us = getenv("VSM_X_WRITE_GAP_US");
    if (us && *us) gapUs = atol(us);
    armedBy = getenv("VSM_X_WRITE_GAP_ARMED");
    armed = !armedBy || !*armedBy;
}

// True once the sleeps are to be made.
static int Armed(void) {
    if (!armed && access(armedBy, F_OK) == 0) armed = 1;
    return armed;
}

// True when fd is a socket connected to an X server on this machine: its peer's address, in the
// file system or the abstract namespace, is one of /tmp/.X11-unix/X<n>.
static int IsXConnection(int fd) {
    struct sockaddr_un peer;
    socklen_t length = sizeof peer;
    memset(&peer, 0, sizeof peer);
    if (getpeername(fd, (struct sockaddr*)&peer, &length) != 0 || peer.sun_family != AF_UNIX) return 0;
    static const char kXSockets[] = "/.X11-unix/X";
    const size_t pathLength =
        length > offsetof(struct sockaddr_un, sun_path) ? length - offsetof(struct sockaddr_un, sun_path) : 0;
    return memmem(peer.sun_path, pathLength, kXSockets, sizeof kXSockets - 1) != NULL;
}

int poll(struct pollfd* fds, nfds_t count, int timeout) {
    static int (*next)(struct pollfd*, nfds_t, int);
    if (!next) next = (int (*)(struct pollfd*, nfds_t, int))dlsym(RTLD_NEXT, "poll");
    const int ready = next(fds, count, timeout);
    if (ready <= 0 || gapUs <= 0 || !Armed()) return ready;
    for (nfds_t i = 0; i < count; i++) {
        if ((fds[i].events & POLLOUT) == 0 || !IsXConnection(fds[i].fd)) continue;
        const struct timespec gap = {gapUs / 1000000, (gapUs % 1000000) * 1000};
        nanosleep(&gap, NULL);
        break;
    }
    return ready;
}
