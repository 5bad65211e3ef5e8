// Profile document: the new file's form, how numbers, strings and lists are stored and read back,
// and what happens to files that cannot be read.
#include "profiles/ProfilesFixture.h"
#include "profiles/TProfile.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

namespace vsm::test {
namespace {

using ProfileDocument = ProfilesFixture;

// Drives TProfile directly, without the store over it: files are put in the scratch folder, loaded
// with Create, changed, saved and loaded again. Several tests compare the whole file text, so the
// order of keys, the tabs and the form of numbers are all fixed here. Failures come from two hooks
// that return false to refuse a step: the file fault hook for a single kind of file operation, the
// save interrupt hook for a save as a whole. The fixture's TearDown removes both.
TEST_F(ProfileDocument, NewFileIsThreeLinesAndNeverReplacesAFile) {
    ASSERT_EQ(TProfile::CreateNew(folder + "/zoe.dat", "P"), 0);
    EXPECT_EQ(Read("zoe.dat"), "Profile{\n\tPortalName=\"P\"\n}\n");

    Put("eve.dat", "something else");
    EXPECT_EQ(TProfile::CreateNew(folder + "/eve.dat", "P"), -1);
    EXPECT_EQ(Read("eve.dat"), "something else");

    // A failed write reports failure and leaves neither the file nor a temporary behind.
    SetFileFaultHook([](FileOp op, const std::string&) { return op != FileOp::Write; });
    // This attempt is refused at the write and the next one at the rename, so both halves of a
    // creation are covered.
    EXPECT_EQ(TProfile::CreateNew(folder + "/amy.dat", "P"), -1);
    SetFileFaultHook([](FileOp op, const std::string&) { return op != FileOp::Rename; });
    EXPECT_EQ(TProfile::CreateNew(folder + "/amy.dat", "P"), -1);
    // Files() shows leftover temporaries too, as the next test relies on, so these two names prove
    // that neither failed attempt left one.
    EXPECT_EQ(Files(), (std::vector<std::string>{"eve.dat", "zoe.dat"}));
}

TEST_F(ProfileDocument, OnlyTheFilesOfSavesAndCreationsCutShortAreRemoved) {
    // A creation that stops between its write and its rename (here both the rename and the
    // clean-up fail, as after a kill) leaves its complete file behind.
    SetFileFaultHook(
        [](FileOp op, const std::string&) { return op != FileOp::Rename && op != FileOp::Delete; });
    EXPECT_EQ(TProfile::CreateNew(folder + "/amy.dat", "P"), -1);
    // Deleting has to work again before RemoveStaleFiles is tried below.
    SetFileFaultHook(nullptr);
    ASSERT_EQ(Files().size(), 1u);
    // The name is taken from the disk, so this case follows whatever temporary name CreateNew
    // really uses.
    const std::string left = Files()[0];
    struct Case {
        std::string name;
        bool removed;
    };
    // The names to remove have a leading dot, a non-empty profile name, the extension, and then
    // ".new", ".tmp-" with six characters, or both in that order. ".bob.dat.tmp-x1Y2z3" fits;
    // ".bob.txt.tmp-x1Y2z3" has the wrong extension, and ".dat.tmp-x1Y2z3" has no name before it.
    const Case cases[] = {
        {left, true},
        {".bob.dat.new", true},
        {".bob.dat.tmp-x1Y2z3", true},      // a save of bob.dat cut short
        {"..bob.dat.new.tmp-q1w2e3", true}, // the creation's own write cut short
        {".Alice.dat.tmp-AbC123", true},
        // Other programs' hidden files of similar names.
        {".x.new", false},
        {".notes.new", false},
        {".foo.tmp-ZZZZZZ", false},
        {".editor.swp.tmp-aaaaaa", false},
        {".bob.txt.tmp-x1Y2z3", false},
        {".dat.tmp-x1Y2z3", false},
        {"amy.dat", false},
        {"bob.dat.new", false},
        {".new", false},
        {".bob.dat", false},
        {".bob.dat.new~", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TProfile::IsStaleTempName(c.name, "dat"), c.removed);
        // All the files are put in place before anything is removed, so the clean-up has to pick
        // the stale ones out of a mixed folder.
        Put(c.name, "Profile{}");
    }
    // Five cases are marked as removed. The count would differ if a further file went or one of
    // them stayed.
    EXPECT_EQ(RemoveStaleFiles(
                  folder, [](const std::string& name) { return TProfile::IsStaleTempName(name, "dat"); }),
              5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileType(folder + "/" + c.name) == FILETYPE_NONE, c.removed);
    }
}

// A number passes through a 32-bit float and is stored with nine significant digits, which is why
// 1500 has five decimals and 1 has eight. Whole numbers are exact up to 2^24 = 16777216; 16777217
// has no float of its own and comes back as 16777216.
TEST_F(ProfileDocument, NumbersAreStoredAsThirtyTwoBitFloats) {
    Put("p.dat", ProfileText());
    TProfilePtr p = TProfile::Create(folder + "/p.dat");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->isValid(), 1);
    EXPECT_EQ(p->name, "p");
    struct Case {
        int value;
        const char* text;
        int readBack;
    } cases[] = {
        {0, "0.00000000", 0},
        {1, "1.00000000", 1},
        {-1, "-1.00000000", -1},
        {100, "100.000000", 100},
        {1500, "1500.00000", 1500},
        {16777216, "16777216.0", 16777216},
        {16777217, "16777216.0", 16777216},
        {7, "7.00000000", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The same key is set anew in each round, and the file must then hold a single level line:
        // setting replaces the old value and does not add a second one.
        p->SetNumber("level", c.value);
        ASSERT_EQ(p->Save(), 0);
        EXPECT_EQ(Read("p.dat"), ProfileText(std::string("\tlevel=") + c.text + "\n"));
        // Read as a string, a number gives its stored text with all its digits.
        EXPECT_EQ(p->GetString("level"), c.text);
        TProfilePtr again = TProfile::Create(folder + "/p.dat");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetNumber("level"), c.readBack);
    }
}

TEST_F(ProfileDocument, TextsReadAsNumbersByTheirLeadingNumber) {
    Put("p.dat", ProfileText("\ta=\"-2.9\"\n\tb=\"2.9\"\n\tc=\"abc\"\n\td=\"12abc\"\n\te=\"1e40\"\n"));
    TProfilePtr p = TProfile::Create(folder + "/p.dat");
    ASSERT_TRUE(p);
    // The fraction is cut off towards zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(p->GetNumber("a"), -2);
    EXPECT_EQ(p->GetNumber("b"), 2);
    // A text without a leading number reads as 0, while "12abc" below gives the 12 it starts with.
    EXPECT_EQ(p->GetNumber("c"), 0);
    EXPECT_EQ(p->GetNumber("d"), 12);
    EXPECT_EQ(p->GetNumber("e"), 2147483647); // beyond the float range saturates, never wraps
    EXPECT_EQ(p->GetNumber("A"), -2);         // numbers and strings ignore the key's case
}

TEST_F(ProfileDocument, MissingKeysReadEmptyAndTheScalarsSaySo) {
    Put("p.dat", ProfileText());
    TProfilePtr p = TProfile::Create(folder + "/p.dat");
    ASSERT_TRUE(p);
    testing::internal::CaptureStdout();
    EXPECT_EQ(p->GetNumber("nope"), 0);
    EXPECT_EQ(p->GetString("nada"), "");
    EXPECT_TRUE(p->GetList("none").empty());
    // The output is matched whole, so it also shows that reading the missing list prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "The key Profile::nope does not exist\nThe key Profile::nada does not exist\n");
}

TEST_F(ProfileDocument, SettingAListReplacesItWholeAtTheEnd) {
    // "l" comes first and "L" last, so the saved text shows both that the new list moved to the
    // end and that its near namesake was left alone.
    Put("p.dat", ProfileText("\tl=\"x\",\"y\",\"z\"\n\tafter=1.00000000\n\tL=\"keep\"\n"));
    TProfilePtr p = TProfile::Create(folder + "/p.dat");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetList("l"), (std::vector<std::string>{"x", "y", "z"}));
    p->SetList("l", {"a", "b"});
    ASSERT_EQ(p->Save(), 0);
    // The list is matched by its exact name: "L" is another key and stays where it was.
    EXPECT_EQ(Read("p.dat"), ProfileText("\tafter=1.00000000\n\tL=\"keep\"\n\tl=\"a\",\"b\"\n"));
    EXPECT_EQ(p->GetList("l"), (std::vector<std::string>{"a", "b"}));

    // An empty list takes the key's line out of the file altogether. Read back, it cannot be told
    // from a key that was never set.
    p->SetList("l", {});
    EXPECT_TRUE(p->GetList("l").empty());
    ASSERT_EQ(p->Save(), 0);
    EXPECT_EQ(Read("p.dat"), ProfileText("\tafter=1.00000000\n\tL=\"keep\"\n"));
}

TEST_F(ProfileDocument, QuotesBackslashesAndCommasSurviveASaveAndLoad) {
    Put("p.dat", ProfileText());
    TProfilePtr p = TProfile::Create(folder + "/p.dat");
    ASSERT_TRUE(p);
    // Holds the characters the file itself uses to delimit strings and list items. Stored without
    // escapes, this one value would end early or split into several.
    const std::string odd = "a \"quoted\" \\ back,slash";
    p->SetString("s", odd);
    p->SetList("l", {odd, "", "plain"});
    ASSERT_EQ(p->Save(), 0);
    TProfilePtr again = TProfile::Create(folder + "/p.dat");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetString("s"), odd);
    // The empty item in the middle has to survive as an item of its own: three items, not two.
    EXPECT_EQ(again->GetList("l"), (std::vector<std::string>{odd, "", "plain"}));
}

TEST_F(ProfileDocument, UnreadableFilesGiveNoProfile) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"syntax fault", "Profile{\n\tlevel=\n"},
        {"truncated", "Profile{\n\tPortalName=\"vsm-te"},
        {"binary", "\x01\x02\x03{{{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("bad.dat", c.text);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(TProfile::Create(folder + "/bad.dat"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "21\n");
        // A file that cannot be read is left as it was, byte for byte, so a failed load destroys
        // nothing.
        EXPECT_EQ(Read("bad.dat"), c.text);
    }
    testing::internal::CaptureStdout();
    // A missing file is answered just like a damaged one: no profile and the same printed line.
    EXPECT_FALSE(TProfile::Create(folder + "/missing.dat"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "21\n");
}

TEST_F(ProfileDocument, InterruptedSaveKeepsTheOldFile) {
    Put("p.dat", ProfileText("\tlevel=3.00000000\n"));
    TProfilePtr p = TProfile::Create(folder + "/p.dat");
    ASSERT_TRUE(p);
    p->SetNumber("level", 9);
    SetSaveInterruptHook([](const std::string&) { return false; });
    EXPECT_EQ(p->Save(), -1);
    // The refused save must leave the complete old text, not a part of the new one, and the check
    // after it shows that no temporary file stays beside it.
    EXPECT_EQ(Read("p.dat"), ProfileText("\tlevel=3.00000000\n"));
    EXPECT_EQ(Files(), std::vector<std::string>{"p.dat"});
}

} // namespace
} // namespace vsm::test
