// Files: folders, file tests, path pieces, memory banks, byte streams and whole texts.
#include "Files.h"

#include "ByteSource.h"
#include "System.h"
#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string_view>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vsm {

namespace {

// Function-local static, so the hook exists before its first use wherever that comes from. Empty
// means no hook. AtomicWriteStream::Close asks it once the temporary file is complete and before
// the rename, so an answer of false leaves the old target in place.
std::function<bool(const std::string&)>& SaveHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

std::function<bool(FileOp, const std::string&)>& FaultHook() {
    static std::function<bool(FileOp, const std::string&)> hook;
    return hook;
}

// False when a test has asked for this operation to fail.
bool Allowed(FileOp op, const std::string& path) {
    // An empty std::function tests false, so with no hook installed every operation is allowed.
    return !FaultHook() || FaultHook()(op, path);
}

// Turns backslashes into slashes before std::filesystem sees the path; on POSIX a backslash is an
// ordinary character of a name and would not separate folders.
fs::path P(const std::string& path) {
    return fs::path(FixPath(path));
}

} // namespace

// "saves\old\a.dat" becomes "saves/old/a.dat". Applying it twice changes nothing more, so helpers
// here may fix a path their caller has already fixed.
std::string FixPath(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// ---- Folders and files ---------------------------------------------------------------------------

int FileType(const std::string& path) {
    if (path.empty()) return FILETYPE_NONE;
    std::error_code ec;
    // status follows links: a link to a folder counts as a folder, and one that leads nowhere as
    // nothing.
    fs::file_status st = fs::status(P(path), ec);
    if (ec) return FILETYPE_NONE;
    if (fs::is_directory(st)) return FILETYPE_DIR;
    // Whatever exists and is no folder ends up here, pipes and devices included. Code that needs a
    // regular file must ask further, as IsPlainFile and ReadFile do.
    if (fs::exists(st)) return FILETYPE_FILE;
    return FILETYPE_NONE;
}

// lstat looks at the name itself, so a link is refused even when it leads to a regular file.
// RemoveStaleFiles relies on that.
bool IsPlainFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(FixPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives -1 when nothing is there or it cannot be looked at, 0 for a folder, pipe or device, and
// otherwise the size in bytes.
int64_t FileSize(const std::string& path) {
    if (path.empty()) return -1;
    std::error_code ec;
    fs::file_status st = fs::status(P(path), ec);
    if (ec || !fs::exists(st)) return -1;
    if (!fs::is_regular_file(st)) return 0;
    uintmax_t size = fs::file_size(P(path), ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

// Gives the name as it stands and, where it fits, the name whose UTF-8 bytes were each read as one
// character, as DecodeText does with unmarked text. A name holding U+00C3 U+00A9 yields the bytes
// C3 A9, which spell "é", as a second spelling. A plain "é" yields the lone byte E9, which is not
// UTF-8, so it gets no second one.
std::vector<std::string> FileNameSpellings(const std::string& name) {
    std::vector<std::string> spellings{name};
    std::string bytes;
    bool high = false;
    for (uint32_t c : DecodeUtf8(name)) {
        // A character above U+00FF cannot have come from a single byte, so the name was not
        // misread that way.
        if (c > 0xFF) return spellings;
        high = high || c >= 0x80;
        bytes += static_cast<char>(c);
    }
    // With ASCII alone the bytes equal the name, and a second entry would only make FindNamedFile
    // look twice.
    if (!high) return spellings;
    std::string again;
    for (uint32_t c : DecodeUtf8(bytes))
        AppendUtf8(again, c);
    // Bytes that are not UTF-8 come back changed (U+FFFD): no file is named by them.
    if (again == bytes) spellings.push_back(bytes);
    return spellings;
}

// The spelling is the outer loop: the name as given is tried in all the places before the second
// spelling is tried in the first of them. Within one spelling the order of places decides.
std::string FindNamedFile(const std::string& name, const std::vector<NamedFilePlace>& places) {
    for (const std::string& spelling : FileNameSpellings(name)) {
        const std::string bare = StripDir(spelling);
        for (const NamedFilePlace& place : places) {
            const std::string& looked = place.bareName ? bare : spelling;
            // StripDir leaves nothing of a name that ends in a slash; without this the folder
            // itself would be looked up.
            if (looked.empty()) continue;
            // The result carries the place's folder but not its base, so the caller must put the
            // base in front again to open the file.
            const std::string told = place.folder + looked;
            if (FileType(place.base + told) == FILETYPE_FILE) return told;
        }
    }
    return "";
}

int ReadRefusal(const std::string& path) {
    if (path.empty()) return ENOENT;
    struct stat st {};
    if (::stat(FixPath(path).c_str(), &st) != 0) return errno;
    // EISDIR stands for everything that is not a regular file, pipes and devices too, not only for
    // folders.
    if (!S_ISREG(st.st_mode)) return EISDIR;
    // Without waiting: the name may have been taken by a pipe since.
    const int fd = ::open(FixPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

// A folder that cannot be opened gives an empty list, the same as an empty folder; ReadDir probes
// first to tell the two apart. An error midway ends the walk and keeps the entries gathered so
// far.
std::vector<DirEntry> ListDir(const std::string& path) {
    std::vector<DirEntry> out;
    if (path.empty()) return out;
    std::error_code ec;
    fs::directory_iterator it(P(path), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code tec;
        // Links are followed here, and an entry that cannot be looked at counts as a file.
        bool dir = it->is_directory(tec);
        out.push_back({it->path().filename().string(), dir ? FILETYPE_DIR : FILETYPE_FILE});
    }
    // The file system hands out entries in no fixed order; sorting by bytes makes the result
    // repeatable.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

// A folder's names, copied when ReadDir ran, and the index of the one NextFile gives next. Files
// made or deleted later do not disturb the walk.
class TDirWalk {
  public:
    std::vector<std::string> names;
    size_t next = 0;
};

DirHandle ReadDir(const std::string& path) {
    if (FileType(path) != FILETYPE_DIR) return nullptr;
    std::error_code ec;
    // Opened only to learn whether the folder can be read, since ListDir would hide the failure
    // behind an empty list.
    fs::directory_iterator probe(P(path), ec);
    if (ec) return nullptr;
    auto walk = std::make_shared<TDirWalk>();
    // The standard iterator leaves these two out, so they are added by hand; callers of NextFile
    // meet them first and must expect them.
    walk->names = {".", ".."};
    for (const DirEntry& e : ListDir(path))
        walk->names.push_back(e.name);
    return walk;
}

// The empty string marks the end, and also a null or closed handle. The position lives in the
// shared walk, so two copies of one handle advance together.
std::string NextFile(const DirHandle& dir) {
    if (!dir || dir->next >= dir->names.size()) return "";
    return dir->names[dir->next++];
}

// Empties the shared walk rather than the caller's pointer, so other holders of the handle get ""
// from NextFile afterwards.
void CloseDir(const DirHandle& dir) {
    if (!dir) return;
    dir->names.clear();
    dir->next = 0;
}

bool CreateDir(const std::string& path, bool recurse) {
    if (path.empty() || !Allowed(FileOp::CreateDir, path)) return false;
    std::error_code ec;
    if (recurse)
        fs::create_directories(P(path), ec);
    else
        fs::create_directory(P(path), ec);
    // Judged by what is there now, not by the error code: a folder that already existed counts as
    // success.
    return FileType(path) == FILETYPE_DIR;
}

bool DeleteDir(const std::string& path, bool recurse) {
    if (FileType(path) != FILETYPE_DIR || !Allowed(FileOp::Delete, path)) return false;
    std::error_code ec;
    fs::path p = P(path);
    // Never let a recursive delete reach the file-system root.
    if (recurse && fs::weakly_canonical(p, ec) != fs::path("/"))
        fs::remove_all(p, ec);
    else
        fs::remove(p, ec);
    // Looked at again, so a recursive delete that got only part of the way reports false, as does
    // a plain one on a folder that still holds something.
    return FileType(path) == FILETYPE_NONE;
}

bool CreateFile(const std::string& path) {
    if (path.empty() || FileType(path) == FILETYPE_DIR || !Allowed(FileOp::Write, path)) return false;
    // Opening with "wb" cuts an existing file to nothing at once, in place. WriteFile instead
    // keeps the old contents until its stream is closed.
    FILE* f = std::fopen(FixPath(path).c_str(), "wb");
    if (!f) return false;
    return std::fclose(f) == 0;
}

bool DeleteFile(const std::string& path) {
    if (FileType(path) != FILETYPE_FILE || !Allowed(FileOp::Delete, path)) return false;
    return ::unlink(FixPath(path).c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to, bool replace) {
    if (from.empty() || to.empty() || FileType(from) == FILETYPE_NONE) return false;
    if (!Allowed(FileOp::Rename, from)) return false;
    const std::string a = FixPath(from), b = FixPath(to);
    // rename swaps the target in one step, so whoever opens that name finds either the old file or
    // the new one.
    if (replace) return std::rename(a.c_str(), b.c_str()) == 0;
    // Ask the kernel not to replace, so a file appearing meanwhile is not lost either.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL and ENOSYS mean that the file system or the kernel does not offer the no-replace
    // rename; only then is the plain way below used. Any other error, such as EEXIST for a name
    // already taken, is final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (FileType(to) != FILETYPE_NONE) return false;
    return std::rename(a.c_str(), b.c_str()) == 0;
}

// Holds the whole file in memory while copying. The copy goes through WriteFile, so a failed write
// leaves an earlier file at the target as it was.
bool CopyFile(const std::string& from, const std::string& to) {
    if (FileType(from) != FILETYPE_FILE) return false;
    StreamPtr in = ReadFile(from);
    if (!in) return false;
    std::vector<uint8_t> bytes = ReadAll(*in);
    in->Close();
    StreamPtr out = WriteFile(to);
    if (!out) return false;
    WriteBytes(*out, bytes.data(), bytes.size());
    return CloseStream(out);
}

namespace {

// The one lock this process holds: fd is -1 when there is none, and path is the fixed path it was
// taken under. The lock lasts as long as fd stays open.
struct HeldLock {
    int fd = -1;
    std::string path;
};

HeldLock& TheLock() {
    static HeldLock lock;
    return lock;
}

} // namespace

FileLock HoldUserFolderLock(const std::string& path) {
    const std::string fixed = FixPath(path);
    HeldLock& held = TheLock();
    // Asking again for the lock already held must not open the file a second time: flock would
    // treat that as a rival and answer Taken.
    if (held.fd >= 0 && held.path == fixed) return FileLock::Held;
    // One lock at a time: the old one is given up before the new one is tried, and is not taken
    // back if that fails.
    ReleaseUserFolderLock();
    // O_CLOEXEC keeps the descriptor from programs the game starts, which would otherwise hold the
    // lock on after the game has ended. O_NOFOLLOW refuses a link in the lock file's place.
    int fd = ::open(fixed.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A lock file already there in a folder that can no longer be written still locks.
    if (fd < 0) fd = ::open(fixed.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return FileLock::Unavailable;
    // flock, not fcntl: its lock belongs to this open file, so a second open in one process
    // conflicts too, and it ends with the process however that ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may overwrite errno.
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        return taken ? FileLock::Taken : FileLock::Unavailable;
    }
    held.fd = fd;
    held.path = fixed;
    return FileLock::Held;
}

void ReleaseUserFolderLock() {
    HeldLock& held = TheLock();
    // Closing the descriptor lets the lock go; the lock file stays on disk. The reset below puts
    // fd back to -1, so a second release does nothing.
    if (held.fd >= 0) ::close(held.fd);
    held = HeldLock();
}

// ---- Path pieces -----------------------------------------------------------------------------------

std::string ExtractExt(const std::string& path) {
    // The folders go first, so that a dot in one of them is not taken for an extension:
    // "v1.2/readme" has none.
    std::string name = StripDir(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// "a.dat" and "/a.dat" both give "". Callers that need the folder itself must look at the first
// character, as SyncFolderOf and WriteFile do.
std::string ExtractDir(const std::string& path) {
    std::string p = FixPath(path);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "" : p.substr(0, slash);
}

std::string StripDir(const std::string& path) {
    std::string p = FixPath(path);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string StripExt(const std::string& path) {
    std::string p = FixPath(path);
    size_t slash = p.rfind('/');
    size_t dot = p.rfind('.');
    // A last dot before the last slash belongs to a folder: in "v1.2/readme" the dot is at 2 and
    // the slash at 4, so the path comes back whole.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return p;
    return p.substr(0, dot);
}

std::string StripAll(const std::string& path) {
    return StripExt(StripDir(path));
}

// Follows the depth below the starting folder, judging by the text alone. "a/../b" goes 1, 0, 1
// and stays inside; "a/../../b" goes 1, 0, -1 and is refused. An empty path counts as inside, an
// absolute one does not.
bool StaysInside(const std::string& relative) {
    const std::string p = FixPath(relative);
    if (!p.empty() && p[0] == '/') return false;
    int depth = 0;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        const std::string_view part(p.data() + start, end - start);
        if (part == "..") {
            // Tested at each step, not at the end: "../a" finishes at depth 0 but has been outside
            // on the way.
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

std::string AppFile() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string AppDir() {
    return ExtractDir(AppFile());
}

std::string HomeDir() {
    std::string home;
    // An unset or empty HOME falls back to the user's entry in the password database.
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    // Trailing slashes are dropped so that callers can append "/name". A home of "/" therefore
    // becomes "", the same as no home found.
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    return home;
}

// ---- Memory banks ----------------------------------------------------------------------------------

namespace {
// True when [offset, offset + count) lies inside a block of `size` bytes, without overflow.
bool InRange(size_t size, size_t offset, size_t count) {
    // The first test keeps the subtraction from wrapping. With size 10 and offset 8, a count of 2
    // fits and 3 does not; adding offset and count instead could wrap round to a small number and
    // pass.
    return offset <= size && count <= size - offset;
}
} // namespace

BankPtr CreateBank(size_t size) {
    return std::make_shared<TBank>(size);
}

// Null means the file could not be opened; an empty file gives a bank of size 0.
BankPtr LoadBank(const std::string& path) {
    StreamPtr s = ReadFile(path);
    if (!s) return nullptr;
    auto bank = std::make_shared<TBank>();
    bank->bytes = ReadAll(*s);
    s->Close();
    return bank;
}

size_t BankSize(const BankPtr& bank) {
    return bank ? bank->bytes.size() : 0;
}

void ResizeBank(const BankPtr& bank, size_t size) {
    if (bank) bank->bytes.resize(size, 0);
}

// Outside the bank the answer is 0, which a caller cannot tell from a stored 0 except by comparing
// with BankSize.
int PeekByte(const BankPtr& bank, size_t offset) {
    if (!bank || !InRange(bank->bytes.size(), offset, 1)) return 0;
    return bank->bytes[offset];
}

void PokeByte(const BankPtr& bank, size_t offset, int value) {
    if (!bank || !InRange(bank->bytes.size(), offset, 1)) return;
    // Only the low eight bits are kept: 300 is stored as 44 and -1 as 255.
    bank->bytes[offset] = static_cast<uint8_t>(value);
}

// All four bytes must lie inside the bank, or the result is 0. They are put together lowest first,
// so 2C 01 00 00 reads as 300 whatever the machine's own byte order, and the offset need not be
// aligned.
int32_t PeekInt(const BankPtr& bank, size_t offset) {
    if (!bank || !InRange(bank->bytes.size(), offset, 4)) return 0;
    const uint8_t* b = bank->bytes.data() + offset;
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                uint32_t(b[3]) << 24);
}

void PokeInt(const BankPtr& bank, size_t offset, int32_t value) {
    if (!bank || !InRange(bank->bytes.size(), offset, 4)) return;
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++)
        bank->bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// All or nothing: both ranges are checked before a byte moves.
bool CopyBank(const BankPtr& src, size_t srcOffset, const BankPtr& dst, size_t dstOffset, size_t count) {
    if (!src || !dst) return false;
    if (!InRange(src->bytes.size(), srcOffset, count) || !InRange(dst->bytes.size(), dstOffset, count))
        return false;
    // memmove, because both handles may name the same bank and the ranges may overlap.
    if (count) std::memmove(dst->bytes.data() + dstOffset, src->bytes.data() + srcOffset, count);
    return true;
}

// ---- Streams ---------------------------------------------------------------------------------------

namespace {

// Reads and writes a shared bank through a position of its own. Writes land in the bank itself, so
// other holders of it see them at once. The bank must not be null, which CreateBankStream checks.
class BankStream : public TStream {
  public:
    explicit BankStream(BankPtr bank) : bank(std::move(bank)) {}

    size_t Read(void* buf, size_t count) override {
        const size_t size = bank->bytes.size();
        // The bank may have been shrunk through another handle since the last call, leaving pos
        // past the end; the test comes first so that the subtraction cannot wrap.
        size_t n = pos < size ? std::min(count, size - pos) : 0;
        if (n) std::memcpy(buf, bank->bytes.data() + pos, n);
        pos += n;
        return n;
    }

    size_t Write(const void* buf, size_t count) override {
        if (!count) return 0;
        // Writing past the end grows the bank: 4 bytes at position 8 of a 10-byte bank make it 12
        // bytes long.
        if (bank->bytes.size() < pos + count) bank->bytes.resize(pos + count, 0);
        std::memcpy(bank->bytes.data() + pos, buf, count);
        pos += count;
        return count;
    }

    bool Eof() override { return pos >= bank->bytes.size(); }
    int64_t Pos() override { return static_cast<int64_t>(pos); }
    int64_t Size() override { return static_cast<int64_t>(bank->bytes.size()); }

    int64_t Seek(int64_t to) override {
        pos = static_cast<size_t>(std::clamp<int64_t>(to, 0, Size()));
        return Pos();
    }

  private:
    BankPtr bank;
    size_t pos = 0;
};

// Moves an open file to `to`, clamped to 0..size, and records it in pos; a failed or closed file
// keeps pos. Returns pos.
int64_t SeekFile(FILE* file, int64_t to, int64_t size, int64_t& pos) {
    if (!file) return pos;
    to = std::clamp<int64_t>(to, 0, size);
    if (::fseeko(file, static_cast<off_t>(to), SEEK_SET) == 0) pos = to;
    return pos;
}

// Owns the FILE it is given. The size is the one found at opening and pos is counted here, so Eof
// is true as soon as the last byte has been read, without a further read that fails.
class FileReadStream : public TStream {
  public:
    FileReadStream(FILE* f, int64_t size) : file(f), size(size) {}
    ~FileReadStream() override { Close(); }

    size_t Read(void* buf, size_t count) override {
        if (!file || !count) return 0;
        size_t n = std::fread(buf, 1, count, file);
        pos += static_cast<int64_t>(n);
        return n;
    }

    size_t Write(const void*, size_t) override { return 0; }
    bool Eof() override { return !file || pos >= size; }
    int64_t Pos() override { return pos; }
    int64_t Size() override { return size; }

    int64_t Seek(int64_t to) override { return SeekFile(file, to, size, pos); }

    bool Close() override {
        if (file) std::fclose(file);
        // Cleared so that a second Close, or the destructor after one, does not close the FILE
        // twice.
        file = nullptr;
        return true;
    }

  private:
    FILE* file;
    int64_t size;
    int64_t pos = 0;
};

// Flushes the folder holding path to disk, so the rename that completed a save survives a power
// cut; true also where the file system cannot sync folders.
bool SyncFolderOf(const std::string& path) {
    std::string dir = ExtractDir(path);
    // ExtractDir gives "" both for a file in the root and for one in the current folder; the first
    // character tells which. The path must not be empty.
    if (dir.empty()) dir = path[0] == '/' ? "/" : ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL and ENOTSUP are how a file system says that it cannot sync a folder, which is not
    // counted as a failed save.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);
    return ok;
}

// Writes into a temporary file beside the target; Close flushes it to disk and renames it into
// place. Dropped without Close (an error unwound past the save), it leaves the target untouched.
class AtomicWriteStream : public TStream {
  public:
    AtomicWriteStream(FILE* f, std::string temp, std::string target)
        : file(f), temp(std::move(temp)), target(std::move(target)) {}
    ~AtomicWriteStream() override { Discard(); }

    size_t Read(void*, size_t) override { return 0; }

    size_t Write(const void* buf, size_t count) override {
        if (!file || !count) return 0;
        size_t n = std::fwrite(buf, 1, count, file);
        // One short write spoils the whole save: Close will not rename, even if later writes
        // succeed. Since stdio buffers, a full disk may also show only at Close's flush.
        if (n != count) Failed();
        pos += static_cast<int64_t>(n);
        // The furthest point reached, so that seeking back to fill in a header does not shorten
        // the size.
        size = std::max(size, pos);
        return n;
    }

    bool Eof() override { return pos >= size; }
    int64_t Pos() override { return pos; }
    int64_t Size() override { return size; }

    int64_t Seek(int64_t to) override { return SeekFile(file, to, size, pos); }

    // The order matters: stdio's buffer to the system, the data to the disk, then the rename, then
    // the folder. Renaming before the data is on disk could leave the target's name on an
    // incomplete file after a power cut. After any failure the later steps are skipped.
    bool Close() override {
        // A repeated Close answers as the first did and touches nothing.
        if (closed) return result;
        closed = true;
        // WriteBytes sets failed as well, so a short write noticed there also stops the save.
        bool ok = !failed && file;
        if (file) {
            if (std::fflush(file) != 0) ok = Failed();
            if (::fsync(::fileno(file)) != 0) ok = Failed();
            if (std::fclose(file) != 0) ok = Failed();
            file = nullptr;
        }
        if (ok && SaveHook()) ok = SaveHook()(target);
        if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = Failed();
        // The folder is opened to be flushed: with no descriptor left, that fails too, and says so.
        if (ok && !SyncFolderOf(target)) ok = Failed();
        // Once the rename has gone through, the temporary name no longer exists and this finds
        // nothing to remove.
        if (!ok) ::unlink(temp.c_str());
        result = ok;
        return ok;
    }

  private:
    // Notes the cause of the first failure (errno, as the failed call left it); returns false.
    bool Failed() {
        // Must run straight after the failed call, before anything else changes errno. Later
        // failures are often consequences of the first, so they do not replace it.
        if (error == 0) error = errno;
        failed = true;
        return false;
    }

    void Discard() {
        // After Close the temporary file has already been renamed or removed, so the destructor
        // has nothing left to do.
        if (closed) return;
        closed = true;
        if (file) std::fclose(file);
        file = nullptr;
        ::unlink(temp.c_str());
    }

    FILE* file;
    std::string temp, target;
    int64_t pos = 0, size = 0;
    bool closed = false;
    bool result = false;
};

} // namespace

StreamPtr ReadFile(const std::string& path) {
    if (path.empty()) return nullptr;
    const std::string fixed = FixPath(path);
    // Look before opening: opening a pipe for reading waits for a writer, perhaps for ever.
    struct stat st {};
    if (::stat(fixed.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // Something else may have taken the name since: open without waiting and look again.
    const int fd = ::open(fixed.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // fstat looks at the file actually opened, not at whatever bears the name now. O_NONBLOCK was
    // wanted only for the open and is taken off again for the reads.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "rb");
    // fdopen takes over the descriptor only when it succeeds; until then it must be closed here.
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<FileReadStream>(f, static_cast<int64_t>(st.st_size));
}

// Nothing is returned for a file that is missing, refused or over maxBytes; an empty file gives an
// empty vector. Bytes added after the opening are not read.
std::optional<std::vector<uint8_t>> LoadFileBytes(const std::string& path, int64_t maxBytes) {
    const std::unique_ptr<ReadOnlyFile> file = ReadOnlyFile::Open(FixPath(path), maxBytes);
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
    // A file cut meanwhile gives what is left of it.
    bytes.resize(file->ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

StreamPtr WriteFile(const std::string& path, int* error) {
    // Cleared first, so null with an error of 0 means the path was empty, named a folder or was
    // refused by the test hook, rather than that a system call failed.
    if (error) *error = 0;
    if (path.empty() || FileType(path) == FILETYPE_DIR || !Allowed(FileOp::Write, path)) return nullptr;
    std::string target = FixPath(path);
    std::string dir = ExtractDir(target);
    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    // "saves/a.dat" gives "saves/.a.dat.tmp-XXXXXX", and "/a.dat" gives "/.a.dat.tmp-XXXXXX".
    // SaveTempTarget reads this pattern back, so the two must change together.
    std::string temp = (dir.empty() && target[0] != '/' ? std::string() : dir + "/") + "." +
                       StripDir(target) + ".tmp-XXXXXX";
    // mkstemp writes the letters it chose over the X's, so it needs a writable, null-terminated
    // copy.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        if (error) *error = errno;
        return nullptr;
    }
    // mkstemp makes the file private; a saved file gets the usual permissions instead.
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat old {};
    // A file being replaced keeps its permissions; a new one gets 0666 less the umask, so 0644
    // under a umask of 022.
    mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask);
    ::fchmod(fd, mode);
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        if (error) *error = errno;
        ::close(fd);
        ::unlink(name.data());
        return nullptr;
    }
    return std::make_shared<AtomicWriteStream>(f, std::string(name.data()), target);
}

// Gives the target's name from a temporary one, or "" when the name does not fit the pattern.
// ".a.dat.tmp-Ab3xYz" is 17 long, so the mark is looked for at 17 - 6 - 5 = 6, and the characters
// from 1 up to it are "a.dat".
std::string SaveTempTarget(const std::string& name) {
    // The mkstemp pattern WriteFile fills in: ".<target>.tmp-XXXXXX".
    static const std::string mark = ".tmp-";
    constexpr size_t RANDOM = 6;
    // The least is 13 characters: the dot, one of the target's name, the mark's five and the six
    // random ones. This keeps the subtraction below from wrapping and the result from being empty,
    // which IsSaveTempName depends on.
    if (name.size() < 1 + 1 + mark.size() + RANDOM || name[0] != '.') return "";
    const size_t markAt = name.size() - RANDOM - mark.size();
    if (name.compare(markAt, mark.size(), mark) != 0) return "";
    for (size_t i = name.size() - RANDOM; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return "";
    }
    return name.substr(1, markAt - 1);
}

bool IsSaveTempName(const std::string& name) {
    return !SaveTempTarget(name).empty();
}

int RemoveStaleFiles(const std::string& folder, const std::function<bool(const std::string& name)>& stale) {
    int removed = 0;
    // ListDir has read the whole folder before the first deletion, so removing files cannot upset
    // the walk. The count returned covers only files really deleted.
    for (const DirEntry& e : ListDir(folder)) {
        if (e.type != FILETYPE_FILE || !stale(e.name)) continue;
        const std::string path = FixPath(folder) + "/" + e.name;
        // Only a file the game could have made: never a link, a pipe or a device of that name.
        if (IsPlainFile(path) && DeleteFile(path)) ++removed;
    }
    return removed;
}

const char* const SAVE_CHECK_NAME = ".save-check";

bool IsSaveCheckName(const std::string& name) {
    // Also knows the temporary file of a check that was cut short: "..save-check.tmp-Ab3xYz" leads
    // back to ".save-check".
    return name == SAVE_CHECK_NAME || SaveTempTarget(name) == SAVE_CHECK_NAME;
}

// Makes a real save through WriteFile, so that creating, writing, syncing and renaming are all
// tried in that folder. A check file that then cannot be deleted does not change the answer.
bool CanSaveIn(const std::string& folder) {
    if (folder.empty()) return false;
    const std::string check = FixPath(folder) + "/" + SAVE_CHECK_NAME;
    // A few bytes, so that a disk with no room left refuses it as it would a save.
    const StreamPtr out = WriteFile(check);
    if (out) WriteString(*out, "vessamoor\n");
    const bool saved = CloseStream(out);
    if (saved) DeleteFile(check);
    return saved;
}

StreamPtr CreateMemoryStream(std::vector<uint8_t> bytes) {
    auto bank = std::make_shared<TBank>();
    bank->bytes = std::move(bytes);
    return std::make_shared<BankStream>(bank);
}

StreamPtr CreateBankStream(const BankPtr& bank) {
    if (!bank) return nullptr;
    return std::make_shared<BankStream>(bank);
}

bool CloseStream(const StreamPtr& s) {
    // Null counts as failure, so the result of WriteFile can be passed on without a test of its
    // own.
    return s && s->Close();
}

// Gives 0 at the end of the stream, just like a zero byte; ask Eof first where that matters.
int ReadByte(TStream& s) {
    uint8_t b = 0;
    return s.Read(&b, 1) == 1 ? b : 0;
}

int ReadShort(TStream& s) {
    uint8_t b[2] = {};
    if (s.Read(b, 2) != 2) return 0;
    // Lowest byte first and unsigned: 2C 01 is 300, and FF FF is 65535, not -1.
    return b[0] | (b[1] << 8);
}

int32_t ReadInt(TStream& s) {
    uint8_t b[4] = {};
    // A short read has still used up the bytes that were left, so the stream then stands at its
    // end.
    if (s.Read(b, 4) != 4) return 0;
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                uint32_t(b[3]) << 24);
}

float ReadFloat(TStream& s) {
    uint32_t bits = static_cast<uint32_t>(ReadInt(s));
    float f;
    // Copies the bit pattern; converting the integer would change the value, and reading it
    // through a float pointer would break the aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Reads in pieces and grows as bytes arrive, so a huge count from a damaged file costs no more
// memory than the stream has bytes to give.
std::string ReadString(TStream& s, size_t count) {
    std::string out;
    char buf[4096];
    while (count > 0) {
        size_t n = s.Read(buf, std::min(count, sizeof buf));
        if (n == 0) break;
        out.append(buf, n);
        count -= n;
    }
    return out;
}

// Ends at a line feed or the end of the stream and drops one carriage return before it, so both
// line endings read alike. An empty line and the end both give ""; Eof tells them apart.
std::string ReadLine(TStream& s) {
    std::string line;
    char c;
    while (s.Read(&c, 1) == 1) {
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::vector<uint8_t> ReadAll(TStream& s) {
    std::vector<uint8_t> out;
    // Counts from the current position and serves only to reserve room; the loop goes on until a
    // read gives nothing.
    int64_t left = s.Size() - s.Pos();
    if (left > 0) out.reserve(static_cast<size_t>(left));
    uint8_t buf[65536];
    for (;;) {
        size_t n = s.Read(buf, sizeof buf);
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

void SkipBytes(TStream& s, int64_t count) {
    // The count is cut to what is left before it is added, so a huge one cannot overflow the
    // position. Zero and negative counts do nothing.
    if (count > 0) s.Seek(s.Pos() + std::min(count, s.Size() - s.Pos()));
}

void WriteBytes(TStream& s, const void* bytes, size_t count) {
    // The mark stays set, so a caller may write many values without checking each and ask only
    // CloseStream in the end.
    if (count && s.Write(bytes, count) != count) s.failed = true;
}

void WriteByte(TStream& s, int value) {
    uint8_t b = static_cast<uint8_t>(value);
    WriteBytes(s, &b, 1);
}

void WriteShort(TStream& s, int value) {
    uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    WriteBytes(s, b, 2);
}

void WriteInt(TStream& s, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    WriteBytes(s, b, 4);
}

void WriteFloat(TStream& s, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteInt(s, static_cast<int32_t>(bits));
}

void WriteString(TStream& s, const std::string& text) {
    WriteBytes(s, text.data(), text.size());
}

void WriteLine(TStream& s, const std::string& text) {
    WriteString(s, text);
    WriteByte(s, '\n');
}

bool Eof(TStream& s) {
    return s.Eof();
}

// ---- Whole texts -----------------------------------------------------------------------------------

std::string DecodeText(const uint8_t* bytes, size_t size) {
    std::string out;
    if (!bytes) return out;
    // A byte order mark chooses UTF-16, high byte first for FE FF and low byte first for FF FE;
    // the loop starts at 2 to leave it out of the text.
    if (size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
        const bool big = bytes[0] == 0xFE;
        auto unit = [&](size_t i) -> uint32_t {
            return big ? (uint32_t(bytes[i]) << 8 | bytes[i + 1]) : (uint32_t(bytes[i + 1]) << 8 | bytes[i]);
        };
        // A trailing odd byte is not a character and is dropped.
        for (size_t i = 2; i + 1 < size; i += 2) {
            uint32_t u = unit(i);
            // The bound makes sure that the second unit of a pair is there in full before it is
            // read.
            if (u >= 0xD800 && u <= 0xDBFF && i + 3 < size) {
                uint32_t low = unit(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Each half carries ten bits: D83D DE00 gives 10000 + F400 + 200 in
                    // hexadecimal, which is U+1F600. The extra step of 2 below passes over the
                    // second half.
                    AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            AppendUtf8(out, u); // a lone surrogate becomes U+FFFD
        }
        return out;
    }
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        // Re-encode so that broken sequences reach the game as U+FFFD, never as stray bytes.
        for (uint32_t cp : DecodeUtf8(std::string(reinterpret_cast<const char*>(bytes) + 3, size - 3)))
            AppendUtf8(out, cp);
        return out;
    }
    out.reserve(size);
    // Without a mark each byte is the character of the same number: E9 becomes "é". UTF-8 text
    // without its mark is read this way too, which is the misreading FileNameSpellings undoes for
    // file names.
    for (size_t i = 0; i < size; i++)
        AppendUtf8(out, bytes[i]);
    return out;
}

std::vector<uint8_t> EncodeText(const std::string& utf8) {
    std::vector<uint32_t> cps = DecodeUtf8(utf8);
    std::vector<uint8_t> out;
    // Text that fits is written one byte to a character with no mark, the form DecodeText takes
    // for unmarked bytes. One character of 256 or above turns the whole text into UTF-16 with the
    // mark FF FE.
    if (std::all_of(cps.begin(), cps.end(), [](uint32_t c) { return c < 256; })) {
        out.assign(cps.begin(), cps.end());
        return out;
    }
    out.reserve(2 + cps.size() * 2);
    out.push_back(0xFF);
    out.push_back(0xFE);
    auto put = [&](uint32_t u) {
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    };
    for (uint32_t c : cps) {
        if (c >= 0x10000) {
            c -= 0x10000;
            // The reverse of DecodeText's sum: U+1F600 less 10000 is F600 in hexadecimal, whose
            // upper ten bits, 3D, give D83D and whose lower ten, 200, give DE00.
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

std::optional<std::string> LoadText(const std::string& path, int64_t maxBytes) {
    const std::optional<std::vector<uint8_t>> bytes = LoadFileBytes(path, maxBytes);
    if (!bytes) return std::nullopt;
    return DecodeText(bytes->data(), bytes->size());
}

bool SaveText(const std::string& utf8, const std::string& path, int* error) {
    StreamPtr s = WriteFile(path, error);
    if (!s) return false;
    std::vector<uint8_t> bytes = EncodeText(utf8);
    WriteBytes(*s, bytes.data(), bytes.size());
    if (CloseStream(s)) return true;
    // The stream keeps the cause after it is closed. It is 0 when the save was stopped by the
    // interrupt hook, which is no system error.
    if (error) *error = s->error;
    return false;
}

bool NoDescriptorLeft(int error) {
    // EMFILE is the process's own limit reached, ENFILE the whole system's.
    return error == EMFILE || error == ENFILE;
}

void SetSaveInterruptHook(std::function<bool(const std::string& path)> hook) {
    // An empty function takes the hook off again.
    SaveHook() = std::move(hook);
}

void SetFileFaultHook(std::function<bool(FileOp op, const std::string& path)> hook) {
    FaultHook() = std::move(hook);
}

} // namespace vsm
