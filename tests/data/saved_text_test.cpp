// The saved text of a document against a plain writer that looks every group path up by its
// whole folded text: the same bytes and the same lines about names left out, for documents of
// every shape, read from text or built in code.
#include "data/TTSCFile.h"

#include "data/TTSCLexer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vsm {
namespace {

// Changes only the bytes A to Z, so accented letters in UTF-8 keep their case. The result is the
// key of the maps and of the set of written paths in PlainSave, where "A::B" and "a::b" therefore
// meet in one entry.
std::string Folded(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Decides by characters alone whether a value can stand without quotes; anything refused here,
// empty text included, is quoted by the caller.
bool BareNumber(const std::string& text) {
    if (text.empty()) return false;
    bool radix = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An e or + counts only from index 4 on. "9.99999975e-05" has its e at index 10 and
        // passes, while "2.5e3" has it at index 3 and is quoted.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || (i >= 4 && (c == '+' || c == 'e'))))
            return false;
        // The test comes before the flag is set, so the first point passes and a second one fails:
        // "1.5" is bare, "1.5.2" is not.
        if (c == '.' && radix) return false;
        if (c == '.') radix = true;
        // A minus may open the number or follow an e directly, as in "-3" or "e-05"; "1-2" is
        // refused.
        if (c == '-' && i > 0 && text[i - 1] != 'e') return false;
    }
    return true;
}

// Escapes the quote, the backslash, line feed, carriage return and tab, and copies other bytes
// unchanged. The value a"b becomes "a\"b".
std::string Quoted(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

// What a save gives: the text and the lines printed about names left out.
struct Saved {
    std::string text;
    std::string printed;
    int leftOut = 0;
};

// The saved form written the plain way: every record filed under its whole folded path, each
// group written with the keys and subgroups filed under its own path, each path once, one tab
// more per level up to the limit. Slow for deep documents, and plainly right.
Saved PlainSave(const TTSCFile& doc) {
    // Both maps are keyed by the folded path of the enclosing group, and each list keeps document
    // order. A record filed under a path that no written group has is never reached. Top-level
    // keys, filed under the empty path, are thus dropped without a line and without being counted
    // in leftOut.
    std::map<std::string, std::vector<const TTSCKey*>> keysOf;
    std::map<std::string, std::vector<const TTSCGroup*>> groupsOf;
    for (const TTSCKeyPtr& key : doc.KeyList)
        if (key) keysOf[Folded(key->Path)].push_back(key.get());
    for (const TTSCGroupPtr& group : doc.GroupList)
        if (group) groupsOf[Folded(group->Path)].push_back(group.get());
    std::set<std::string> written;
    Saved saved;
    auto leaveOut = [&](const std::string& line) {
        saved.printed += line + "\n";
        ++saved.leftOut;
    };
    // The writer calls itself for subgroups, which needs a named std::function; a lambda held by
    // auto could not refer to itself in its own initialiser.
    std::function<void(const TTSCGroup&, const std::string&)> write = [&](const TTSCGroup& group,
                                                                          const std::string& indent) {
        const std::string full = group.FullPath();
        // The path is marked as written on first sight, and a later group with the same folded
        // path adds nothing. Its contents are not lost, because they were filed under the shared
        // path: g{k=1 k=2} followed by g{j=3} comes out as one g with k, k and j, under the first
        // spelling.
        if (!written.insert(Folded(full)).second) return;
        saved.text += indent + group.Name + "{\n";
        for (const TTSCKey* key : keysOf[Folded(full)]) {
            if (!IsTSCIdentifier(key->Name)) {
                leaveOut("TSC save: key \"" + key->Name + "\" in " + full +
                         " is not a name the reader takes; left out");
                continue;
            }
            saved.text += indent + "\t" + key->Name + "=";
            // A key without values still needs something after the equals sign, or the reader
            // would fail on the line.
            if (key->ValueCount <= 0) saved.text += "\"\"";
            // Stops at the number of values the reader accepts for a key, so that the saved line
            // can be loaded again.
            for (int i = 0; i < key->ValueCount && i < TSC_MAX_VALUES; ++i) {
                if (i > 0) saved.text += ",";
                // A string that looks like a number stays quoted, so it reads back as a string. A
                // define is written as the value it resolved to: bare for 7, quoted for Moor.
                const bool number = key->Type(i) != TSC_TYPE_STRING && BareNumber(key->Value(i));
                saved.text += number ? key->Value(i) : Quoted(key->Value(i));
            }
            saved.text += "\n";
        }
        // The recursive call may add entries to groupsOf while this loop still walks one of its
        // lists. That works because std::map never moves its existing elements; a container that
        // does would break the loop.
        for (const TTSCGroup* sub : groupsOf[Folded(full)]) {
            if (!IsTSCIdentifier(sub->Name)) {
                leaveOut("TSC save: group \"" + sub->Name + "\" in " + full +
                         " is not a name the reader takes; left out");
                // A refused group is not entered, so all that lies under it is lost with it, but
                // only the group itself is reported and counted.
                continue;
            }
            // Past the limit deeper levels keep the same indentation. Without the cap the leading
            // tabs would grow with the square of the depth, which matters for chains as deep as
            // the reader allows.
            write(*sub, indent.size() < static_cast<size_t>(TSC_MAX_SAVED_INDENT) ? indent + "\t" : indent);
        }
        saved.text += indent + "}\n";
    };
    // The walk starts from the groups filed under the empty path; a group whose parents were never
    // created is not reached from here.
    for (const TTSCGroup* group : groupsOf[""]) {
        if (!IsTSCIdentifier(group->Name)) {
            leaveOut("TSC save: group \"" + group->Name + "\" is not a name the reader takes; left out");
            continue;
        }
        write(*group, "");
    }
    return saved;
}

Saved Save(const TTSCFile& doc) {
    Saved saved;
    // SavedText prints its lines about names left out to standard output, so the capture has to
    // enclose the call.
    testing::internal::CaptureStdout();
    saved.text = doc.SavedText(&saved.leftOut);
    saved.printed = testing::internal::GetCapturedStdout();
    return saved;
}

// Compares text, printed lines and count separately, so a failure tells which of them differs.
// PlainSave gathers its lines itself and needs no capture.
void ExpectSameAsPlain(const TTSCFile& doc) {
    const Saved plain = PlainSave(doc);
    const Saved saved = Save(doc);
    EXPECT_EQ(saved.text, plain.text);
    EXPECT_EQ(saved.printed, plain.printed);
    EXPECT_EQ(saved.leftOut, plain.leftOut);
}

TTSCFilePtr FromText(const std::string& text) {
    TTSCFilePtr doc = CreateTSCFile();
    doc->LoadFromText(text);
    return doc;
}

// Groups nested depth deep under top, each level named step, with a key at every level (or at
// the bottom only).
std::string Chain(const std::string& top, int depth, const std::string& step, bool everyLevel = true) {
    // The top group counts as the first level, so the loop adds depth - 1 groups and the end needs
    // depth braces. Chain("a", 3, "g") gives a{g{k1=1 g{k2=2 }}}, and with everyLevel false only
    // k2 is written.
    std::string text = top + "{";
    for (int level = 1; level < depth; ++level) {
        text += step + "{";
        if (everyLevel || level == depth - 1)
            text += "k" + std::to_string(level) + "=" + std::to_string(level) + " ";
    }
    return text + std::string(static_cast<size_t>(depth), '}') + "\n";
}

TEST(TscSavedText, DocumentsReadFromTextAreWrittenAsThePlainWriterWritesThem) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"one key", "a{x=1}\n"},
        {"numbers, strings, defines and escapes",
         "#define easy 1\n#define title 'Moor'\nLevel1{Goal=easy Name=\"a \\\"q\\\"\\n\\t\\\\\",title "
         "Petrify=2.500000000 Scale=9.99999975e-05 Board{Line0=\"1 1 0\" Line1=-3} Runes{allowed=1,2,3}}\n"},
        {"long names, which paths hold in several words",
         "PlayerProfile{Statistics{CampaignProgress{level=3 Level=4}} statistics{games=2}}\n"
         "playerprofile{STATISTICS{campaignprogress{stars=5}}}\n"},
        {"top-level keys and a group read twice", "top=1\ng{k=1 k=2}\nh{}\ng{j=3 s{t=4}}\n"},
        {"one path in several spellings", "a{x=1} A{y=2 B{z=3}} a{b{w=4} C{}} A{c{v=5}}\n"},
        {"copies at many depths",
         [] {
             std::string text;
             // Every round adds x, X and a subgroup x, which fold to just two paths. The 80 top
             // groups must therefore come out as one x with 40 keys s and a single subgroup.
             for (int i = 0; i < 40; ++i)
                 text += "x{s=1}X{x{}}";
             return text + "\n";
         }()},
        {"siblings after deep subtrees",
         "a{b{c{d{e{}}}} f{g{}} h{} i{j{k{l{m{n{o{p{q{r{s{}}}}}}}}}}} t{}}\n"},
        {"deeper than the indentation goes", Chain("deep", 20, "G")},
        {"chains as deep as the reader goes, one of them twice", Chain("c1", TSC_MAX_DEPTH, "g", false) +
                                                                     Chain("C2", TSC_MAX_DEPTH, "g", false) +
                                                                     Chain("c1", TSC_MAX_DEPTH, "G", false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSameAsPlain(*FromText(c.text));
    }
}

TEST(TscSavedText, DocumentsBuiltInCodeAreWrittenAsThePlainWriterWritesThem) {
    struct Case {
        const char* what;
        std::function<void(TTSCFile&)> build;
    };
    const Case cases[] = {
        {"an empty document", [](TTSCFile&) {}},
        {"keys only", [](TTSCFile& d) { d.SetNumberKey("g", "k", 1, 0); }},
        {"a subgroup made before its group",
         [](TTSCFile& d) {
             // The deepest group is recorded first. Since records are found by path and not by
             // list order, c must still be written inside a and b, and the last group, A::B, must
             // add nothing to a::b.
             d.CreateGroup("a::b", "c");
             d.SetStringKey("a::b::c", "k", "deep", 0);
             d.CreateGroup("a", "b");
             d.CreateGroup("", "a");
             d.CreateGroup("A", "B");
         }},
        {"names the reader cannot take, and what lies under them",
         [](TTSCFile& d) {
             d.CreateGroup("", "g");
             d.CreateGroup("", "");
             d.CreateGroup("", "9lives");
             d.CreateGroup("g", "player one");
             // Neither this group nor the key below may appear in the text, and they get no line
             // of their own, because the walk stops at "player one".
             d.CreateGroup("g::player one", "under");
             d.SetStringKey("g::player one", "k", "lost", 0);
             d.SetStringKey("g", "define", "x", 0);
             d.SetStringKey("g", "ok", "kept", 0);
         }},
        {"paths with colons of their own",
         [](TTSCFile& d) {
             d.CreateGroup("", "a");
             d.CreateGroup("a", "b");
             // The group "b::c" in a and the group c in a::b share the full path a::b::c, so the
             // joined text alone cannot tell them apart.
             d.CreateGroup("a", "b::c");
             d.CreateGroup("a::b", "c");
             d.CreateGroup("a::b::c", "x");
             d.CreateGroup("a:", "y");
             d.CreateGroup("a:::b", "z");
             d.CreateGroup("::a", "w");
             d.SetNumberKey("a::b::c", "k", 1, 0);
             d.SetNumberKey("a:::b::z", "k", 2, 0);
         }},
        {"names beyond ASCII, which fold only A to Z",
         [](TTSCFile& d) {
             // The capital and small accented letters are different bytes and stay different after
             // folding, so the next two paths do not lead to this group. Zo and zo do fold
             // together, so the key at the end belongs to the last group.
             d.CreateGroup("", "\xC3\x89t\xC3\xA9");
             d.CreateGroup("\xC3\xA9T\xC3\xA9", "a");
             d.CreateGroup("\xC3\x89T\xC3\x89", "b");
             d.CreateGroup("", "zo\xC3\xAB");
             d.SetNumberKey("Zo\xC3\xAB", "k", 1, 0);
         }},
        {"many more paths than groups",
         [](TTSCFile& d) {
             d.CreateGroup("", "g");
             for (int i = 0; i < 3000; ++i) {
                 const std::string name = "Sub" + std::to_string(i);
                 // Only every seventh path gets a group, 429 out of 3000. The other 2571 keys have
                 // no group to be written in and must be absent from the text.
                 if (i % 7 == 0) d.CreateGroup(i % 2 ? "G" : "g", name);
                 d.SetNumberKey("g::" + name, "k", static_cast<float>(i), 0);
             }
         }},
        {"null records and keys without values",
         [](TTSCFile& d) {
             // Null records stand before, between and after real ones, so a writer has to skip
             // them and carry on, not stop at the first.
             d.GroupList.push_back(nullptr);
             d.CreateGroup("", "g");
             d.KeyList.push_back(nullptr);
             d.CreateKey("g", "empty");
             // Only index 3 is given a value, which leaves the slots before it unset; both writers
             // must treat those gaps alike.
             d.SetStringKey("g", "gaps", "third", 3);
             d.KeyList.push_back(nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTSCFile doc;
        c.build(doc);
        ExpectSameAsPlain(doc);
    }
}

TEST(TscSavedText, RandomDocumentsAreWrittenAsThePlainWriterWritesThem) {
    // Groups under paths taken from the groups made so far (in any spelling), under made-up
    // paths, or at the top; names the reader takes and names it does not; keys anywhere.
    const std::vector<std::string> names = {
        "a",    "B",  "ab",           "Ab",           "x_1",           "g", "G", "", "9", "a b",
        "a::b", "c:", "LongerName_1", "longername_1", "Group_Of_Runes"};
    const std::vector<std::string> madeUp = {"", "::", ":", "q", "a:", ":a", "a::", "A::B", "zz::a"};
    // The fixed seed makes a failing round repeatable. The engine's sequence is set by the C++
    // standard, but uniform_int_distribution may differ between standard libraries, so a round can
    // hold another document elsewhere.
    std::mt19937 random(20240611);
    auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    // Raises about half of the small letters. The new spelling still folds to the same path, so
    // the record lands in the same group.
    auto respell = [&](std::string path) {
        for (char& c : path)
            if (random() % 2 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return path;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        TTSCFile doc;
        // The empty path is there from the start, so pick has something to choose from and records
        // can land at the top level.
        std::vector<std::string> made = {""};
        const int records = 1 + static_cast<int>(random() % 60);
        for (int r = 0; r < records; ++r) {
            const int choice = static_cast<int>(random() % 10);
            // Of ten choices, 0 to 5 make a group, 6 to 8 a number key and 9 a string key. Made-up
            // paths come only with choice 0, so they are used for groups alone.
            const std::string path = choice == 0 ? pick(madeUp) : respell(pick(made));
            if (choice < 6) {
                const TTSCGroupPtr group = doc.CreateGroup(path, pick(names));
                // The path is kept even if the name is one the reader refuses, so later records
                // can land beneath a group that is left out.
                made.push_back(group->FullPath());
            } else if (choice < 9) {
                doc.SetNumberKey(path, pick(names), static_cast<float>(r), static_cast<int>(random() % 3));
            } else {
                doc.SetStringKey(path, pick(names), "v\"" + std::to_string(r), 0);
            }
        }
        // Now and then the same document read back from its own text.
        testing::internal::CaptureStdout();
        const std::string text = doc.SavedText();
        testing::internal::GetCapturedStdout();
        // Empty text is passed over because loading it would throw.
        if (round % 3 == 0 && !text.empty()) ExpectSameAsPlain(*FromText(text));
        ExpectSameAsPlain(doc);
        // Stops at the first failing round, so the output shows one document and not hundreds.
        if (HasFailure()) break;
    }
}

} // namespace
} // namespace vsm
