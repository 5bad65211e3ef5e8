// A message box's text broken into lines that fit a small screen: the video library's boxes are
// as wide as their longest line.
#include "platform/real/MessageBoxText.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace vsm
