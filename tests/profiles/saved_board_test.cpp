// Saved board and pieces: the rune layer, the runes' ages and the held piece round-trip through a
// save slot of the selected profile, slots stay apart, and hand-edited entries are checked.
#include "profiles/ProfilesFixture.h"
#include "profiles/SavedBoard.h"
#include "profiles/TProfileManager.h"

#include "board/TBlocksManager.h"
#include "board/TBoardManager.h"
#include "board/TestRunes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace vsm::test {
namespace {

// Saves and reloads the global board and held piece through saveBoard, loadBoard, SaveLastBlock
// and LoadLastBlock, with anna as the selected profile. Each call takes a slot name such as
// "davar", which begins the key of each list it stores. A save first changes the profile's
// document in memory, and a last argument of 1 also writes the file. The tests therefore check
// memory through List and the file through Read. Loaded ages are turned back into placement times
// by the clock, so the clock has to be set before a load.
class SavedBoard : public ProfilesFixture {
  protected:
    void SetUp() override {
        ProfilesFixture::SetUp();
        Put("anna.dat", ProfileText());
        // Opening the store prints the build's name and any files left out, so the output is
        // captured to keep it out of the test log.
        testing::internal::CaptureStdout();
        OpenStore();
        testing::internal::GetCapturedStdout();
        // The second argument is the colour that loadBoard gives the rune back: rune 7 has colour
        // 3, which the load tests expect in colorLayer.
        AppendTestRune("1", 1, 0, "", "");
        AppendTestRune("2", 2, 0, "", "");
        AppendTestRune("7", 3, 0, "", "");
        control->SetClock(100000);
    }
    std::vector<std::string> List(const std::string& key) {
        return profile.GetList(key).value_or(std::vector<std::string>{"<absent>"});
    }
};

TEST_F(SavedBoard, AnEmptyBoardStoresAllCellsWithZeroRunesAndTheClockAsAge) {
    ASSERT_EQ(saveBoard("davar", 0), 0);
    // The fifteen columns are split over three lists of 6, 6 and 3 columns, with 15 rows each: 90,
    // 90 and 45 entries.
    const std::vector<size_t> sizes = {90, 90, 45};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto runes = List("davar" + std::to_string(i + 1));
        const auto ages = List("davarTimerLayer" + std::to_string(i + 1));
        ASSERT_EQ(runes.size(), sizes[i]);
        ASSERT_EQ(ages.size(), sizes[i]);
        for (size_t n = 0; n < runes.size(); ++n) {
            // Entries run column by column. In the second list (i = 1), entry 16 is column 6 + 16
            // / 15 = 7 and row 16 % 15 = 1, stored as "7:1:".
            const int x = 6 * i + static_cast<int>(n) / 15, y = static_cast<int>(n) % 15;
            const std::string cell = std::to_string(x) + ":" + std::to_string(y) + ":";
            EXPECT_EQ(runes[n], cell + "0");
            // The stored age is the clock minus the placement time, here 100000 - 0.
            EXPECT_EQ(ages[n], cell + "100000");
        }
    }
    // saveNow 0 leaves the file alone.
    EXPECT_EQ(Read("anna.dat"), ProfileText());
}

// What is saved is each rune's age, not its placement time, because the clock differs between
// runs. The rune placed at 96000 is stored with age 4000, and a load at clock 5000000 puts it at
// 4996000.
TEST_F(SavedBoard, RunesAndTheirAgesComeBackHoweverLongTheProfileLay) {
    board.davarLayer[3][14] = 7;
    board.timerLayer[3][14] = 96000; // placed 4000 ms before the save
    board.davarLayer[0][0] = 1;
    board.timerLayer[0][0] = 99990;
    board.davarLayer[14][14] = 99; // an id the catalogue does not know
    board.timerLayer[14][14] = 50000;
    ASSERT_EQ(saveBoard("endless", 1), 0);
    EXPECT_NE(Read("anna.dat").find("\"3:14:7\""), std::string::npos);

    const struct {
        const char* when;
        // The second case is 3221225472, above the 2147483647 that an int holds, so the field and
        // the shifted 3 both have to be 64 bits wide.
        int64_t clock;
    } loads[] = {
        {"in a later run", 5000000},
        // Past what 32 bits of milliseconds hold: placement times must not be cut to an int,
        // which would give every rune the same age.
        {"a month into the same run", int64_t(3) << 30},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.when);
        // Clearing all three layers makes sure that the values checked below come from the load
        // and were not left over from the save or the previous case.
        for (int x = 0; x < BOARD_CELLS; ++x)
            for (int y = 0; y < BOARD_CELLS; ++y)
                board.davarLayer[x][y] = board.colorLayer[x][y] = board.timerLayer[x][y] = 0;
        const int64_t now = load.clock;
        control->SetClock(now);
        testing::internal::CaptureStdout();
        OpenStore(); // as a later run of the game would
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(loadBoard("endless"), 0);
        EXPECT_EQ(board.davarLayer[3][14], 7);
        EXPECT_EQ(board.colorLayer[3][14], 3);
        EXPECT_EQ(board.timerLayer[3][14], now - 4000);
        EXPECT_EQ(board.davarLayer[0][0], 1);
        EXPECT_EQ(board.colorLayer[0][0], 1);
        EXPECT_EQ(board.timerLayer[0][0], now - 10);
        EXPECT_EQ(board.davarLayer[14][14], 99);
        // An unknown id is kept as it is, but there is no catalogue entry to take a colour from,
        // so the colour loads as 0.
        EXPECT_EQ(board.colorLayer[14][14], 0);
        EXPECT_EQ(board.timerLayer[14][14], now - 50000);
        EXPECT_EQ(board.davarLayer[7][7], 0);
        EXPECT_EQ(board.timerLayer[7][7], now - 100000); // a cell never placed on was as old as the clock
    }
}

// The third save goes to the same slot as the second, so time1 must hold rune 7 and not 2, while
// davar1 keeps the 1 from the first save.
TEST_F(SavedBoard, SlotsStayApartAndASecondSaveReplacesTheFirst) {
    board.davarLayer[1][1] = 1;
    saveBoard("davar", 0);
    board.davarLayer[1][1] = 2;
    saveBoard("time", 0);
    board.davarLayer[1][1] = 7;
    saveBoard("time", 1);
    // Cell 1:1 is entry 1 * 15 + 1 = 16 of the first list.
    EXPECT_EQ(List("davar1")[16], "1:1:1");
    EXPECT_EQ(List("time1")[16], "1:1:7");
    EXPECT_EQ(List("endless1"), std::vector<std::string>{});
    const std::string text = Read("anna.dat");
    size_t count = 0;
    // The leading tab ties the match to the start of a key, so a longer key that ends in time1
    // would not be counted.
    for (size_t at = text.find("\ttime1="); at != std::string::npos; at = text.find("\ttime1=", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
}

TEST_F(SavedBoard, HandEditedEntriesOutsideTheBoardOrTooShortAreSkipped) {
    // These cells have no usable entry below. They are filled beforehand to show that a load
    // writes only the cells its entries name and does not clear the board first.
    board.davarLayer[2][2] = 2;
    board.timerLayer[2][2] = 1234;
    board.davarLayer[5][5] = 2;
    // Columns and rows run from 0 to 14, so 15 and -1 are both refused. Only "4:4:7" places a
    // rune.
    profile.SetList("davar1", {"1:2", "15:0:7", "-1:0:7", "0:15:7", "0:-1:7", "4:4:7", "x:y:z", ""}, 0);
    // "2:2" lacks its age, so the placement time of cell 2:2 stays 1234.
    profile.SetList("davarTimerLayer1", {"2:2", "99:99:5", "4:4:500"}, 0);
    testing::internal::CaptureStdout();
    loadBoard("davar");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(board.davarLayer[4][4], 7);
    EXPECT_EQ(board.colorLayer[4][4], 3);
    EXPECT_EQ(board.timerLayer[4][4], 100000 - 500);
    EXPECT_EQ(board.davarLayer[0][0], 0); // "x:y:z" reads as cell 0:0 with rune 0
    EXPECT_EQ(board.davarLayer[2][2], 2); // cells without an entry keep their values
    EXPECT_EQ(board.timerLayer[2][2], 1234);
    EXPECT_EQ(board.davarLayer[5][5], 2);
    EXPECT_NE(out.find("\"15:0:7\" of davar1 skipped"), std::string::npos);
    EXPECT_NE(out.find("\"99:99:5\" of davarTimerLayer1 skipped"), std::string::npos);
}

TEST_F(SavedBoard, TheHeldPieceAndThePreviousPiecesRoundTrip) {
    auto piece = std::make_shared<TBlock>();
    piece->Set[0][0] = 1;
    piece->Set[1][0] = 2;
    piece->Set[1][1] = 7;
    piece->Set[3][3] = 2;
    piece->color[0][0] = 1;
    piece->color[1][0] = 2;
    piece->color[1][1] = 3;
    piece->color[3][3] = 2;
    blocks.actualBlock = piece;
    blocks.prevBlocks[0] = 4;
    blocks.prevBlocks[1] = 0;
    blocks.prevBlocks[2] = 11;
    ASSERT_EQ(SaveLastBlock("davar", 1), 0);
    // The four by four is stored column by column, so cell x:y is entry 4 * x + y: 1:0 is entry 4
    // and 3:3 is entry 15.
    const auto set = List("davarActualBlockSet");
    ASSERT_EQ(set.size(), 16u);
    EXPECT_EQ(set[0], "0:0:1");
    EXPECT_EQ(set[4], "1:0:2");
    EXPECT_EQ(set[15], "3:3:2");
    // Four of the sixteen cells hold a rune, which leaves 12 empty. Checking for the colon before
    // the 0 keeps a rune such as 10 from counting as empty.
    EXPECT_EQ(std::count_if(set.begin(), set.end(),
                            [](const std::string& e) { return e.back() == '0' && e[e.size() - 2] == ':'; }),
              12);
    EXPECT_EQ(List("davarActualBlockColor")[5], "1:1:3");

    blocks.actualBlock = nullptr;
    blocks.prevBlocks[0] = blocks.prevBlocks[1] = blocks.prevBlocks[2] = 0;
    ASSERT_EQ(LoadLastBlock("davar"), 0);
    ASSERT_TRUE(blocks.actualBlock);
    // The load builds a new piece. The local pointer still owns the old one, so the new piece
    // cannot have been given the same address.
    EXPECT_NE(blocks.actualBlock, piece);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(blocks.actualBlock->Set[x][y], piece->Set[x][y]) << x << "," << y;
            EXPECT_EQ(blocks.actualBlock->color[x][y], piece->color[x][y]) << x << "," << y;
            EXPECT_EQ(blocks.actualBlock->placeable[x][y], 0);
        }
    EXPECT_EQ(blocks.actualBlock->id, "");
    EXPECT_EQ(blocks.prevBlocks[0], 4);
    EXPECT_EQ(blocks.prevBlocks[2], 11);
}

// The second save finds no held piece: it empties both piece lists but does not store the new
// previous number, so 9 stays and 3 is not written.
TEST_F(SavedBoard, SavingWithoutAHeldPieceRemovesThePieceButKeepsThePreviousNumbers) {
    blocks.actualBlock = std::make_shared<TBlock>();
    blocks.prevBlocks[0] = 9;
    SaveLastBlock("time", 0);
    blocks.actualBlock = nullptr;
    blocks.prevBlocks[0] = 3;
    SaveLastBlock("time", 0);
    EXPECT_EQ(List("timeActualBlockSet"), std::vector<std::string>{});
    EXPECT_EQ(List("timeActualBlockColor"), std::vector<std::string>{});
    EXPECT_EQ(profile.GetNumber("timePrevBlock0"), 9);

    // With empty piece lists a load does nothing at all: the held piece stays, and the stored 9
    // does not replace the 3 in memory.
    auto held = std::make_shared<TBlock>();
    blocks.actualBlock = held;
    LoadLastBlock("time");
    EXPECT_EQ(blocks.actualBlock, held);
    EXPECT_EQ(blocks.prevBlocks[0], 3);
}

TEST_F(SavedBoard, PieceEntriesOutsideTheFourByFourAreSkipped) {
    // Only 3:3 lies inside the grid with all its parts, in both lists. One usable entry is enough
    // for a piece to be created.
    profile.SetList("davarActualBlockSet", {"4:0:1", "0:4:1", "3:3:5", "2"}, 0);
    profile.SetList("davarActualBlockColor", {"3:3:2", "-1:0:2"}, 0);
    testing::internal::CaptureStdout();
    LoadLastBlock("davar");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(blocks.actualBlock);
    EXPECT_EQ(blocks.actualBlock->Set[3][3], 5);
    EXPECT_EQ(blocks.actualBlock->color[3][3], 2);
    EXPECT_EQ(blocks.prevBlocks[0], 0); // missing numbers read 0
}

// A missing selection counts as success: the calls return 0 and not the -1 of a failed write, even
// when asked to save at once. The loads leave the rune in memory as it was.
TEST_F(SavedBoard, WithoutASelectedProfileNothingIsSavedOrLoaded) {
    NoProfile();
    board.davarLayer[1][1] = 1;
    blocks.actualBlock = std::make_shared<TBlock>();
    EXPECT_EQ(saveBoard("davar", 1), 0);
    EXPECT_EQ(SaveLastBlock("davar", 1), 0);
    EXPECT_EQ(loadBoard("davar"), 0);
    EXPECT_EQ(LoadLastBlock("davar"), 0);
    EXPECT_EQ(board.davarLayer[1][1], 1);
    EXPECT_TRUE(Files().empty());
}

} // namespace
} // namespace vsm::test
