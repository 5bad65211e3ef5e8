// Saved campaign state: the campaign position and score, the bonus tokens, the level's statistics
// and clock and the sphere's mana round-trip through the selected profile.
#include "profiles/ProfilesFixture.h"
#include "profiles/SavedCampaign.h"
#include "profiles/TProfileManager.h"

#include "level/TLevelManager.h"
#include "level/TLevelSequencer.h"
#include "level/TPointsManager.h"
#include "level/TTimeManager.h"
#include "magic/TBunusManagerA.h"
#include "magic/TMagicSphere.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "services/GameFlags.h"
#include "services/TSlidesManager.h"

#include <gtest/gtest.h>

#include <climits>

namespace vsm::test {
namespace {

// Saves global game state into the selected profile and loads it back in four separate groups:
// campaign, bonus tokens, level statistics and sphere mana. Each save changes the profile's
// document in memory and writes the file when its last argument is 1. To prove that values come
// from the file, tests reset the globals and call Reopen, which reads the folder again, before
// they load. Loading depends on other state as well: the level is held against the sequence, the
// level's time is tied to the clock, and the mana shown depends on each ball's capacity.
class SavedCampaign : public ProfilesFixture {
  protected:
    void SetUp() override {
        ProfilesFixture::SetUp();
        // The settings come before the store is opened, because the scan lists only profiles
        // stamped with this portal name. The sequence gives the limit of 30 levels that loaded
        // positions are held against.
        Settings("Portal{\n\tName=\"" + PORTAL + "\"\n}\n",
                 {{"sequencer.tsc", "Sequence{\n\tFirstLevel=1\n\tLastLevel=30\n}\n"}});
        Put("anna.dat", ProfileText());
        Reopen();
        control->SetClock(200000);
    }
    // Opens the store afresh, as a later run of the game would.
    void Reopen() {
        testing::internal::CaptureStdout();
        OpenStore();
        testing::internal::GetCapturedStdout();
    }
    // Writes each token as kind:x:y:color, the layout of the stored entries, so a loaded board can
    // be compared directly with the lists. The order is kept, which shows whether a load appends.
    std::vector<std::string> Tokens() {
        std::vector<std::string> out;
        bonusManagerAlt.bonuses.ForEach([&](const BonusPtr& b) {
            out.push_back(std::to_string(b->kind) + ":" + std::to_string(b->x) + ":" + std::to_string(b->y) +
                          ":" + std::to_string(b->color));
        });
        return out;
    }
};

TEST_F(SavedCampaign, PositionScoreStateDifficultyAndPicturesRoundTrip) {
    sequencer.seqNo = 12;
    points.actual = 1500;
    // 16777217 is 2^24 + 1. A float has 24 bits of precision, so the nearest value it can hold is
    // 16777216.
    points.total = 16777217; // past the float's exact integers: comes back rounded
    gameState = 2;
    level.difficulty = 3;
    // The quotes and the comma inside the second name must not end the value or split the list
    // when it is read back.
    slides.revealedImages = {"pic_01.jpg", "a \"quoted\", name"};
    ASSERT_EQ(SaveProfile(0), 0);
    EXPECT_EQ(Read("anna.dat"), ProfileText()); // only the document in memory changed
    ASSERT_EQ(SaveProfile(1), 0);

    ResetLevelGlobals();
    ResetGameFlags();
    // A picture that is not in the profile must be gone after the load, since the list is replaced
    // and not extended.
    slides.revealedImages = {"stale"};
    Reopen();
    ASSERT_EQ(LoadProfile(), 0);
    EXPECT_EQ(sequencer.seqNo, 12);
    EXPECT_EQ(sequencer.First, 1);
    EXPECT_EQ(sequencer.Last, 30);
    EXPECT_EQ(points.actual, 1500);
    EXPECT_EQ(points.total, 16777216);
    EXPECT_EQ(gameState, 2);
    EXPECT_EQ(level.difficulty, 3);
    EXPECT_EQ(slides.revealedImages, (std::vector<std::string>{"pic_01.jpg", "a \"quoted\", name"}));
}

TEST_F(SavedCampaign, ALevelFarPastTheCampaignLoadsAsOnePastItsLastLevel) {
    // The sequence holds levels 1 to 30; "past the last level" (the closing story) is 31.
    const struct {
        // Numbers are stored as floats, so a file can hold values such as 3e9 that do not fit an
        // int. These too must come out as 31. Only the upper end is limited: -4 loads as -4.
        float saved;
        int loaded;
    } cases[] = {{99999, 31}, {3e9f, 31}, {32, 31}, {31, 31}, {30, 30}, {1, 1}, {-4, -4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // The key is set directly in the document, as a hand edit would do, because SaveProfile
        // could not store 3e9 from an int.
        profile.selectedProfile->file->SetNumberKey("Profile", "level", c.saved, 0);
        ASSERT_EQ(LoadProfile(), 0);
        EXPECT_EQ(sequencer.seqNo, c.loaded);
    }
}

TEST_F(SavedCampaign, AScoreFarBeyondAnyCampaignLoadsHeldSoThatItsSumsStayInAnInt) {
    // 2147483647 is not a float value and rounds up to 2147483648, one past the largest int.
    // 999999936 is the float just below 1e9, so it shows that scores up to 1e9 come through
    // unchanged.
    const struct {
        float saved;
        int loaded;
    } cases[] = {{2147483647.0f, MAX_SAVED_POINTS},
                 {3e9f, MAX_SAVED_POINTS},
                 {1e9f, 1000000000},
                 {999999936.0f, 999999936},
                 {123456, 123456},
                 {-50, -50},
                 {-3e9f, -MAX_SAVED_POINTS},
                 {-2147483648.0f, -MAX_SAVED_POINTS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        profile.selectedProfile->file->SetNumberKey("Profile", "pointsActual", c.saved, 0);
        profile.selectedProfile->file->SetNumberKey("Profile", "pointsTotal", c.saved, 0);
        ASSERT_EQ(LoadProfile(), 0);
        EXPECT_EQ(points.actual, c.loaded);
        EXPECT_EQ(points.total, c.loaded);
        // The quest's end adds the two.
        const long long sum = static_cast<long long>(points.total) + points.actual;
        // Both scores can be at the limit at once, so twice MAX_SAVED_POINTS must fit an int: it
        // may be at most 1073741823. The sum is taken in long long so that the check itself cannot
        // overflow.
        EXPECT_TRUE(sum <= INT_MAX && sum >= INT_MIN) << sum;
    }
}

// With a profile selected, a missing key still overwrites what is in memory: the state goes from 2
// to 0 and the stale picture disappears. Without a selection the same call changes nothing.
TEST_F(SavedCampaign, AProfileWithoutCampaignKeysLoadsZerosAndNoPictures) {
    slides.revealedImages = {"stale"};
    gameState = 2;
    testing::internal::CaptureStdout();
    LoadProfile();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sequencer.seqNo, 0);
    EXPECT_EQ(gameState, 0);
    EXPECT_TRUE(slides.revealedImages.empty());
    EXPECT_NE(out.find("The key Profile::level does not exist"), std::string::npos);
}

TEST_F(SavedCampaign, BonusTokensRoundTripAndAreAppended) {
    bonusManagerAlt.AddBonusExt(4, 3, 5, 2);
    bonusManagerAlt.AddBonusExt(1, 0, 14, 9); // only a drain token keeps its colour
    ASSERT_EQ(SaveSpells("endless", 0), 0);
    EXPECT_EQ(profile.GetList("endlessBonuses"), (std::vector<std::string>{"4:3:5:2", "1:0:14:0"}));
    // Saving to endless leaves the davar slot empty. The list can be dereferenced because a
    // selected profile gives an empty list for a missing key.
    EXPECT_FALSE(profile.GetList("davarBonuses")->size());

    bonusManagerAlt.ClearSpells();
    // This token is on the board before the load, so it must come first, with the loaded ones
    // after it in their stored order.
    bonusManagerAlt.AddBonusExt(2, 7, 7, 0);
    LoadSpells("endless");
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"2:7:7:0", "4:3:5:2", "1:0:14:0"}));

    // An empty board stores an empty list, which leaves no key.
    bonusManagerAlt.ClearSpells();
    // The earlier save stayed in memory. This one writes the file, which must equal a fresh
    // profile with no endlessBonuses key left.
    SaveSpells("endless", 1);
    EXPECT_EQ(Read("anna.dat"), ProfileText());
    LoadSpells("endless");
    EXPECT_TRUE(Tokens().empty());
}

TEST_F(SavedCampaign, HandEditedTokensOutsideTheBoardAreSkipped) {
    // One entry fails for each reason: kind 7 is refused although its cell is valid, column 15 is
    // off the board, and "2:1" is too short. Cell 14:14 is the last one allowed.
    profile.SetList("davarBonuses", {"3:1:1:0", "7:1:1:0", "2:15:0:0", "2:1", "5:14:14:0"}, 0);
    testing::internal::CaptureStdout();
    LoadSpells("davar");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"3:1:1:0", "5:14:14:0"}));
}

TEST_F(SavedCampaign, LevelStatisticsAndTheClockRunOnFromTheSavedTime) {
    level.recivedSpells = 4;
    level.droppedSpells = 3;
    level.usedBlocks = 57;
    level.matches = 21;
    level.combos = 2;
    timeManager.actualTime = 61500;
    ASSERT_EQ(SaveLevelStats(1), 0);
    const std::string text = Read("anna.dat");
    // The odd spelling is the key as it stands in saved files, so changing it would leave existing
    // counts unread. Numbers are written with nine significant digits, hence 4.00000000 but
    // 61500.0000.
    EXPECT_NE(text.find("\tlevelRrecivedSpells=4.00000000\n"), std::string::npos);
    EXPECT_NE(text.find("\tlevelTime=61500.0000\n"), std::string::npos);

    ResetLevelGlobals();
    // The clock is moved on before the load because only the time played is saved. At 900000 with
    // 61500 played, the level counts as begun at 838500, so one second later the time is 62500.
    control->SetClock(900000);
    Reopen();
    LoadLevelStats();
    EXPECT_EQ(level.recivedSpells, 4);
    EXPECT_EQ(level.droppedSpells, 3);
    EXPECT_EQ(level.usedBlocks, 57);
    EXPECT_EQ(level.matches, 21);
    EXPECT_EQ(level.combos, 2);
    EXPECT_EQ(timeManager.actualTime, 61500);
    control->AdvanceClock(1000);
    timeManager.Update();
    EXPECT_EQ(timeManager.actualTime, 62500);
}

TEST_F(SavedCampaign, SphereManaLoadsShownAtOnceAndAFullBallStaysSilent) {
    for (int i = 0; i < SPHERE_BALLS; ++i) {
        magicSphere.ballsClr[i] = i + 1;
        magicSphere.ballsCap[i] = 40;
    }
    const float fills[SPHERE_BALLS] = {40, 10, 0, 39.9f, 20};
    for (int i = 0; i < SPHERE_BALLS; ++i)
        magicSphere.ballsFil[i] = fills[i];
    ASSERT_EQ(SaveMagicSphere(1), 0);
    EXPECT_NE(Read("anna.dat").find("\tballsFil3=39.0000000\n"), std::string::npos); // whole mana only

    ResetMagicSphere();
    // Colours and capacities are set up again before the load, because the level shown is mana
    // divided by capacity.
    for (int i = 0; i < SPHERE_BALLS; ++i) {
        magicSphere.ballsClr[i] = i + 1;
        magicSphere.ballsCap[i] = 40;
    }
    Reopen();
    LoadMagicSphere();
    // 10 of 40 gives 0.25. The fourth ball was saved as 39 and not 39.9, so it shows 39 / 40.
    const float shown[SPHERE_BALLS] = {1.0f, 0.25f, 0.0f, 39.0f / 40, 0.5f};
    for (int i = 0; i < SPHERE_BALLS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(magicSphere.ballsLod[i], shown[i]);
    }
    EXPECT_EQ(magicSphere.ballsFil[0], 40);
    EXPECT_EQ(magicSphere.ballsFTimer[0], 200000 - 3000); // full since before the load: no burst
    // A ball that is not full, here 10 of 40, has a negative timer instead of a time at which it
    // filled.
    EXPECT_LT(magicSphere.ballsFTimer[1], 0);
}

// The saves return 0 and create no file, and the loads keep the values in memory instead of
// setting them to zero.
TEST_F(SavedCampaign, WithoutASelectedProfileNothingIsSavedOrLoaded) {
    NoProfile();
    sequencer.seqNo = 7;
    gameState = 2;
    bonusManagerAlt.AddBonusExt(1, 1, 1, 0);
    level.matches = 5;
    magicSphere.ballsFil[0] = 3;
    EXPECT_EQ(SaveProfile(1), 0);
    EXPECT_EQ(SaveSpells("davar", 1), 0);
    EXPECT_EQ(SaveLevelStats(1), 0);
    EXPECT_EQ(SaveMagicSphere(1), 0);
    EXPECT_TRUE(Files().empty());
    LoadProfile();
    LoadSpells("davar");
    LoadLevelStats();
    LoadMagicSphere();
    EXPECT_EQ(sequencer.seqNo, 7);
    EXPECT_EQ(gameState, 2);
    EXPECT_EQ(Tokens().size(), 1u);
    EXPECT_EQ(level.matches, 5);
    EXPECT_EQ(magicSphere.ballsFil[0], 3);
}

TEST_F(SavedCampaign, RevealedPicturesPastTheListLimitKeepTheSavedOnes) {
    slides.revealedImages.clear();
    // Exactly 1000 names still fit in one key, so this save must succeed. It is the state that the
    // refused save below has to leave in place.
    for (int i = 0; i < 1000; ++i)
        slides.revealedImages.push_back("gfx/slides/p" + std::to_string(i) + ".jpg");
    ASSERT_EQ(SaveProfile(1), 0);
    const std::vector<std::string> saved = slides.revealedImages;

    slides.revealedImages.push_back("gfx/slides/one-more.jpg");
    std::vector<std::string> lines;
    // The listener refers to a local vector, so it has to be removed before the test ends.
    SetPrintListener([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(SaveProfile(1), -1) << "the refused list is reported";
    SetPrintListener(nullptr);
    EXPECT_EQ(lines,
              std::vector<std::string>{"The list revealedImages holds 1001 values, more than the 1000 a "
                                       "key can store; the stored list is kept"});

    // The next run of the game finds the thousand pictures saved before.
    Reopen();
    slides.revealedImages.clear();
    LoadProfile();
    EXPECT_EQ(slides.revealedImages, saved);
}

TEST_F(SavedCampaign, AFailedWriteIsReported) {
    // The hook makes the write fail. Each of the four saves must pass that on as -1, and the file
    // must keep its former content.
    SetSaveInterruptHook([](const std::string&) { return false; });
    EXPECT_EQ(SaveProfile(1), -1);
    EXPECT_EQ(SaveSpells("davar", 1), -1);
    EXPECT_EQ(SaveLevelStats(1), -1);
    EXPECT_EQ(SaveMagicSphere(1), -1);
    EXPECT_EQ(Read("anna.dat"), ProfileText());
}

} // namespace
} // namespace vsm::test
