// TTSCFile: in-memory TSC document — load, query, edit, save — and its free-function interface.
#include "data/TTSCFile.h"

#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace vsm {

namespace {

// Only ASCII capitals change. The bytes of a multi-byte UTF-8 character all lie above that range,
// so folding byte by byte leaves other letters as they are and keeps the length of the text.
char FoldAZ(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void PrintMissing(const std::string& path, const std::string& name) {
    Print("The key " + path + "::" + name + " does not exist");
}

bool IndexInRange(int index) {
    return index >= 0 && index < TSC_MAX_VALUES;
}

} // namespace

bool TSCEqualNoCase(const std::string& a, const std::string& b) {
    // Folding never changes a length, so texts of different sizes cannot be equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldAZ(a[i]) != FoldAZ(b[i])) return false;
    return true;
}

// Formats twice: the scientific form gives nine significant digits and the decimal exponent, which
// then decides whether a fixed form replaces it. 1234.5 first gives "1.23450000e+03"; exponent 3
// leaves 8 - 3 = 5 decimals, so the result is "1234.50000".
std::string TSCNumberText(float value) {
    double d = value;
    if (!std::isfinite(d)) d = 0;
    char buf[64];
    auto sci = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 8);
    std::string text(buf, sci.ptr);
    size_t e = text.find('e');
    // The exponent is read from the text already rounded to nine digits, so a value that rounds up
    // to the next power of ten is counted with its new exponent.
    int exponent = std::atoi(text.c_str() + e + 1);
    // Past this line the exponent is -4 to 8, so the fixed form has 12 to 0 decimals and fits the
    // buffer easily. 1e10 has exponent 10 and keeps its scientific form.
    if (exponent < -4 || exponent >= 9) return text;
    auto fixed = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 8 - exponent);
    text.assign(buf, fixed.ptr);
    // With exponent 8 there are no decimals and to_chars writes no point: 123456792 becomes
    // "123456792.".
    if (text.find('.') == std::string::npos) text += '.';
    return text;
}

namespace {

// The text with every character replaced by the low 8 bits of its code: number text is read a
// byte per character, so a UTF-16 document's U+0131 reads as the digit "1".
std::string LowBytes(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (uint32_t c : DecodeUtf8(utf8))
        out += static_cast<char>(c & 0xFF);
    return out;
}

} // namespace

// Finds by hand where the number ends, then converts just that stretch. Blanks and the sign are
// taken off first because from_chars skips no blanks and accepts no plus sign. Text after the
// number is ignored, so "12abc" gives 12.
float TSCTextToNumber(const std::string& text) {
    bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string narrowed = ascii ? std::string() : LowBytes(text);
    // Both choices are named strings, so the reference copies nothing, and narrowed lives as long
    // as the pointers into it.
    const std::string& source = ascii ? text : narrowed;
    const char* s = source.data();
    const char* end = s + source.size();
    const char* p = s;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* mantissa = p;
    // Counts the digits on both sides of the point together: ".5" and "5." are numbers, while "."
    // or a lone sign has none and gives 0.
    size_t digits = 0;
    while (p < end && *p >= '0' && *p <= '9')
        ++p, ++digits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p, ++digits;
    }
    if (digits == 0) return 0;
    bool positiveExponent = true;
    if (p < end && (*p == 'e' || *p == 'E')) {
        // The exponent is tried with a second pointer, and p moves on only when at least one digit
        // follows. "5e+" therefore reads as 5, with the "e+" left out of the conversion.
        const char* q = p + 1;
        bool expNegative = false;
        if (q < end && (*q == '+' || *q == '-')) expNegative = *q++ == '-';
        if (q < end && *q >= '0' && *q <= '9') {
            while (q < end && *q >= '0' && *q <= '9')
                ++q;
            p = q;
            positiveExponent = !expNegative;
        }
    }
    double value = 0;
    auto result = std::from_chars(mantissa, p, value, std::chars_format::general);
    // When the result does not fit a double, from_chars leaves value as it was, so the limit is
    // filled in here by the direction of the exponent: "1e999" gives infinity and "1e-999" gives
    // 0.
    if (result.ec == std::errc::result_out_of_range)
        value = positiveExponent ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) value = -value;
    // Round to nearest as a float conversion does: only from half a step above the largest float
    // on is the value infinite, so the largest float's own 9-digit text reads back as itself.
    constexpr double overflow = 0x1.ffffffp+127;
    if (value >= overflow) return std::numeric_limits<float>::infinity();
    if (value <= -overflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// ---- Loading -----------------------------------------------------------------------------------

namespace {

// Runs one load of a text taken from its source; on any fault the document is left empty and
// the fault passes on. Tokens are parsed as they are lexed, so loading stays linear in the text.
template <typename TextFn> void LoadWith(TTSCFile& doc, TextFn text) {
    // The old content goes before the source is read, so a source that cannot be read also leaves
    // the document empty.
    doc.KeyList.clear();
    doc.GroupList.clear();
    doc.Lexer = TTSCLexer();
    doc.Parser = TTSCParser();
    try {
        // The text is fetched inside the try block, so a fault in reading the source is cleaned up
        // the same way as a syntax fault.
        doc.Lexer.Begin(text());
        doc.Parser.Parse(doc.Lexer);
    } catch (...) {
        // Drops whatever the parser had gathered before the fault. The document's own lists were
        // not touched since they were cleared, so no half-read content shows.
        doc.Lexer = TTSCLexer();
        doc.Parser = TTSCParser();
        throw;
    }
    // Records reach the document only here, after the whole text was parsed without a fault.
    doc.KeyList = std::move(doc.Parser.KeyList);
    doc.GroupList = std::move(doc.Parser.GroupList);
    // Nothing of the reading is needed once the records are taken over.
    doc.Lexer = TTSCLexer();
    doc.Parser = TTSCParser();
}

} // namespace

void TTSCFile::Load(const std::string& path) {
    // New keys may reuse the addresses of the old ones: the index must not be trusted.
    keyIndex = KeyIndex();
    // The source is handed over as a function, not as text, so that LoadWith can read it after
    // emptying the document and within its try block.
    LoadWith(*this, [&] { return TTSCLexer::SourceText(path); });
}

void TTSCFile::Load(TStream& stream) {
    keyIndex = KeyIndex();
    LoadWith(*this, [&] { return TTSCLexer::SourceText(stream); });
}

void TTSCFile::LoadFromText(const std::string& utf8) {
    keyIndex = KeyIndex();
    LoadWith(*this, [&] { return utf8; });
}

// ---- Saving (the saved text itself is written in TTSCFile_save.cpp) -------------------------

namespace {

// A save that had to leave names out lost data: it is reported as failed although the rest
// was written.
bool ReportLeftOut(int leftOut, const std::string& where) {
    if (leftOut == 0) return true;
    Print("TSC save: " + where + " lacks " + std::to_string(leftOut) +
          " group or key name(s) the reader could not take");
    return false;
}

} // namespace

// Builds and measures all the bytes in memory before the file is opened, so a document that is too
// large never touches the disk. Each failure goes through failed, which keeps the returned false
// and the cause in why together.
bool TTSCFile::Save(const std::string& path, int* why) const {
    auto failed = [why](int cause) {
        if (why) *why = cause;
        return false;
    };
    // Success writes nothing more to why, and SaveTSCFile returns this 0 as its answer.
    if (why) *why = 0;
    int leftOut = 0;
    const std::vector<uint8_t> bytes = EncodeText(SavedText(&leftOut));
    // A file the reader would refuse is no save: the old one, which it still reads, is kept.
    if (static_cast<int64_t>(bytes.size()) > MAX_DOCUMENT_BYTES) {
        Print("TSC save: " + path + " would take " + std::to_string(bytes.size()) + " bytes, more than the " +
              std::to_string(MAX_DOCUMENT_BYTES) + " a document may have; not saved, the old file is kept");
        return failed(TSC_SAVE_TOO_LARGE);
    }
    int openError = 0;
    StreamPtr out = WriteFile(path, &openError);
    if (out) WriteBytes(*out, bytes.data(), bytes.size());
    // This one test covers opening, writing and closing. When the file could not be opened, out is
    // null and the cause is in openError instead of the stream.
    if (!CloseStream(out)) {
        // Not the folder's fault: every descriptor the game may have (or the system has) is taken.
        const int error = out ? out->error : openError;
        if (NoDescriptorLeft(error)) {
            Print("TSC save: cannot write " + path +
                  ": too many files open; not saved, the old file is kept");
            return failed(TSC_SAVE_TOO_MANY_FILES);
        }
        if (out && out->error == EFBIG) {
            Print("TSC save: " + path + " would take " + std::to_string(bytes.size()) +
                  " bytes, more than the system's file-size limit lets the game write; not saved, the old "
                  "file is kept");
            return failed(TSC_SAVE_FILE_SIZE_LIMIT);
        }
        Print("TSC save: cannot write " + path);
        return failed(TSC_SAVE_REFUSED);
    }
    // The file is in place by now. If names were left out, ReportLeftOut prints the line and
    // returns false, and only then does failed run and set the cause.
    return ReportLeftOut(leftOut, path) || failed(TSC_SAVE_LEFT_OUT);
}

bool TTSCFile::Save(TStream& stream) const {
    int leftOut = 0;
    std::vector<uint8_t> bytes = EncodeText(SavedText(&leftOut));
    // The stream may arrive with its failed flag already set, so only a flag raised by this write,
    // or a short count, makes the save fail.
    bool wasFailed = stream.failed;
    size_t written = stream.Write(bytes.data(), bytes.size());
    if (written != bytes.size() || (stream.failed && !wasFailed)) {
        Print("TSC save: the stream took " + std::to_string(written) + " of " + std::to_string(bytes.size()) +
              " bytes; not saved");
        return false;
    }
    return ReportLeftOut(leftOut, "the stream");
}

// ---- Lookups and edits -------------------------------------------------------------------------

namespace {

// Up to this many keys a walk of KeyList is cheaper than keeping an index.
constexpr size_t kKeysWalked = 32;

// Builds the index's map key so that two keys that KeyMatches holds equal get the same address.
// The zero byte keeps path and name apart: without it "a" with "bc" and "ab" with "c" would both
// give "abc".
std::string KeyAddress(const std::string& path, const std::string& name) {
    std::string address;
    address.reserve(path.size() + name.size() + 1);
    for (char c : path)
        address += FoldAZ(c);
    address += '\0';
    for (char c : name)
        address += FoldAZ(c);
    return address;
}

bool KeyMatches(const TTSCKeyPtr& key, const std::string& path, const std::string& name) {
    return key && TSCEqualNoCase(key->Name, name) && TSCEqualNoCase(key->Path, path);
}

} // namespace

// Tells in constant time whether KeyList still looks as it did when the index was last brought up
// to date. Buffer, size and both end records are compared because callers edit the list directly:
// removing one key and appending another keeps the size but changes the last record. A key changed
// in place does not show here; ResolveKey checks for that on the key it finds.
bool TTSCFile::KeyIndexCurrent() const {
    return keyIndex.built && keyIndex.data == KeyList.data() && keyIndex.size == KeyList.size() &&
           (KeyList.empty() ||
            (keyIndex.front == KeyList.front().get() && keyIndex.back == KeyList.back().get()));
}

// Must follow each update of the index that matches a change of KeyList; otherwise the next lookup
// takes the index for stale and rebuilds it.
void TTSCFile::NoteKeyListShape() const {
    keyIndex.data = KeyList.data();
    keyIndex.size = KeyList.size();
    keyIndex.front = KeyList.empty() ? nullptr : KeyList.front().get();
    keyIndex.back = KeyList.empty() ? nullptr : KeyList.back().get();
}

void TTSCFile::RebuildKeyIndex() const {
    keyIndex.first.clear();
    keyIndex.first.reserve(KeyList.size());
    // try_emplace keeps an address that is already there, so of several keys with one address the
    // first wins, just as in the plain walk. Null entries are skipped but still counted, so the
    // stored positions stay valid in KeyList.
    for (size_t i = 0; i < KeyList.size(); ++i)
        if (KeyList[i]) keyIndex.first.try_emplace(KeyAddress(KeyList[i]->Path, KeyList[i]->Name), i);
    keyIndex.built = true;
    NoteKeyListShape();
}

// Small lists are walked; larger ones go through the index, which is rebuilt when KeyList has
// changed shape. Both ways give the first match in list order.
TTSCKeyPtr TTSCFile::ResolveKey(const std::string& path, const std::string& name) const {
    if (KeyList.size() <= kKeysWalked) {
        for (const TTSCKeyPtr& key : KeyList)
            if (KeyMatches(key, path, name)) return key;
        return nullptr;
    }
    if (!KeyIndexCurrent()) RebuildKeyIndex();
    const std::string address = KeyAddress(path, name);
    auto found = keyIndex.first.find(address);
    if (found == keyIndex.first.end()) return nullptr;
    // The position is within bounds because the index was just found or made to agree with
    // KeyList's size. The key itself is compared again since its Name and Path can be changed from
    // outside.
    if (KeyMatches(KeyList[found->second], path, name)) return KeyList[found->second];
    // The key at that place was changed in place: index again and look once more.
    RebuildKeyIndex();
    found = keyIndex.first.find(address);
    return found == keyIndex.first.end() ? nullptr : KeyList[found->second];
}

std::optional<std::string> TTSCFile::TryGetStringKey(const std::string& path, const std::string& name,
                                                     int index) const {
    if (!IndexInRange(index)) return std::nullopt;
    TTSCKeyPtr key = ResolveKey(path, name);
    if (!key) return std::nullopt;
    return key->Value(index);
}

std::optional<float> TTSCFile::TryGetNumberKey(const std::string& path, const std::string& name,
                                               int index) const {
    // Goes through the text form, so nullopt means only a missing key or a bad index. A key whose
    // text is no number gives 0.
    std::optional<std::string> text = TryGetStringKey(path, name, index);
    if (!text) return std::nullopt;
    return TSCTextToNumber(*text);
}

std::string TTSCFile::GetStringKey(const std::string& path, const std::string& name, int index) const {
    std::optional<std::string> text = TryGetStringKey(path, name, index);
    // An existing key with an empty value also returns "", but without the printed line.
    if (!text) {
        PrintMissing(path, name);
        return "";
    }
    return *text;
}

float TTSCFile::GetNumberKey(const std::string& path, const std::string& name, int index) const {
    std::optional<float> value = TryGetNumberKey(path, name, index);
    if (!value) {
        PrintMissing(path, name);
        return 0;
    }
    return *value;
}

namespace {

bool SetKey(TTSCFile& doc, const std::string& path, const std::string& name, const std::string& value,
            int index, int type) {
    // Tested before the lookup, so a refused index does not leave a new empty key behind.
    if (!IndexInRange(index)) {
        Print("TSC: value index " + std::to_string(index) + " of " + path + "::" + name + " is outside 0.." +
              std::to_string(TSC_MAX_VALUES - 1) + "; not set");
        return false;
    }
    TTSCKeyPtr key = doc.ResolveKey(path, name);
    // Only the key record is made. SavedText writes keys under group records, so a key whose path
    // has no group record does not appear in the saved text.
    if (!key) key = doc.CreateKey(path, name);
    return key->SetValue(index, value, type);
}

} // namespace

bool TTSCFile::SetStringKey(const std::string& path, const std::string& name, const std::string& value,
                            int index) {
    return SetKey(*this, path, name, value, index, TSC_TYPE_STRING);
}

bool TTSCFile::SetNumberKey(const std::string& path, const std::string& name, float value, int index) {
    // The value is stored as text. Nine significant digits are enough to tell any two 32-bit
    // floats apart, so a finite value reads back unchanged through GetNumberKey.
    return SetKey(*this, path, name, TSCNumberText(value), index, TSC_TYPE_NUMBER);
}

std::vector<TTSCKeyPtr> TTSCFile::GetKeyList(const std::string& path) const {
    std::vector<TTSCKeyPtr> out;
    // The whole Path is compared, so keys of deeper groups are not included. The new list shares
    // its records with the document: changing a key through it changes the document.
    for (const TTSCKeyPtr& key : KeyList)
        if (key && TSCEqualNoCase(key->Path, path)) out.push_back(key);
    return out;
}

std::vector<TTSCGroupPtr> TTSCFile::GetGroupList(const std::string& path) const {
    std::vector<TTSCGroupPtr> out;
    for (const TTSCGroupPtr& group : GroupList)
        if (group && TSCEqualNoCase(group->Path, path)) out.push_back(group);
    return out;
}

TTSCKeyPtr TTSCFile::CreateKey(const std::string& path, const std::string& name) {
    auto key = std::make_shared<TTSCKey>();
    key->Path = path;
    key->Name = name;
    // Must be asked before push_back, which changes the size and perhaps the buffer and would make
    // even a current index look stale.
    const bool indexed = KeyIndexCurrent();
    KeyList.push_back(key);
    // Keep the index current so that writing many keys stays linear.
    if (indexed) {
        // For a duplicate address this changes nothing, so lookups go on returning the earlier
        // key.
        keyIndex.first.try_emplace(KeyAddress(path, name), KeyList.size() - 1);
        NoteKeyListShape();
    }
    return key;
}

// The parent is not checked. SavedText walks down from the top-level groups, so a group is written
// only if each group above it has a record too.
TTSCGroupPtr TTSCFile::CreateGroup(const std::string& parentPath, const std::string& name) {
    auto group = std::make_shared<TTSCGroup>();
    group->Path = parentPath;
    group->Name = name;
    GroupList.push_back(group);
    return group;
}

// ---- Free functions ----------------------------------------------------------------------------

namespace {

// Returns true when the caller must stop, after printing which call had no document. The getters
// and list functions below handle a null document in their own way.
bool NoDocument(const TTSCFilePtr& doc, const char* what) {
    if (doc) return false;
    Print(std::string(what) + ": no document");
    return true;
}

} // namespace

TTSCFilePtr CreateTSCFile() {
    return std::make_shared<TTSCFile>();
}

int LoadTSCFile(const TTSCFilePtr& doc, const std::string& path) {
    if (NoDocument(doc, "LoadTSCFile")) return -1;
    doc->Load(path);
    return 0;
}

int LoadTSCFile(const TTSCFilePtr& doc, TStream& stream) {
    if (NoDocument(doc, "LoadTSCFile")) return -1;
    doc->Load(stream);
    return 0;
}

int SaveTSCFile(const TTSCFilePtr& doc, const std::string& path) {
    if (NoDocument(doc, "SaveTSCFile")) return TSC_SAVE_REFUSED;
    int why = 0;
    // The returned bool can be ignored: why stays 0 exactly when Save succeeds.
    doc->Save(path, &why);
    return why;
}

int SaveTSCFile(const TTSCFilePtr& doc, TStream& stream) {
    if (NoDocument(doc, "SaveTSCFile")) return -1;
    return doc->Save(stream) ? 0 : -1;
}

std::string GetTSCStringKey(const TTSCFilePtr& doc, const std::string& path, const std::string& name,
                            int index) {
    // A null document reads like a missing key, with the same printed line and the same fallback
    // value.
    if (!doc) {
        PrintMissing(path, name);
        return "";
    }
    return doc->GetStringKey(path, name, index);
}

float GetTSCNumberKey(const TTSCFilePtr& doc, const std::string& path, const std::string& name, int index) {
    if (!doc) {
        PrintMissing(path, name);
        return 0;
    }
    return doc->GetNumberKey(path, name, index);
}

int SetTSCStringKey(const TTSCFilePtr& doc, const std::string& path, const std::string& name,
                    const std::string& value, int index) {
    if (NoDocument(doc, "SetTSCStringKey")) return -1;
    return doc->SetStringKey(path, name, value, index) ? 0 : -1;
}

int SetTSCNumberKey(const TTSCFilePtr& doc, const std::string& path, const std::string& name, float value,
                    int index) {
    if (NoDocument(doc, "SetTSCNumberKey")) return -1;
    return doc->SetNumberKey(path, name, value, index) ? 0 : -1;
}

std::vector<TTSCKeyPtr> GetTSCKeyList(const TTSCFilePtr& doc, const std::string& path) {
    // A null document gives an empty list and prints nothing, so callers can loop over the result
    // without a test.
    return doc ? doc->GetKeyList(path) : std::vector<TTSCKeyPtr>();
}

std::vector<TTSCGroupPtr> GetTSCGroupList(const TTSCFilePtr& doc, const std::string& path) {
    return doc ? doc->GetGroupList(path) : std::vector<TTSCGroupPtr>();
}

TTSCKeyPtr CreateTSCKey(const TTSCFilePtr& doc, const std::string& path, const std::string& name) {
    if (NoDocument(doc, "CreateTSCKey")) return nullptr;
    return doc->CreateKey(path, name);
}

TTSCGroupPtr CreateTSCGroup(const TTSCFilePtr& doc, const std::string& parentPath, const std::string& name) {
    if (NoDocument(doc, "CreateTSCGroup")) return nullptr;
    return doc->CreateGroup(parentPath, name);
}

} // namespace vsm
