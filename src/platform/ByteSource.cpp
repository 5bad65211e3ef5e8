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

namespace {

FileStamp StampFrom(const struct stat& st) {
    FileStamp s;
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<uint64_t>(st.st_size);
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
}

bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool FileStamp::operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && Same(modified, o.modified) &&
           Same(changed, o.changed);
}

bool StampOf(const std::string& path, FileStamp& stamp) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    stamp = StampFrom(st);
    return true;
}

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path, int64_t maxBytes) {
    std::string why;
    std::unique_ptr<ReadOnlyFile> file = Open(path, maxBytes, why);
    if (!why.empty()) Print(path + " " + why);
    return file;
}

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path, int64_t maxBytes,
                                                 std::string& why) {
    why.clear();
    if (path.empty()) return nullptr;
    auto refused = [&](const struct stat& st) {
        if (!S_ISREG(st.st_mode)) {
            why = "is not a regular file; not read";
            return true;
        }
        if (st.st_size > maxBytes) {
            why = "is larger than " + std::to_string(maxBytes) + " bytes; not read";
            return true;
        }
        return false;
    };
    // Look before opening: opening a pipe for reading waits for a writer, perhaps for ever.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || refused(st)) return nullptr;
    // Something else may have taken the name since: open without waiting and look again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // There, but not to be opened: no permission, no descriptors left. Gone since is not told.
        // strerror_r, not strerror: a voice's thread opens songs too.
        const int error = errno;
        char text[256];
        if (error != ENOENT && error != ENOTDIR)
            why = std::string("cannot be read: ") + strerror_r(error, text, sizeof text);
        return nullptr;
    }
    if (::fstat(fd, &st) != 0 || refused(st)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(fd, StampFrom(st)));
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
    return !(StampFrom(st) == stamp_);
}

} // namespace vsm
