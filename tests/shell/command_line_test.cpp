// The program's arguments: what each command line asks for, and the answers given to --help,
// --version and an argument the game does not take, down to the streams and the exit status.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vsm::test {

namespace {

// Everything written to the stream so far.
std::string Written(std::FILE* stream) {
    // The stream was last written to, so it must be flushed or repositioned before it can be read.
    // The rewind then makes the reading start at the first byte. It needs a stream open for both,
    // as tmpfile gives.
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    // The character is held in an int so that a byte 0xff in the text is not taken for EOF, which
    // would cut the text short.
    for (int c; (c = std::fgetc(stream)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

struct Answer {
    int status = 0;
    std::string out, err;
};

// Gives each stream a temporary file of its own, so a test can tell which one got the text. Both
// are read before they are closed, because a file from tmpfile is gone once closed.
Answer Answered(const CommandLine& line) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Answer answer;
    answer.status = AnswerCommandLine(line, out, err);
    answer.out = Written(out);
    answer.err = Written(err);
    std::fclose(out);
    std::fclose(err);
    return answer;
}

// The tail of every expected usage error, after "unknown argument '...'; ". The help text starts
// with a capital "Usage:" instead and is checked apart from this.
const std::string USAGE = "usage: vessamoor [--help | --version]";

TEST(CommandLine, EachLineAsksForWhatItSays) {
    struct Case {
        const char* what;
        std::vector<const char*> argv; // argv[0] included, as the system passes it
        CommandAction action;
        std::string error;
    };
    const Case cases[] = {
        {"a desktop's menu: no arguments", {"vessamoor"}, CommandAction::Play, ""},
        {"started with no argv at all", {}, CommandAction::Play, ""},
        {"--help", {"/usr/games/vessamoor", "--help"}, CommandAction::Help, ""},
        {"--version", {"vessamoor", "--version"}, CommandAction::Version, ""},
        {"the first of the two decides", {"vessamoor", "--version", "--help"}, CommandAction::Version, ""},
        {"what follows the answer is not read", {"vessamoor", "--help", "--bogus"}, CommandAction::Help, ""},
        {"an unknown option before the answer",
         {"vessamoor", "--bogus", "--version"},
         CommandAction::UsageError,
         "vessamoor: unknown argument '--bogus'; " + USAGE},
        {"no short forms",
         {"vessamoor", "-h"},
         CommandAction::UsageError,
         "vessamoor: unknown argument '-h'; " + USAGE},
        {"no abbreviations",
         {"vessamoor", "--vers"},
         CommandAction::UsageError,
         "vessamoor: unknown argument '--vers'; " + USAGE},
        {"no value",
         {"vessamoor", "--help=all"},
         CommandAction::UsageError,
         "vessamoor: unknown argument '--help=all'; " + USAGE},
        {"case counts",
         {"vessamoor", "--Version"},
         CommandAction::UsageError,
         "vessamoor: unknown argument '--Version'; " + USAGE},
        {"the game opens no files",
         {"vessamoor", "level.tsc"},
         CommandAction::UsageError,
         "vessamoor: unknown argument 'level.tsc'; " + USAGE},
        {"an empty argument",
         {"vessamoor", ""},
         CommandAction::UsageError,
         "vessamoor: unknown argument ''; " + USAGE},
        {"a lone '-'",
         {"vessamoor", "-"},
         CommandAction::UsageError,
         "vessamoor: unknown argument '-'; " + USAGE},
        {"'--' ends nothing but the line", {"vessamoor", "--"}, CommandAction::Play, ""},
        {"after '--' even --help is an operand",
         {"vessamoor", "--", "--help"},
         CommandAction::UsageError,
         "vessamoor: unknown argument '--help'; " + USAGE},
        {"control characters stay on one line",
         {"vessamoor", "a\nb\tc\x1b[2J\x7f"},
         CommandAction::UsageError,
         "vessamoor: unknown argument 'a\\nb\\tc\\x1b[2J\\x7f'; " + USAGE},
        {"other bytes as they are",
         {"vessamoor", "--r\xc3\xbcne"},
         CommandAction::UsageError,
         "vessamoor: unknown argument '--r\xc3\xbcne'; " + USAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const char*> argv = c.argv;
        // Counted before the closing null is added, so argc leaves it out, as in main. The case
        // with no argv gives argc 0 and an array that holds just the null.
        const int argc = static_cast<int>(argv.size());
        argv.push_back(nullptr);
        const CommandLine line = ParseCommandLine(argc, argv.data());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.error, c.error);
    }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAUsageErrorToStandardErrorInOneLine) {
    const Answer help = Answered({CommandAction::Help, ""});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_THAT(help.out, testing::StartsWith("Usage: vessamoor [--help | --version]\n"));
    // The spaces around the options matter: the usage line has "[--help" and "--version]", so it
    // cannot satisfy these checks, and each option needs a line of its own.
    for (const char* said : {"  --help ", "  --version ", "XDG_DATA_HOME", "vessamoor(6)"})
        EXPECT_THAT(help.out, testing::HasSubstr(said));
    EXPECT_THAT(help.out, testing::EndsWith("\n"));

    const Answer version = Answered({CommandAction::Version, ""});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    // The pattern must match the whole output, so nothing may stand before or after the one line.
    // "1.2" and "1.2.3" pass as numbers, a bare "1" does not.
    EXPECT_THAT(version.out, testing::MatchesRegex("Vessamoor [0-9]+\\.[0-9]+(\\.[0-9]+)*\n"));

    // The array lives until the end of this statement, while the result is used after it.
    const CommandLine refused =
        ParseCommandLine(2, std::vector<const char*>{"vessamoor", "--bogus", nullptr}.data());
    const Answer error = Answered(refused);
    EXPECT_EQ(error.status, 2);
    EXPECT_EQ(error.out, "");
    // The parsed error carries no line end; the answer adds it.
    EXPECT_EQ(error.err, refused.error + "\n");
}

// A script that asks for the version and gets nothing must not be told all went well.
TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWithStatusOneAndSaysWhy) {
    struct Case {
        const char* what;
        const char* path;
        const char* mode;
        const char* cause;
    };
    // /dev/full opens normally and refuses the data when it is written out. The second stream is
    // open for reading alone, so the write itself is refused.
    const Case cases[] = {
        {"a full disk", "/dev/full", "w", "No space left on device"},
        {"a stream not open for writing", "/dev/null", "r", "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        for (CommandAction action : {CommandAction::Help, CommandAction::Version}) {
            SCOPED_TRACE(std::string(c.what) + (action == CommandAction::Help ? ", help" : ", version"));
            std::FILE* out = std::fopen(c.path, c.mode);
            ASSERT_TRUE(out);
            std::FILE* err = std::tmpfile();
            // The status is taken before out is closed. A short text may still sit in the stream's
            // buffer, so the answer has to flush it to learn that the disk is full.
            const int status = AnswerCommandLine({action, ""}, out, err);
            std::fclose(out);
            const std::string told = Written(err);
            std::fclose(err);
            EXPECT_EQ(status, 1);
            EXPECT_THAT(told, testing::MatchesRegex("vessamoor: cannot write the (help|version): [^\n]*\n"));
            EXPECT_THAT(told, testing::HasSubstr(c.cause));
        }
    }
}

} // namespace

} // namespace vsm::test
