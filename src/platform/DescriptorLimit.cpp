// DescriptorLimit: the process's limit on open files, raised at start, and the descriptors it leaves.
#include "DescriptorLimit.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>

namespace vsm {

void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // RLIM_INFINITY is the largest rlim_t: a hard limit of none compares as the highest.
    const rlim_t wanted = limit.rlim_max < DESCRIPTOR_LIMIT_WANTED ? limit.rlim_max : DESCRIPTOR_LIMIT_WANTED;
    if (limit.rlim_cur >= wanted) return;
    limit.rlim_cur = wanted;
    // A soft limit up to the hard one needs no privilege; should it fail all the same, the limit
    // stays as it was, which the start's check reads again.
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

std::optional<uint64_t> DescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::nullopt;
    return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(limit.rlim_cur);
}

std::optional<uint64_t> FreeDescriptors(uint64_t atMost) {
    const std::optional<uint64_t> limit = DescriptorLimit();
    if (!limit) return std::nullopt;
    // Asked number by number, from 0: the numbers a new descriptor may take are those below the
    // limit, and the walk ends at atMost free ones, so a huge limit costs no more than a small one.
    uint64_t free = 0;
    for (uint64_t fd = 0; fd < *limit && free < atMost && fd <= INT32_MAX; fd++)
        if (::fcntl(static_cast<int>(fd), F_GETFD) == -1 && errno == EBADF) free++;
    return free;
}

} // namespace vsm
