// A campaign puzzle's frames drawn by the real backend over two loud colours: its opening, play,
// pause menu, closing picture and summary paint their whole picture themselves.
#include "PuzzleFixture.h"

#include "overlays/TOptionsWindow.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "puzzle/PuzzleGlobals.h"
#include "puzzle/TPuzzleManager.h"
#include "support/ButtonInput.h"
#include "support/RepaintCheck.h"
#include "widgets/TContainer.h"

namespace vsm::test {
namespace {

using PuzzleStageGl = PuzzleFixture;

TEST_F(PuzzleStageGl, EveryFrameFromTheOpeningToTheSummaryPaintsTheWholePicture) {
    WriteLevels({{"puzzle-03.tsc", "Settings{ width=4 height=3 hintA=0 hintB=5 }"}});
    optionsWindow.napisy[17] = CreateImage(120, 24); // the pause menu's Resume
    // First the pause menu once play has begun, left again by Resume; a few frames later a
    // close request ends the stage.
    puzzle.Load("puzzle-03.tsc");
    int played = -1;
    control->SetScript([&](int frame, FrameInput& in) {
        if (!Playing()) return true;
        if (played < 0) played = frame;
        const int k = frame - played;
        if (k == 2) in.keysHit = {KEY_ESCAPE};
        if (k == 20) in = ClickOnButton(data.GetButton(BUTTON_RESUME));
        if (k == 40) in.terminate = true;
        return k < 100;
    });
    EXPECT_THROW(puzzle.show(0, picturePath, 0), ProgramEnd);
    ASSERT_GT(played, 0);
    // Then the stage again, solved to its closing picture and summary.
    puzzle.Load("puzzle-03.tsc");
    SolveScript(4000);
    EXPECT_EQ(puzzle.show(0, picturePath, 0), 0);
    ExpectEveryFramePaintedWhole(SplitIntoFrames(control->DrawLog()));
}

} // namespace
} // namespace vsm::test
