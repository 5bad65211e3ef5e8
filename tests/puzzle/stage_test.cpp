// The puzzle stage: level documents, building the tiled picture, and whole runs of the stage.
#include "PuzzleFixture.h"

#include "data/DataFolders.h"
#include "level/TPointsManager.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "profiles/TProfileManager.h"
#include "puzzle/PuzzleGlobals.h"
#include "puzzle/PuzzleSave.h"
#include "puzzle/TPuzzleManager.h"
#include "services/GameFlags.h"
#include "support/TestAssets.h"
#include "services/TDeltaTime.h"
#include "overlays/TOptionsWindow.h"
#include "overlays/TPopup.h"
#include "support/ButtonInput.h"
#include "widgets/TContainer.h"

#include "overlays/TPopupManager.h"
#include "widgets/TAnimButton.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "PictureFiles.h"

namespace vsm::test {

using PuzzleStage = PuzzleFixture;

// A refused size is replaced as a pair by 6 x 5, even when just one side is out of range, as with
// 11 x 3. A single row or column is allowed, but 1 x 1 is not. The cases share one puzzle object:
// missing.tsc is loaded right after the 1 x 2 level, so its 6 x 5 also shows that Load does not
// keep the previous level's size.
TEST_F(PuzzleStage, LoadReadsTheLevelAndRefusesSizesTheGridCannotHold) {
    WriteLevels({
        {"ok.tsc", R"(Settings{ Image="gfx/p.png" Music="sfx/m.ogg" width=4 height=3 hintA=2 hintB=7 })"},
        {"line.tsc", "Settings{ width=1 height=2 }"},
        {"missing.tsc", "Settings{ Image=\"x\" }"},
        {"wide.tsc", "Settings{ width=11 height=3 }"},
        {"single.tsc", "Settings{ width=1 height=1 }"},
        {"negative.tsc", "Settings{ width=-4 height=3 }"},
    });
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{"ok.tsc", 4, 3},   {"line.tsc", 1, 2},   {"missing.tsc", 6, 5},
                          {"wide.tsc", 6, 5}, {"single.tsc", 6, 5}, {"negative.tsc", 6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        puzzle.Load(c.name);
        EXPECT_EQ(puzzle.width, c.width);
        EXPECT_EQ(puzzle.height, c.height);
    }
    // The loop ended on another level, so ok.tsc is loaded again before its remaining fields are
    // read.
    puzzle.Load("ok.tsc");
    EXPECT_EQ(puzzle.gfxName, "gfx/p.png");
    EXPECT_EQ(puzzle.musicName, "sfx/m.ogg");
    EXPECT_EQ(puzzle.hintA, 2);
    EXPECT_EQ(puzzle.hintB, 7);
}

// Numbers are held at the ends of int instead of wrapping round: 3000000000 becomes 2147483647,
// where wrapping to 32 bits would give -1294967296. The held width is then judged like any other
// and refused, which is why the printed line names 2147483647 while the puzzle gets 6 columns.
TEST_F(PuzzleStage, LevelNumbersPastTheIntRangeStopAtItsEnds) {
    WriteLevels({{"huge.tsc", "Settings{ width=3000000000 height=3 hintA=3000000000 hintB=-3000000000 }"}});
    std::vector<std::string> lines;
    SetPrintListener([&](const std::string& line) { lines.push_back(line); });
    puzzle.Load("huge.tsc");
    // The listener holds a reference to the local lines, so it has to be removed before this test
    // returns.
    SetPrintListener(nullptr);
    EXPECT_EQ(puzzle.hintA, INT_MAX);
    EXPECT_EQ(puzzle.hintB, INT_MIN);
    EXPECT_EQ(puzzle.width, 6);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Puzzle size 2147483647 x 3 of \"huge.tsc\" cannot be played; using 6 x 5"),
              lines.end());
}

TEST_F(PuzzleStage, OnlyTheFirstPuzzleBringsItsPopupsAndLoadingStartsWithNone) {
    WriteLevels({{"puzzle-01.tsc", "Settings{ width=4 height=3 }"},
                 {"puzzle-02.tsc", "Settings{ width=4 height=3 }"}});
    puzzle.Load("puzzle-01.tsc");
    ASSERT_EQ(puzzle.popups.size(), 2u);
    EXPECT_EQ(puzzle.popups.front()->text[0], "first");
    EXPECT_EQ(puzzle.popups.back()->text[0], "second");
    puzzle.Load("puzzle-02.tsc");
    EXPECT_TRUE(puzzle.popups.empty());
    // The popups belong to the exact lower-case name; the same name in capitals brings none.
    puzzle.Load("PUZZLE-01.tsc");
    EXPECT_TRUE(puzzle.popups.empty());
}

// The tile size is the picture's 670 x 494 divided by the grid and rounded down: 670 / 6 gives 111
// and 494 / 5 gives 98. The pixels left over at the right and bottom belong to no tile, so
// positions and frames must be worked out from the rounded size, not from the exact fraction.
TEST_F(PuzzleStage, CreateCutsThePictureRowByRow) {
    struct Case {
        int columns, rows, tileW, tileH;
    };
    const Case cases[] = {
        {6, 5, 111, 98}, {8, 6, 83, 82}, {8, 8, 83, 61}, {10, 10, 67, 49}, {2, 1, 335, 494}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        Build(c.columns, c.rows);
        const auto& grid = *puzzle.puzzle;
        ASSERT_EQ(grid.count, c.columns * c.rows);
        EXPECT_FLOAT_EQ(grid.itemWidth, static_cast<float>(c.tileW));
        EXPECT_EQ(ImageWidth(grid.image), c.tileW);
        EXPECT_EQ(ImageHeight(grid.image), c.tileH);
        const auto tiles = grid.Tiles();
        ASSERT_EQ(tiles.size(), static_cast<size_t>(grid.count));
        // These are the first tile, the end of the first row and the last tile. In the 6 x 5 grid
        // the last is 29, column 5 and row 4, which stands at x = 65 + 5 * 111 = 620 and y = 53 +
        // 4 * 98 = 445. Swapped rows and columns would show up at the end of the first row.
        for (int k : {0, c.columns - 1, grid.count - 1}) {
            const int col = k % c.columns, row = k / c.columns;
            EXPECT_EQ(tiles[static_cast<size_t>(k)]->id, k);
            EXPECT_FLOAT_EQ(tiles[static_cast<size_t>(k)]->dim->x, 65.0f + static_cast<float>(col * c.tileW));
            EXPECT_FLOAT_EQ(tiles[static_cast<size_t>(k)]->dim->y, 53.0f + static_cast<float>(row * c.tileH));
            // The picture is used unscaled: each frame starts at its cell's pixel.
            EXPECT_EQ(ReadPixel(LockImage(grid.image, k), 0, 0) & 0xFFFFFFu,
                      PicturePixel(col * c.tileW, row * c.tileH) & 0xFFFFFFu);
        }
    }
}

// Create checks the size itself and does not rely on Load having done so. The fallback shows on
// the grid it builds, puzzle.puzzle, with 6 * 5 = 30 tiles.
TEST_F(PuzzleStage, CreateRefusesSizesTheGridCannotHold) {
    const std::pair<int, int> sizes[] = {{0, 0}, {1, 1}, {11, 2}, {3, 0}, {-2, 5}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        puzzle.Create(picturePath, w, h);
        EXPECT_EQ(puzzle.puzzle->width, 6);
        EXPECT_EQ(puzzle.puzzle->height, 5);
        EXPECT_EQ(puzzle.puzzle->Tiles().size(), 30u);
    }
}

TEST_F(PuzzleStage, PicturesAreFoundScaledOrReplaced) {
    const uint32_t slide = 0xFF102030u;
    ASSERT_TRUE(WriteFlatPicture(resources + "gfx/slides/1a.jpg", 670, 494, slide));
    // One pixel wider than the 670 the game uses, so this picture needs scaling by the smallest
    // possible amount.
    ASSERT_TRUE(WriteFlatPicture(resources + "gfx/levels/wide.png", 671, 494, 0xFF405060u));
    ASSERT_TRUE(WriteFlatPicture(resources + "gfx/levels/small.png", 67, 49, 0xFF708090u));
    myDocsFolder = resources + "user";
    ASSERT_TRUE(WriteFlatPicture(myDocsFolder + "/custom-art/mine.png", 670, 494, 0xFFA0B0C0u));
    {
        // The inner block closes the stream, so the text is on disk before Create tries to read
        // the file.
        std::ofstream bad(resources + "gfx/levels/broken.png");
        bad << "not a picture";
    }
    // Named in UTF-8 on disk; a level written in UTF-8 without a byte-order mark is read a byte
    // per character.
    const std::string utf8 = "zz-Schlo\xC3\x9F-\xE6\x97\xA5\xE6\x9C\xAC.png";
    ASSERT_TRUE(WriteFlatPicture(myDocsFolder + "/custom-art/" + utf8, 670, 494, 0xFF0A0B0Cu));
    // Each UTF-8 byte becomes a character of its own here, as it would in a level file without a
    // mark. The name handed to Create therefore differs from the name on disk, and the lookup has
    // to bring the two together.
    const std::string utf8AsRead = DecodeText(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
    struct Case {
        std::string path;
        uint32_t colour;
        bool told = false; // a line says the picture was not found
    };
    // Each file has its own flat colour, so the colour of one pixel tells which file was used. An
    // unnamed picture and one that cannot be decoded both end at the slide as the missing one
    // does, but only the missing one prints a "not found" line.
    const Case cases[] = {
        {"gfx/levels/wide.png", 0xFF405060u},             // in the resources, scaled down
        {"gfx/levels/small.png", 0xFF708090u},            // scaled up
        {"some/where/mine.png", 0xFFA0B0C0u},             // the custom pictures folder by bare name
        {"some/where/" + utf8AsRead, 0xFF0A0B0Cu},        // ... named in a UTF-8 level
        {"gfx/levels/nowhere.png", slide, true},          // found nowhere
        {"", slide},                                      // no picture named
        {"gfx/levels/broken.png", slide},                 // exists but cannot be decoded
        {resources + "gfx/levels/wide.png", 0xFF405060u}, // as given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int told = 0;
        SetPrintListener([&](const std::string& line) {
            if (line.find("not found") != std::string::npos) told++;
        });
        puzzle.Create(c.path, 4, 3);
        SetPrintListener(nullptr);
        const auto& grid = *puzzle.puzzle;
        ASSERT_EQ(ImageFrames(grid.image), 12);
        EXPECT_EQ(ImageWidth(grid.image), 167);
        // Frame 11 is the last of the twelve, so the picture was cut to its end. The point (80,
        // 80) lies near the middle of a 167 x 164 tile, away from edges that scaling might blend.
        EXPECT_EQ(ReadPixel(LockImage(grid.image, 11), 80, 80), c.colour);
        EXPECT_EQ(told, c.told ? 1 : 0);
    }
    // Neither the picture nor the slide decodes: a plain picture stands in.
    {
        std::ofstream bad(resources + "gfx/slides/1a.jpg");
        bad << "not a picture either";
    }
    puzzle.Create("gfx/levels/broken.png", 4, 3);
    EXPECT_EQ(ImageFrames(puzzle.puzzle->image), 12);
    EXPECT_EQ(puzzle.puzzle->Tiles().size(), 12u);
    // myDocsFolder is a global and would outlive this test, sending later lookups to this test's
    // folder.
    myDocsFolder.clear();
}

// A player's picture larger than the game draws, in the custom pictures folder: refused by its
// header, told on the screen and in one line with the size it declares, and the default slide
// stands in.
TEST_F(PuzzleStage, APictureLargerThanTheGameDrawsIsToldAndTheDefaultSlideStandsIn) {
    const uint32_t slide = 0xFF102030u;
    ASSERT_TRUE(WriteFlatPicture(resources + "gfx/slides/1a.jpg", 670, 494, slide));
    myDocsFolder = resources + "user";
    std::filesystem::create_directories(myDocsFolder + "/custom-art");
    const std::string huge = myDocsFolder + "/custom-art/huge.png";
    ASSERT_TRUE(tools::WritePictureFile(huge, tools::FlatPng(16000, 16000, 0xFFA0B0C0u, 1)));
    std::vector<std::string> lines;
    SetPrintListener([&](const std::string& line) {
        // A match at position 0 means the line starts with these words. Other printed lines are
        // left out, so the count below speaks of this message alone.
        if (line.rfind("image not loaded", 0) == 0) lines.push_back(line);
    });
    control->notifications.clear();
    // The name points into gfx/slides, where no such file was written. The picture is found by its
    // bare name in the custom folder, and the messages below give that full path.
    puzzle.Create("gfx/slides/huge.png", 4, 3);
    SetPrintListener(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "image not loaded: " + huge +
                  " declares 16000 x 16000 pixels, more than the game draws (2048 a side, 3840000 in all)");
    EXPECT_EQ(control->notifications,
              std::vector<std::string>{"Nie mozna zaladowac obrazka: " + huge +
                                       "\nThe picture declares 16000 x 16000 pixels, more than the game "
                                       "draws (2048 a side, 3840000 in all)"});
    ASSERT_EQ(ImageFrames(puzzle.puzzle->image), 12);
    EXPECT_EQ(ReadPixel(LockImage(puzzle.puzzle->image, 11), 80, 80), slide);
    myDocsFolder.clear();
}

// With fromMenu 1 the six tiles are worth 6 * 50 = 300 on the tally only. The replay also skips
// the closing picture, and show leaves the grid empty when it ends normally, unlike the runs that
// end in ProgramEnd.
TEST_F(PuzzleStage, GalleryReplaySolvesToTheSummaryWithoutTouchingTheScore) {
    points.total = 700;
    puzzle.width = 3;
    puzzle.height = 2;
    SolveScript(3000);
    EXPECT_EQ(puzzle.show(0, picturePath, 1), 0);
    EXPECT_EQ(points.total, 700);
    // Six tiles, no hints asked for: the tally ends at 300 from 0.
    const auto shown = ValuesAfter("Points:");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "300");
    EXPECT_GT(puzzle.clicks, 0);
    EXPECT_EQ(CountDraws(puzzle.stageCompleted), 0);
    EXPECT_TRUE(puzzle.puzzle->items.empty());
    EXPECT_EQ(SoundOps("cue", "playgamepuzzle-all.ogg"), 1);
}

// With fromMenu 0 the same path adds the points, 50 for each of 12 tiles, and draws the closing
// picture that the gallery replay leaves out.
TEST_F(PuzzleStage, CampaignPuzzleAddsItsPointsAndShowsTheClosingPicture) {
    WriteLevels({{"puzzle-03.tsc", "Settings{ width=4 height=3 hintA=0 hintB=5 }"}});
    puzzle.Load("puzzle-03.tsc");
    points.total = 1000;
    SolveScript(4000);
    EXPECT_EQ(puzzle.show(0, picturePath, 0), 0);
    EXPECT_EQ(points.total, 1000 + 50 * 12);
    EXPECT_GT(CountDraws(puzzle.stageCompleted), 0);
}

TEST_F(PuzzleStage, HintButtonCountsEveryPressButOnlyShowsOneHint) {
    puzzle.width = 3;
    puzzle.height = 2;
    int played = -1;
    control->SetScript([&](int frame, FrameInput& in) {
        if (!Playing()) return true;
        // The script counts from the first frame of play, since the opening and the scramble take
        // a number of frames the test should not depend on.
        if (played < 0) played = frame;
        const int k = frame - played;
        // The free first hint is showing: three presses count three and leave it.
        if (k == 1 || k == 3 || k == 5) ClickAt(in, 420, 580);
        if (k == 7) in.terminate = true;
        return k < 20;
    });
    EXPECT_THROW(puzzle.show(0, picturePath, 1), ProgramEnd);
    EXPECT_EQ(puzzle.hintsCount, 3);
    // No hint sound, because the presses found the free hint still on screen. They still count,
    // and hintsCount is what the summary charges for.
    EXPECT_EQ(SoundOps("cue", "gethint.ogg"), 0);
}

// In a gallery replay one click on the menu button makes show return 1, without the in-game menu
// that a campaign puzzle opens. A player is set up first, so that an empty saved list means
// nothing was saved and not that there was no profile to save to.
TEST_F(PuzzleStage, GalleryMenuButtonEndsAtOnceWithoutSaving) {
    UsePlayer();
    puzzle.width = 3;
    puzzle.height = 2;
    control->SetScript([&](int frame, FrameInput& in) {
        if (Playing()) ClickAt(in, 300, 580);
        return frame < 300;
    });
    EXPECT_EQ(puzzle.show(0, picturePath, 1), 1);
    EXPECT_TRUE(profile.GetList("puzzles")->empty());
}

// Plays a campaign puzzle and leaves it through the menu's main-menu button once playing() holds;
// returns the tiles' layout seen before leaving.
std::vector<int> PlayAndLeaveThroughTheMenu(HeadlessBackendControl& control, const std::string& picture,
                                            bool (*playing)()) {
    optionsWindow.napisy[6] = CreateImage(120, 24);
    puzzle.Load("puzzle-04.tsc");
    std::vector<int> layout;
    int played = -1;
    control.SetScript([&](int frame, FrameInput& in) {
        if (!playing()) return true;
        if (played < 0) played = frame;
        const int k = frame - played;
        if (k == 2) in.keysHit.push_back(KEY_ESCAPE);
        // Esc was given at k 2, so the layout is noted with the menu open, before the first click
        // on its main-menu button at k 6. It can then be compared with what leaving saves.
        if (k == 4) {
            for (const auto& t : puzzle.puzzle->Tiles())
                layout.push_back(t->currentNumber);
        }
        // The menu's main-menu button: save and leave.
        if (k >= 6 && k % 3 == 0) in = ClickOnButton(data.GetButton(BUTTON_MAIN_MENU));
        return k < 60;
    });
    // A result of 1 means the player left, and 0 that the stage was played to its end.
    EXPECT_EQ(puzzle.show(0, picture, 0), 1);
    return layout;
}

TEST_F(PuzzleStage, LeavingACampaignPuzzleThroughTheMenuSavesIt) {
    UsePlayer();
    WriteLevels({{"puzzle-04.tsc", "Settings{ width=4 height=3 hintA=1 hintB=2 }"}});
    const std::vector<int> layout = PlayAndLeaveThroughTheMenu(*control, picturePath, Playing);
    // The saved list holds, in tile order, the cell each tile stands on, written as text. A tile's
    // place in the list is its id, so the order matters as much as the values.
    std::vector<std::string> expected;
    for (int cell : layout)
        expected.push_back(std::to_string(cell));
    EXPECT_EQ(*profile.GetList("puzzles"), expected);
    EXPECT_GT(profile.GetNumber("puzzlesTime"), 0);
    // Written to the file: a fresh store reads it back.
    TProfileManager reread = TProfileManager::Create(resources + "profiles", "dat");
    EXPECT_EQ(*reread.GetList("puzzles"), expected);
}

TEST_F(PuzzleStage, LeavingWhenTheFolderRefusesTheSaveSaysSoAndKeepsTheOldFile) {
    UsePlayer();
    WriteLevels({{"puzzle-04.tsc", "Settings{ width=4 height=3 hintA=1 hintB=2 }"}});
    const std::string file = profile.selectedProfile->path;
    const std::optional<std::string> before = LoadText(file);
    ASSERT_TRUE(before);
    // The hook returns false for writes and true for the other operations, so the profile can
    // still be read while saving fails.
    SetFileFaultHook([](FileOp op, const std::string&) { return op != FileOp::Write; });
    testing::internal::CaptureStdout();
    PlayAndLeaveThroughTheMenu(*control, picturePath, Playing);
    testing::internal::GetCapturedStdout();
    SetFileFaultHook(nullptr);
    // The fixture's art lacks a few pictures, which are notified too: count the one message.
    const std::string told = "Your progress could not be saved in the folder\n" + profile.path +
                             ".\nWhat was saved before is kept. Check that the folder exists, has room and "
                             "can be written to.";
    EXPECT_EQ(std::count(control->notifications.begin(), control->notifications.end(), told), 1);
    // The whole text is compared, so a save that emptied or cut the file before failing would be
    // caught.
    EXPECT_EQ(LoadText(file), before);
}

TEST_F(PuzzleStage, ACloseRequestDuringPlayEndsTheProgram) {
    puzzle.width = 3;
    puzzle.height = 2;
    control->SetScript([&](int frame, FrameInput& in) {
        // The request is given on each frame from the first that has tiles, without waiting for
        // Playing() to hold.
        if (!puzzle.puzzle->Tiles().empty()) in.terminate = true;
        return frame < 300;
    });
    EXPECT_THROW(puzzle.show(0, picturePath, 1), ProgramEnd);
    // The tiles stay for the exit hook to save.
    EXPECT_EQ(puzzle.puzzle->Tiles().size(), 6u);
}

TEST_F(PuzzleStage, PopupsShowOneAfterAnotherAndTheTilesWaitForThem) {
    // The OK button's picture has to exist before popupManager.Load runs, because the script takes
    // the button's place and size from popupManager.
    ASSERT_TRUE(WriteFlatPicture(resources + "gfx/info/ok.png", 60, 20));
    popupManager.Load();
    WriteLevels({{"puzzle-01.tsc", "Settings{ width=4 height=3 hintA=0 hintB=5 }"}});
    puzzle.Load("puzzle-01.tsc");
    ASSERT_EQ(puzzle.popups.size(), 2u);
    int leaving = -1;
    control->SetScript([&](int frame, FrameInput& in) {
        if (!Playing()) return true;
        // Four frames make one round: a tile click, a pause, the OK button held, a pause. The tile
        // click at (700, 500) falls in column 3, row 2 of the 4 x 3 grid, so it would count as a
        // click if the tiles were listening.
        if (!puzzle.popups.empty()) {
            // Tile clicks go nowhere while a popup shows; the OK button is held down to close it.
            if (frame % 4 == 1) ClickAt(in, 700, 500);
            if (frame % 4 == 3) {
                const auto& b = popupManager.button->dim;
                in.mouseX = static_cast<int>(b->x + b->width / 2);
                in.mouseY = static_cast<int>(b->y + b->height / 2);
                in.held[1] = true;
            }
            return frame < 2000;
        }
        // The first frame with no popups left is remembered, and the close request follows two
        // frames later. The run thus ends soon after the second popup, with puzzle.clicks still at
        // 0.
        if (leaving < 0) leaving = frame;
        if (frame == leaving + 2) in.terminate = true;
        return frame < leaving + 20;
    });
    control->ClearSoundLog();
    EXPECT_THROW(puzzle.show(0, picturePath, 0), ProgramEnd);
    EXPECT_EQ(puzzle.clicks, 0);
    EXPECT_EQ(SoundOps("cue", "playgame-info-show.ogg"), 2);
    EXPECT_TRUE(puzzle.popups.empty());
}

TEST_F(PuzzleStage, TheDeveloperKeyEndsACampaignPuzzleOnlyWithItsFile) {
    optionsWindow.napisy[6] = CreateImage(120, 24);
    WriteLevels({{"puzzle-05.tsc", "Settings{ width=3 height=2 }"}});
    const auto kept = std::filesystem::current_path();
    // The stage looks for cheats.txt in the current folder, so the test moves into its own
    // resources. The old folder is put back at the end because the current folder belongs to the
    // whole process.
    std::filesystem::current_path(resources);
    for (bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        // An empty file is enough: what counts is that it exists. The temporary stream closes at
        // the end of the statement, before the stage starts.
        if (withFile) std::ofstream("cheats.txt") << "";
        puzzle.Load("puzzle-05.tsc");
        points.total = 0;
        control->ClearDrawLog();
        // The first round's clock must not carry over into the second, so each run starts with a
        // new one.
        deltaTime = TDeltaTime::Create(60);
        int start = -1;
        control->SetScript([&](int frame, FrameInput& in) {
            if (!Playing()) return true;
            if (start < 0) start = frame;
            const int k = frame - start;
            if (k == 1) in.keysHit.push_back(KEY_A + ('G' - 'A'));
            // Without the file the key does nothing: leave through the menu.
            if (k == 5) in.keysHit.push_back(KEY_ESCAPE);
            if (k >= 8 && k < 30 && k % 3 == 0) in = ClickOnButton(data.GetButton(BUTTON_MAIN_MENU));
            // These clicks are for the round with the file, where the closing picture waits for a
            // press before it ends.
            if (k >= 10 && k % 10 == 0) ClickAt(in, 400, 300);
            return k < 300;
        });
        EXPECT_EQ(puzzle.show(0, picturePath, 0), withFile ? 0 : 1);
        EXPECT_EQ(points.total, 0); // no summary either way
        EXPECT_EQ(CountDraws(puzzle.stageCompleted) > 0, withFile);
    }
    std::filesystem::remove(resources + "cheats.txt");
    std::filesystem::current_path(kept);
}

TEST_F(PuzzleStage, ATileTheFreeHintPutsHomeStaysHomeThoughAClickWaitedForIt) {
    // With this seed the free hint of a 3 x 2 replay puts a third tile home, without a flight.
    puzzle.width = 3;
    puzzle.height = 2;
    std::vector<int> homeAfterHint;
    // The seed decides both the scramble and the free hint. This first run only finds out which
    // tile the hint puts home and stops at the first frame of play; the second run uses the same
    // seed to get the same tile.
    SeedRnd(3);
    control->SetScript([&](int frame, FrameInput& in) {
        if (Playing() && homeAfterHint.empty()) {
            for (const auto& t : puzzle.puzzle->Tiles())
                if (t->IsInPlace()) homeAfterHint.push_back(t->id);
            in.terminate = true;
        }
        return frame < 300;
    });
    EXPECT_THROW(puzzle.show(0, picturePath, 1), ProgramEnd);
    ASSERT_EQ(homeAfterHint.size(), 1u);
    const int k = homeAfterHint[0];
    const int kx = 65 + 111 * (k % 3) + 50;
    const int ky = 53 + 247 * (k / 3) + 100;

    // The same replay, with the player clicking that cell while the picture scrambles: the click
    // waits for the first play frame, and then the puzzle is played to its end.
    deltaTime = TDeltaTime::Create(60);
    SeedRnd(3);
    control->ClearSoundLog();
    SolveScript(3000, [&](int, FrameInput& in) {
        if (!Playing()) ClickAt(in, kx, ky);
    });
    // Neither 0 nor 1, so a run that ends by throwing cannot be mistaken for one that returned.
    int result = -1;
    EXPECT_NO_THROW(result = puzzle.show(0, picturePath, 1));
    EXPECT_EQ(result, 0);
    // Every other tile came home by a flight, greeted once by one landing sound.
    EXPECT_EQ(SoundOps("cue", "playgamepuzzle-odkrycie1.ogg"), 5);
    EXPECT_EQ(SoundOps("cue", "playgamepuzzle-all.ogg"), 1);
}

TEST_F(PuzzleStage, ACloseRequestEndsTheProgramWhateverElseItsFrameAsksFor) {
    optionsWindow.napisy[6] = CreateImage(120, 24);
    WriteLevels({{"puzzle-06.tsc", "Settings{ width=3 height=2 }"}});
    static constexpr int KEY_P = KEY_A + ('P' - 'A');
    // A key hit and a close request given for the same scripted frame are read in the same
    // frame of the stage; a click is read one frame earlier, at the frame's start, so it is given
    // one scripted frame ahead.
    struct Case {
        const char* name;
        int closeAt; // the scripted frame that carries the close request
        // The three actions run at different frames: before at frame 2, click one frame ahead of
        // closeAt, and key on closeAt itself. In the last case Esc opens the menu at 2, the
        // main-menu button is clicked at 9 and the close request comes at 10.
        std::function<void(FrameInput&)> key, click, before;
    };
    // Cases without an action need a callable that does nothing, because calling an empty
    // std::function throws.
    const auto nothing = [](FrameInput&) {};
    const auto esc = [](FrameInput& in) { in.keysHit.push_back(KEY_ESCAPE); };
    const Case cases[] = {
        {"with Esc", 4, esc, nothing, nothing},
        {"with P", 4, [](FrameInput& in) { in.keysHit.push_back(KEY_P); }, nothing, nothing},
        {"with a click on the menu button", 4, nothing, [](FrameInput& in) { ClickAt(in, 300, 580); },
         nothing},
        {"inside the in-game menu", 8, nothing, nothing, esc},
        {"with the main-menu button inside the in-game menu", 10, nothing,
         [](FrameInput& in) { in = ClickOnButton(data.GetButton(BUTTON_MAIN_MENU)); }, esc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        puzzle.Load("puzzle-06.tsc");
        deltaTime = TDeltaTime::Create(60);
        int start = -1;
        int last = 0;
        control->SetScript([&](int frame, FrameInput& in) {
            if (!Playing()) return true;
            if (start < 0) start = frame;
            last = frame - start;
            if (last == 2) c.before(in);
            if (last == c.closeAt - 1) c.click(in);
            if (last == c.closeAt) {
                c.key(in);
                in.terminate = true;
            }
            return last < 100;
        });
        // Leaving by the menu would make show return 1, so the exception shows that the close
        // request won over the other input.
        EXPECT_THROW(puzzle.show(0, picturePath, 0), ProgramEnd);
        // Ended in the frame that saw the request, the tiles kept for the exit hook to save.
        EXPECT_LE(last, c.closeAt + 1);
        EXPECT_EQ(puzzle.puzzle->Tiles().size(), 6u);
        // ProgramEnd leaves the tiles in place, so they are cleared by hand before the next case
        // loads.
        puzzle.puzzle->Clear();
    }
}

// The win is settled before the player can close the window: a campaign puzzle already has its 6 *
// 50 = 300 points and has moved gameState from 1 to 2. The gallery replay changes neither.
TEST_F(PuzzleStage, ACloseDuringTheSummaryOrTheClosingPictureEndsTheProgramWithTheLevelWon) {
    WriteLevels({{"puzzle-07.tsc", "Settings{ width=3 height=2 }"}});
    struct Case {
        const char* name;
        int fromMenu;
        bool inClosingPicture;
        int gameState; // what the exit hook then saves
        int points;
    };
    const Case cases[] = {
        {"campaign summary", 0, false, 2, 1000 + 300},
        {"campaign closing picture", 0, true, 2, 1000 + 300},
        {"gallery summary", 1, false, 1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        puzzle.Load("puzzle-07.tsc");
        deltaTime = TDeltaTime::Create(60);
        gameState = 1;
        points.total = 1000;
        // The script takes a drawn closing picture as its sign, so one left in the log by an
        // earlier case would trigger the close too soon.
        control->ClearDrawLog();
        int solvedFor = 0;
        bool closed = false;
        SolveScript(4000, [&](int, FrameInput& in) {
            if (closed || !Playing() || !puzzle.puzzle->IsSet()) return;
            const bool closing = CountDraws(puzzle.stageCompleted) > 0;
            // The closing-picture case waits until that picture has been drawn. The summary cases
            // count frames with the puzzle solved and close on the twentieth. The closed flag
            // makes the request come once only, and its check below proves that this script ended
            // the run.
            if (c.inClosingPicture ? closing : ++solvedFor == 20) in.terminate = closed = true;
        });
        EXPECT_THROW(puzzle.show(0, picturePath, c.fromMenu), ProgramEnd);
        EXPECT_TRUE(closed);
        EXPECT_EQ(gameState, c.gameState);
        EXPECT_EQ(points.total, c.points);
        puzzle.puzzle->Clear();
    }
}

} // namespace vsm::test
