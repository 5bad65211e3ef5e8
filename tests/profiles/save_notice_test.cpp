// Save notices: a failed save is told once for each place and cause, names its cause, and one
// refusing disk is one message box.
#include "profiles/ProfilesFixture.h"

#include "data/TTSCFile.h"
#include "platform/Files.h"
#include "profiles/OptionsDocument.h"
#include "profiles/SaveNotice.h"
#include "profiles/THiscores.h"
#include "profiles/TProfileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vsm::test {
namespace {

// Shared tail of the messages about a refusing folder. It begins with the full stop that ends the
// sentence before it, so it is joined directly to a folder path.
const std::string KEPT =
    ".\nWhat was saved before is kept. Check that the folder exists, has room and can be written to.";

// Gives each test a profile, an open store and a hiscore table, with a file hook that looks up
// `refusing` at every operation. A test therefore makes folders fail or work again just by
// assigning that set.
class SaveNotice : public ProfilesFixture {
  protected:
    void SetUp() override {
        ProfilesFixture::SetUp();
        Put("ann.dat", ProfileText());
        OpenStore();
        hiscore = THiscores::Create(HiscoresFile());
        data = userFolder + "/data";
        // The folders named here refuse every file written into them.
        SetFileFaultHook([this](FileOp op, const std::string& path) {
            // True lets the operation go on. Only writes are refused, so reading still works in a
            // refusing folder. The parent path is compared as text: for userFolder +
            // "/data/hiscores.dat" it is userFolder + "/data", which is exactly `data`.
            return op != FileOp::Write || !refusing.count(std::filesystem::path(path).parent_path().string());
        });
    }
    std::string HiscoresFile() const { return userFolder + "/data/hiscores.dat"; }
    std::string ProfileFile() const { return folder + "/ann.dat"; }

    std::string data;
    // Empty means that every write goes through. A folder listed here does not cover its
    // subfolders, since only the direct parent of a file is looked up.
    std::set<std::string> refusing;
};

// The steps are one sequence, not separate cases: what a step expects depends on what earlier ones
// told, saved or left in the profile. Reordering them changes the expected messages.
TEST_F(SaveNotice, ACauseIsToldOnceUntilASaveThereWorks) {
    const std::string refused = "Your progress could not be saved in the folder\n" + folder + KEPT;
    const std::string tooLarge = "Your progress could not be saved: the file\n" + ProfileFile() +
                                 "\nwould be larger than the 16 MiB the game can read back.\n"
                                 "What was saved before is kept.";
    auto progress = [] { return TellIfProgressNotSaved(profile.SaveProfile()); };
    auto options = [] { return TellIfOptionsNotSaved(SaveOptionsOnly()); };
    struct Step {
        const char* what;
        std::set<std::string> refusing;
        std::function<int()> save;
        // Stays -1 for a failed save even when `told` is empty: keeping quiet about a known cause
        // must not hide the failure from the caller.
        int result;
        std::vector<std::string> told;
    } steps[] = {
        {"the profiles folder refuses", {folder}, progress, -1, {refused}},
        {"again", {folder}, progress, -1, {}},
        {"a save in the other folder works", {folder}, options, 0, {}},
        {"the profiles folder refuses once more", {folder}, progress, -1, {}},
        {"a save there works", {}, progress, 0, {}},
        {"the folder refuses again after it", {folder}, progress, -1, {refused}},
        {"a new cause in the same place",
         {folder},
         [] {
             // 17 << 20 is 17,825,792 bytes, above the limit of 16 MiB, which is 16,777,216. The
             // folder still refuses in this step, yet the size is the cause expected in the
             // message. The value stays in the profile, so the next step fails with no folder
             // refusing.
             profile.SetString("Big", std::string(size_t(17) << 20, 'x'), 0);
             return TellIfProgressNotSaved(profile.SaveProfile());
         },
         -1,
         {tooLarge}},
        {"that cause again", {}, progress, -1, {}},
        {"the profile small enough again",
         {},
         [] {
             // Shrinking the value lets the save work, which makes the size cause new again for
             // the last step.
             profile.SetString("Big", "x", 0);
             return TellIfProgressNotSaved(profile.SaveProfile());
         },
         0,
         {}},
        {"too large once more",
         {},
         [] {
             profile.SetString("Big", std::string(size_t(17) << 20, 'x'), 0);
             return TellIfProgressNotSaved(profile.SaveProfile());
         },
         -1,
         {tooLarge}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        refusing = step.refusing;
        // Cleared for each step, so that `told` lists the messages of that step alone.
        control->notifications.clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(step.save(), step.result);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(control->notifications, step.told);
    }
}

TEST_F(SaveNotice, OneRefusingDiskIsOneBoxForEverySaveAfterIt) {
    refusing = {folder, data};
    testing::internal::CaptureStdout();
    // Only the profile is saved here, but the box also names the data folder and what is kept
    // there. That is why the three calls below add no box of their own.
    EXPECT_EQ(TellIfProgressNotSaved(profile.SaveProfile()), -1);
    EXPECT_EQ(TellIfOptionsNotSaved(SaveOptionsOnly()), -1);
    EXPECT_EQ(TellIfHiscoresNotSaved(hiscore.add("ann", 10, 0, 2, "d", "row.tsc")), -1);
    EXPECT_EQ(TellIfNotSaved(profile.SaveProfile(), SaveOptionsOnly()), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(control->notifications,
              std::vector<std::string>{"Your progress could not be saved in the folder\n" + folder +
                                       "\nNor can your options and the hiscores be saved in the folder\n" +
                                       data + KEPT});
    // Where the other folder can be written, the box speaks of the refusing one alone.
    ResetSaveNotices();
    refusing = {data};
    control->notifications.clear();
    testing::internal::CaptureStdout();
    // The hiscores fail first, so the box names them alone. The options fail next in the same
    // folder for the same cause and stay silent.
    EXPECT_EQ(TellIfHiscoresNotSaved(hiscore.add("ann", 10, 0, 2, "d", "row.tsc")), -1);
    // The profile save works here and the options save does not: one failure of the two is enough
    // for -1.
    EXPECT_EQ(TellIfNotSaved(profile.SaveProfile(), SaveOptionsOnly()), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(control->notifications,
              std::vector<std::string>{"The hiscores could not be saved in the folder\n" + data + KEPT});
}

TEST_F(SaveNotice, AHiscoreTableUnreadAtStartIsToldAsSuchOncePerRun) {
    // Something that is there but cannot be read as the table.
    std::filesystem::remove(HiscoresFile());
    // A directory in place of the file is there but cannot be read as a table. The table is then
    // created anew, because the message depends on how that first read went.
    std::filesystem::create_directories(HiscoresFile());
    testing::internal::CaptureStdout();
    hiscore = THiscores::Create(HiscoresFile());
    EXPECT_EQ(TellIfHiscoresNotSaved(hiscore.add("ann", 10, 0, 2, "d", "row.tsc")), -1);
    // The folder itself works: options saved there change nothing of it.
    EXPECT_EQ(TellIfOptionsNotSaved(SaveOptionsOnly()), 0);
    // In the first test a working save makes a folder's refusal tellable again. This cause must
    // stay told although the options were just saved in the same folder.
    EXPECT_EQ(TellIfHiscoresNotSaved(hiscore.add("ann", 20, 0, 2, "d", "row.tsc")), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(
        control->notifications,
        std::vector<std::string>{"The hiscore table\n" + HiscoresFile() +
                                 "\ncould not be read when the game started, so it is left as it was:\nthe "
                                 "results of this run are not kept in it."});
    // The directory still stands, so neither failed add replaced what could not be read.
    EXPECT_EQ(FileType(HiscoresFile()), FILETYPE_DIR);
}

TEST_F(SaveNotice, FoldersThatCannotBeWrittenAreToldAtStartAndNotAtEachSave) {
    const std::string progressLost =
        "\nYou can play, but your progress will not be kept\nuntil it can be "
        "written to. Check that the folder exists, has room and can be written to.";
    struct Case {
        const char* what;
        std::set<std::string> refusing;
        std::string told;
    } cases[] = {
        {"none", {}, ""},
        {"the profiles folder", {folder}, "Nothing can be saved in the folder\n" + folder + progressLost},
        {"the data folder",
         {data},
         "Nothing can be saved in the folder\n" + data +
             "\nYou can play, but your options and the hiscores will not be kept\nuntil it can be written "
             "to. "
             "Check that the folder exists, has room and can be written to."},
        {"both",
         {folder, data},
         "Nothing can be saved in the folders\n" + folder + "\n" + data +
             "\nYou can play, but your progress, your options and the hiscores will not be kept\nuntil they "
             "can "
             "be written to. Check that the folders exist, have room and can be written to."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the folders told in the second and third cases would already count as told
        // in the last one.
        ResetSaveNotices();
        refusing = c.refusing;
        control->notifications.clear();
        // The result is the number of folders newly found refusing: 0, 1, 1 and 2 for the four
        // cases.
        EXPECT_EQ(TellIfFoldersCannotBeSaved(folder, data), static_cast<int>(c.refusing.size()));
        testing::internal::CaptureStdout();
        // The saves after the check may fail, but their folders have been told of, so the list
        // must still hold the start message alone.
        TellIfNotSaved(profile.SaveProfile(), SaveOptionsOnly());
        TellIfHiscoresNotSaved(hiscore.add("ann", 10, 0, 2, "d", "row.tsc"));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(control->notifications,
                  c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
        EXPECT_EQ(ListDir(folder).size(), 1u) << "the check leaves nothing behind";
    }
    // A folder told of already (by start-up's own message) is not checked or told again.
    ResetSaveNotices();
    refusing = {data};
    NoteFolderRefusalTold(data);
    control->notifications.clear();
    // Zero although the data folder still refuses: a folder noted as told is left out of the count
    // as well as the message.
    EXPECT_EQ(TellIfFoldersCannotBeSaved(folder, data), 0);
    EXPECT_TRUE(control->notifications.empty());
}

} // namespace
} // namespace vsm::test
