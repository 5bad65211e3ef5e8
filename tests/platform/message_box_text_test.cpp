// A message box's text broken into lines that fit a small screen: the video library's boxes are
// as wide as their longest line.
#include "platform/real/MessageBoxText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vsm {
namespace {

TEST(MessageBoxText, LongLinesBreakAtSpacesAndLongPathsAfterASlash) {
    struct Case {
        const char* what;
        std::string text;
        int columns;
        std::string want;
    };
    const Case cases[] = {
        {"fits: as it is", "Could not save.\nThe old file is kept.", 21,
         "Could not save.\nThe old file is kept."},
        {"at spaces", "one two three four five", 9, "one two\nthree\nfour five"},
        {"its own breaks kept", "aaaa bbbb\ncc dd ee", 6, "aaaa\nbbbb\ncc dd\nee"},
        {"a path after its slashes", "Cannot load: /home/rowan/.local/share/vessamoor/custom-art/big.png", 24,
         "Cannot load:\n/home/rowan/.local/\nshare/vessamoor/\ncustom-art/big.png"},
        {"a word with no slash where the line ends", "abcdefghijkl", 5, "abcde\nfghij\nkl"},
        {"a character of several bytes is never cut", "\xC5\xBC\xC5\xBC\xC5\xBC\xC5\xBC", 3,
         "\xC5\xBC\xC5\xBC\xC5\xBC\n\xC5\xBC"},
        {"empty", "", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrapForMessageBox(c.text, c.columns), c.want);
    }
}

TEST(MessageBoxText, ABoxFitsTheScreenItIsShownOn) {
    // The boxes' font is about 8 pixels a character, with about 60 pixels around the text.
    EXPECT_LE(MessageBoxColumns(640) * 8 + 60, 640);
    EXPECT_LE(MessageBoxColumns(320) * 8 + 60, 320);
    EXPECT_EQ(MessageBoxColumns(0), MessageBoxColumns(800)); // none known
    EXPECT_EQ(MessageBoxColumns(1920), 90);                  // read at a glance on a large one
}

TEST(MessageBoxText, ABoxTallerThanTheScreenKeepsToItsRowsWithTheStartAndEndOfEachPath) {
    const std::string home = "/home/" + std::string(2000, 'h') + "/rowan";
    const std::string resources = "/opt/" + std::string(5000, 'r') + "/vessamoor";
    std::string manyLines;
    for (int i = 1; i <= 30; i++)
        manyLines += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
    struct Case {
        const char* what;
        std::string text;
        int columns, rows;
        // In this order in the box, line breaks left out; a piece may not span the break of a
        // line at a space.
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a long home folder on 640x480",
         "Cannot save in " + home + "/.local/share/vessamoor\nThe game plays on.",
         MessageBoxColumns(640),
         MessageBoxRows(480),
         {"Cannot save in", "/home/hhhhhhhh", "...", "hhhhhhhh/rowan/.local/share/vessamoor",
          "The game plays on."}},
        {"two long folders on 1024x768: both keep their ends",
         "Cannot find the data in " + resources + "\nnor in " + home + "\nThe game will close.",
         MessageBoxColumns(1024),
         MessageBoxRows(768),
         {"Cannot find the data in", "/opt/rrrrrrrr", "...", "rrrrrrrr/vessamoor", "nor in", "/home/hhhhhhhh",
          "hhhhhhhh/rowan", "The game will close."}},
        {"a path in letters of several bytes",
         "Missing: /" +
             [] {
                 std::string s;
                 for (int i = 0; i < 600; i++)
                     s += "\xC3\x9F";
                 return s;
             }() +
             "/end.png",
         40,
         6,
         {"Missing:", "/\xC3\x9F\xC3\x9F", "...", "\xC3\x9F\xC3\x9F/end.png"}},
        {"many short lines: the first and the last kept",
         manyLines,
         40,
         7,
         {"line 1", "line 2", "line 3", "...", "line 28", "line 29", "line 30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string box = FitMessageBox(c.text, c.columns, c.rows);
        std::vector<std::string> lines;
        for (size_t from = 0;;) {
            const size_t end = box.find('\n', from);
            lines.push_back(box.substr(from, end == std::string::npos ? std::string::npos : end - from));
            if (end == std::string::npos) break;
            from = end + 1;
        }
        EXPECT_LE(lines.size(), static_cast<size_t>(c.rows));
        for (const std::string& line : lines) {
            // Characters, not bytes; and never a character cut.
            EXPECT_LE(std::count_if(line.begin(), line.end(), [](char ch) { return (ch & 0xC0) != 0x80; }),
                      c.columns)
                << line;
            EXPECT_TRUE(line.empty() || (line[0] & 0xC0) != 0x80) << line;
        }
        std::string joined;
        for (const std::string& line : lines)
            joined += line;
        size_t at = 0;
        for (const std::string& piece : c.pieces) {
            const size_t found = joined.find(piece, at);
            EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << piece;
            if (found != std::string::npos) at = found + piece.size();
        }
    }
    // A text that fits is only wrapped.
    EXPECT_EQ(FitMessageBox("one two three four five", 9, 3), "one two\nthree\nfour five");
}

TEST(MessageBoxText, ABoxKeepsToTheHeightOfTheScreenItIsShownOn) {
    // About 16 pixels a line, with about 130 pixels of title, margins and button.
    for (int height : {480, 600, 768, 1080}) {
        SCOPED_TRACE(height);
        EXPECT_LE(MessageBoxRows(height) * 16 + 130, height);
    }
    EXPECT_EQ(MessageBoxRows(0), MessageBoxRows(600)); // none known
    EXPECT_EQ(MessageBoxRows(100), 5);                 // a few lines, whatever the screen
}

} // namespace
} // namespace vsm
