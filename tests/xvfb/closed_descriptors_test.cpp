// The real executable started with standard descriptors closed, as some launchers and service
// managers start programs, while the sound libraries print their errors (closed_descriptors.sh).
#include "GameScript.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vsm::test {
namespace {

// Runs closed_descriptors.sh the way named (all, output or error): the game shows its title and
// plays on (a player is named, the main menu reached), SIGTERM ends it with status 0 and its options
// written again, and no file of the per-user folder holds a byte printed: the lock file is empty and
// the saves read back whole.
void ExpectItPlaysOnAndKeepsItsFilesClean(const std::string& how) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string work = ScratchDir("xvfb-closed-" + how);
    const int status = RunGameScript("closed_descriptors.sh", work, how);
    if (status == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    ASSERT_EQ(status, 0) << "1: a step was not seen, or still running 30 s after SIGTERM; 3: no display or "
                            "window; 4: ended without its exit save; 5: a file of the per-user folder held "
                            "what was printed; 6: the sound libraries printed nothing (screenshots in "
                         << work << "/shots)" << GameEnding(work);
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 0) << GameEnding(work);

    // The saves read back through the game's own readers.
    const std::string user = work + "/home/vessamoor";
    EXPECT_EQ(SavedPlayers(user, "mira").GetProfilesList(), std::vector<std::string>{"mira"});
}

// Before, the files the game opened first took the closed numbers. With all three closed its lines
// went into the display's connection, and it froze at its title's first frame, deaf to SIGTERM.
TEST(ClosedDescriptorsGl, AllThreeClosedTheGamePlaysOnAndKeepsItsFilesClean) {
    ExpectItPlaysOnAndKeepsItsFilesClean("all");
}

// Before, its printed lines went into the user folder's lock file.
TEST(ClosedDescriptorsGl, OutputClosedTheGamePlaysOnAndKeepsItsFilesClean) {
    ExpectItPlaysOnAndKeepsItsFilesClean("output");
}

// Before, the sound libraries' errors went into the user folder's lock file.
TEST(ClosedDescriptorsGl, ErrorClosedTheGamePlaysOnAndKeepsItsFilesClean) {
    ExpectItPlaysOnAndKeepsItsFilesClean("error");
}

} // namespace
} // namespace vsm::test
