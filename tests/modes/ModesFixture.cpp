// ModesFixture: level documents and board helpers for the mode loop tests.
#include "modes/ModesFixture.h"

#include "board/TBoardManager.h"
#include "level/TLevelSequencer.h"

namespace vsm::test {

namespace {

// Writes level documents as text and reads the live board for the mode tests. Short or absent rows
// are padded to 15 x 15, and characters outside '1' to '9' become the empty one, so "111" gives
// Line1 three ones and twelve zeros.
std::string Lines(const std::vector<std::string>& rows, char empty) {
    std::string out;
    for (int y = 0; y < 15; ++y) {
        std::string line;
        for (int x = 0; x < 15; ++x) {
            char c = empty;
            if (y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size()) &&
                rows[y][x] >= '1' && rows[y][x] <= '9')
                c = rows[y][x];
            line += (x ? " " : "");
            line += c;
        }
        out += "\tLine" + std::to_string(y + 1) + "=\"" + line + "\"\n";
    }
    return out;
}

} // namespace

void ModesFixture::UseOneRowLevel() {
    Levels({{"row.tsc", LevelDoc("GoalType=1 AvailableDavar=\"1\" AvailableBlocks=\"p1\" PetrifyTime=600000 "
                                 "Time=0 SpheresColors=\"1 0 0 0 0\" SpheresCapacities=\"3 0 0 0 0\"",
                                 {"111"})}});
    sequencer.Last = 9;
}

std::string ModesFixture::LevelDoc(const std::string& settings, const std::vector<std::string>& board,
                                   const std::vector<std::string>& runes) {
    // Read turns to 1 only when preset runes are given; the Davar rows are written either way,
    // filled with zeros if there are none.
    return "Settings{\n\tLevel{ Number=1 " + settings + " }\n}\nBoard{\n" + Lines(board, '0') +
           "}\nDavar{\n\tRead=\"" + (runes.empty() ? "0" : "1") + "\"\n" + Lines(runes, '0') + "}\n";
}

bool ModesFixture::BoardSettled() {
    // Both conditions are needed: the slide must be over and the board fully opaque.
    return board.wjazd < 0 && board.alpha >= 1.0f;
}

int ModesFixture::RunesOnBoard() {
    int n = 0;
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            if (board.davarLayer[x][y] > 0) ++n;
    return n;
}

} // namespace vsm::test
