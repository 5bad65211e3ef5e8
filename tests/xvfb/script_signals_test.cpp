// What a script of tests/xvfb hands on to the processes it starts, and how its clean-up ends them,
// however the script itself was started: from a desktop's shell, from one that blocks or ignores
// SIGTERM, or under nohup. A process it starts gets every signal at its default and none blocked,
// and the script's input; the clean-up ends with its verdict even where a process never acts on
// SIGTERM, within the 3 s it gives one before SIGKILL.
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

// Runs `script` by bash with display.sh's path, the work folder `work` and `args` as its arguments,
// its input from `input`, bounded by 120 s (then SIGKILL); what it printed goes to `work`/out.
// Returns its exit status, or -1 when it did not exit.
int RunWithDisplayHelpers(const std::string& script, const std::string& work, const std::string& args,
                          const std::string& input = "/dev/null") {
    std::ofstream(work + "/script.sh") << script;
    const std::string command = "timeout --kill-after=5 120 bash " + Quoted(work + "/script.sh") + " " +
                                Quoted(SourceDir() + "/tests/xvfb/display.sh") + " " + Quoted(work) + " " +
                                args + " <" + Quoted(input) + " >" + Quoted(work + "/out") + " 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Starts one process of each kind named in its arguments as the scripts start theirs (vsm_start),
// waits until each is sleep with its signals set, and ends them all with one vsm_stop. It writes
// the pids first, then vsm_stop's status and what it slept in milliseconds. Every wait of
// display.sh sleeps by `sleep`, which here also counts what it was asked to sleep: a busy machine
// stretches the wall clock, never what was slept.
constexpr const char* kStopScript = R"(set -u
source "$1"
work="$2"
shift 2
slept_ms=0
sleep() {
  local whole="${1%%.*}" fraction
  fraction="${1#"$whole"}"
  fraction="${fraction#.}000"
  slept_ms=$((slept_ms + 10#${whole:-0} * 1000 + 10#${fraction:0:3}))
  command sleep "$1"
}
sleeping() { grep -qE '^Name:[[:space:]]+sleep$' "/proc/$1/status"; }
halted() { grep -qE '^State:[[:space:]]+T' "/proc/$1/status"; }
pids=()
for kind in "$@"; do
  case "$kind" in
  hears | stopped) vsm_start pid sleep 600 ;;
  ignores) vsm_start pid bash -c 'trap "" TERM; exec sleep 600' ;;
  blocks) vsm_start pid env --block-signal=TERM sleep 600 ;;
  esac
  pids+=("$pid")
  echo "$pid" >>"$work/pids"
  vsm_wait_until 30 sleeping "$pid" || exit 4
  if [ "$kind" = stopped ]; then
    kill -STOP "$pid"
    vsm_wait_until 30 halted "$pid" || exit 4
  fi
done
slept_ms=0
vsm_stop "${pids[@]}"
echo "$? $slept_ms" >"$work/stopped"
)";

TEST(ScriptSignals, TheCleanUpEndsWhatNeverHearsSIGTERMWithin3SecondsSlept) {
    // Processes that act on SIGTERM, one stopped among them, end on it at once; one that ignores
    // it, or was started with it blocked, never hears it and is killed 3 s after it was sent, as
    // the clean-up promises (a game that lost its display may never end on it). Several of them are
    // given the 3 s together, not each in turn. Bounded by what vsm_stop slept, its looks a tenth of
    // a second apart: 3 s and one look for the deaf, under a second for the others.
    struct Case {
        const char* name;
        const char* kinds;
        int status;     // vsm_stop's: the last one's, 143 ended by SIGTERM, 137 by SIGKILL
        long mostSlept; // ms
    };
    const Case cases[] = {
        {"one that hears SIGTERM", "hears", 128 + SIGTERM, 1000},
        {"one stopped", "stopped", 128 + SIGTERM, 1000},
        {"one that ignores SIGTERM", "ignores", 128 + SIGKILL, 3100},
        {"one started with SIGTERM blocked", "blocks", 128 + SIGKILL, 3100},
        {"all four at once", "ignores hears stopped blocks", 128 + SIGKILL, 3100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string work = ScratchDir("script-stop");
        const int status = RunWithDisplayHelpers(kStopScript, work, c.kinds);
        const std::string said = "\nthe script's output:\n" + FileText(work + "/out");
        std::istringstream pids(FileText(work + "/pids"));
        for (pid_t pid = 0; pids >> pid;)
            if (kill(pid, 0) == 0) {
                kill(pid, SIGKILL);
                ADD_FAILURE() << "process " << pid << " outlived vsm_stop" << said;
            }
        ASSERT_EQ(status, 0) << "4: a process never became sleep; -1 or 137: the script was still running "
                                "120 s after it began"
                             << said;
        std::istringstream stopped(FileText(work + "/stopped"));
        int stopStatus = -1;
        long slept = -1;
        ASSERT_TRUE(stopped >> stopStatus >> slept) << said;
        EXPECT_EQ(stopStatus, c.status) << "vsm_stop's status is not how the last one named ended";
        EXPECT_LE(slept, c.mostSlept) << "vsm_stop slept " << slept << " ms before all had ended";
    }
}

// Starts `cat` as the scripts start their processes (vsm_start), its input a here-document, and
// another with the script's own input, each writing what it read to a file of its own.
constexpr const char* kInputScript = R"(set -u
source "$1"
work="$2"
vsm_start from_document cat <<'END' >"$work/from-document"
written in the script
END
vsm_start from_script cat >"$work/from-script"
wait "$from_document" "$from_script"
)";

TEST(ScriptSignals, AProcessAScriptStartsReadsTheInputItWasGiven) {
    // Bash gives a command it starts in the background /dev/null for input unless the command
    // redirects its own: a here-document, or the script's own input, never reaches it otherwise.
    const std::string work = ScratchDir("script-input");
    std::ofstream(work + "/input") << "given to the script\n";
    ASSERT_EQ(RunWithDisplayHelpers(kInputScript, work, "", work + "/input"), 0) << "the script's output:\n"
                                                                                 << FileText(work + "/out");
    EXPECT_EQ(FileText(work + "/from-document"), "written in the script\n") << "from a here-document";
    EXPECT_EQ(FileText(work + "/from-script"), "given to the script\n") << "from the script's own input";
}

} // namespace
} // namespace vsm::test
