// ByteSource: memory views and files read by position with pread, which keeps no position of its
// own, so that every reader of one open file reads where it wants.
#include "ByteSource.h"

#include "System.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vsm {

size_t MemoryBytes::ReadAt(uint64_t offset, void* out, size_t n) const {
    if (offset >= size_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    if (n) std::memcpy(out, data_ + offset, n);
    return n;
}

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path, int64_t maxBytes) {
    if (path.empty()) return nullptr;
    auto refused = [&](const struct stat& st) {
        if (!S_ISREG(st.st_mode)) {
            Print(path + " is not a regular file; not read");
            return true;
        }
        if (st.st_size > maxBytes) {
            Print(path + " is larger than " + std::to_string(maxBytes) + " bytes; not read");
            return true;
        }
        return false;
    };
    // Look before opening: opening a pipe for reading waits for a writer, perhaps for ever.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || refused(st)) return nullptr;
    // Something else may have taken the name since: open without waiting and look again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::fstat(fd, &st) != 0 || refused(st)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(fd, static_cast<uint64_t>(st.st_size), st.st_mtim));
}

ReadOnlyFile::~ReadOnlyFile() {
    ::close(fd_);
}

size_t ReadOnlyFile::ReadAt(uint64_t offset, void* out, size_t n) const {
    if (offset >= size_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    size_t got = 0;
    while (got < n) {
        const ssize_t r =
            ::pread(fd_, static_cast<char*>(out) + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

bool ReadOnlyFile::Changed() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return true;
    return static_cast<uint64_t>(st.st_size) != size_ || st.st_mtim.tv_sec != modified_.tv_sec ||
           st.st_mtim.tv_nsec != modified_.tv_nsec;
}

} // namespace vsm
