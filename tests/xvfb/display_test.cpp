// The virtual display the scripts run the game on keeps what its clients made when the last of them
// leaves. An X server resets by default when its last client leaves, and the scripts' own clients
// (xdotool, import, a few each second) come and go while the game opens its display: a reset as the
// last of them leaves closes every connection still being set up, the game's among them. The game
// then finds no display, and a box it shows anyway is fitted to no screen (seen about 2 starts in
// 1,000 at a load of 40). What a client sets on the root window is gone after a reset; here it stays.
#include "GameScript.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vsm::test {
namespace {

TEST(VirtualDisplay, KeepsWhatItsClientsMadeWhenTheLastOfThemLeaves) {
    for (const char* tool : {"Xvfb", "xprop"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string work = ScratchDir("xvfb-display");
    const OwnDisplay display(work, "320x240");
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    const std::string on = "DISPLAY=" + display.name + " ";
    ASSERT_EQ(std::system((on + "xprop -root -f VSM_MARK 8s -set VSM_MARK kept").c_str()), 0);
    // The client that set it has left, and each look is a client that leaves in turn: a server
    // that resets does so as each of them leaves, so the looks after the first find nothing.
    for (int look = 0; look < 5; look++) {
        SCOPED_TRACE("look " + std::to_string(look));
        std::system((on + "xprop -root VSM_MARK >" + Quoted(work + "/look") + " 2>&1").c_str());
        EXPECT_EQ(FileText(work + "/look"), "VSM_MARK(STRING) = \"kept\"\n")
            << "the display reset when its last client left";
        usleep(100 * 1000);
    }
}

} // namespace
} // namespace vsm::test
