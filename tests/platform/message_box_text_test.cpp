// A message box's text broken into lines that fit a small screen: the video library's boxes are
// as wide as their longest line.
#include "platform/real/MessageBoxText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vsm {
namespace {

// The columns a line takes in the boxes' X core fonts, counted apart from the game's own
// reckoning for the characters these tests use: a CJK ideograph takes two, anything else one (an
// accent written apart from its letter is drawn beside it).
int DisplayColumns(const std::string& line) {
    int columns = 0;
    for (size_t at = 0; at < line.size();) {
        const unsigned char first = static_cast<unsigned char>(line[at]);
        const size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? first : first & (0x7F >> length);
        for (size_t i = 1; i < length && at + i < line.size(); i++)
            c = (c << 6) | (static_cast<unsigned char>(line[at + i]) & 0x3F);
        at += length;
        columns += c >= 0x4E00 && c <= 0x9FFF ? 2 : 1;
    }
    return columns;
}

// Whether `s` is UTF-8 throughout: each character in the fewest bytes that spell it, no
// surrogate, nothing past U+10FFFF.
bool Utf8(const std::string& s) {
    for (size_t at = 0; at < s.size();) {
        const unsigned char first = static_cast<unsigned char>(s[at]);
        const size_t length = first < 0x80         ? 1
                              : first >> 5 == 0x6  ? 2
                              : first >> 4 == 0xE  ? 3
                              : first >> 3 == 0x1E ? 4
                                                   : 0;
        if (length == 0 || at + length > s.size()) return false;
        char32_t c = length == 1 ? first : first & (0x7F >> length);
        for (size_t i = 1; i < length; i++) {
            const unsigned char next = static_cast<unsigned char>(s[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        const char32_t fewest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < fewest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        at += length;
    }
    return true;
}

std::vector<std::string> LinesOf(const std::string& box) {
    std::vector<std::string> lines;
    for (size_t from = 0;;) {
        const size_t end = box.find('\n', from);
        lines.push_back(box.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return lines;
}

// `piece` `times` over.
std::string Repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; i++)
        s += piece;
    return s;
}

// Two ideographs, two columns each; an e with its acute accent written as a letter of its own and
// written apart (the letter, then the accent): one column and two.
const std::string WIDE = "\xE4\xB8\xAD", WIDER = "\xE6\x96\x87";
const std::string ACCENTED = "\xC3\xA9", ACCENT_APART = "e\xCC\x81";
// What the box shows for bytes that are not UTF-8: U+FFFD.
const std::string NOT_UTF8 = "\xEF\xBF\xBD";

// The font the X11 box is drawn in on a bare X server: lines of 13 pixels, the button's text too.
const MessageBoxMetrics FIXED_13{13, 13, 0};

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
        {"a wide character takes two columns", Repeated(WIDE, 5), 5,
         Repeated(WIDE, 2) + "\n" + Repeated(WIDE, 2) + "\n" + WIDE},
        {"wide and narrow in one word", "a" + Repeated(WIDE, 3) + "bc", 4,
         "a" + WIDE + "\n" + WIDE + WIDE + "\nbc"},
        {"a path of wide characters after its slashes",
         "/" + Repeated(WIDE, 3) + "/" + Repeated(WIDER, 3) + "/x", 9,
         "/" + Repeated(WIDE, 3) + "/\n" + Repeated(WIDER, 3) + "/x"},
        {"an accent written apart stays on its letter", Repeated(ACCENT_APART, 4), 5,
         Repeated(ACCENT_APART, 2) + "\n" + Repeated(ACCENT_APART, 2)},
        {"a character wider than the line takes a line of its own", "a" + WIDE + "b", 1,
         "a\n" + WIDE + "\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrapForMessageBox(c.text, c.columns), c.want);
    }
}

// A file name on Linux is bytes, which may not be UTF-8 (a name written in another encoding). The
// box's Xlib would drop them without a trace; the player sees a U+FFFD where each was, every other
// character kept and none cut.
TEST(MessageBoxText, BytesThatAreNotUtf8ShowAsReplacementCharacters) {
    struct Case {
        const char* what;
        std::string text;
        int columns;
        std::string want;
    };
    const Case cases[] = {
        {"a name in Latin-1", "caf\xE9 cr\xE8me.png", 40, "caf" + NOT_UTF8 + " cr" + NOT_UTF8 + "me.png"},
        {"bytes that continue a character none started", std::string("\x80\xBF") + "ab", 2,
         NOT_UTF8 + NOT_UTF8 + "\nab"},
        {"a character cut short before a wide one: one U+FFFD, the wide one whole", "a\xE4\xB8" + WIDE + "b",
         3, "a" + NOT_UTF8 + "\n" + WIDE + "b"},
        {"a character cut short at the end", "abc\xF0\x9F\x98", 4, "abc" + NOT_UTF8},
        {"too long a spelling, a surrogate, past U+10FFFF: one for each byte",
         "x\xC0\xAFy\xED\xA0\x80z\xF4\x90\x80\x80", 40,
         "x" + Repeated(NOT_UTF8, 2) + "y" + Repeated(NOT_UTF8, 3) + "z" + Repeated(NOT_UTF8, 4)},
        {"a column each", Repeated("\xFF", 5), 2,
         Repeated(NOT_UTF8, 2) + "\n" + Repeated(NOT_UTF8, 2) + "\n" + NOT_UTF8},
        {"characters of four bytes, whole, are two columns", Repeated("\xF0\x9F\x98\x80", 3), 4,
         Repeated("\xF0\x9F\x98\x80", 2) + "\n\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrapForMessageBox(c.text, c.columns), c.want);
        EXPECT_EQ(FitMessageBox(c.text, c.columns, 10), c.want);
    }
}

TEST(MessageBoxText, ABoxFitsTheScreenItIsShownOn) {
    // The boxes' X core fonts are 6 to 9 pixels a character and up to 18 a wide one, with about
    // 60 pixels around the text: a line of either kind fits.
    for (int width : {320, 640, 800}) {
        SCOPED_TRACE(width);
        EXPECT_LE(MessageBoxColumns(width) * 9 + 60, width);
        EXPECT_LE(MessageBoxColumns(width) / 2 * 18 + 60, width);
    }
    EXPECT_EQ(MessageBoxColumns(0), MessageBoxColumns(800)); // none known
    EXPECT_EQ(MessageBoxColumns(1920), 90);                  // read at a glance on a large one
}

TEST(MessageBoxText, ABoxTallerThanTheScreenKeepsToItsRowsWithTheStartAndEndOfEachPath) {
    const std::string home = "/home/" + std::string(2000, 'h') + "/rowan";
    const std::string resources = "/opt/" + std::string(5000, 'r') + "/vessamoor";
    const std::string wideHome = "/home/" + Repeated(WIDE, 80) + Repeated(ACCENTED, 120) + "/rowan";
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
         MessageBoxRows(480, FIXED_13),
         {"Cannot save in", "/home/hhhhhhhh", "...", "hhhhhhhh/rowan/.local/share/vessamoor",
          "The game plays on."}},
        {"two long folders on 1024x768, in a box the game cannot measure: both keep their ends",
         "Cannot find the data in " + resources + "\nnor in " + home + "\nThe game will close.",
         MessageBoxColumns(1024),
         MessageBoxRows(768, {}),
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
        {"a home folder of wide and accented letters on 640x480, in a box of 8 lines",
         "Vessamoor cannot make the folder " + wideHome +
             "/.local/share/vessamoor.\nIt keeps the players' profiles there and cannot start without it.",
         MessageBoxColumns(640),
         8,
         {"Vessamoor cannot make the folder", "/home/" + Repeated(WIDE, 4), Repeated(ACCENTED, 4) + "/rowan",
          "/.local/share/vessamoor.", "It keeps the players' profiles there"}},
        {"the same, its accents written apart, on a box of 24 columns and 6 lines",
         "Cannot save in /home/" + Repeated(WIDE, 80) + Repeated(ACCENT_APART, 120) + "/rowan",
         24,
         6,
         {"Cannot save in", "/home/" + Repeated(WIDE, 2), "...", Repeated(ACCENT_APART, 2) + "/rowan"}},
        {"the start box for a long resources folder on 320x240: its cause and remedy kept",
         "Vessamoor cannot find its resources: the folder /home/rowan/" + Repeated("games/", 40) +
             "vessamoor/resources named by VSM_RESOURCES does not hold gfx, sfx, data and manifest.txt.\nSet "
             "VSM_RESOURCES to the folder that holds them, or leave it unset.",
         MessageBoxColumns(320),
         MessageBoxRows(240, FIXED_13),
         {"Vessamoor cannot find its", "/home/rowan/games/", "...", "vessamoor/resources",
          "named by VSM_RESOURCES does", "not hold gfx, sfx, data and", "Set VSM_RESOURCES to the",
          "leave it unset."}},
        {"a path whose bytes are not UTF-8: each shows as U+FFFD",
         "Cannot open /home/" + Repeated("r\xE9sum\xE9", 100) + "/end.png",
         24,
         6,
         {"Cannot open", "/home/r" + NOT_UTF8 + "sum", "...", "sum" + NOT_UTF8 + "/end.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string box = FitMessageBox(c.text, c.columns, c.rows);
        const std::vector<std::string> lines = LinesOf(box);
        EXPECT_LE(lines.size(), static_cast<size_t>(c.rows));
        // Where text was left out, every line the box has room for is used.
        if (box.find("...") != std::string::npos) {
            EXPECT_EQ(lines.size(), static_cast<size_t>(c.rows));
        }
        for (const std::string& line : lines) {
            // Columns, not bytes nor characters; never a character cut, nor an accent parted
            // from its letter.
            EXPECT_LE(DisplayColumns(line), c.columns) << line;
            EXPECT_TRUE(Utf8(line)) << line;
            EXPECT_NE(line.rfind("\xCC\x81", 0), 0u) << line;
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

TEST(MessageBoxText, ABoxOfAFewColumnsOrRowsIsFittedAsWellAsItCanBe) {
    // The game asks for 20 columns and 5 rows or more; whatever is asked, an answer comes.
    const std::string texts[] = {
        "Cannot save in /home/" + std::string(300, 'h') + "/rowan/.local/share/vessamoor",
        "Missing: /" + Repeated(WIDE, 200) + "/end.png",
        "one\ntwo\nthree\nfour\nfive\nsix",
        "abcdefgh",
        "Missing: /caf\xE9/" + Repeated("\xE4\xB8", 100) + "/end.png",
    };
    for (const std::string& text : texts) {
        for (int columns : {0, 1, 2, 3}) {
            for (int rows : {0, 1, 2, 3}) {
                SCOPED_TRACE(text.substr(0, 20) + " in " + std::to_string(columns) + " columns, " +
                             std::to_string(rows) + " rows");
                const std::vector<std::string> lines = LinesOf(FitMessageBox(text, columns, rows));
                // A box holds a line at least, and a line a character.
                EXPECT_LE(lines.size(), static_cast<size_t>(std::max(rows, 1)));
                for (const std::string& line : lines) {
                    EXPECT_FALSE(line.empty());
                    if (line != WIDE) {
                        EXPECT_LE(DisplayColumns(line), std::max(columns, 1)) << line;
                    }
                    EXPECT_TRUE(Utf8(line)) << line;
                }
            }
        }
    }
    // What fits is only wrapped; what does not keeps its start and its end.
    EXPECT_EQ(FitMessageBox("abcdef", 2, 3), "ab\ncd\nef");
    EXPECT_EQ(FitMessageBox("abcdefgh", 2, 3), "ab\n..\n.h");
    EXPECT_EQ(FitMessageBox("one two three", 3, 1), "...");
    EXPECT_EQ(FitMessageBox("one two three", 5, 1), "on...");
    EXPECT_EQ(FitMessageBox("one two three", 5, 2), "one\n...");
}

// How tall the video library's X11 box is with `lines` lines of text and one button (its own
// layout, SDL 2.26): a line is 2 pixels taller than the font's, the first line's baseline two
// lines down, the button a line below the last and as tall as two of its text's lines, with one
// above and one below it; never less than 100 pixels.
int X11BoxHeight(int lines, const MessageBoxMetrics& font) {
    const int line = font.lineHeight + 2;
    return std::max(100, (lines + 2) * line + 4 * font.buttonTextHeight);
}

TEST(MessageBoxText, ABoxHoldsAsManyLinesAsTheScreenHasRoomFor) {
    struct Case {
        const char* what;
        MessageBoxMetrics font;
        int height, rows;
    };
    const Case cases[] = {
        // A box of 10 lines is 232 pixels tall.
        {"the X core font of a bare X server on 320x240", FIXED_13, 240, 10},
        {"the same on 640x480", FIXED_13, 480, 26},
        {"a text with ideographs, whose font is taller", {16, 13, 0}, 480, 21},
        {"a 100-dpi font on 1024x768", {17, 17, 0}, 768, 34},
        {"a window manager's frame of 30 pixels on 320x240", {13, 13, 30}, 240, 8},
        {"a screen that holds fewer than 5: 5 all the same", FIXED_13, 100, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int rows = MessageBoxRows(c.height, c.font);
        EXPECT_EQ(rows, c.rows);
        // Every line that fits, and no more.
        if (rows > 5) {
            EXPECT_LE(X11BoxHeight(rows, c.font) + c.font.frame, c.height);
        }
        EXPECT_GT(X11BoxHeight(rows + 1, c.font) + c.font.frame, c.height);
    }
    EXPECT_EQ(MessageBoxRows(0, FIXED_13), MessageBoxRows(600, FIXED_13)); // no height known
    // A box whose font the game cannot measure: lines of about 16 pixels, with about 130 pixels of
    // title, margins and button.
    for (int height : {480, 600, 768, 1080}) {
        SCOPED_TRACE(height);
        EXPECT_LE(MessageBoxRows(height, {}) * 16 + 130, height);
        EXPECT_GT((MessageBoxRows(height, {}) + 1) * 16 + 130, height);
    }
    EXPECT_EQ(MessageBoxRows(100, {}), 5);
}

} // namespace
} // namespace vsm
