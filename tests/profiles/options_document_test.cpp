// The options document: defaults on a first start, the volume rule, the last player, what every
// save writes and the recovery from a damaged document.
#include "profiles/ProfilesFixture.h"

#include "data/DataFolders.h"
#include "data/TTSCFile.h"
#include "level/TLevelSequencer.h"
#include "platform/Files.h"
#include "profiles/OptionsDocument.h"
#include "profiles/ProfileDefaults.h"
#include "profiles/SavedCampaign.h"
#include "profiles/TProfileManager.h"
#include "services/OptionsSeam.h"
#include "services/Sound.h"
#include "support/TestAssets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace vsm::test {

namespace {

// Checks how settings travel between the options document and the globals options, sequencer and
// profile. A test writes document text with WriteOptions, calls LoadOptions and looks at the
// globals, or sets the globals, calls SaveOptionsOnly and reads the result through Saved. Saved
// parses the file anew on each call, so a document fetched before a save does not show it. SetUp
// opens the profile store after the base fixture's own setup, since some tests create and select
// players.
class OptionsDocument : public ProfilesFixture {
  protected:
    void SetUp() override {
        ProfilesFixture::SetUp();
        OpenStore();
    }
    // A new player, selected and loaded as the profile screen leaves it.
    static void CreatePlayer(const std::string& name) {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(CreateNewProfile(name), 1);
        LoadProfile();
    }
    void WriteOptions(const std::string& text) { ASSERT_TRUE(SaveText(text, OptionsPath())); }
    TTSCFilePtr Saved() {
        TTSCFilePtr doc = CreateTSCFile();
        LoadTSCFile(doc, OptionsPath());
        return doc;
    }
};

TEST_F(OptionsDocument, FirstStartCreatesTheDefaultsAndReadsThemBack) {
    ASSERT_EQ(FileType(OptionsPath()), 0);
    LoadOptions();
    EXPECT_EQ(options.screenMode, 1);
    EXPECT_EQ(options.musicVol, 5);
    EXPECT_EQ(options.soundVol, 7);
    EXPECT_EQ(options.startingSeq, -1);
    TTSCFilePtr doc = Saved();
    EXPECT_EQ(GetTSCStringKey(doc, "Settings", "lastProfile", 0), "korvela");
    EXPECT_EQ(doc->GetKeyList("Settings").size(), 5u);
}

TEST_F(OptionsDocument, VolumesOnTheOldScaleAreConvertedOthersHeldToTheSteps) {
    const float inf = std::numeric_limits<float>::infinity();
    // Values between 0 and 1 are tenths, turned into steps and cut to a whole number: 0.5 gives 5.
    // 0.7f lies just under 0.7, so ten times it is about 6.9999999 and gives 6; a product rounded
    // to float would give 7. From 1.0 up a value already counts as steps, so 1.0 is 1.
    const struct {
        float stored;
        int expected;
    } cases[] = {{0.5f, 5},  {0.1f, 1},   {0.7f, 6},   {0.9f, 8},   {0.01f, 0}, {1.0f, 1},         {7.9f, 7},
                 {0.0f, 0},  {10.0f, 10}, {10.9f, 10}, {12.0f, 10}, {-3.0f, 0}, {-0.5f, 0},        {1e9f, 10},
                 {-5.0f, 0}, {3e38f, 10}, {-3e38f, 0}, {inf, 10},   {-inf, 0},  {std::nanf(""), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(VolumeFromDocument(c.stored), c.expected);
    }
    // The rule is the one the document goes through.
    WriteOptions("Settings{\n\tscreenMode=0\n\tmusicVol=0.7\n\tsoundVol=12\n\tstartingLevel=4\n}\n");
    LoadOptions();
    EXPECT_EQ(options.screenMode, 0);
    EXPECT_EQ(options.musicVol, 6);
    EXPECT_EQ(options.soundVol, 10);
    EXPECT_EQ(options.startingSeq, 4);
    EXPECT_EQ(sequencer.seqNo, 0); // the stored position is kept, not acted on
}

TEST_F(OptionsDocument, ADisplayModeOutsideItsThreeValuesReadsAsAWindow) {
    // Fractions are cut, so 1.9 is 1 and 2.5 is 2, while 3 and 77 fall to 0 instead of being held
    // to 2. Converting infinity or NaN to int is undefined in C++, so the range has to be judged
    // on the float.
    const struct {
        float stored;
        int expected;
    } cases[] = {{0, 0},
                 {1, 1},
                 {2, 2},
                 {1.9f, 1},
                 {2.5f, 2},
                 {77, 0},
                 {3, 0},
                 {-1, 0},
                 {-0.5f, 0},
                 {1e9f, 0},
                 {std::numeric_limits<float>::infinity(), 0},
                 {std::nanf(""), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ScreenModeFromDocument(c.stored), c.expected);
    }
}

TEST_F(OptionsDocument, NumbersOutOfRangeAreReadWithinItAndSavedHealed) {
    // A damaged or hand-edited document: every number the options read, out of its range.
    const std::string hostile[] = {
        "Settings{\n\tscreenMode=77\n\tmusicVol=1000000000\n\tsoundVol=-5\n}\n",
        "Settings{\n\tscreenMode=-2147483648\n\tmusicVol=1000000e33\n\tsoundVol=-1000000e33\n}\n",
        "Settings{\n\tscreenMode=34000e34\n\tmusicVol=99999999999999999999\n\tsoundVol=-0.000001\n}\n",
    };
    // Among the texts, 1000000e33 is 1e39, beyond the largest float of about 3.4e38, while
    // 34000e34 is 3.4e38, just within it.
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        WriteOptions(text);
        LoadOptions();
        EXPECT_EQ(options.screenMode, 0);
        EXPECT_EQ(options.musicVol, 10);
        EXPECT_EQ(options.soundVol, 0);
        // The save writes the corrected values from memory, which is what heals the file.
        ASSERT_EQ(SaveOptionsOnly(), 0);
        TTSCFilePtr doc = Saved();
        EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "screenMode", 0), 0);
        EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "musicVol", 0), 10);
        EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "soundVol", 0), 0);
    }
}

TEST_F(OptionsDocument, VolumesBeyondTheScaleInMemoryReachTheAudioClamped) {
    options.musicVol = -3;
    options.soundVol = 12;
    ASSERT_TRUE(WriteSilentSound(resources + "own/click.ogg"));
    const SoundPtr sound = LoadSound(resources + "own/click.ogg");
    ASSERT_TRUE(sound);
    control->ClearSoundLog();
    playSound2(sound, nullptr, 1, 1.0f);
    EXPECT_EQ(playMusic(sound, nullptr, 1.0f), nullptr); // a negative music volume plays nothing
    // Starting at -1 makes the check fail if no volume was set at all. A soundVol of 12 on ten
    // steps must arrive as 1.0, not 1.2.
    float loudest = -1;
    for (const SoundEvent& e : control->SoundLog())
        if (e.op == "volume") loudest = std::max(loudest, e.volume);
    EXPECT_FLOAT_EQ(loudest, 1.0f);
}

TEST_F(OptionsDocument, LastProfileSelectsAListedPlayerByExactName) {
    CreatePlayer("Ann");
    CreatePlayer("Bob");
    const struct {
        const char* stored;
        const char* selected;
    } cases[] = {{"Bob", "Bob"}, {"bob", "Ann"}, {"Nobody", "Ann"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        profile.UpdateList();
        // Selecting Ann again keeps one case's choice out of the next; she is still selected when
        // the stored name matches no player exactly, as with "bob".
        ASSERT_EQ(profile.SelectProfile("Ann"), 1);
        WriteOptions(std::string("Settings{\n\tscreenMode=2\n\tlastProfile=\"") + c.stored + "\"\n}\n");
        LoadOptions();
        EXPECT_EQ(profile.selectedProfile->name, c.selected);
    }
}

TEST_F(OptionsDocument, EverySaveWritesExactlyItsKeys) {
    // The key old and the group Other must vanish: a save builds the document afresh instead of
    // merging into what is there.
    WriteOptions("Settings{\n\tscreenMode=1\n\told=3\n}\nOther{\n\tx=1\n}\n");
    options.screenMode = 0;
    options.musicVol = 9;
    options.soundVol = 2;
    // startingLevel is saved from the sequencer's position, not from options.startingSeq, which
    // loading fills.
    sequencer.seqNo = 7;
    ASSERT_EQ(SaveOptionsOnly(), 0);
    TTSCFilePtr doc = Saved();
    EXPECT_EQ(doc->GetGroupList("").size(), 1u);
    EXPECT_EQ(doc->GetKeyList("Settings").size(), 4u); // no profile: no "lastProfile"
    EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "screenMode", 0), 0);
    EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "musicVol", 0), 9);
    EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "soundVol", 0), 2);
    EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "startingLevel", 0), 7);

    CreatePlayer("Ann");
    CreatePlayer("Bob");
    ASSERT_EQ(SaveOptionsOnly(), 0);
    doc = Saved();
    EXPECT_EQ(doc->GetKeyList("Settings").size(), 5u);
    EXPECT_EQ(GetTSCStringKey(doc, "Settings", "lastProfile", 0), "Bob");
}

TEST_F(OptionsDocument, ADamagedDocumentIsMovedAsideAndTheDefaultsAreUsedAndSaved) {
    const char* damaged[] = {"", "  \n\t\n", "Settings{\n\tscreenMode=\n",
                             "Settings{ musicVol=\"unterminated\n"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // Last round's copy is removed so that the check below cannot read it in place of this
        // round's.
        std::filesystem::remove(OptionsPath() + ".damaged");
        WriteOptions(text);
        // 0 is not the default, so the 5 expected below must come from the load.
        options.musicVol = 0;
        LoadOptions();
        EXPECT_EQ(options.screenMode, 1);
        EXPECT_EQ(options.musicVol, 5);
        EXPECT_EQ(options.soundVol, 7);
        EXPECT_EQ(LoadText(OptionsPath() + ".damaged"), std::optional<std::string>(text));
        // LoadOptions has written the defaults itself by now; the test calls no save.
        EXPECT_EQ(GetTSCNumberKey(Saved(), "Settings", "musicVol", 0), 5);
    }
}

TEST_F(OptionsDocument, WithoutAPerUserFolderNothingIsWritten) {
    myDocsFolder.clear();
    LoadOptions();
    EXPECT_EQ(options.musicVol, 5);
    EXPECT_EQ(SaveOptionsOnly(), -1);
    // With the folder name empty the path would begin at the file system's root, so a stray write
    // would land here.
    EXPECT_FALSE(std::filesystem::exists("/data/options.tsc"));
}

} // namespace

} // namespace vsm::test
