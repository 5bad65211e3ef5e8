// Files: folders, renames, path pieces, banks, streams and whole texts with their byte-order marks.
#include "platform/Files.h"

#include "platform/Audio.h"
#include "platform/Graphics.h"
#include "platform/System.h"
#include "support/TestSupport.h"
#include "support/WatchedPipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace vsm {
namespace {

// Reads the stored bytes with the standard library, so a fault in SaveText cannot be hidden by a
// matching one in LoadText. A file that cannot be opened gives an empty vector, the same as an
// empty file.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the path held, which lets a test reuse one file name for many cases. The
// stream is flushed and closed when it goes out of scope, so the bytes can be read back as soon as
// this returns.
void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Text table: the stored bytes and the UTF-8 text they stand for.
struct TextCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string text;
};

// Without a mark each byte is one character, so E9 becomes C3 A9. With a UTF-16 mark the units are
// paired: D83D DE00 is 10000 + (3D << 10) + 200 = 1F600 in hex, or F0 9F 98 80 in UTF-8. What
// cannot be decoded gives one EF BF BD, and reading goes on at the next character. The expected
// strings are split before "A" and "b" because those letters would otherwise be read as further
// digits of the hex escape.
std::vector<TextCase> LoadCases() {
    return {
        {"utf16 be",
         {0xFE, 0xFF, 0x00, 'A', 0x01, 0x41, 0xD8, 0x3D, 0xDE, 0x00},
         "A\xC5\x81\xF0\x9F\x98\x80"},
        {"utf16 le",
         {0xFF, 0xFE, 'A', 0x00, 0x41, 0x01, 0x3D, 0xD8, 0x00, 0xDE},
         "A\xC5\x81\xF0\x9F\x98\x80"},
        {"utf8", {0xEF, 0xBB, 0xBF, 'a', 0xC5, 0x81}, "a\xC5\x81"},
        {"latin1", {'a', 0xE9, 0xFF, 'z'}, "a\xC3\xA9\xC3\xBFz"},
        {"empty", {}, ""},
        {"utf16 odd tail dropped", {0xFF, 0xFE, 'A', 0x00, 'B'}, "A"},
        {"utf16 lone surrogate",
         {0xFF, 0xFE, 0x3D, 0xD8, 'A', 0x00},
         "\xEF\xBF\xBD"
         "A"},
        {"utf8 broken sequence",
         {0xEF, 0xBB, 0xBF, 'a', 0xC5, 'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {"lone FE is latin1", {0xFE, 'x'}, "\xC3\xBEx"},
    };
}

TEST(Text, LoadTextDecodesByByteOrderMark) {
    std::string dir = test::ScratchDir("text");
    for (const TextCase& c : LoadCases()) {
        SCOPED_TRACE(c.name);
        Put(dir + "/t.txt", c.bytes);
        std::optional<std::string> text = LoadText(dir + "/t.txt");
        // The empty file must pass here too: it gives an empty text, while a missing file gives no
        // value at all.
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text);
    }
    EXPECT_FALSE(LoadText(dir + "/missing.txt").has_value());
}

// A file name read from a document a byte per character is looked for under the name its bytes
// spell too, when they spell UTF-8: a level written in UTF-8 names its pictures as they are on disk.
TEST(Text, AFileNameReadFromAUtf8DocumentIsAlsoSpelledAsItsBytes) {
    // These names carry no byte-order mark, so every byte is decoded as one character: C3 9F
    // becomes the two characters C3 and 9F, four bytes in UTF-8.
    const auto asRead = [](const std::string& bytes) {
        return DecodeText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    const std::string onDisk = "zz-Schlo\xC3\x9F-\xE6\x97\xA5\xE6\x9C\xAC.png";
    // The spelling as read comes first, then the one its bytes make. DF followed by a dot is not
    // valid UTF-8, so that name keeps a single spelling, and a character above 255 has no single
    // byte to go back to. The empty name still gives one spelling, not an empty list.
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> spellings;
    } cases[] = {
        {"ascii: one spelling", "gfx/bg/forest.png", {"gfx/bg/forest.png"}},
        {"a UTF-8 document's name", asRead(onDisk), {asRead(onDisk), onDisk}},
        {"a Latin-1 document's name: its bytes are no UTF-8", asRead("Schlo\xDF.png"), {"Schlo\xC3\x9F.png"}},
        {"a character beyond 255: no bytes", "\xE6\x97\xA5.png", {"\xE6\x97\xA5.png"}},
        {"empty", "", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FileNameSpellings(c.name), c.spellings);
    }
}

// A file a level names is looked for at each place in order, under each spelling of the name, as
// the level spells it or under its bare name; the answer leaves out the place's base. Here the
// places of a level's background: the resources, the custom art folder, the resources' slides.
TEST(Files, ANamedFileIsTheFirstFoundAtItsPlacesInOrder) {
    const std::string dir = test::ScratchDir("named");
    const std::string res = dir + "/res/", art = dir + "/art/";
    const std::string utf8 = "zz-Schlo\xC3\x9F.png"; // as it is on disk
    // The same bare names are put in several places so that the order shows: forest.png is in the
    // resources and the custom art, pond.png in the custom art and the slides, lake.png in the
    // slides alone.
    for (const std::string& file :
         {res + "gfx/bg/forest.png", art + "forest.png", res + "gfx/slides/lake.png", art + "pond.png",
          res + "gfx/slides/pond.png", art + utf8}) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        Put(file, {1});
    }
    // Folders with a picture's name stand in the first two places, so a lookup that only asked
    // whether something exists would return one of them.
    std::filesystem::create_directories(res + "gfx/bg/folder.png");
    std::filesystem::create_directories(art + "folder.png");
    // Each place is a base left out of the answer, a prefix kept in it, and whether the bare name
    // is used. For "gfx/old/lake.png" the third place looks at res + "gfx/slides/lake.png" and
    // answers "gfx/slides/lake.png". The custom art folder is given as a prefix with an empty
    // base, so its answers are full paths.
    const std::vector<NamedFilePlace> places{{res, "", false}, {"", art, true}, {res, "gfx/slides/", true}};
    const std::string readAsLatin1 = DecodeText(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
    struct Case {
        const char* what;
        std::string name, found;
    };
    const Case cases[] = {
        {"the resources come before the custom art", "gfx/bg/forest.png", "gfx/bg/forest.png"},
        {"the custom art under the bare name", "gfx/elsewhere/forest.png", art + "forest.png"},
        {"the custom art comes before the slides", "gfx/old/pond.png", art + "pond.png"},
        {"the slides under the bare name", "gfx/old/lake.png", "gfx/slides/lake.png"},
        {"the bare name after backslashes", "gfx\\old\\lake.png", "gfx/slides/lake.png"},
        {"a folder is no file", "gfx/bg/folder.png", ""},
        {"the name's other spelling", "gfx/bg/" + readAsLatin1, art + utf8},
        {"nowhere", "gfx/bg/missing.png", ""},
        {"an empty name", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer carries the spelling that was found on disk, not the one asked for, and an
        // empty string when no place has the file.
        EXPECT_EQ(FindNamedFile(c.name, places), c.found);
    }
}

// One character above 255 turns the whole file into UTF-16 with a mark, so even the "a" before it
// takes two bytes. For 1F600, taking off 10000 leaves F600: its high ten bits give D83D and its
// low ten DE00, stored low byte first as 3D D8 00 DE.
TEST(Text, SaveTextPicksLatin1OrUtf16LittleEndian) {
    std::string dir = test::ScratchDir("text");
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"ascii", "Key=1\n", {'K', 'e', 'y', '=', '1', '\n'}},
        {"latin1 stays one byte", "\xC3\xA9\xC3\xBF", {0xE9, 0xFF}},
        {"beyond 255", "a\xC5\x81", {0xFF, 0xFE, 'a', 0x00, 0x41, 0x01}},
        {"astral pair", "\xF0\x9F\x98\x80", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SaveText(c.text, dir + "/s.txt"));
        EXPECT_EQ(Bytes(dir + "/s.txt"), c.bytes);
        // Reading back must give the same text in either encoding, since the choice is made from
        // the text alone and the caller is not told of it.
        EXPECT_EQ(LoadText(dir + "/s.txt").value_or("<none>"), c.text);
    }
}

TEST(Text, InterruptedSaveLeavesTheOldFileAndNoTemporary) {
    std::string dir = test::ScratchDir("text");
    ASSERT_TRUE(SaveText("old contents", dir + "/profile.dat"));
    std::string seen;
    // Returning false stops the save before the new file takes the old one's place. The hook is
    // given the path being saved, not the name of the temporary file.
    SetSaveInterruptHook([&](const std::string& path) {
        seen = path;
        return false;
    });
    EXPECT_FALSE(SaveText("new contents that never land", dir + "/profile.dat"));
    // The hook is shared by all saves and holds a reference to a local, so it has to be cleared
    // before the next write and before this test ends.
    SetSaveInterruptHook(nullptr);
    EXPECT_EQ(seen, dir + "/profile.dat");
    EXPECT_EQ(LoadText(dir + "/profile.dat").value_or(""), "old contents");
    std::vector<DirEntry> left = ListDir(dir);
    // A single entry shows that the refused save also removed its temporary file.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "profile.dat");

    // A write stream dropped without closing (an error unwound past it) also changes nothing.
    {
        StreamPtr s = WriteFile(dir + "/profile.dat");
        ASSERT_TRUE(s);
        WriteString(*s, "half");
    }
    EXPECT_EQ(LoadText(dir + "/profile.dat").value_or(""), "old contents");
    EXPECT_EQ(ListDir(dir).size(), 1u);
}

TEST(Files, OnlyTheSavesOwnStaleTemporaryFilesAreRemoved) {
    std::string dir = test::ScratchDir("staletemps");
    // What a save cut short leaves is exactly what WriteFile names its temporary file.
    StreamPtr cut = WriteFile(dir + "/options.tsc");
    ASSERT_TRUE(cut);
    std::string made;
    // While the stream is open its temporary file is the only entry in the folder, so the loop
    // ends with that name. Its random part differs from run to run and cannot be written into the
    // table.
    for (const DirEntry& e : ListDir(dir))
        made = e.name;
    struct Case {
        std::string name;
        std::string target; // "" for a name of another form
    };
    // A name counts when it is a dot, a target, ".tmp-" and exactly six letters or digits. The
    // target may itself begin with a dot: "..ann.dat.new.tmp-q1w2e3" gives ".ann.dat.new".
    const Case cases[] = {
        {made, "options.tsc"},
        {".options.tsc.tmp-AbC123", "options.tsc"},
        {".ann.dat.tmp-zz09ZZ", "ann.dat"},
        {"..ann.dat.new.tmp-q1w2e3", ".ann.dat.new"}, // the temporary file of a profile's creation
        {".x.tmp-XXXXXX", "x"},
        {"ann.dat", ""},
        {"options.tsc.tmp-AbC123", ""}, // no leading dot
        {".tmp-AbC123", ""},            // no target name
        {".x.tmp-AbC12", ""},           // five random characters
        {".x.tmp-AbC1234", ""},         // seven
        {".x.tmp-AbC12_", ""},
        {".x.tmp-AbC12.", ""},
        {".x.TMP-AbC123", ""},
        {".x.tmp_AbC123", ""},
        {".ann.dat.new", ""},
        {"notes.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveTempTarget(c.name), c.target);
        EXPECT_EQ(IsSaveTempName(c.name), !c.target.empty());
        // The stream still owns the file called made, so that one is left alone here and written
        // after the stream is gone.
        if (c.name != made) Put(dir + "/" + c.name, {'x'});
    }
    // Names of the form that are no regular files are not the game's.
    ASSERT_TRUE(CreateDir(dir + "/.folder.tmp-AbC123"));
    // The link points at ann.dat, which is a regular file, so a check that followed links would
    // take the link for one of the save's own files.
    std::filesystem::create_symlink(dir + "/ann.dat", dir + "/.link.tmp-AbC123");
    // The stream is dropped the way a kill drops it: its file stays.
    cut.reset();
    // An unclosed stream takes its temporary file away when it is destroyed. The file is therefore
    // put back under the same name, after the reset, to stand for what a killed process leaves
    // behind.
    Put(dir + "/" + made, {'x'});

    // The caller says which names are stale: here one target's only.
    auto ofOptions = [](const std::string& name) { return SaveTempTarget(name) == "options.tsc"; };
    // The two are the name WriteFile made and ".options.tsc.tmp-AbC123".
    EXPECT_EQ(RemoveStaleFiles(dir, ofOptions), 2);
    // Of the five names with a target, three remain after the first pass: two for ann.dat and its
    // creation file, and one for x.
    EXPECT_EQ(RemoveStaleFiles(dir, IsSaveTempName), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file must be gone exactly when its name has a target, so this also catches a
        // removal that takes too much.
        EXPECT_EQ(FileType(dir + "/" + c.name) == FILETYPE_NONE, !c.target.empty());
    }
    EXPECT_EQ(FileType(dir + "/.folder.tmp-AbC123"), FILETYPE_DIR);
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/.link.tmp-AbC123"));
    EXPECT_EQ(RemoveStaleFiles(dir + "/missing", IsSaveTempName), 0);
}

TEST(Files, TheSaveCheckWritesLikeASaveAndLeavesNothing) {
    const std::string dir = test::ScratchDir("savecheck");
    EXPECT_TRUE(CanSaveIn(dir));
    EXPECT_TRUE(ListDir(dir).empty()) << "the check takes its file away again";
    // The check does not create the folder it is asked about, and an empty path is refused rather
    // than taken as the current folder.
    EXPECT_FALSE(CanSaveIn(dir + "/missing"));
    EXPECT_FALSE(CanSaveIn(""));
    // What the file system refuses a save, it refuses the check: the file itself, or the
    // flush and rename after its bytes.
    SetFileFaultHook([](FileOp op, const std::string&) { return op != FileOp::Write; });
    // The hook refuses only the write operation, so the check fails at its first step.
    EXPECT_FALSE(CanSaveIn(dir));
    SetFileFaultHook(nullptr);
    SetSaveInterruptHook([](const std::string&) { return false; });
    // Here the bytes can be written and the refusal comes later, so a check that only tried to
    // create a file would wrongly pass.
    EXPECT_FALSE(CanSaveIn(dir));
    SetSaveInterruptHook(nullptr);
    EXPECT_TRUE(ListDir(dir).empty());
    EXPECT_TRUE(CanSaveIn(dir));
    // The check's own name is accepted, and so is the temporary name a save makes from it: a dot,
    // ".save-check", ".tmp-" and six characters. With four characters the name is not of that
    // form.
    struct Case {
        const char* name;
        bool check;
    } names[] = {{".save-check", true},
                 {"..save-check.tmp-a1B2c3", true},
                 {"save-check", false},
                 {".save-check.new", false},
                 {"..save-check.tmp-a1B2", false}};
    for (const Case& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSaveCheckName(c.name), c.check);
    }
}

TEST(Files, FaultHookFailsEachOperationWithoutTouchingTheDisk) {
    std::string dir = test::ScratchDir("files");
    ASSERT_TRUE(SaveText("kept", dir + "/a.txt"));
    // Filled by the hook through a reference, in call order, so the comparison below also shows
    // that each call asks exactly once.
    std::vector<std::pair<FileOp, std::string>> asked;
    SetFileFaultHook([&](FileOp op, const std::string& path) {
        asked.push_back({op, path});
        return false;
    });
    EXPECT_FALSE(RenameFile(dir + "/a.txt", dir + "/b.txt"));
    EXPECT_FALSE(DeleteFile(dir + "/a.txt"));
    EXPECT_FALSE(CreateDir(dir + "/sub"));
    EXPECT_FALSE(SaveText("lost", dir + "/a.txt"));
    EXPECT_FALSE(CreateFile(dir + "/c.txt"));
    SetFileFaultHook(nullptr);
    // A rename is reported under its source path, and SaveText and CreateFile both ask as a write
    // of the final path, not of a temporary one.
    EXPECT_EQ(asked, (std::vector<std::pair<FileOp, std::string>>{{FileOp::Rename, dir + "/a.txt"},
                                                                  {FileOp::Delete, dir + "/a.txt"},
                                                                  {FileOp::CreateDir, dir + "/sub"},
                                                                  {FileOp::Write, dir + "/a.txt"},
                                                                  {FileOp::Write, dir + "/c.txt"}}));
    EXPECT_EQ(LoadText(dir + "/a.txt").value_or(""), "kept");
    std::vector<DirEntry> left = ListDir(dir);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "a.txt");
    // Cleared, every operation works again.
    EXPECT_TRUE(RenameFile(dir + "/a.txt", dir + "/b.txt"));
}

TEST(Text, SaveIntoAMissingFolderFails) {
    std::string dir = test::ScratchDir("text");
    // Saving does not create missing folders; a caller has to make them first.
    EXPECT_FALSE(SaveText("x", dir + "/nope/file.txt"));
    EXPECT_FALSE(SaveText("x", dir)); // a folder is not replaced by a file
    EXPECT_EQ(FileType(dir), FILETYPE_DIR);
}

TEST(Files, FoldersAreListedSortedByName) {
    std::string dir = test::ScratchDir("files");
    // Created out of order on purpose. Sorting is by byte value: "C" is 43 hex, "_" is 5F and "a"
    // is 61, so capitals come before the underscore and small letters after it.
    for (const char* name : {"b.txt", "a.txt", "C.txt", "_x"})
        ASSERT_TRUE(CreateFile(dir + "/" + name));
    ASSERT_TRUE(CreateDir(dir + "/m"));
    DirHandle h = ReadDir(dir);
    ASSERT_TRUE(h);
    std::vector<std::string> names;
    // An empty string marks the end, which works because no entry can have an empty name.
    for (std::string n = NextFile(h); !n.empty(); n = NextFile(h))
        names.push_back(n);
    CloseDir(h);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "C.txt", "_x", "a.txt", "b.txt", "m"}));
    // A closed handle answers as one that has reached its end.
    EXPECT_EQ(NextFile(h), "");
    std::vector<DirEntry> entries = ListDir(dir);
    // ListDir leaves out "." and "..", which ReadDir gives: five entries against seven names.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[4].name, "m");
    EXPECT_EQ(entries[4].type, FILETYPE_DIR);
    EXPECT_EQ(entries[0].type, FILETYPE_FILE);
    EXPECT_FALSE(ReadDir(dir + "/none"));
    EXPECT_FALSE(ReadDir(dir + "/a.txt"));
    // A missing folder and an empty one look the same through ListDir; ReadDir tells them apart
    // with a null handle.
    EXPECT_TRUE(ListDir(dir + "/none").empty());
}

TEST(Files, TypesSizesAndBackslashes) {
    std::string dir = test::ScratchDir("files");
    Put(dir + "/five.bin", {1, 2, 3, 4, 5});
    ASSERT_TRUE(CreateDir(dir + "/sub"));
    EXPECT_EQ(FileType(dir + "/five.bin"), FILETYPE_FILE);
    // A backslash is an ordinary character in a Linux file name, so this finds the file only
    // because the path is converted first.
    EXPECT_EQ(FileType(dir + "\\five.bin"), FILETYPE_FILE);
    EXPECT_EQ(FileType(dir + "/sub"), FILETYPE_DIR);
    EXPECT_EQ(FileType(dir + "/none"), FILETYPE_NONE);
    EXPECT_EQ(FileType(""), FILETYPE_NONE);
    EXPECT_EQ(FileType(dir + "/FIVE.BIN"), FILETYPE_NONE); // names are case-sensitive
    EXPECT_EQ(FileSize(dir + "\\five.bin"), 5);
    // Missing is -1 because 0 is the true size of an empty file.
    EXPECT_EQ(FileSize(dir + "/none"), -1);
    EXPECT_EQ(FixPath("gfx\\gui\\a.png"), "gfx/gui/a.png");
}

TEST(Files, CreateAndDeleteReportTheirResults) {
    std::string dir = test::ScratchDir("files");
    // Without the second argument only the last folder is made, so missing parents make the call
    // fail; with it the whole chain is created.
    EXPECT_FALSE(CreateDir(dir + "/a/b/c"));
    EXPECT_TRUE(CreateDir(dir + "/a/b/c", true));
    EXPECT_TRUE(CreateDir(dir + "/a")); // already there
    ASSERT_TRUE(CreateFile(dir + "/a/b/c/f"));
    EXPECT_FALSE(DeleteDir(dir + "/a"));       // not empty
    EXPECT_FALSE(DeleteDir(dir + "/a/b/c/f")); // not a folder
    EXPECT_FALSE(DeleteFile(dir + "/a"));      // not a file
    EXPECT_TRUE(DeleteFile(dir + "/a/b/c/f"));
    EXPECT_FALSE(DeleteFile(dir + "/a/b/c/f"));
    // The folder still holds b/c, so only the recursive form can remove it.
    EXPECT_TRUE(DeleteDir(dir + "/a", true));
    EXPECT_EQ(FileType(dir + "/a"), FILETYPE_NONE);
}

TEST(Files, RenameRefusesToReplaceUnlessAsked) {
    std::string dir = test::ScratchDir("files");
    ASSERT_TRUE(SaveText("one", dir + "/one.txt"));
    ASSERT_TRUE(SaveText("two", dir + "/two.txt"));
    // A plain POSIX rename replaces its target silently, so refusing takes a check of its own.
    // Both files must keep their contents after the refusal.
    EXPECT_FALSE(RenameFile(dir + "/one.txt", dir + "/two.txt"));
    EXPECT_EQ(LoadText(dir + "/two.txt").value_or(""), "two");
    EXPECT_EQ(LoadText(dir + "/one.txt").value_or(""), "one");
    EXPECT_TRUE(RenameFile(dir + "/one.txt", dir + "/two.txt", true));
    EXPECT_EQ(LoadText(dir + "/two.txt").value_or(""), "one");
    EXPECT_EQ(FileType(dir + "/one.txt"), FILETYPE_NONE);
    EXPECT_TRUE(RenameFile(dir + "\\two.txt", dir + "/three.txt"));
    EXPECT_FALSE(RenameFile(dir + "/missing.txt", dir + "/four.txt"));
    EXPECT_TRUE(CopyFile(dir + "/three.txt", dir + "/copy.txt"));
    EXPECT_EQ(LoadText(dir + "/copy.txt").value_or(""), "one");
}

TEST(Files, PathPieces) {
    struct Case {
        const char* path;
        // In order: the extension, the folder with forward slashes, the name with its extension,
        // the path without the extension, and the name alone. Only the last dot of the last piece
        // counts, so "x.tar.gz" leaves "x.tar" and the dot in "dir.d/file" starts no extension.
        const char *ext, *dir, *name, *noExt, *bare;
    } cases[] = {
        {"a/b.png", "png", "a", "b.png", "a/b", "b"},
        {"gfx\\title\\galeria.jp2", "jp2", "gfx/title", "galeria.jp2", "gfx/title/galeria", "galeria"},
        {"plain", "", "", "plain", "plain", "plain"},
        {"dir.d/file", "", "dir.d", "file", "dir.d/file", "file"},
        {"/abs/x.tar.gz", "gz", "/abs", "x.tar.gz", "/abs/x.tar", "x.tar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractExt(c.path), c.ext);
        EXPECT_EQ(ExtractDir(c.path), c.dir);
        EXPECT_EQ(StripDir(c.path), c.name);
        EXPECT_EQ(StripExt(c.path), c.noExt);
        EXPECT_EQ(StripAll(c.path), c.bare);
    }
}

TEST(Files, RelativePathsThatLeaveTheirFolder) {
    // A path may go up as long as it never rises above its start: "a/../b.png" goes one down, back
    // to the start and down again. Ending at the start itself, as "a/.." does, still counts as
    // inside.
    for (const char* inside : {"gfx/slides/n-01.jpg", "a/../b.png", "./a", "a//b", "", "a/.."}) {
        SCOPED_TRACE(inside);
        EXPECT_TRUE(StaysInside(inside));
    }
    // "a/../../x" goes one down and two up, so it leaves the folder even though it then goes down
    // again. Backslashes count as separators here too, both for climbing and for an absolute
    // start.
    for (const char* outside : {"/dev/zero", "..", "../x", "a/../../x", "gfx\\..\\..\\x", "\\abs"}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(StaysInside(outside));
    }
}

TEST(Files, HomeAndExecutable) {
    std::string home = HomeDir();
    EXPECT_FALSE(home.empty());
    // Callers can add "/" and a name without getting a double slash.
    EXPECT_NE(home.back(), '/');
    EXPECT_EQ(FileType(AppFile()), FILETYPE_FILE);
    // This ties the test to the name of its executable, so renaming the build target means
    // changing it here as well.
    EXPECT_EQ(StripDir(AppFile()), "tests_platform");
    EXPECT_EQ(FileType(AppDir()), FILETYPE_DIR);
}

TEST(Banks, PeekPokeAreLittleEndianAndRangeChecked) {
    BankPtr b = CreateBank(8);
    PokeInt(b, 0, 0x11223344);
    PokeInt(b, 4, -2);
    EXPECT_EQ(PeekByte(b, 0), 0x44);
    EXPECT_EQ(PeekByte(b, 3), 0x11);
    EXPECT_EQ(PeekInt(b, 0), 0x11223344);
    EXPECT_EQ(PeekInt(b, 4), -2);
    // -2 is stored as FE FF FF FF, and the byte comes back as 255, not as -1.
    EXPECT_EQ(PeekByte(b, 7), 0xFF);
    // Outside the bank: reads give 0, writes do nothing.
    EXPECT_EQ(PeekByte(b, 8), 0);
    // The integer would need bytes 5 to 8 and the last one is 7: the result is 0, not a value made
    // from the three bytes that exist.
    EXPECT_EQ(PeekInt(b, 5), 0);
    // The offset plus four wraps round to 2, so a range check that added them would let this read
    // through.
    EXPECT_EQ(PeekInt(b, SIZE_MAX - 1), 0);
    // Bytes 6 and 7 exist but 8 and 9 do not, and nothing at all is written: the -2 at offset 4
    // stays whole.
    PokeInt(b, 6, 7);
    PokeByte(b, 8, 1);
    EXPECT_EQ(PeekInt(b, 4), -2);
    EXPECT_EQ(BankSize(b), 8u);
    ResizeBank(b, 10);
    EXPECT_EQ(BankSize(b), 10u);
    EXPECT_EQ(PeekByte(b, 9), 0);
    EXPECT_EQ(PeekInt(nullptr, 0), 0);
}

TEST(Banks, CopyBankChecksBothRanges) {
    BankPtr a = CreateBank(4), b = CreateBank(6);
    for (int i = 0; i < 4; i++)
        PokeByte(a, i, i + 1);
    // Three bytes from offset 1 of the source, 2, 3 and 4, land at offset 2 of the target.
    EXPECT_TRUE(CopyBank(a, 1, b, 2, 3));
    EXPECT_EQ(b->bytes, (std::vector<uint8_t>{0, 0, 2, 3, 4, 0}));
    EXPECT_FALSE(CopyBank(a, 2, b, 0, 3)); // source too short
    EXPECT_FALSE(CopyBank(a, 0, b, 4, 3)); // target too short
    // SIZE_MAX plus 2 wraps to 1, which would look like a range inside the source.
    EXPECT_FALSE(CopyBank(a, SIZE_MAX, b, 0, 2));
    EXPECT_EQ(b->bytes, (std::vector<uint8_t>{0, 0, 2, 3, 4, 0}));
    // The bytes 1, 2, 3 must move as they were before the copy. Copying upwards one at a time
    // would spread the first byte and give 1, 1, 1, 1.
    EXPECT_TRUE(CopyBank(a, 0, a, 1, 3)); // overlapping copy within one bank
    EXPECT_EQ(a->bytes, (std::vector<uint8_t>{1, 1, 2, 3}));
}

TEST(Streams, IntegersAreLittleEndianAndReadsPastTheEndGiveZero) {
    // The offsets matter below: the integer is at 0, the short at 4, the byte at 6, the line at 7
    // to 10, then "x" at 11 and a last byte at 12.
    StreamPtr s =
        CreateMemoryStream({0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0x07, 'h', 'i', '\r', '\n', 'x', 9});
    EXPECT_EQ(ReadInt(*s), 0x12345678);
    EXPECT_EQ(ReadShort(*s), 0xFFFE);
    EXPECT_EQ(ReadByte(*s), 7);
    EXPECT_EQ(ReadLine(*s), "hi");
    EXPECT_FALSE(Eof(*s));
    SkipBytes(*s, 1);
    // A read cut short gives 0, not the 9 that was there, and still uses up what was left, so the
    // stream is then at its end.
    EXPECT_EQ(ReadInt(*s), 0); // only one byte was left
    EXPECT_TRUE(Eof(*s));
    EXPECT_EQ(ReadByte(*s), 0);
    EXPECT_EQ(ReadString(*s, 5), "");
    // Seeking back makes the stream readable again after its end was reached. ReadString then
    // returns the raw bytes without decoding them.
    s->Seek(4);
    EXPECT_EQ(ReadString(*s, 2), "\xFE\xFF");
    SkipBytes(*s, 1000);
    EXPECT_TRUE(Eof(*s));
}

TEST(Streams, BankStreamWritesGrowTheSharedBank) {
    BankPtr bank = CreateBank(2);
    StreamPtr s = CreateBankStream(bank);
    SkipBytes(*s, 1);
    WriteInt(*s, -1);
    WriteFloat(*s, 1.5f);
    WriteLine(*s, "ok");
    // One byte skipped, four for the integer, four for the float and three for "ok" with its
    // newline: the bank grows from 2 bytes to 12.
    EXPECT_EQ(BankSize(bank), 1u + 4 + 4 + 3);
    EXPECT_EQ(PeekInt(bank, 1), -1);
    s->Seek(5);
    // 1.5 is held exactly in a float, so comparing for equality is sound.
    EXPECT_EQ(ReadFloat(*s), 1.5f);
    EXPECT_EQ(ReadLine(*s), "ok");
    EXPECT_TRUE(Eof(*s));
    EXPECT_FALSE(CreateBankStream(nullptr));
}

TEST(Streams, FileStreamsRoundTripAndMissingFilesGiveNull) {
    std::string dir = test::ScratchDir("streams");
    StreamPtr w = WriteFile(dir + "\\data.bin");
    ASSERT_TRUE(w);
    WriteInt(*w, 42);
    WriteShort(*w, 0xBEEF);
    WriteString(*w, "tail");
    EXPECT_EQ(FileType(dir + "/data.bin"), FILETYPE_NONE); // not there until closed
    EXPECT_TRUE(CloseStream(w));
    EXPECT_EQ(FileSize(dir + "/data.bin"), 10);
    StreamPtr r = ReadFile(dir + "/data.bin");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Size(), 10);
    EXPECT_EQ(ReadInt(*r), 42);
    EXPECT_EQ(ReadShort(*r), 0xBEEF);
    // ReadAll gives what remains from the current position, here the four bytes after the integer
    // and the short.
    EXPECT_EQ(ReadAll(*r), (std::vector<uint8_t>{'t', 'a', 'i', 'l'}));
    EXPECT_TRUE(Eof(*r));
    EXPECT_EQ(r->Write("x", 1), 0u);
    EXPECT_FALSE(ReadFile(dir + "/none.bin"));
    EXPECT_FALSE(ReadFile(dir));
    BankPtr bank = LoadBank(dir + "/data.bin");
    ASSERT_TRUE(bank);
    EXPECT_EQ(PeekInt(bank, 0), 42);
    EXPECT_FALSE(LoadBank(dir + "/none.bin"));
}

// The lines printed while f runs.
std::vector<std::string> PrintedBy(const std::function<void()>& f) {
    std::vector<std::string> lines;
    SetPrintListener([&](const std::string& line) { lines.push_back(line); });
    f();
    // The listener refers to the local list, so it must be gone before this function returns.
    SetPrintListener(nullptr);
    return lines;
}

// Looks for a part of a line, so a caller depends neither on the order of the lines nor on how
// they end.
bool Mentions(const std::vector<std::string>& lines, const std::string& what) {
    for (const std::string& line : lines)
        if (line.find(what) != std::string::npos) return true;
    return false;
}

TEST(Files, WholeReadsTakeNoPipeDeviceOrFolder) {
    const std::string dir = test::ScratchDir("kinds");
    test::WatchedPipe pipe(dir + "/options.tsc");
    // /dev/zero never ends, so reading it whole would never finish.
    for (const std::string& path : {dir + "/options.tsc", std::string("/dev/zero"), dir}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReadFile(path));
        std::vector<std::string> lines = PrintedBy([&] {
            EXPECT_FALSE(LoadText(path).has_value());
            EXPECT_FALSE(LoadPixmap(path));
            EXPECT_FALSE(LoadSound(path));
        });
        // One line for each of the three loaders. ReadFile is called outside the listener and is
        // not counted.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], path + " is not a regular file; not read");
    }
    // Opening a pipe for reading waits for a writer, perhaps for ever: it is never opened.
    EXPECT_FALSE(pipe.Opened());
}

TEST(Files, WholeReadsStopAtTheirLimit) {
    const std::string dir = test::ScratchDir("limits");
    Put(dir + "/ten.txt", std::vector<uint8_t>(10, 'x'));
    // The limit itself is allowed: ten bytes pass a limit of 10 and are refused at 9.
    EXPECT_EQ(LoadFileBytes(dir + "/ten.txt", 10), std::vector<uint8_t>(10, 'x'));
    std::vector<std::string> lines = PrintedBy([&] { EXPECT_FALSE(LoadFileBytes(dir + "/ten.txt", 9)); });
    EXPECT_EQ(lines, std::vector<std::string>{dir + "/ten.txt is larger than 9 bytes; not read"});
    EXPECT_FALSE(LoadFileBytes(dir + "/missing.txt", 10)); // nothing there: silently nothing

    // A huge file (sparse, so it takes no room) is refused unread by the document and picture
    // readers alike.
    const std::string huge = dir + "/huge.png";
    { std::ofstream(huge, std::ios::binary); }
    // The cast comes before the shift because 8 << 30 does not fit in a 32-bit int. The file has
    // to exist before it can be resized.
    std::filesystem::resize_file(huge, uintmax_t(8) << 30);
    lines = PrintedBy([&] {
        EXPECT_FALSE(LoadPixmap(huge));
        EXPECT_FALSE(LoadText(huge).has_value());
    });
    ASSERT_EQ(lines.size(), 2u);
    // Each loader refuses by its own limit, so the two lines name different constants.
    EXPECT_TRUE(Mentions(lines, huge + " is larger than " + std::to_string(MAX_PICTURE_BYTES)));
    EXPECT_TRUE(Mentions(lines, huge + " is larger than " + std::to_string(MAX_DOCUMENT_BYTES)));
}

} // namespace
} // namespace vsm
