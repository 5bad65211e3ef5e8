// CommandLine: what the program's arguments ask for, and the answers given without starting the
// game (no display opened, nothing read or written in the per-user folder).
#pragma once

#include <cstdio>
#include <string>

namespace vsm {

// What the arguments ask the program to do.
enum class CommandAction {
    Play,       // start the game: no arguments, as a desktop's menu starts it
    Help,       // --help
    Version,    // --version
    UsageError, // an argument the game does not take
};

struct CommandLine {
    CommandAction action = CommandAction::Play;
    std::string error; // for UsageError: the one line that says so, without its newline
};

// Reads argv[1..argc-1] from left to right: the first --help or --version decides, and an argument
// the game does not take, met before either, is a usage error that names it (control characters
// escaped, so that it stays one line). A "--" ends the options: nothing may follow it.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// What the program accepts, "vessamoor [--help | --version]".
std::string UsageText();
// What --help prints: the usage, what the game does without arguments, the options, and where
// the players' files are kept.
std::string HelpText();
// What --version prints: the game's name and the version the build declares.
std::string VersionText();

// Answers a command line that does not play: the help or the version on out, a usage error's line
// on err. Returns the exit status: 0, 2 after a usage error, 1 (one line on err) when out could
// not be written.
int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

} // namespace vsm
