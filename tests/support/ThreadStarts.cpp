// ThreadStarts: pthread_create defined in every test executable, ahead of the C library's (and a
// sanitizer's, whose own is reached through dlsym(RTLD_NEXT) as the library's is).
#include "ThreadStarts.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> threadsStarted{0};
std::atomic<bool> threadsRefused{false};
std::atomic<long> threadStartsRefused{0};

} // namespace

namespace vsm::test {

int ThreadsStarted() {
    return threadsStarted.load();
}

RefuseThreads::RefuseThreads() {
    threadStartsRefused.store(0);
    threadsRefused.store(true);
}

RefuseThreads::~RefuseThreads() {
    threadsRefused.store(false);
}

long RefuseThreads::Refused() const {
    return threadStartsRefused.load();
}

} // namespace vsm::test

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (threadsRefused.load()) {
        threadStartsRefused++;
        return EAGAIN;
    }
    threadsStarted++;
    return next ? next(thread, attr, start, arg) : EAGAIN;
}
