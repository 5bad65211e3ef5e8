// BBArchive: reading TSC documents out of the packed ".bca" data archives.
#include "data/BBArchive.h"

#include "platform/Files.h"
#include "platform/System.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace vsm {

// Finds a named document in a packed archive, expands it in memory and parses it. OpenArchive
// yields a stream standing at the archive's first byte, be it a file or a tail of the executable.
// FindEntry walks the directory from there, and LoadEntry reads the entry, has UnpackBBEntry
// expand it and hands the text to the document. FindEntry works from the stream's current
// position, so each lookup needs a freshly opened stream.
const char* const LP_ARCHIVES[5] = {"data/settings_lp.bca", "data/davar_levels_lp.bca",
                                    "data/puzzle_levels_lp.bca", "data/ring_levels_lp.bca",
                                    "data/popups_lp.bca"};

// The packaging step overwrites this text in the built executable with the decimal offset of an
// appended archive; it must stay a writable array with external linkage so that the compiler
// keeps its bytes and reads them at run time.
extern char vsmSingleFileMarker[72];
// Unpatched, the text starts with a letter, so ParseSingleFileOffset finds no digits and returns
// 0, which OpenArchive takes as no embedded archive. In a patched text, whatever follows the
// digits is ignored.
char vsmSingleFileMarker[72] = "Important! - Do not change this Line, its used for SingleFile-Creation!";

namespace {

constexpr int32_t kMagic = 0x00414342; // "BCA\0" read little-endian

// Each byte is widened before its shift, because a plain uint8_t would promote to signed int,
// where a top byte of 128 or more does not fit after a shift by 24. The hex bytes 42 43 41 00 give
// 0x00414342, which is kMagic.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool NameMatches(const std::string& stored, const std::string& wanted) {
    return TSCEqualNoCase(stored, wanted);
}

// The archive's bytes as a stream positioned at its first byte, with the offset of that byte.
struct ArchiveSource {
    StreamPtr stream;
    int64_t base = 0;
};

// Opens the archive file, or the archive embedded in the executable when the file is missing.
// A null stream means neither exists.
ArchiveSource OpenArchive(const std::string& archive) {
    ArchiveSource src;
    if (FileType(archive) == FILETYPE_FILE) {
        src.stream = ReadFile(archive);
        return src;
    }
    // Reached only when no such file exists, so an archive on disk takes precedence over the
    // embedded one.
    int64_t offset = SingleFileOffset();
    if (offset > 0) {
        src.stream = ReadFile(AppFile());
        // A seek that lands anywhere else counts as no archive, since FindEntry expects the magic
        // at the stream's position.
        if (src.stream && src.stream->Seek(offset) == offset)
            src.base = offset;
        else
            src.stream = nullptr;
    }
    return src;
}

// A short read is a failure, though the bytes it did get are consumed from the stream.
bool ReadExact(TStream& s, void* buf, size_t count) {
    return s.Read(buf, count) == count;
}

bool ReadI32(TStream& s, int32_t& out) {
    uint8_t b[4];
    if (!ReadExact(s, b, 4)) return false;
    out = static_cast<int32_t>(Le32(b));
    return true;
}

// No stands for a wrong magic as well as an absent entry and stays silent; Damaged comes with a
// reason, which LoadEntry prints.
enum class Found { Yes, No, Damaged };

// Walks the directory up to the entry for name; on Yes the stream stands at the entry's data and
// size holds its length.
Found FindEntry(TStream& s, const std::string& name, int32_t& size, std::string& why) {
    int32_t magic = 0;
    if (!ReadI32(s, magic) || magic != kMagic) return Found::No;
    int32_t count = 0;
    if (!ReadI32(s, count)) {
        why = "the directory ends before its entry count";
        return Found::Damaged;
    }
    // Stored names carry the extension, so "pack.txt" is looked up as "pack.txt.bbc".
    std::string wanted = name + ".bbc";
    std::string stored;
    // Directory and data are interleaved: name length, name, data size, then the data itself. A
    // count of zero or less skips the loop and gives No. The walk ends at the first match, so
    // damage behind it goes unnoticed.
    for (int32_t j = 0; j < count; ++j) {
        int32_t length = 0;
        if (!ReadI32(s, length)) {
            why = "the directory ends early at entry " + std::to_string(j);
            return Found::Damaged;
        }
        // Tested before the resize, so that a corrupt length cannot ask for more memory than the
        // file has bytes left.
        if (length < 0 || length > s.Size() - s.Pos()) {
            why = "entry " + std::to_string(j) + " has a name length of " + std::to_string(length);
            return Found::Damaged;
        }
        stored.resize(static_cast<size_t>(length));
        if (length > 0 && !ReadExact(s, stored.data(), stored.size())) {
            why = "the directory ends early at entry " + std::to_string(j);
            return Found::Damaged;
        }
        int32_t dataSize = 0;
        if (!ReadI32(s, dataSize) || dataSize < 0 || dataSize > s.Size() - s.Pos()) {
            why = "entry " + std::to_string(j) + " declares more data than the file holds";
            return Found::Damaged;
        }
        if (NameMatches(stored, wanted)) {
            size = dataSize;
            return Found::Yes;
        }
        // Jumps over this entry's data to the next name length; the check above keeps the target
        // within the file.
        s.Seek(s.Pos() + dataSize);
    }
    return Found::No;
}

void Diagnose(const std::string& archive, const std::string& name, const std::string& why) {
    Print("Archive " + archive + ", entry " + name + ": " + why);
}

// Loads the entry of an open archive into doc: 1 loaded, 0 not (the reason printed).
int LoadEntry(const TTSCFilePtr& doc, TStream& s, const std::string& archive, const std::string& name) {
    int32_t size = 0;
    std::string why;
    Found found = FindEntry(s, name, size, why);
    if (found == Found::Damaged) Diagnose(archive, name, why);
    if (found != Found::Yes) return 0;
    // FindEntry has already held size to the bytes left in the stream, which bounds this
    // allocation.
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (size > 0 && !ReadExact(s, data.data(), data.size())) {
        Diagnose(archive, name, "the entry's data ends early");
        return 0;
    }
    std::vector<uint8_t> text;
    if (!UnpackBBEntry(data.data(), data.size(), text, &why)) {
        Diagnose(archive, name, why);
        return 0;
    }
    // The packed bytes are done with, so their memory is given up before decoding and parsing need
    // their own.
    data.clear();
    data.shrink_to_fit();
    // A null doc is turned down only after unpacking, so damage in the entry is still reported.
    if (!doc) return 0;
    try {
        doc->LoadFromText(DecodeText(text.data(), text.size()));
    } catch (const TSCError& e) {
        Notify(std::string("Final BBError: ") + e.what());
        return 0;
    }
    return 1;
}

} // namespace

// Takes blanks, one optional sign, then digits: " 123abc" gives 123, while "-5" and "abc" give 0.
int64_t ParseSingleFileOffset(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        // Tested before the multiplication: up to this bound value * 10 + 9 still fits in int64_t,
        // so the sum cannot overflow.
        if (value > (INT64_MAX - 9) / 10) return 0; // an absurd offset embeds nothing
        value = value * 10 + (text[i] - '0');
    }
    if (!any || negative) return 0;
    return value;
}

int64_t SingleFileOffset() {
    // Read through a volatile pointer so that the patched bytes are what counts.
    const volatile char* p = vsmSingleFileMarker;
    std::string text;
    // The array's size is a limit too, because patched bytes need not contain a terminating zero.
    for (size_t i = 0; i < sizeof vsmSingleFileMarker && p[i] != '\0'; ++i)
        text += p[i];
    return ParseSingleFileOffset(text);
}

// A 0 from outside the buffer looks like a real zero byte, so UnpackBBEntry checks its position
// before each call.
int peekbyte2(const std::vector<uint8_t>& buffer, int64_t offset) {
    if (offset < 0 || offset >= static_cast<int64_t>(buffer.size())) return 0;
    return buffer[static_cast<size_t>(offset)];
}

int copyBank2(const std::vector<uint8_t>& source, int64_t sourceOffset, std::vector<uint8_t>& target,
              int64_t targetOffset, int64_t count) {
    if (sourceOffset < 0 || targetOffset < 0 || count < 0) return -1;
    // Subtracting here, rather than adding offset and count, avoids overflow. An offset past the
    // end makes the right side negative and is refused even for a count of 0.
    if (count > static_cast<int64_t>(source.size()) - sourceOffset) return -1;
    if (targetOffset > BB_MAX_OUTPUT || count > BB_MAX_OUTPUT) return -1;
    if (static_cast<int64_t>(target.size()) < targetOffset + count)
        target.resize(static_cast<size_t>(targetOffset + count));
    std::copy_n(source.begin() + sourceOffset, count, target.begin() + targetOffset);
    return 0;
}

// The header is four bytes that are not read, the pass count in byte 4 and the little-endian block
// size in bytes 5 to 8. The passes then run in turn, each expanding the output of the one before.
// Every failure empties out, so no partial text is left behind.
int UnpackBBEntry(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        out.clear();
        return 0;
    };
    if (size < 9) return fail("the entry is shorter than its 9-byte header");
    const int passes = data[4];
    const int32_t block = static_cast<int32_t>(Le32(data + 5));
    if (passes == 0) return fail("the entry has no pass");
    // The divisions by block below need it to be above 0.
    if (block <= 0) return fail("the block size is " + std::to_string(block));

    std::vector<uint8_t> in(data + 9, data + size);
    for (int pass = 1; pass <= passes; ++pass) {
        const std::string where = "pass " + std::to_string(pass) + ": ";
        const size_t inSize = in.size();
        if (inSize < 4) return fail(where + "the stream ends before its length");
        const int32_t declared = static_cast<int32_t>(Le32(in.data()));
        if (declared < 0) return fail(where + "negative length " + std::to_string(declared));
        if (declared > BB_MAX_OUTPUT)
            return fail(where + "length " + std::to_string(declared) + " over the cap");
        out.clear();
        // Reserve no more than the input could plausibly produce: a hostile length must not
        // allocate by itself.
        out.reserve(std::min<size_t>(static_cast<size_t>(declared), inSize * 4 + 64));
        size_t pos = 4;
        // Only whole blocks start with a flag byte; the rest follows as plain bytes. A declared
        // length of 20 with a block size of 8 gives 2 blocks and a tail of 4.
        const int32_t blocks = declared / block;
        for (int32_t b = 0; b < blocks; ++b) {
            if (pos >= inSize) return fail(where + "the stream ends early in block " + std::to_string(b));
            const int flag = peekbyte2(in, static_cast<int64_t>(pos++));
            // Flag 0 marks a block stored as it is. Any other value is the byte that stands for
            // the block's pattern, which follows with its length in front.
            if (flag == 0) {
                if (inSize - pos < static_cast<size_t>(block))
                    return fail(where + "the stream ends early in block " + std::to_string(b));
                if (copyBank2(in, static_cast<int64_t>(pos), out, static_cast<int64_t>(out.size()), block) !=
                    0)
                    return fail(where + "output over the cap");
                pos += block;
                continue;
            }
            if (pos >= inSize) return fail(where + "the stream ends early in block " + std::to_string(b));
            const size_t patternLength = static_cast<size_t>(peekbyte2(in, static_cast<int64_t>(pos++)));
            if (patternLength > 127) return fail(where + "pattern longer than 127 bytes");
            if (inSize - pos < patternLength)
                return fail(where + "the stream ends early in block " + std::to_string(b));
            const size_t patternAt = pos;
            pos += patternLength;
            int64_t produced = 0;
            // With block size 8, flag 1 and pattern "abc", the input 1 x 1 y gives "abcxabcy": 3 +
            // 1 + 3 + 1 = 8 ends the block. Each turn consumes one input byte, so even an empty
            // pattern cannot loop for ever.
            while (produced < block) {
                if (pos >= inSize) return fail(where + "the stream ends early in block " + std::to_string(b));
                const int c = peekbyte2(in, static_cast<int64_t>(pos++));
                if (c == flag) {
                    // Patterns multiply the input; stop before a hostile entry eats the memory.
                    if (copyBank2(in, static_cast<int64_t>(patternAt), out, static_cast<int64_t>(out.size()),
                                  static_cast<int64_t>(patternLength)) != 0 ||
                        static_cast<int64_t>(out.size()) > BB_MAX_OUTPUT)
                        return fail(where + "output over the cap");
                    produced += static_cast<int64_t>(patternLength);
                } else {
                    out.push_back(static_cast<uint8_t>(c));
                    ++produced;
                }
            }
        }
        const size_t tail = static_cast<size_t>(declared % block);
        if (tail > 0) {
            // pos never passes inSize, so this unsigned subtraction cannot wrap.
            if (inSize - pos < tail) return fail(where + "the stream ends early in its tail");
            if (copyBank2(in, static_cast<int64_t>(pos), out, static_cast<int64_t>(out.size()),
                          static_cast<int64_t>(tail)) != 0)
                return fail(where + "output over the cap");
        }
        // This pass's output becomes the next one's input, and the old input buffer is cleared and
        // reused for output.
        in.swap(out);
    }
    // The last swap left the finished text in the input buffer.
    out.swap(in);
    return 1;
}

int LoadTSCFileBB(const TTSCFilePtr& doc, const std::string& archive, const std::string& name) {
    ArchiveSource src = OpenArchive(archive);
    if (!src.stream) {
        // The stream is also null when an existing file fails to open, so the file type is asked
        // again to tell the two cases apart.
        if (FileType(archive) == FILETYPE_FILE) {
            // It exists but cannot be opened: not the fatal case, but nothing can be loaded.
            Print("Archive " + archive + " cannot be read");
            return 0;
        }
        // The player may have started the game from a menu and sees no terminal.
        const std::string message = ".BCA ArchiveFile not Found: " + archive;
        Notify(message, true);
        // This call must not return, because the stream dereferenced below is null here.
        RuntimeError(message);
    }
    int result = LoadEntry(doc, *src.stream, archive, name);
    CloseStream(src.stream);
    return result;
}

int LoadTSCFileBBFromMemory(const TTSCFilePtr& doc, const uint8_t* bytes, size_t size,
                            const std::string& name) {
    // The stream gets its own copy of the bytes, and "(memory)" takes the archive's place in
    // diagnostics.
    StreamPtr s = CreateMemoryStream(std::vector<uint8_t>(bytes, bytes + size));
    return LoadEntry(doc, *s, "(memory)", name);
}

// Looks at the directory only and never unpacks the entry. A damaged directory gives 0 like a
// missing entry, and its reason is dropped unprinted.
int BBFileExist(const std::string& archive, const std::string& name) {
    ArchiveSource src = OpenArchive(archive);
    if (!src.stream) return 0;
    int32_t size = 0;
    std::string why;
    Found found = FindEntry(*src.stream, name, size, why);
    CloseStream(src.stream);
    return found == Found::Yes ? 1 : 0;
}

int CheckLPFiles(const std::string& resourcesDir, std::vector<std::string>* broken) {
    int ok = 1;
    // The loop goes on after a failure so that broken receives every failing path, not just the
    // first.
    for (const char* archive : LP_ARCHIVES) {
        if (BBFileExist(resourcesDir + archive, "pack.txt")) continue;
        ok = 0;
        if (broken) broken->push_back(resourcesDir + archive);
    }
    return ok;
}

} // namespace vsm
