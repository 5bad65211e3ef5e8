// The score panel's menu and help buttons in the board levels: a click acts where the pointer is
// when the button is pressed, also in the frame the pointer arrives (a quick move-and-click, a tap
// on a touch screen) or leaves.
#include "modes/ModesFixture.h"

#include "board/TBoardManager.h"
#include "modes/QuestLevel.h"
#include "modes/QuickPlay.h"
#include "overlays/TOptionsWindow.h"
#include "platform/System.h"
#include "support/ButtonInput.h"
#include "tutorial/BigHelp.h"

#include <functional>
#include <utility>

namespace vsm::test {
namespace {

// The clock stands at (42, 211): the menu button covers 72..136 x 199..219, the help button
// 137..152 x 211..236.
constexpr std::pair<int, int> kMenuButton{105, 209};
constexpr std::pair<int, int> kHelpButton{146, 226};
// Far right, over the board side, where a click would be a placement.
constexpr std::pair<int, int> kAway{720, 560};
// Left of the board side and on neither button: a click there does nothing.
constexpr std::pair<int, int> kBlank{20, 100};

enum class Opens { Nothing, PauseMenu, Help };

class PanelButtonsTest : public ModesFixture {
  protected:
    void SetUp() override {
        ModesFixture::SetUp();
        UseOneRowLevel();
    }
};

TEST_F(PanelButtonsTest, AClickCountsWhereThePointerIsInTheFrameItMoves) {
    struct Case {
        const char* name;
        std::function<void()> play; // runs the level until the program is asked to close
        std::pair<int, int> from;   // where the pointer rests before the click
        std::pair<int, int> to;     // where it stands in the frame of the click
        Opens opens;
    };
    auto quest = [this] {
        SetUpQuestLevel("row.tsc", 3);
        goGlyndra(0);
    };
    auto endless = [] { goEndless("row.tsc"); };
    auto timeAttack = [] { goTimeAtack("row.tsc"); };
    const Case cases[] = {
        {"quest: arriving on the menu button", quest, kAway, kMenuButton, Opens::PauseMenu},
        {"quest: arriving on the help button", quest, kAway, kHelpButton, Opens::Help},
        {"quest: leaving the menu button", quest, kMenuButton, kBlank, Opens::Nothing},
        {"quest: leaving the help button", quest, kHelpButton, kBlank, Opens::Nothing},
        {"endless: arriving on the menu button", endless, kAway, kMenuButton, Opens::PauseMenu},
        {"endless: leaving the menu button", endless, kMenuButton, kBlank, Opens::Nothing},
        {"time attack: arriving on the menu button", timeAttack, kAway, kMenuButton, Opens::PauseMenu},
        {"time attack: leaving the menu button", timeAttack, kMenuButton, kBlank, Opens::Nothing},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends with a close request, after which a program plays nothing more: every
        // case gets a game of its own.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        int rested = 0;
        int clickedAt = -1;
        bool menuShown = false;
        Script([&](int frame, FrameInput& in) {
            if (clickedAt >= 0) {
                menuShown = menuShown || ButtonShown(BUTTON_RESUME);
                return frame < clickedAt + 20;
            }
            in = PointerAt(c.from.first, c.from.second);
            // The pointer rests a few frames once the board stands, so that the panel has been
            // drawn with it where it came from.
            if (BoardSettled() && ++rested > 5) {
                in = ClickAt(c.to.first, c.to.second);
                clickedAt = frame;
            }
            return true;
        });
        EXPECT_THROW(c.play(), ProgramEnd);
        ASSERT_GE(clickedAt, 0);
        ASSERT_LT(kBlank.first, board.offsetX - board.tileSize);

        bool helpShown = false;
        for (const DrawCall& call : control->DrawLog())
            helpShown = helpShown || (helpImg && call.op == "image" && call.image == helpImg);
        EXPECT_EQ(menuShown, c.opens == Opens::PauseMenu);
        EXPECT_EQ(helpShown, c.opens == Opens::Help);
    }
}

} // namespace
} // namespace vsm::test
