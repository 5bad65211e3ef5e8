// What a script of tests/xvfb hands on to the processes it starts, and how its clean-up ends them,
// however the script itself was started: from a desktop's shell, from one that blocks or ignores
// SIGTERM, or under nohup. A process it starts gets every signal at its default and none blocked,
// and the clean-up ends with its verdict even where a process never acts on SIGTERM.
#include "GameScript.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vsm::test {
namespace {

// The mask of a /proc status line ("SigBlk:\t0000000000004000") named `field`, in `status`; all
// bits set when the line is missing, so that a missing line reads as every signal held.
uint64_t SignalBits(const std::string& status, const std::string& field) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    return ~uint64_t{0};
}

// A script as the scripts of tests/xvfb are: its display of its own (vsm_own_display, whose clean-up
// runs as the script ends), and beside it two helpers started as they start theirs (vsm_start): one
// that leaves its signals as it got them, and one that never acts on SIGTERM, as a hung process. It
// writes down the display server's signals and the first helper's, and the three pids, and ends at
// once: what is left is its clean-up.
constexpr const char* kScript = R"(set -u
source "$1"
work="$2"
vsm_own_display script_signals "$work" 320x240
vsm_start plain_pid sleep 600
vsm_start deaf_pid bash -c 'trap "" TERM; exec sleep 600'
# The helper has its signals once env has become sleep.
sleeping() { grep -qE '^Name:[[:space:]]+sleep$' "/proc/$1/status"; }
vsm_wait_until 30 sleeping "$plain_pid" || exit 4
grep -E '^Sig(Blk|Ign):' "/proc/$xvfb_pid/status" >"$work/xvfb-signals"
grep -E '^Sig(Blk|Ign):' "/proc/$plain_pid/status" >"$work/helper-signals"
echo "$xvfb_pid $plain_pid $deaf_pid" >"$work/pids"
)";

TEST(ScriptSignals, WhateverStartedAScriptItsProcessesHearSignalsAndItsCleanUpEnds) {
    if (!ToolInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    struct Case {
        const char* name;
        const char* start; // what starts the script's shell
    };
    const Case cases[] = {
        {"from a desktop's shell", ""},
        // A launcher that waits for its signals through signalfd and forgot to unblock them.
        {"with SIGTERM blocked", "env --block-signal=TERM "},
        {"with SIGTERM ignored", "env --ignore-signal=TERM "},
        {"under nohup", "nohup "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scratch = ScratchDir("script-signals"), work = scratch + "/work";
        const std::string script = scratch + "/script.sh";
        std::ofstream(script) << kScript;
        // The script's shell started by env or nohup, after the shell std::system starts, which may
        // set its own mask; bounded, with SIGKILL, where its clean-up would wait for ever.
        const std::string command = std::string("timeout --kill-after=5 60 ") + c.start + "bash " +
                                    Quoted(script) + " " + Quoted(SourceDir() + "/tests/xvfb/display.sh") +
                                    " " + Quoted(work) + " </dev/null >" + Quoted(scratch + "/out") + " 2>&1";
        const int raw = std::system(command.c_str());
        const std::string said = "\nthe script's output:\n" + FileText(scratch + "/out");
        std::istringstream pids(FileText(work + "/pids"));
        pid_t xvfb = 0, plain = 0, deaf = 0;
        pids >> xvfb >> plain >> deaf;
        // Whatever happened, nothing the script started outlives the test.
        for (pid_t pid : {xvfb, plain, deaf})
            if (pid > 0 && kill(pid, 0) == 0) {
                kill(pid, SIGKILL);
                ADD_FAILURE() << "process " << pid << " outlived the script" << said;
            }
        ASSERT_TRUE(WIFEXITED(raw)) << said;
        ASSERT_EQ(WEXITSTATUS(raw), 0)
            << "124 or 137: the script's clean-up was still waiting 60 s after it began; 3: Xvfb did not "
               "start; 4: the helper never became sleep"
            << said;
        ASSERT_TRUE(xvfb > 0 && plain > 0 && deaf > 0) << said;
        // The display server sets its own handlers for these, over an ignored one too: its mask shows
        // what it was handed, and the plain helper both.
        const uint64_t taken =
            (uint64_t{1} << (SIGTERM - 1)) | (uint64_t{1} << (SIGINT - 1)) | (uint64_t{1} << (SIGHUP - 1));
        const std::string server = FileText(work + "/xvfb-signals"),
                          helper = FileText(work + "/helper-signals");
        EXPECT_EQ(SignalBits(server, "SigBlk") & taken, 0u)
            << "the display server was started with SIGTERM, SIGINT or SIGHUP blocked\n"
            << server;
        EXPECT_EQ(SignalBits(helper, "SigBlk") & taken, 0u)
            << "a helper was started with SIGTERM, SIGINT or SIGHUP blocked\n"
            << helper;
        EXPECT_EQ(SignalBits(helper, "SigIgn") & taken, 0u)
            << "a helper was started with SIGTERM, SIGINT or SIGHUP ignored\n"
            << helper;
    }
}

} // namespace
} // namespace vsm::test
