// A quest level's frames drawn by the real backend over two loud colours: every frame the level
// presents paints its whole picture itself, also the frames that follow the screens it opens
// inside a frame (the pause menu, the lose screen).
#include "modes/ModesFixture.h"

#include "board/TBlocksManager.h"
#include "modes/QuestLevel.h"
#include "overlays/TOptionsWindow.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "services/GameFlags.h"
#include "support/RepaintCheck.h"

namespace vsm::test {
namespace {

class QuestLevelGl : public ModesFixture {};

TEST_F(QuestLevelGl, FramesAfterThePauseMenuAndTheLoseScreenPaintTheWholePicture) {
    // Two cells and single runes that never match: the second piece fills the board and loses.
    Levels({{"pair.tsc", LevelDoc("GoalType=1 AvailableDavar=\"1\" AvailableBlocks=\"p1\" PetrifyTime=600000 "
                                  "SpheresColors=\"1 0 0 0 0\" SpheresCapacities=\"9 0 0 0 0\"",
                                  {"11"})}});
    SetUpQuestLevel("pair.tsc", 4);
    MenuChoice resume{BUTTON_RESUME};
    int frame = 0, waited = 0, sinceLoss = 0;
    bool retried = false;
    std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 0}};
    size_t next = 0;
    Script([&](int, FrameInput& in) {
        ++frame;
        if (frame > 30 && !resume.done) {
            resume.Step(in);
        } else if (levelReplays > 0 && !retried) {
            // The lose screen: retry once it stands.
            if (++sinceLoss > 45) {
                in = ClickAt(400, 320);
                retried = true;
            }
        } else if (!retried && next < cells.size() && BoardSettled() && blocks.actualBlock && ++waited > 1) {
            in = ClickCell(cells[next].first, cells[next].second);
            ++next;
            waited = 0;
        }
        return !retried || frame < 400;
    });
    EXPECT_THROW(goGlyndra(0), ProgramEnd);
    ASSERT_TRUE(resume.done);
    ASSERT_TRUE(retried);
    ExpectEveryFramePaintedWhole(SplitIntoFrames(control->DrawLog()));
}

} // namespace
} // namespace vsm::test
