// New profiles and clearing: a new player's defaults written once, never into another player's
// profile, and a new campaign that leaves nothing of the previous one to restore.
#include "profiles/ProfileDefaults.h"
#include "profiles/ProfilesFixture.h"
#include "profiles/SavedBoard.h"
#include "profiles/SavedCampaign.h"
#include "profiles/TProfileManager.h"

#include "level/TLevelManager.h"
#include "level/TLevelSequencer.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vsm::test {
namespace {

// Runs profile creation and clearing against real files and checks both the text on disk and the
// values the store gives back. A test starts with the store open over anna.dat, whose level is 9,
// and with anna selected. The save hook logs the bare name of each file about to be saved and
// refuses the save while failWrites is set. Tests therefore read `writes` to see how often a
// profile was saved, and clear it when only later saves matter.
class ProfileDefaults : public ProfilesFixture {
  protected:
    void SetUp() override {
        ProfilesFixture::SetUp();
        Put("anna.dat", ProfileText("\tlevel=9.00000000\n"));
        testing::internal::CaptureStdout();
        OpenStore();
        testing::internal::GetCapturedStdout();
        // Set after the store is opened, so the log holds only what the test itself causes. The
        // folder is stripped so that entries compare equal to names such as "zoe.dat".
        SetSaveInterruptHook([this](const std::string& path) {
            writes.push_back(StripDir(path));
            return !failWrites;
        });
    }
    // Hands on CreateNewProfile's result while swallowing what it prints: 1 for a profile made, -1
    // for a taken name, PROFILE_NOT_WRITTEN when its defaults cannot be saved.
    int Create(const std::string& name) {
        testing::internal::CaptureStdout();
        int r = CreateNewProfile(name);
        testing::internal::GetCapturedStdout();
        return r;
    }
    // Counts exact names, so a write under a temporary name is not counted for the final file.
    int Writes(const std::string& file) const {
        return static_cast<int>(std::count(writes.begin(), writes.end(), file));
    }
    std::vector<std::string> writes;
    bool failWrites = false;
};

TEST_F(ProfileDefaults, ANewProfileHoldsEveryDefaultWrittenOnce) {
    ASSERT_EQ(Create("zoe"), 1);
    EXPECT_EQ(profile.selectedProfile->name, "zoe");
    // The file is compared as one text, so the keys must be added here in the very order they are
    // stored. number("level", "1.00000000") adds the line "\tlevel=1.00000000\n".
    std::string keys;
    auto number = [&](const std::string& key, const char* text) { keys += "\t" + key + "=" + text + "\n"; };
    const char* zero = "0.00000000";
    number("puzzlesTime", zero);
    number("puzzlesClicks", zero);
    keys += "\trevealedLevels=\"level_01.tsc\"\n";
    for (const char* k : {"prevBlock0", "prevBlock1", "prevBlock2"})
        number(k, zero);
    number("level", "1.00000000");
    number("difficulty", "2.00000000");
    for (const char* k : {"pointsActual", "pointsTotal", "gameState", "endlessResume", "timeResume",
                          "timeTime", "davarSpellsCounter", "endlessSpellsCounter", "timeSpellsCounter",
                          "davarMultipler", "endlessMultipler", "timeMultipler", "davarMultiplerTime",
                          "endlessMultiplerTime", "timeMultiplerTime", "seqHits", "rgTime", "recivedSpells"})
        number(k, zero);
    number("showTutorial", "1.00000000");
    for (const char* k : {"levelRrecivedSpells", "levelDroppedSpells", "levelTime", "levelUsedBlocks"})
        number(k, zero);
    // The two keys alternate: ballsFil0, ballsLod0, ballsFil1 and so on up to index 4.
    for (int i = 0; i < 5; ++i) {
        number("ballsFil" + std::to_string(i), zero);
        number("ballsLod" + std::to_string(i), zero);
    }
    for (int i = 1; i <= 6; ++i)
        number("RMGRecivedSpell" + std::to_string(i), zero);
    EXPECT_EQ(Read("zoe.dat"), ProfileText(keys));
    // A single save means the defaults go out together, not key by key.
    EXPECT_EQ(Writes("zoe.dat"), 1);

    // Loaded, the new player stands before the first level with no campaign and difficulty 2.
    LoadProfile();
    EXPECT_EQ(sequencer.seqNo, 1);
    EXPECT_EQ(level.difficulty, 2);
}

TEST_F(ProfileDefaults, ATakenNameChangesNoOnesProfile) {
    // eve.dat carries another portal name and dora.dat is empty, yet both names have to count as
    // taken, or creating them would overwrite somebody's file.
    Put("eve.dat", ProfileText("\tlevel=5.00000000\n", "another build"));
    Put("dora.dat", "");
    profile.UpdateList();
    for (const char* name : {"anna", "eve", "dora"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Create(name), -1);
        EXPECT_EQ(profile.selectedProfile->name, "anna");
    }
    EXPECT_EQ(Read("anna.dat"), ProfileText("\tlevel=9.00000000\n"));
    EXPECT_EQ(Read("eve.dat"), ProfileText("\tlevel=5.00000000\n", "another build"));
    EXPECT_EQ(Read("dora.dat"), "");
    // The refusal comes before any save, so the files are unchanged because they were not touched,
    // not because they were restored.
    EXPECT_TRUE(writes.empty());
}

TEST_F(ProfileDefaults, DefaultsThatCannotBeWrittenTakeTheNewProfileAway) {
    // The new file itself lands (it is written under a temporary name first); the defaults do not.
    SetSaveInterruptHook([](const std::string& path) { return StripDir(path) != "zoe.dat"; });
    EXPECT_EQ(Create("zoe"), PROFILE_NOT_WRITTEN);
    // The creation is undone in all three places: the list, the selection, which returns to anna,
    // and the folder.
    EXPECT_EQ(profile.GetProfilesList(), std::vector<std::string>{"anna"});
    EXPECT_EQ(profile.selectedProfile->name, "anna");
    EXPECT_EQ(Files(), std::vector<std::string>{"anna.dat"});
}

TEST_F(ProfileDefaults, ClearingStartsTheCampaignAfreshAndKeepsWhatCarriesOver) {
    Settings("Portal{\n\tName=\"" + PORTAL + "\"\n}\n",
             {{"sequencer.tsc", "Sequence{\n\tFirstLevel=1\n\tLastLevel=30\n}\n"}});
    sequencer.Start(12);
    ASSERT_EQ(Create("zoe"), 1);
    // These setters take 0 as their last argument, and the one SaveProfile call further down
    // writes all the values together.
    profile.SetList("revealedImages", {"pic_03.jpg"}, 0);
    profile.SetString("revealedLevels", "level_04.tsc", 0);
    profile.SetNumber("showTutorial", 0, 0);
    profile.SetNumber("RMGRecivedSpell2", 1, 0);
    profile.SetNumber("endlessResume", 1, 0);
    profile.SetNumber("gameState", 2, 0);
    profile.SetNumber("pointsTotal", 4000, 0);
    // Each value planted from here on is non-empty or non-zero, so a key that was cleared can be
    // told from one that was kept.
    for (const char* key : {"davar1", "davarTimerLayer1", "davarActualBlockSet", "davarActualBlockColor",
                            "davarBonuses", "endless1", "endlessBonuses", "puzzles"})
        profile.SetList(key, {"1:1:1"}, 0);
    for (const char* key : {"davarPrevBlock0", "levelMatches", "levelCombos", "levelTime", "ballsFil2",
                            "puzzlesClicks", "endlessPrevBlock0"})
        profile.SetNumber(key, 7, 0);
    profile.SaveProfile();
    // Forgets the saves made during the preparation, so the count after ClearProfile covers that
    // call alone.
    writes.clear();

    // Creation stored difficulty 2, so the 3 expected after clearing can only come from this
    // variable.
    level.difficulty = 3;
    ASSERT_EQ(ClearProfile(1), 0);
    EXPECT_EQ(Writes("zoe.dat"), 1);
    testing::internal::CaptureStdout();
    profile.UpdateList(); // what is on disk
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(profile.GetNumber("level"), 1);
    // A full clear stores -3 here, unlike the 0 a newly created profile starts with.
    EXPECT_EQ(profile.GetNumber("gameState"), -3);
    EXPECT_EQ(profile.GetNumber("difficulty"), 3);
    EXPECT_EQ(profile.GetNumber("pointsTotal"), 0);
    for (const char* key : {"davar1", "davarTimerLayer1", "davarActualBlockSet", "davarActualBlockColor",
                            "davarBonuses", "puzzles"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(profile.GetList(key)->empty());
    }
    for (const char* key :
         {"davarPrevBlock0", "levelMatches", "levelCombos", "levelTime", "ballsFil2", "puzzlesClicks"}) {
        SCOPED_TRACE(key);
        // A profile also reads 0 for a key it does not have, so this accepts both a zeroed key and
        // a removed one.
        EXPECT_EQ(profile.GetNumber(key), 0);
    }
    // What belongs to the player and the other modes carries over.
    EXPECT_EQ(profile.GetList("revealedImages"), std::vector<std::string>{"pic_03.jpg"});
    // A new profile would have "level_01.tsc" here, so level_04 shows that the player's value was
    // kept and not reset to the default.
    EXPECT_EQ(profile.GetString("revealedLevels"), "level_04.tsc");
    EXPECT_EQ(profile.GetNumber("showTutorial"), 0);
    EXPECT_EQ(profile.GetNumber("RMGRecivedSpell2"), 1);
    EXPECT_EQ(profile.GetNumber("endlessResume"), 1);
    EXPECT_EQ(profile.GetList("endless1"), std::vector<std::string>{"1:1:1"});
    EXPECT_EQ(profile.GetList("endlessBonuses"), std::vector<std::string>{"1:1:1"});
    EXPECT_EQ(profile.GetNumber("endlessPrevBlock0"), 7);
}

TEST_F(ProfileDefaults, ClearingWithoutFullKeepsThePositionAndAFailedWriteIsReported) {
    profile.SetNumber("gameState", 2, 0);
    // With 0 the call succeeds but leaves level at 9 and gameState at the 2 just set.
    ASSERT_EQ(ClearProfile(0), 0);
    EXPECT_EQ(profile.GetNumber("level"), 9);
    EXPECT_EQ(profile.GetNumber("gameState"), 2);
    failWrites = true;
    EXPECT_EQ(ClearProfile(1), -1);
    // Only the file is checked after the refused save: it still holds the old level line.
    EXPECT_NE(Read("anna.dat").find("\tlevel=9.00000000\n"), std::string::npos);

    NoProfile();
    // failWrites is still set, so the 0 also shows that no save is tried when no profile is
    // selected.
    EXPECT_EQ(ClearProfile(1), 0);
    EXPECT_TRUE(Files().empty());
}

} // namespace
} // namespace vsm::test
