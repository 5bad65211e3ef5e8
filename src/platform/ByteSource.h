// ByteSource: bytes read by their position, from memory or from an open file, so that a large file
// a player brings can be looked over and decoded a little at a time instead of held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vsm {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to n bytes from offset into out; returns how many: fewer than n only past the end of
    // the bytes, or where the file could not be read.
    virtual size_t ReadAt(uint64_t offset, void* out, size_t n) const = 0;
    // The bytes themselves when they are in memory, else null.
    virtual const uint8_t* Data() const { return nullptr; }
    // True when the bytes are no longer what they were when the source was made (a file written
    // to since it was opened).
    virtual bool Changed() const { return false; }
};

// Bytes in memory that the caller keeps alive.
class MemoryBytes final : public ByteSource {
  public:
    MemoryBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override;
    const uint8_t* Data() const override { return data_; }

  private:
    const uint8_t* data_;
    size_t size_;
};

// Bytes in memory that it owns: a small file read whole.
class HeldBytes final : public ByteSource {
  public:
    explicit HeldBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override {
        return MemoryBytes(bytes_.data(), bytes_.size()).ReadAt(offset, out, n);
    }
    const uint8_t* Data() const override { return bytes_.data(); }

  private:
    std::vector<uint8_t> bytes_;
};

// What tells one state of a file from another without reading it: which file the name led to, its
// size, and when it was last written and last changed (a write that keeps the time it was written
// still changes the other).
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    timespec modified{}, changed{};
    bool operator==(const FileStamp& o) const;
};
// The stamp of the file at path, following links; false when nothing is there to look at.
bool StampOf(const std::string& path, FileStamp& stamp);

// A regular file opened for reading by position. It is read as it was when opened: its size is the
// size then, and Changed tells when it has been written to since.
class ReadOnlyFile final : public ByteSource {
  public:
    // Opens the file at path (as given: FixPath is the caller's). Null when nothing is there to
    // look at, and also, after one printed line naming the file, when it is no regular file, is
    // larger than maxBytes or cannot be opened (no permission, no descriptors left, and why). Never
    // waits: a pipe or a device is refused before it is opened.
    static std::unique_ptr<ReadOnlyFile> Open(const std::string& path, int64_t maxBytes);
    // The same, printing nothing: why says what the line would have (e.g. "cannot be read: Too many
    // open files"), and is empty when nothing is there to look at. For a thread that tells its own.
    static std::unique_ptr<ReadOnlyFile> Open(const std::string& path, int64_t maxBytes, std::string& why);
    ~ReadOnlyFile() override;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override;
    // True when the file has been written to since it was opened: its stamp differs (or it cannot
    // be looked at). A file replaced by another under its name is not changed: the open file is
    // still the old one.
    bool Changed() const override;
    // The open file's stamp when it was opened.
    const FileStamp& Stamp() const { return stamp_; }

  private:
    ReadOnlyFile(int fd, const FileStamp& stamp) : fd_(fd), size_(stamp.size), stamp_(stamp) {}
    int fd_;
    uint64_t size_;
    FileStamp stamp_;
};

} // namespace vsm
