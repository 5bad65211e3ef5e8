// MessageBoxText: the text of a message box broken into lines that fit the screen. The video
// library's boxes break lines only where the text does, and are as wide as its longest line and
// as tall as all its lines: a message naming a long path would run off a small screen on both
// sides, or push the box's button below the screen's bottom.
#pragma once

#include <string>

namespace vsm {

// How many characters a line of a box may hold on a display whose usable area is `width` pixels
// wide (none known: as on an 800-pixel one). The boxes' font is about 8 pixels a character and
// the box adds about 60 pixels around its text; lines are kept to 90 characters even where more
// would fit, to be read at a glance.
int MessageBoxColumns(int width);

// How many lines of text a box may hold on a display whose usable area is `height` pixels tall
// (none known: as on a 600-pixel one), its title, margins and button counted. Never fewer than 5.
int MessageBoxRows(int height);

// `text` with each of its lines longer than `columns` characters broken at spaces, and a word
// longer than a line (a path) broken after one of its slashes, else where it reaches the end of
// the line (never inside a character of several bytes). Lines that fit are left as they are.
std::string WrapForMessageBox(const std::string& text, int columns);

// `text` wrapped as WrapForMessageBox does, in at most `rows` lines: where it would take more, the
// longest words (paths) lose their middle to "..." (their start and their end are what tell
// them apart), down to a line each; a text still too long keeps its first and last lines
// around a "..." line.
std::string FitMessageBox(const std::string& text, int columns, int rows);

} // namespace vsm
