// MessageBoxText: the text of a message box broken into lines that fit the screen. The video
// library's boxes break lines only where the text does, and are as wide as its longest line and
// as tall as all its lines: a message naming a long path would run off a small screen on both
// sides, or push the box's button below the screen's bottom.
#pragma once

#include <string>

namespace vsm {

// How many columns a line of a box may take on a display whose usable area is `width` pixels
// wide (none known: as on an 800-pixel one). A character takes a column and a wide one (Chinese,
// Japanese, Korean) two; an accent written apart from its letter is drawn beside it, a column of
// its own. The boxes' X core fonts are up to 9 pixels a character and 18 a wide one, and the box
// adds about 60 pixels around its text; lines are kept to 90 columns even where more would fit,
// to be read at a glance.
int MessageBoxColumns(int width);

// The pixels a box's height is made of, measured where the box is drawn in a font the game can
// measure (the video library's X11 box): the height of the tallest of its text's lines and of its
// button's text in that font, and the window manager's frame above and below the box (0 where
// there is none). A line height of 0: not measured.
struct MessageBoxMetrics {
    int lineHeight = 0;
    int buttonTextHeight = 0;
    int frame = 0;
};

// How many lines of text a box may hold on a display whose usable area is `height` pixels tall
// (none known: as on a 600-pixel one). Measured, as the video library's X11 box lays itself out:
// as tall as its lines and two more, each line 2 pixels taller than the font's, and four of its
// button text's heights (the button twice that, with that again above and below it), its frame
// counted. Not measured: as a box of 16-pixel lines and 130 pixels of title, margins and button.
// Never fewer than 5.
int MessageBoxRows(int height, const MessageBoxMetrics& metrics);

// `text` with each of its lines wider than `columns` columns (below 1: as 1) broken at spaces,
// and a word wider than a line (a path) broken after one of its slashes, else where it reaches
// the end of the line: never inside a character of several bytes nor between a letter and its
// accent. A character wider than the whole line takes a line of its own. Lines that fit are
// left as they are. Bytes that are not UTF-8 (a file name in another encoding) are each shown as
// U+FFFD, one for a byte that starts no character or for a character cut short, a column each:
// the box would drop them without a trace.
std::string WrapForMessageBox(const std::string& text, int columns);

// `text` wrapped as WrapForMessageBox does, in at most `rows` lines (below 1: as 1): where it
// would take more, the widest words (paths) lose their middle to "..." (their start and their
// end are what tell them apart), the widest first and as little of it as lets the text fit, down
// to a line each; a text still too long keeps its first and last lines around a "..." line, or
// in a single line the start of its first line and "...". On a line narrower than "..." the dots
// are as many as fit.
std::string FitMessageBox(const std::string& text, int columns, int rows);

} // namespace vsm
