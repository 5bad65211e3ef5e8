// Tests of level loading: where the document is found, what each key configures, hostile
// documents, the background search and the level music.
#include "level/LevelFixture.h"

#include "board/TBlocksManager.h"
#include "board/TBoardManager.h"
#include "data/DataFolders.h"
#include "data/TTSCFile.h"
#include "level/LevelSeams.h"
#include "level/LevelText.h"
#include "level/TLevelManager.h"
#include "level/TPointsManager.h"
#include "level/TTimeManager.h"
#include "magic/TMagicSphere.h"
#include "platform/EndFrame.h"
#include "platform/System.h"
#include "platform/audio/TSound.h"
#include "services/GameFlags.h"
#include "services/TSlidesManager.h"
#include "services/TSongManager.h"
#include "support/TestSupport.h"

#include "PictureFiles.h"

#include <climits>
#include <filesystem>

namespace vsm::test {
namespace {

class LoadTest : public LevelFixture {
  protected:
    // Set only names the level and Load reads it, so the order matters. The flag also picks the
    // document used when the named one cannot be had: level_endless_01.tsc for 1 and
    // level_timed_01.tsc for 0.
    void LoadNamed(const std::string& name, int flag) {
        level.Set(name);
        level.Load(flag);
    }
};

TEST_F(LoadTest, DocumentIsFoundInArchiveAliasFileOrFallback) {
    // Every document carries its own Number, so the level number after loading tells which one was
    // read.
    Archive("davar_levels_lp.bca", {{"level_03.tsc", "Settings{ Level{ Number=3 } }"},
                                    {"lp-04.tsc", "Settings{ Level{ Number=4 } }"},
                                    {"level_endless_01.tsc", "Settings{ Level{ Number=101 } }"},
                                    {"level_timed_01.tsc", "Settings{ Level{ Number=102 } }"}});
    const std::string custom = WriteResource("custom-levels/mine.tsc", "Settings{ Level{ Number=5 } }");
    // The last closing brace is missing. Such a document is dropped as a whole and its Number=5 is
    // not used, so the fallback's number appears instead.
    const std::string broken = WriteResource("custom-levels/broken.tsc", "Settings{ Level{ Number=5 }");
    struct Case {
        std::string name;
        int flag, number;
    };
    // Names are matched without regard to case, and level_04.tsc is found under its alias
    // lp-04.tsc. A custom level is given by its full path. An unknown name, an empty one or a
    // folder ends at the fallback for its flag.
    const Case cases[] = {
        {"level_03.tsc", 0, 3},
        {"LEVEL_03.TSC", 0, 3},
        {"level_04.tsc", 0, 4},
        {custom, 1, 5},
        {broken, 1, 101},
        {broken, 0, 102},
        {"nowhere.tsc", 0, 102},
        {"", 1, 101},
        {resources + "custom-levels", 0, 102}, // a folder is no document
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadNamed(c.name, c.flag);
        EXPECT_EQ(level.level, c.number);
        // The parsed document is let go once loading is over, so nothing may read lvlFile after
        // Load.
        EXPECT_EQ(level.lvlFile, nullptr);
    }
}

TEST_F(LoadTest, KeysConfigureTheLevel) {
    Archive("davar_levels_lp.bca", {{"quest.tsc", R"(
Settings{
  Level{ Number=7 GoalType=2 CopySpellsFromRMG=1 AvailableDavar="1 2 3" AvailableBlocks="1 2"
         AvailableSpells="1 3  6" PetrifyTime=0 Time=90 }
  Music{ Song="sfx/song.ogg" }
}
Board{ Line1="1 1 1" Line2="1  1" }
Davar{ Read="1" Line3="0 0 4" }
)"}});
    // A value other than zero is set first, so the test can tell an explicit PetrifyTime=0 from a
    // key that was ignored.
    board.petrifyMaxTime = 15000;
    LoadNamed("quest.tsc", 0);
    EXPECT_EQ(level.level, 7);
    EXPECT_EQ(level.goalType, 2);
    EXPECT_EQ(level.copySpellsFromRMG, 1);
    // Two spaces in a row leave an empty entry in the list, which is kept and not skipped, so code
    // that reads the spells must cope with an empty string.
    EXPECT_EQ(level.availableSpells, (std::vector<std::string>{"1", "3", "", "6"}));
    EXPECT_EQ(blocks.availableDavar, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(board.petrifyMaxTime, 0);
    EXPECT_EQ(timeManager.maxTime, 90000);
    EXPECT_EQ(level.loadedMusicName, "sfx/song.ogg");
    // Line1 names only three columns, and column 5 keeps its playable cell. Cells a document does
    // not mention are not turned into holes.
    EXPECT_EQ(board.grid[5][0], 1);
    // In Line2 the double space makes an empty second field, which reads as 0. The last 1
    // therefore lands in column 2 and column 1 becomes a hole.
    EXPECT_EQ(board.grid[1][1], 0);
    // Lines count from 1 and the board from 0, so the third value of Line3 belongs to x 2, y 2.
    EXPECT_EQ(board.davarLayer[2][2], 4);

    // An endless or time-attack start plays the same document for the sphere.
    LoadNamed("quest.tsc", 1);
    // The document still says GoalType=2 and CopySpellsFromRMG=1, but with flag 1 the start
    // decides: the sphere is the goal and the spells are not copied.
    EXPECT_EQ(level.goalType, 1);
    EXPECT_EQ(level.copySpellsFromRMG, 0);
}

TEST_F(LoadTest, ALevelWithoutAKnownRuneOrPieceIsRefused) {
    auto templates = CreateTSCFile();
    // The only known piece is p1. Piece names are checked against the loaded templates, so without
    // this step every row would be refused.
    templates->LoadFromText(R"(List{ Quantity=1 Block1{ id="p1" pieces=1 piece1=0,0 } })");
    blocks.loadBlocksDoc(*templates);
    struct Case {
        const char* runes;
        const char* pieces;
        int result;
    };
    // Unknown entries are passed over as long as one known remains, so "1 77" still loads. A list
    // that is empty, blank or all unknown leaves nothing to play with, and Load returns -1.
    const Case cases[] = {
        {"1 77", "p1", 0}, {"", "p1", -1}, {"   ", "p1", -1}, {"77 88", "p1", -1}, {"1", "zz", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.runes) + " | " + c.pieces);
        Archive("davar_levels_lp.bca",
                {{"l.tsc", std::string("Settings{ Level{ AvailableDavar=\"") + c.runes +
                               "\" AvailableBlocks=\"" + c.pieces + "\" } }"}});
        level.Set("l.tsc");
        testing::internal::CaptureStdout();
        EXPECT_EQ(level.Load(1), c.result);
        const std::string out = testing::internal::GetCapturedStdout();
        // The message and the result must agree both ways: a refused level says so, and an
        // accepted one prints no such line.
        EXPECT_EQ(out.find("refused") != std::string::npos, c.result != 0) << out;
    }
}

TEST_F(LoadTest, SeamsReceiveTheDocumentInOrder) {
    Archive("davar_levels_lp.bca",
            {{"boss.tsc", "Settings{ Level{ GoalType=3 Time=5 SpheresColors=\"1 2\" } }"}});
    std::vector<std::string> calls;
    // The seam stands in for the real loader, so it must pass the document on itself. Without that
    // call the sphere's colours checked below would not be filled.
    levelSeams.sphereLoad = [&](const std::shared_ptr<TTSCFile>& doc) {
        calls.push_back("sphere");
        // The sphere reads its lists before the clock takes its limit.
        EXPECT_EQ(timeManager.maxTime, 0);
        magicSphere.Load(doc);
    };
    LoadNamed("boss.tsc", 0);
    // A single entry shows that the sphere is handed the document once per load.
    EXPECT_EQ(calls, std::vector<std::string>{"sphere"});
    EXPECT_EQ(magicSphere.ballsClr[1], 2);
    EXPECT_EQ(timeManager.maxTime, 5000);
}

TEST_F(LoadTest, HostileNumbersAreClamped) {
    // The numbers are too large for an int and must stop at its ends. Both board lines have 18
    // entries for 15 columns, and the three extra ones have no cell to go to.
    Archive("davar_levels_lp.bca", {{"huge.tsc", R"(
Settings{ Level{ Number=99999999999999999999 GoalType=-99999999999999999999 PetrifyTime=99999999999999999999 } }
Board{ Line1="1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 0 0" }
Davar{ Read="1" Line2="0 0 0 0 0 0 0 0 0 0 0 0 0 0 3 3 3 3" }
)"}});
    LoadNamed("huge.tsc", 0);
    EXPECT_EQ(level.level, INT_MAX);
    EXPECT_EQ(level.goalType, INT_MIN);
    EXPECT_EQ(board.petrifyMaxTime, INT_MAX);
    // Column 14 is the last. It must hold the fifteenth entry, not one of the extra entries that
    // follow it.
    EXPECT_EQ(board.grid[14][0], 1);
    EXPECT_EQ(board.davarLayer[14][1], 3);
    // A goal type of INT_MIN matches no known goal, so the level goes on and is not won by
    // accident.
    EXPECT_EQ(level.isGoalAchieved(1), 0);
}

// Each picture has a width of its own, so the width of the loaded background tells which file the
// search ended at: 10 for the forest, 11 for the default slide, 12 for the lake and 13 for the
// custom picture.
class BackgroundTest : public LoadTest {
  protected:
    void SetUp() override {
        LoadTest::SetUp();
        myDocsFolder = ScratchDir("user");
        picture = resources + "gfx/bg/forest.png";
        // The placeholder files are written first so that both folders exist when the pictures are
        // saved into them.
        WriteResource("gfx/bg/placeholder", "");
        WriteResource("gfx/slides/placeholder", "");
        SavePixmapPNG(CreatePixmap(10, 10), picture);
        // This is PNG data under a .jpg name, so the test also needs the loader to go by content
        // and not by the ending.
        SavePixmapPNG(CreatePixmap(11, 11), resources + "gfx/slides/1a.jpg");
        SavePixmapPNG(CreatePixmap(12, 12), resources + "gfx/slides/lake.png");
        std::filesystem::create_directories(myDocsFolder + "/custom-art");
        SavePixmapPNG(CreatePixmap(13, 13), myDocsFolder + "/custom-art/mine.png");
    }
    void TearDown() override {
        // The folder name is global and would outlive the test. Left set, it would let later tests
        // find pictures in this scratch folder.
        myDocsFolder.clear();
        LoadTest::TearDown();
    }
    void LoadBackground(const std::string& name) {
        Archive("davar_levels_lp.bca",
                {{"bg.tsc", "Settings{ Graphics{ BackgroundImage=\"" + name + "\" } }"}});
        LoadNamed("bg.tsc", 0);
        // loadGfx has to come after Load, because the picture's name comes from the document.
        level.loadGfx();
    }
    std::string picture;
};

TEST_F(BackgroundTest, SearchFallsBackAndRecordsOnlyRealPictures) {
    struct Case {
        std::string name, loaded;
        int width;
        bool revealed;
    };
    // An empty second field stands for the custom picture, whose full path is known only at run
    // time. For gfx/elsewhere/mine.png the folder is ignored and the bare file name is found in
    // custom-art; gfx/old/lake.png is found among the slides in the same way. The default slide is
    // shown but not recorded as revealed, since the level did not name it.
    const Case cases[] = {
        {"gfx/bg/forest.png", "gfx/bg/forest.png", 10, true},
        {"gfx/elsewhere/mine.png", "", 13, true}, // custom art: its full path is recorded
        {"gfx/old/lake.png", "gfx/slides/lake.png", 12, true},
        {"gfx/bg/missing.png", "gfx/slides/1a.jpg", 11, false},
        {"", "gfx/slides/1a.jpg", 11, false},
        {"gfx/bg", "gfx/slides/1a.jpg", 11, false}, // a folder exists but is no picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slides.revealedImages.clear();
        // A name that no picture has forces a fresh search. Otherwise a row asking for the picture
        // already loaded could pass without loading anything.
        level.loadedBgName = "---";
        LoadBackground(c.name);
        EXPECT_EQ(level.loadedBgName, c.loaded.empty() ? myDocsFolder + "/custom-art/mine.png" : c.loaded);
        EXPECT_EQ(ImageWidth(level.bgImg), c.width);
        EXPECT_EQ(slides.revealedImages.size(), c.revealed ? 1u : 0u);
    }
}

// A background named in letters beyond ASCII is shown however its level was written: in UTF-8
// (read a byte per character, as a document without a byte-order mark is), in UTF-8 behind the
// mark, or in Latin-1. One found nowhere is told in one line before the default is shown.
TEST_F(BackgroundTest, ANameBeyondAsciiIsFoundAsTheLevelWroteItOrToldOnce) {
    const std::string custom = "zz-Schlo\xC3\x9F-\xE6\x97\xA5\xE6\x9C\xAC.png"; // UTF-8 on disk
    SavePixmapPNG(CreatePixmap(14, 14), myDocsFolder + "/custom-art/" + custom);
    SavePixmapPNG(CreatePixmap(15, 15), resources + "gfx/bg/Schlo\xC3\x9F.png");
    struct Case {
        const char* what;
        std::string document; // its bytes
        int width;
        bool told;
    };
    const auto named = [](const std::string& name) {
        return "Settings{ Graphics{ BackgroundImage=\"" + name + "\" } }";
    };
    // The same letter is two bytes in UTF-8, C3 9F, and one byte in Latin-1, DF. The two resource
    // rows must reach the same file on disk, so both expect width 15. The last row is found
    // nowhere and gets the default of width 11.
    const Case cases[] = {
        {"custom art, a UTF-8 level", named(custom), 14, false},
        {"custom art, a UTF-8 level with its mark", "\xEF\xBB\xBF" + named(custom), 14, false},
        {"resources, a UTF-8 level", named("gfx/bg/Schlo\xC3\x9F.png"), 15, false},
        {"resources, a Latin-1 level", named("gfx/bg/Schlo\xDF.png"), 15, false},
        {"nowhere", named("zz-Burg-\xE6\x97\xA5.png"), 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level.loadedBgName = "---";
        std::vector<std::string> told;
        // The listener keeps only the lines about a picture not found, so other output of the load
        // does not disturb the count.
        SetPrintListener([&](const std::string& line) {
            if (line.find("not found") != std::string::npos) told.push_back(line);
        });
        Archive("davar_levels_lp.bca", {{"bg.tsc", c.document}});
        LoadNamed("bg.tsc", 0);
        level.loadGfx();
        // The listener refers to a vector of this loop turn, so it is removed before the ASSERT
        // below, which may leave the function.
        SetPrintListener(nullptr);
        EXPECT_EQ(ImageWidth(level.bgImg), c.width);
        ASSERT_EQ(told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_NE(told[0].find("zz-Burg-"), std::string::npos) << told[0];
        }
    }
}

TEST_F(BackgroundTest, SameResourcePictureIsLoadedOnce) {
    LoadBackground("gfx/bg/forest.png");
    const ImagePtr first = level.bgImg;
    LoadBackground("gfx/bg/forest.png");
    // Asking again for the picture already shown must keep the same image object, not load an
    // equal one.
    EXPECT_EQ(level.bgImg, first);
    LoadBackground("gfx/bg/missing.png");
    const ImagePtr fallback = level.bgImg;
    LoadBackground("gfx/bg/missing.png");
    // After a fallback the recorded name is the default's and not the one asked for, so the next
    // load searches again and would find a picture added in the meantime.
    EXPECT_NE(level.bgImg, fallback) << "a fallback picture is looked for again";

    control->ClearDrawLog();
    level.Draw();
    ASSERT_EQ(control->DrawLog().size(), 1u);
    // The background is a single opaque image, so drawing it needs no blending with what was on
    // the screen.
    EXPECT_EQ(control->DrawLog()[0].state.blend, SOLIDBLEND);
}

// A player's background larger than the game draws is refused by its header: the level opens on
// the empty picture, told on the screen and in one line naming the file and the size it declares.
// One within the limits but larger than the screen keeps only the screen it is drawn on.
TEST_F(BackgroundTest, ACustomBackgroundIsBoundedByTheScreenItIsDrawnOn) {
    const std::string art = myDocsFolder + "/custom-art/";
    ASSERT_TRUE(tools::WritePictureFile(art + "huge.png", tools::FlatPng(16000, 16000, 0xFF204060u, 1)));
    // A real 16 x 16 picture is made to declare 20000 x 20000. The expected text quotes the
    // declared size, so the refusal must come from the header and not from decoded pixels.
    std::vector<uint8_t> jpeg = tools::FlatJpeg(16, 16, 0x204060, true);
    ASSERT_TRUE(tools::DeclareJpegSize(jpeg, 20000, 20000));
    ASSERT_TRUE(tools::WritePictureFile(art + "huge.jpg", jpeg));
    // 2049 x 600 is 1229400 pixels, well below the total allowed, so this picture fails only by
    // its side, one pixel too long.
    ASSERT_TRUE(tools::WritePictureFile(art + "past.png", tools::FlatPng(2049, 600, 0xFF204060u)));
    PixmapPtr large = CreatePixmap(1000, 700);
    // Green follows x and blue follows y, so a pixel shows where it came from. At (799, 599) they
    // are 31 and 87. A picture scaled down from 1000 x 700, or cut from its middle, would show
    // other values there.
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1000; ++x)
            WritePixel(large, x, y, 0xFF000000u | uint32_t(x % 256) << 8 | uint32_t(y % 256));
    ASSERT_TRUE(SavePixmapPNG(large, art + "large.png"));
    struct Case {
        std::string name, told;
        int width, height;
    };
    // The notice on the screen and the printed line share this ending, so it is written once for
    // both.
    const std::string tooLarge = " pixels, more than the game draws (2048 a side, 3840000 in all)";
    const Case cases[] = {
        {"huge.png", " declares 16000 x 16000" + tooLarge, 0, 0},
        {"huge.jpg", " declares 20000 x 20000" + tooLarge, 0, 0},
        {"past.png", " declares 2049 x 600" + tooLarge, 0, 0},
        {"large.png", "", 800, 600},
    };
    // Notices left from the set-up would otherwise be counted for the first row.
    control->notifications.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level.loadedBgName = "---";
        std::vector<std::string> lines;
        SetPrintListener([&](const std::string& line) {
            // Searching backward from position 0 can match only at the start, so this keeps lines
            // that begin with these words.
            if (line.rfind("image not loaded", 0) == 0) lines.push_back(line);
        });
        LoadBackground("gfx/bg/" + c.name);
        SetPrintListener(nullptr);
        // The name is recorded even for a refused picture: the file was found, and the search must
        // not go on to the default slide.
        EXPECT_EQ(level.loadedBgName, art + c.name);
        EXPECT_EQ(ImageWidth(level.bgImg), c.width);
        EXPECT_EQ(ImageHeight(level.bgImg), c.height);
        // The game's line, and under it why, as the printed line tells it after the file's name.
        EXPECT_EQ(control->notifications,
                  c.told.empty() ? std::vector<std::string>{}
                                 : std::vector<std::string>{"Nie mozna zaladowac obrazka: " + art + c.name +
                                                            "\nThe picture" + c.told});
        control->notifications.clear();
        if (c.told.empty()) {
            EXPECT_TRUE(lines.empty());
            const PixmapPtr shown = LockImage(level.bgImg);
            EXPECT_EQ(ReadPixel(shown, 799, 599), ReadPixel(large, 799, 599)) << "its top-left corner";
        } else {
            // The ASSERT guards the access to the first line, and one line per picture is also the
            // rule being tested.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], "image not loaded: " + art + c.name + c.told);
        }
        control->ClearDrawLog();
        level.Draw(); // the empty picture draws nothing; play goes on
        EXPECT_EQ(control->DrawLog().size(), c.width > 0 ? 1u : 0u);
    }
}

TEST_F(LoadTest, LevelMusicStartsPausedInACampaignAndNeverTwice) {
    WriteResource("sfx/song.ogg", "");
    auto song = std::make_shared<TMusicFile>();
    song->name = "sfx/song.ogg";
    // The song is marked as loaded and its sound is filled in by hand, so the empty file on disk
    // is never decoded.
    song->isLoaded = 1;
    song->s = std::make_shared<TSound>();
    song->s->path = resources + "sfx/song.ogg";
    song->s->durationMs = 60000;
    song->s->flags = SOUND_LOOP;
    songManager.songsList.AddLast(song);
    level.loadedMusicName = "sfx/song.ogg";
    // Equal names make loadGfx treat the background as already loaded, so only its music part is
    // at work here.
    level.bgName = level.loadedBgName = "same";

    gameState = 0;
    level.loadGfx();
    EXPECT_EQ(level.musicStream, nullptr) << "no campaign, no music";

    gameState = 1;
    level.loadGfx();
    ASSERT_NE(level.musicStream, nullptr);
    ASSERT_NE(level.musicStream->mf, nullptr);
    const ChannelPtr first = level.musicStream->mf->c;
    ASSERT_NE(first, nullptr);
    // A channel's state is read after a frame has ended, here and after each later change, except
    // for the final stop.
    EndFrame();
    EXPECT_EQ(ChannelPlaying(first), 0) << "started paused";
    level.continueMusic();
    EndFrame();
    EXPECT_EQ(ChannelPlaying(first), 1);

    // Starting the music again while it plays must stop the old channel first. Otherwise two
    // copies of a looping song would be heard at once.
    level.playLvlMusic();
    const ChannelPtr second = level.musicStream->mf->c;
    EndFrame();
    EXPECT_EQ(ChannelPlaying(first), 0) << "the first copy was stopped";
    EXPECT_EQ(ChannelPlaying(second), 1);
    // The test keeps its own handle to the second channel. It can still ask about it when the
    // stream is gone, and so sees that the sound was stopped and not just forgotten.
    level.stopAndFreeMusic();
    EXPECT_EQ(level.musicStream, nullptr);
    EXPECT_EQ(ChannelPlaying(second), 0);
}

TEST_F(LoadTest, FinishBanksThePointsAndDropsThePiece) {
    points.total = 500;
    points.actual = 120;
    blocks.actualBlock = std::make_shared<TBlock>();
    // The level's points move into the total, 500 + 120 = 620, and the level's own count goes to 0
    // so that they cannot be banked twice. The falling piece must not reach the next level.
    level.finish();
    EXPECT_EQ(points.total, 620);
    EXPECT_EQ(points.actual, 0);
    EXPECT_EQ(blocks.actualBlock, nullptr);

    // All five counters start at 4, so one that ResetStats missed would leave the sum above 0.
    level.usedBlocks = level.matches = level.combos = level.recivedSpells = level.droppedSpells = 4;
    level.ResetStats();
    EXPECT_EQ(level.usedBlocks + level.matches + level.combos + level.recivedSpells + level.droppedSpells, 0);
}

} // namespace
} // namespace vsm::test
