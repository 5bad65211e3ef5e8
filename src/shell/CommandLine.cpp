// CommandLine: the arguments read, and the help, version and usage error answered.
#include "shell/CommandLine.h"

#include <cerrno>
#include <cstring>

namespace vsm {

namespace {

// The name the program answers by, whatever path or link it was started through.
const char* const PROGRAM_NAME = "vessamoor";

// The argument as a player typed it, but on one line whatever it holds: a control character
// (a newline pasted into a launcher's field, an escape sequence) is written as its C escape.
std::string Shown(const char* argument) {
    std::string shown;
    for (const char* c = argument; *c != '\0'; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            static const char digits[] = "0123456789abcdef";
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        } else {
            shown += *c;
        }
    }
    return shown;
}

CommandLine Refused(const char* argument) {
    return {CommandAction::UsageError, std::string(PROGRAM_NAME) + ": unknown argument '" + Shown(argument) +
                                           "'; usage: " + UsageText()};
}

// Writes the text and flushes it; false with one line on err when the stream refused it (a full
// disk, a closed descriptor), so that a script does not take a lost answer for a given one.
bool WriteAll(const std::string& text, std::FILE* out, std::FILE* err, const char* what) {
    errno = 0;
    const bool written =
        std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    if (written) return true;
    const int cause = errno;
    std::fprintf(err, "%s: cannot write the %s: %s\n", PROGRAM_NAME, what,
                 cause != 0 ? std::strerror(cause) : "the output refused it");
    return false;
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0) return {CommandAction::Help, ""};
        if (std::strcmp(argument, "--version") == 0) return {CommandAction::Version, ""};
        // The game takes no operands, so the only thing "--" may end is the line.
        if (std::strcmp(argument, "--") == 0) return i + 1 < argc ? Refused(argv[i + 1]) : CommandLine{};
        return Refused(argument);
    }
    return {};
}

std::string UsageText() {
    return std::string(PROGRAM_NAME) + " [--help | --version]";
}

std::string HelpText() {
    return "Usage: " + UsageText() +
           "\n"
           "Vessamoor, a rune-tile puzzle game. Started without arguments, it opens its window\n"
           "and plays.\n"
           "\n"
           "  --help     print this help and exit\n"
           "  --version  print the name and version and exit\n"
           "\n"
           "The players' profiles, options and hiscores are kept in $XDG_DATA_HOME/vessamoor\n"
           "(~/.local/share/vessamoor when XDG_DATA_HOME is not set). The manual page\n"
           "vessamoor(6) says more.\n";
}

std::string VersionText() {
    return std::string("Vessamoor ") + VSM_VERSION + "\n";
}

int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.action) {
    case CommandAction::Help:
        return WriteAll(HelpText(), out, err, "help") ? 0 : 1;
    case CommandAction::Version:
        return WriteAll(VersionText(), out, err, "version") ? 0 : 1;
    case CommandAction::UsageError:
        std::fprintf(err, "%s\n", line.error.c_str());
        return 2;
    case CommandAction::Play:
        break;
    }
    return 0;
}

} // namespace vsm
