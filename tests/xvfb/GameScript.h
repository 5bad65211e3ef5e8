// GameScript: what the tests that run the real game through a script of tests/xvfb share: whether
// a tool is installed, a word quoted for the shell, a file's text, the status a script skips with,
// and a virtual display of the test's own.
#pragma once

#include "data/TTSCFile.h"
#include "profiles/TProfileManager.h"
#include "services/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace vsm::test {

// The status a script ends with when a tool it needs is missing.
constexpr int SKIP_STATUS = 77;

inline bool ToolInstalled(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A word in single quotes for the shell (the paths the tests make hold no quote).
inline std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// The seed the tests that place pieces in the real game start it with (VSM_SEED), named in their
// failures. The real game also draws random numbers in every frame, and its clock paces the frames:
// a run started with the same seed deals alike at first, not throughout.
constexpr const char* REAL_GAME_SEED = "1";
inline std::string SeedNamed() {
    return std::string("the game's seed: VSM_SEED=") + REAL_GAME_SEED +
           " (its frames, paced by the clock, decide what it deals later)";
}

inline std::string FileText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How the game a script ran ended, for a failure's message: its exit status named and the last
// lines of its output, as the script wrote them (vsm_game_report in display.sh). The work folder
// goes when the test ends, so what it held must be in the message itself.
inline std::string GameEnding(const std::string& work) {
    const std::string report = FileText(work + "/report");
    return "\n" + (report.empty() ? "(the script kept no report of the game's end)\n" : report);
}

// The players' store of the per-user folder `user`, read through the game's own profile store, its
// options document read back and naming `player` as the last played.
inline TProfileManager SavedPlayers(const std::string& user, const std::string& player) {
    TTSCFile options;
    EXPECT_NO_THROW(options.Load(user + "/data/options.tsc"));
    EXPECT_EQ(options.TryGetStringKey("Settings", "lastProfile", 0), std::optional<std::string>(player));
    bDir = ResourcesDir();
    return TProfileManager::Create(user + "/profiles", "dat");
}

// Runs a script of tests/xvfb on the real game: `bash <script> <game> <resources> <work> <args>`.
// Returns its exit status, or -1 when it did not exit.
inline int RunGameScript(const std::string& script, const std::string& work, const std::string& args = "") {
    const std::string command = "bash " + Quoted(SourceDir() + "/tests/xvfb/" + script) + " " +
                                Quoted(VSM_GAME_EXE) + " " + Quoted(ResourcesDir()) + " " + Quoted(work) +
                                (args.empty() ? "" : " " + args);
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A virtual display started as the scripts start theirs (vsm_start_display in display.sh), its
// number and the server's files in `work`; the server is stopped when this goes. `name` is empty
// when the display did not start.
class OwnDisplay {
  public:
    OwnDisplay(const std::string& work, const std::string& size) {
        const std::string start =
            "bash -c 'source \"$1\" && vsm_start_display \"$2\" \"$3\" && echo $xvfb_pid "
            ">\"$2/xvfb.pid\"' _ " +
            Quoted(SourceDir() + "/tests/xvfb/display.sh") + " " + Quoted(work) + " " + size;
        if (std::system(start.c_str()) != 0) return;
        pid_ = std::atoi(FileText(work + "/xvfb.pid").c_str());
        name = ":" + std::to_string(std::atoi(FileText(work + "/display").c_str()));
    }
    ~OwnDisplay() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    std::string name; // ":<number>", for DISPLAY

  private:
    pid_t pid_ = 0;
};

} // namespace vsm::test
