// SongFiles: songs' files opened for their voices, counted as they open and close.
#include "SongFiles.h"

#include "../ByteSource.h"
#include "../Files.h"

#include <atomic>

namespace vsm {

namespace {

std::atomic<int> gOpen{0};

// The file, counted among the open ones until it closes.
class CountedFile final : public ByteSource {
  public:
    explicit CountedFile(std::unique_ptr<ReadOnlyFile> file) : file_(std::move(file)) {}
    ~CountedFile() override {
        file_.reset();
        gOpen--;
    }
    CountedFile(const CountedFile&) = delete;
    CountedFile& operator=(const CountedFile&) = delete;
    uint64_t Size() const override { return file_->Size(); }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override {
        return file_->ReadAt(offset, out, n);
    }
    bool Changed() const override { return file_->Changed(); }

  private:
    std::unique_ptr<ReadOnlyFile> file_;
};

} // namespace

std::shared_ptr<const ByteSource> OpenSongFile(const std::string& path, std::string& why) {
    // A place is taken before the file is opened, so that no two threads both take the last one.
    int open = gOpen.load();
    do {
        if (open >= MOST_SONG_FILES) {
            why = "is not opened: " + std::to_string(MOST_SONG_FILES) + " songs' files are open already";
            return nullptr;
        }
    } while (!gOpen.compare_exchange_weak(open, open + 1));
    std::unique_ptr<ReadOnlyFile> file = ReadOnlyFile::Open(path, MAX_SOUND_BYTES, why);
    if (!file) {
        gOpen--;
        if (why.empty()) why = "is gone";
        return nullptr;
    }
    try {
        return std::make_shared<CountedFile>(std::move(file));
    } catch (...) {
        gOpen--;
        throw;
    }
}

int SongFilesOpen() {
    return gOpen.load();
}

} // namespace vsm
