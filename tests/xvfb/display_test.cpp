// What display.sh gives the scripts that run the game on a virtual display.
//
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
#include <fstream>
#include <string>
#include <vector>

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

// The turns of a script that looks for the game's message box (vsm_box_turn) over a display it
// is told of: each argument is what one turn finds, the numbers of the windows of the game's name,
// which are drawn boxes, and a Return sent to one goes nowhere. It prints how many boxes it counted.
constexpr const char* kBoxTurnsScript = R"(set -u
source "$1"
work="$2"
shift 2
turns=("$@")
turn=0
vsm_windows_named() { [ "$1" != Vessamoor ] || printf '%s\n' ${turns[turn]}; }
vsm_box_drawn() { : >"$1/look.png"; }
vsm_answer_box() { :; }
for ((turn = 0; turn < ${#turns[@]}; turn++)); do
  vsm_box_turn "$work"
done
echo $box_windows | wc -w
)";

TEST(MessageBoxLooks, EachBoxIsCountedOnceHoweverManyTurnsSeeIt) {
    // The scripts count the boxes the game showed by the windows the turns saw: a box stays up over
    // several turns until it takes its Return, and two boxes are two windows. One number may begin
    // another's digits.
    struct Case {
        const char* name;
        std::vector<const char*> turns;
        int boxes;
    };
    const Case cases[] = {
        {"none", {"", ""}, 0},
        {"one, seen in three turns", {"4194305", "4194305", "4194305"}, 1},
        {"two, one after the other, each seen in two turns",
         {"4194305", "4194305", "", "4194317", "4194317"},
         2},
        {"two at once, seen in two turns", {"123 12", "12 123"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string work = ScratchDir("box-turns");
        std::ofstream(work + "/turns.sh") << kBoxTurnsScript;
        std::string command = "bash " + Quoted(work + "/turns.sh") + " " +
                              Quoted(SourceDir() + "/tests/xvfb/display.sh") + " " + Quoted(work);
        for (const char* turn : c.turns)
            command += std::string(" '") + turn + "'";
        command += " </dev/null >" + Quoted(work + "/out") + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << FileText(work + "/out");
        EXPECT_EQ(FileText(work + "/out"), std::to_string(c.boxes) + "\n") << "boxes counted";
    }
}

} // namespace
} // namespace vsm::test
