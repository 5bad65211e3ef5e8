// MessageBoxText: the text of a message box broken into lines that fit the screen. The video
// library's boxes break lines only where the text does, and are as wide as its longest line: a
// message naming a long path would run off a small screen on both sides, unreadable.
#pragma once

#include <string>

namespace vsm {

// How many characters a line of a box may hold on a display whose usable area is `width` pixels
// wide (none known: as on an 800-pixel one). The boxes' font is about 8 pixels a character and
// the box adds about 60 pixels around its text; lines are kept to 90 characters even where more
// would fit, to be read at a glance.
int MessageBoxColumns(int width);

// `text` with each of its lines longer than `columns` characters broken at spaces, and a word
// longer than a line (a path) broken after one of its slashes, else where it reaches the end of
// the line (never inside a character of several bytes). Lines that fit are left as they are.
std::string WrapForMessageBox(const std::string& text, int columns);

} // namespace vsm
