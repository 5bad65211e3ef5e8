// An end of the program that cannot unwind through the game's loops (the display lost: Xlib ends
// the process from inside a frame's presentation, after the exit hook) still keeps the game being
// played, as a close request would.
#include "modes/ModesFixture.h"

#include "board/TBlocksManager.h"
#include "modes/QuestLevel.h"
#include "modes/QuickPlay.h"
#include "platform/System.h"
#include "profiles/OptionsDocument.h"
#include "profiles/TProfileManager.h"
#include "services/GameFlags.h"
#include "shell/SaveOnEnd.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace vsm::test {
namespace {

// Thrown by the script where the real process would end: nothing after the exit hook runs.
struct ProcessEnded {};

using EndInsideFrameTest = ModesFixture;

TEST_F(EndInsideFrameTest, TheExitHookRunInAFrameKeepsTheGameBeingPlayed) {
    Levels({{"open.tsc", LevelDoc("AvailableDavar=\"1\" AvailableBlocks=\"p1\" PetrifyTime=600000 Time=90",
                                  {"11111", "11111"})}});
    struct Case {
        const char* name;
        std::function<void()> play;
        std::string slot; // prefix of the board lists in the profile
        bool campaign;
    };
    const Case cases[] = {
        {"an endless game", [] { goEndless("open.tsc"); }, "endless", false},
        {"a time attack", [] { goTimeAtack("open.tsc"); }, "time", false},
        {"a campaign level", [] { goGlyndra(0); }, "davar", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveToProfile = c.campaign ? 1 : 0;
        if (c.campaign) SetUpQuestLevel("open.tsc", 3);
        OnEnd([] { saveOnEnd(); });
        std::filesystem::remove(OptionsPath());
        int waited = 0;
        bool placed = false;
        Script([&](int, FrameInput& in) {
            if (!placed && BoardSettled() && blocks.actualBlock && ++waited > 2) {
                in = ClickCell(3, 1);
                placed = true;
                waited = 0;
            } else if (placed && ++waited == 10) {
                // Between two frames, where Xlib's handlers run.
                RunExitHook(false);
                throw ProcessEnded{};
            }
            return true;
        });
        EXPECT_THROW(c.play(), ProcessEnded);

        // What the next start finds on disk.
        TProfileManager store = TProfileManager::Create(profile.path, "dat");
        ASSERT_EQ(store.SelectProfile("tester"), 1);
        const auto cells = store.GetList(c.slot + "1");
        ASSERT_TRUE(cells.has_value()) << "no board saved";
        EXPECT_NE(std::find(cells->begin(), cells->end(), "3:1:1"), cells->end())
            << "the placed rune is missing";
        if (!c.campaign) {
            EXPECT_EQ(store.GetNumber(c.slot + "Resume"), 1);
        }
        EXPECT_TRUE(std::filesystem::exists(OptionsPath()));
    }
    saveToProfile = 0;
}

} // namespace
} // namespace vsm::test
