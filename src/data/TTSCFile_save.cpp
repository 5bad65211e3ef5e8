// TTSCFile: the saved text of a document, written in time and memory that grow with the size of
// its records however deeply its groups are nested.
#include "data/TTSCFile.h"

#include "platform/System.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vsm {

namespace {

char FoldAZ(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when the text lexes back as exactly one number token with the same text.
bool IsBareNumber(const std::string& text) {
    if (text.empty()) return false;
    bool radix = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool numeric = (c >= '0' && c <= '9') || c == '.' || c == '-' || (i >= 4 && (c == '+' || c == 'e'));
        if (!numeric) return false;
        if (c == '.') {
            if (radix) return false;
            radix = true;
        }
        if (c == '-' && i > 0 && text[i - 1] != 'e') return false;
    }
    return true;
}

// A double-quoted string whose content reads back unchanged.
void AppendQuoted(const std::string& value, std::string& out) {
    out += '"';
    for (char c : value) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    out += '"';
}

// A group path as the records hold it, without copying it: a record's Path, or a group's own
// path (Path + "::" + Name, or Name at the top level), in up to three pieces.
struct PathText {
    std::string_view parts[3];
    int count = 0;
    size_t size = 0;

    void Add(std::string_view part) {
        parts[count++] = part;
        size += part.size();
    }
    static PathText Of(const std::string& path) {
        PathText text;
        text.Add(path);
        return text;
    }
    static PathText Own(const TTSCGroup& group) {
        PathText text;
        if (!group.Path.empty()) {
            text.Add(group.Path);
            text.Add("::");
        }
        text.Add(group.Name);
        return text;
    }
};

// Walks two texts of equal size piece by piece, calling same(a, b, n) on runs that lie within one
// piece of each; false as soon as one run differs.
template <typename Same> bool EqualRuns(const PathText& a, const PathText& b, Same same) {
    if (a.size != b.size) return false;
    int i = 0, j = 0;
    size_t ai = 0, bj = 0;
    while (i < a.count && j < b.count) {
        const size_t n = std::min(a.parts[i].size() - ai, b.parts[j].size() - bj);
        if (!same(a.parts[i].data() + ai, b.parts[j].data() + bj, n)) return false;
        ai += n;
        bj += n;
        if (ai == a.parts[i].size()) ++i, ai = 0;
        if (bj == b.parts[j].size()) ++j, bj = 0;
    }
    return true;
}

bool SameBytes(const PathText& a, const PathText& b) {
    return EqualRuns(a, b, [](const char* x, const char* y, size_t n) { return std::memcmp(x, y, n) == 0; });
}

// Equal ignoring the case of A to Z only, as paths are compared.
bool SameFolded(const PathText& a, const PathText& b) {
    return EqualRuns(a, b, [](const char* x, const char* y, size_t n) {
        if (std::memcmp(x, y, n) == 0) return true;
        for (size_t k = 0; k < n; ++k)
            if (x[k] != y[k] && FoldAZ(x[k]) != FoldAZ(y[k])) return false;
        return true;
    });
}

// A hash of text folded to small letters, taken eight bytes at a time. Texts may be added in
// pieces: the hash of a path followed by "::" and a name continues from the path's.
class FoldedHash {
  public:
    void Add(std::string_view text) {
        size_t i = 0;
        while (pendingBytes != 0 && i < text.size())
            Take(text[i++]);
        for (; i + 8 <= text.size(); i += 8)
            Mix(FoldWord(Word(text.data() + i)));
        while (i < text.size())
            Take(text[i++]);
        length += text.size();
    }
    void Add(const PathText& text) {
        for (int i = 0; i < text.count; ++i)
            Add(text.parts[i]);
    }
    uint64_t Value() const {
        uint64_t h = state ^ pending ^ (length * 0xC2B2AE3D27D4EB4Full);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }

  private:
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint64_t pending = 0; // the bytes of an unfinished word, lowest first
    int pendingBytes = 0;
    uint64_t length = 0;

    static uint64_t Word(const char* p) {
        uint64_t w = 0;
        for (int k = 0; k < 8; ++k)
            w |= static_cast<uint64_t>(static_cast<unsigned char>(p[k])) << (8 * k);
        return w;
    }
    // Each byte from A to Z gets the bit that makes it a small letter.
    static uint64_t FoldWord(uint64_t w) {
        constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
        const uint64_t low7 = w & ~high;
        const uint64_t atLeastA = low7 + ones * (0x80 - 'A');
        const uint64_t pastZ = low7 + ones * (0x7F - 'Z');
        const uint64_t capitals = atLeastA & ~pastZ & ~w & high;
        return w | (capitals >> 2);
    }
    void Take(char c) {
        pending |= static_cast<uint64_t>(static_cast<unsigned char>(FoldAZ(c))) << (8 * pendingBytes);
        if (++pendingBytes == 8) {
            Mix(pending);
            pending = 0;
            pendingBytes = 0;
        }
    }
    void Mix(uint64_t w) {
        const uint64_t h = (state ^ w) * 0x9E3779B97F4A7C15ull;
        state = (h << 31) | (h >> 33);
    }
};

FoldedHash HashOf(const PathText& text) {
    FoldedHash hash;
    hash.Add(text);
    return hash;
}

// Where a path's text is held: a key's Path, a group's Path or a group's own path, by the
// record's place in its list.
enum class Held : uint32_t { KeyPath, GroupPath, GroupOwn };

PathText TextHeld(const TTSCFile& doc, uint32_t record, Held held) {
    switch (held) {
    case Held::KeyPath:
        return PathText::Of(doc.KeyList[record]->Path);
    case Held::GroupPath:
        return PathText::Of(doc.GroupList[record]->Path);
    case Held::GroupOwn:
        break;
    }
    return PathText::Own(*doc.GroupList[record]);
}

// Every distinct path of a document (folded), numbered; each number remembers a record that
// holds its text, so no path is copied.
class PathNumbers {
  public:
    static constexpr uint32_t NONE = UINT32_MAX;

    explicit PathNumbers(const TTSCFile& doc) : doc(doc) {}
    // Makes room for this many paths at once, so that numbering them moves nothing.
    void Expect(size_t count) {
        paths.reserve(count);
        if (Room(count) > slots.size()) Rehash(Room(count));
    }
    uint32_t Count() const { return static_cast<uint32_t>(paths.size()); }
    // The number of the path, NONE when no path of that text was numbered.
    uint32_t Find(const PathText& text, uint64_t hash) const {
        if (slots.empty()) return NONE;
        for (size_t s = Home(Check(hash), slots.size());; s = Next(s)) {
            if (slots[s].path == NONE) return NONE;
            if (Matches(slots[s], text, hash)) return slots[s].path;
        }
    }
    // The number of the path, numbering it when it is new; record and held tell where its text is.
    uint32_t Number(const PathText& text, uint64_t hash, uint32_t record, Held held) {
        if (Room(paths.size() + 1) > slots.size()) Rehash(2 * Room(paths.size() + 1));
        size_t s = Home(Check(hash), slots.size());
        for (; slots[s].path != NONE; s = Next(s))
            if (Matches(slots[s], text, hash)) return slots[s].path;
        slots[s] = {Count(), Check(hash)};
        paths.push_back({record, held});
        return slots[s].path;
    }

  private:
    struct Path {
        uint32_t record;
        Held held;
    };
    // A slot keeps the upper half of its path's hash: a probe reads a record's text only when
    // those agree, and the table grows without hashing a text again.
    struct Slot {
        uint32_t path = NONE;
        uint32_t check = 0;
    };
    const TTSCFile& doc;
    std::vector<Path> paths;
    std::vector<Slot> slots; // open addressing, at most three quarters full

    static uint32_t Check(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
    static size_t Room(size_t count) { return std::max<size_t>(1024, count + count / 3 + 1); }
    // The first slot to try: the check scaled to the table's size.
    static size_t Home(uint32_t check, size_t size) {
        return static_cast<size_t>((static_cast<uint64_t>(check) * size) >> 32);
    }
    size_t Next(size_t s) const { return s + 1 == slots.size() ? 0 : s + 1; }
    bool Matches(const Slot& slot, const PathText& text, uint64_t hash) const {
        return slot.check == Check(hash) &&
               SameFolded(TextHeld(doc, paths[slot.path].record, paths[slot.path].held), text);
    }
    void Rehash(size_t size) {
        std::vector<Slot> bigger(size);
        for (const Slot& slot : slots) {
            if (slot.path == NONE) continue;
            size_t s = Home(slot.check, size);
            while (bigger[s].path != NONE)
                s = s + 1 == size ? 0 : s + 1;
            bigger[s] = slot;
        }
        slots = std::move(bigger);
    }
};

// The records of each path, in list order, as consecutive runs of one array.
struct Runs {
    std::vector<uint32_t> start; // the run of path n: items[start[n] .. start[n + 1])
    std::vector<uint32_t> items; // places of records in their list

    // pathOf holds the path number of each record of a list, NONE for a null record.
    Runs(const std::vector<uint32_t>& pathOf, uint32_t paths) : start(paths + 1, 0) {
        for (uint32_t p : pathOf)
            if (p != PathNumbers::NONE) ++start[p + 1];
        for (uint32_t n = 0; n < paths; ++n)
            start[n + 1] += start[n];
        items.resize(start[paths]);
        // start[p] serves as the place for path p's next record, then is moved back.
        for (uint32_t i = 0; i < pathOf.size(); ++i)
            if (pathOf[i] != PathNumbers::NONE) items[start[pathOf[i]]++] = i;
        for (uint32_t n = paths; n > 0; --n)
            start[n] = start[n - 1];
        start[0] = 0;
    }
};

// Writes one document. Every path is numbered once from the records' own texts; the groups are
// then walked from the top level down with a stack of their own, so neither the time, the
// memory nor the depth of the call stack grows with the square of the nesting.
class Writer {
  public:
    explicit Writer(const TTSCFile& doc) : doc(doc), numbers(doc) {
        // A document read from text has one path per group and the top level.
        numbers.Expect(doc.GroupList.size() + 1);
        NumberGroups();
        NumberKeys();
    }

    std::string Text(int& leftOut) {
        const std::string top;
        const uint32_t topPath = numbers.Find(PathText::Of(top), HashOf(PathText::Of(top)).Value());
        if (topPath == PathNumbers::NONE) return std::string();
        const Runs keysOf(keyPath, numbers.Count());
        const Runs groupsOf(groupParent, numbers.Count());
        std::vector<bool> written(numbers.Count(), false);
        std::string out;
        out.reserve(SizeBound());
        struct Open {
            uint32_t group; // the record written for its path
            uint32_t path;
            uint32_t nextGroup; // place in groupsOf.items of the next subgroup to write
            int tabs;
        };
        std::vector<Open> open;
        // Opens the group unless its path was written already: every group record of one path
        // holds all the keys and subgroups of that path, so a path is written once (writing each
        // copy would duplicate its keys on every save and load, and with copies at several depths
        // the text would grow exponentially).
        auto begin = [&](uint32_t g, int tabs) {
            const uint32_t path = groupOwn[g];
            if (written[path]) return;
            written[path] = true;
            const TTSCGroup& group = *doc.GroupList[g];
            out.append(static_cast<size_t>(tabs), '\t');
            out += group.Name;
            out += "{\n";
            for (uint32_t k = keysOf.start[path]; k < keysOf.start[path + 1]; ++k)
                WriteKey(*doc.KeyList[keysOf.items[k]], group, tabs + 1, out, leftOut);
            open.push_back({g, path, groupsOf.start[path], tabs});
        };
        for (uint32_t i = groupsOf.start[topPath]; i < groupsOf.start[topPath + 1]; ++i) {
            const uint32_t g = groupsOf.items[i];
            const std::string& name = doc.GroupList[g]->Name;
            if (!IsTSCIdentifier(name)) {
                Print("TSC save: group \"" + name + "\" is not a name the reader takes; left out");
                ++leftOut;
                continue;
            }
            begin(g, 0);
            while (!open.empty()) {
                Open& at = open.back();
                if (at.nextGroup == groupsOf.start[at.path + 1]) {
                    out.append(static_cast<size_t>(at.tabs), '\t');
                    out += "}\n";
                    open.pop_back();
                    continue;
                }
                const uint32_t sub = groupsOf.items[at.nextGroup++];
                const std::string& subName = doc.GroupList[sub]->Name;
                if (!IsTSCIdentifier(subName)) {
                    Print("TSC save: group \"" + subName + "\" in " + doc.GroupList[at.group]->FullPath() +
                          " is not a name the reader takes; left out");
                    ++leftOut;
                    continue;
                }
                // Indenting every level by one more tab would make a deeply nested document,
                // which the reader takes, grow on every save past the size the reader takes; the
                // reader skips the blanks, so stopping the indentation changes nothing of what is
                // read back.
                begin(sub, at.tabs < TSC_MAX_SAVED_INDENT ? at.tabs + 1 : at.tabs);
            }
        }
        return out;
    }

  private:
    const TTSCFile& doc;
    PathNumbers numbers;
    // The path number of each record, by its place in its list (NONE for a null record).
    std::vector<uint32_t> keyPath;
    std::vector<uint32_t> groupParent; // of the group's Path
    std::vector<uint32_t> groupOwn;    // of its own path

    void NumberGroups() {
        const auto& groups = doc.GroupList;
        groupParent.assign(groups.size(), PathNumbers::NONE);
        groupOwn.assign(groups.size(), PathNumbers::NONE);
        // The reader lists a group after the group around it and that group's earlier subgroups:
        // the open group whose own path is this group's Path is then found on a stack and checked
        // by comparing bytes, without hashing the Path. Lists made otherwise (documents built in
        // code) find their paths by hash.
        struct Enclosing {
            uint32_t group;
            FoldedHash own;
        };
        std::vector<Enclosing> enclosing;
        for (uint32_t g = 0; g < groups.size(); ++g) {
            if (!groups[g]) continue;
            const TTSCGroup& group = *groups[g];
            const PathText parent = PathText::Of(group.Path);
            while (!enclosing.empty() && PathText::Own(*groups[enclosing.back().group]).size > parent.size)
                enclosing.pop_back();
            FoldedHash own;
            if (!enclosing.empty() && SameBytes(PathText::Own(*groups[enclosing.back().group]), parent)) {
                own = enclosing.back().own;
                groupParent[g] = groupOwn[enclosing.back().group];
            } else {
                own = HashOf(parent);
                groupParent[g] = numbers.Number(parent, own.Value(), g, Held::GroupPath);
            }
            if (!group.Path.empty()) own.Add("::");
            own.Add(group.Name);
            groupOwn[g] = numbers.Number(PathText::Own(group), own.Value(), g, Held::GroupOwn);
            enclosing.push_back({g, own});
        }
    }

    void NumberKeys() {
        const auto& keys = doc.KeyList;
        keyPath.assign(keys.size(), PathNumbers::NONE);
        // The keys of one group follow each other: a key with the same Path as the one before
        // takes its number without hashing.
        const TTSCKey* before = nullptr;
        for (uint32_t k = 0; k < keys.size(); ++k) {
            if (!keys[k]) continue;
            const std::string& path = keys[k]->Path;
            if (before && before->Path == path) {
                keyPath[k] = keyPath[k - 1];
            } else {
                const PathText text = PathText::Of(path);
                keyPath[k] = numbers.Number(text, HashOf(text).Value(), k, Held::KeyPath);
            }
            before = keys[k].get();
        }
    }

    // About the size of the text, at least that of its group lines: the text is then made
    // without moving it to larger and larger buffers.
    size_t SizeBound() const {
        size_t size = 0;
        for (const TTSCGroupPtr& group : doc.GroupList)
            if (group) size += 2 * TSC_MAX_SAVED_INDENT + group->Name.size() + 4;
        for (const TTSCKeyPtr& key : doc.KeyList) {
            if (!key) continue;
            size += TSC_MAX_SAVED_INDENT + key->Name.size() + 5;
            for (int i = 0; i < key->ValueCount && i < TSC_MAX_VALUES; ++i)
                size += key->Value(i).size() + 3;
        }
        return size;
    }

    static void WriteKey(const TTSCKey& key, const TTSCGroup& group, int tabs, std::string& out,
                         int& leftOut) {
        if (!IsTSCIdentifier(key.Name)) {
            Print("TSC save: key \"" + key.Name + "\" in " + group.FullPath() +
                  " is not a name the reader takes; left out");
            ++leftOut;
            return;
        }
        out.append(static_cast<size_t>(tabs), '\t');
        out += key.Name;
        out += '=';
        // A key with no values still needs one to be read back.
        if (key.ValueCount <= 0) out += "\"\"";
        for (int i = 0; i < key.ValueCount && i < TSC_MAX_VALUES; ++i) {
            if (i > 0) out += ',';
            const std::string& v = key.Value(i);
            // A number keeps its written form; anything that would not read back as one number
            // token (an unset entry, a define's word or text) is written as a string.
            if (key.Type(i) != TSC_TYPE_STRING && IsBareNumber(v))
                out += v;
            else
                AppendQuoted(v, out);
        }
        out += '\n';
    }
};

} // namespace

std::string TTSCFile::SavedText(int* leftOut) const {
    int left = 0;
    std::string text = Writer(*this).Text(left);
    if (leftOut) *leftOut = left;
    return text;
}

} // namespace vsm
