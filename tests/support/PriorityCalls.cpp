// PriorityCalls: setpriority defined in the test executable that asks for its notes, ahead of the C
// library's, which it calls through dlsym(RTLD_NEXT) as ThreadStarts' pthread_create does, so that
// it works under the sanitizers too.
#include "PriorityCalls.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

struct Notes {
    std::mutex mu;
    std::vector<vsm::test::PriorityCall> calls;
};
// Never destroyed: a thread may set a priority while the process ends.
Notes& TheNotes() {
    static Notes* notes = new Notes;
    return *notes;
}

} // namespace

namespace vsm::test {

std::vector<PriorityCall> PriorityCalls() {
    Notes& notes = TheNotes();
    const std::lock_guard<std::mutex> lock(notes.mu);
    return notes.calls;
}

} // namespace vsm::test

extern "C" int setpriority(__priority_which_t which, id_t who, int prio) noexcept {
    using Set = int (*)(__priority_which_t, id_t, int);
    static const auto next = reinterpret_cast<Set>(dlsym(RTLD_NEXT, "setpriority"));
    int result = -1;
    if (next) {
        result = next(which, who, prio);
    } else {
        errno = ENOSYS;
    }
    const int saved = errno;
    Notes& notes = TheNotes();
    {
        const std::lock_guard<std::mutex> lock(notes.mu);
        notes.calls.push_back({.which = static_cast<int>(which),
                               .who = static_cast<int>(who),
                               .prio = prio,
                               .caller = static_cast<int>(gettid()),
                               .result = result});
    }
    errno = saved;
    return result;
}
