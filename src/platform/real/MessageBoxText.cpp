// MessageBoxText: a message box's text broken into lines that fit the screen it is shown on.
#include "MessageBoxText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vsm {

namespace {

// The X core fonts the boxes are drawn in are 6 to 9 pixels a character, and 12 to 18 for a wide
// one (Chinese, Japanese, Korean): a column of 9 pixels holds either kind, a wide one in two.
constexpr int COLUMN_WIDTH = 9;
constexpr int BOX_MARGINS = 60;
constexpr int MOST_COLUMNS = 90;
constexpr int FEWEST_COLUMNS = 20;
// A box whose font the game cannot measure (another window system's) is taken to have lines of 16
// pixels and 130 more of title bar, margins and button.
constexpr int GUESSED_LINE_HEIGHT = 16;
constexpr int GUESSED_CHROME = 130;
constexpr int FEWEST_ROWS = 5;
const std::string ELLIPSIS = "...";

const std::string REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD

// The character that starts at byte `at` of `s`: its code point and how many bytes it takes.
// Where the bytes are not UTF-8, `valid` is false and `bytes` covers what is shown as one U+FFFD:
// a byte that starts no character, or as much of a character as is there before it is cut short
// (Unicode's practice, so that a character that follows is never taken into it).
struct Decoded {
    char32_t c;
    size_t bytes;
    bool valid;
};

Decoded DecodeAt(const std::string& s, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) return {first, 1, true};
    // The bytes the sequence takes, and where its second byte must lie: outside, the sequence
    // would spell a code point a shorter one spells, a surrogate, or one past U+10FFFF.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }
    char32_t c = first & (0x7F >> length);
    for (size_t i = 1; i < length; i++) {
        if (at + i >= s.size() || byte(at + i) < low || byte(at + i) > high) return {0xFFFD, i, false};
        c = (c << 6) | (byte(at + i) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {c, length, true};
}

// `s` with what is not UTF-8 in it shown as U+FFFD: the box's Xlib drops such bytes without a
// trace, and a player reading the path would not know a character is missing.
std::string Displayable(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t at = 0; at < s.size();) {
        const Decoded d = DecodeAt(s, at);
        if (d.valid)
            out.append(s, at, d.bytes);
        else
            out += REPLACEMENT;
        at += d.bytes;
    }
    return out;
}

// Accents written apart from their letter. The boxes' core fonts draw them beside it, a column
// of their own, but a line must not part them from it.
bool Mark(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// The characters a font draws two columns wide: Hangul, the CJK ideographs, kana and their
// punctuation, full-width forms, and the pictographs.
bool Wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
           (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Where each character of `s` ends, a letter taken with the accents written after it, and how
// many columns it takes: a line is only ever broken between two of them.
struct Cell {
    size_t end;
    size_t columns;
};

std::vector<Cell> Cells(const std::string& s) {
    std::vector<Cell> cells;
    for (size_t at = 0; at < s.size();) {
        const Decoded d = DecodeAt(s, at);
        const char32_t c = d.c;
        at += d.bytes;
        const size_t columns = Wide(c) ? 2 : 1;
        if (Mark(c) && !cells.empty()) {
            cells.back().end = at;
            cells.back().columns += columns;
            continue;
        }
        cells.push_back({at, columns});
    }
    return cells;
}

// Display columns, not bytes nor characters.
size_t Columns(const std::string& s) {
    size_t columns = 0;
    for (const Cell& cell : Cells(s))
        columns += cell.columns;
    return columns;
}

// The byte where the start of `s` that takes at most `columns` ends. `atLeastOne`: the first
// character even when it alone is wider, so that a line too narrow for it still moves on.
size_t HeadBytes(const std::string& s, size_t columns, bool atLeastOne) {
    size_t taken = 0, end = 0;
    for (const Cell& cell : Cells(s)) {
        if (taken + cell.columns > columns && !(atLeastOne && end == 0)) break;
        taken += cell.columns;
        end = cell.end;
    }
    return end;
}

// The byte where the end of `s` that takes at most `columns` starts.
size_t TailStart(const std::string& s, size_t columns) {
    const std::vector<Cell> cells = Cells(s);
    size_t taken = 0, start = s.size();
    for (size_t i = cells.size(); i-- > 0;) {
        if (taken + cells[i].columns > columns) break;
        taken += cells[i].columns;
        start = i > 0 ? cells[i - 1].end : 0;
    }
    return start;
}

// A word wider than a line, in pieces of at most `columns`: each ends after the last slash that
// keeps it within the line, or at the line's end where the piece has no slash.
std::vector<std::string> Pieces(std::string word, size_t columns) {
    std::vector<std::string> pieces;
    while (Columns(word) > columns) {
        const size_t room = HeadBytes(word, columns, true);
        if (room >= word.size()) break; // one character wider than the line
        const size_t slash = word.rfind('/', room - 1);
        const size_t cut = slash != std::string::npos && slash > 0 ? slash + 1 : room;
        pieces.push_back(word.substr(0, cut));
        word.erase(0, cut);
    }
    pieces.push_back(word);
    return pieces;
}

void WrapLine(const std::string& line, size_t columns, std::string& out) {
    if (Columns(line) <= columns) {
        out += line;
        return;
    }
    std::string current;
    auto endLine = [&] {
        out += current;
        out += '\n';
        current.clear();
    };
    size_t from = 0;
    while (from <= line.size()) {
        size_t space = line.find(' ', from);
        if (space == std::string::npos) space = line.size();
        const std::string word = line.substr(from, space - from);
        from = space + 1;
        if (word.empty()) continue;
        if (!current.empty() && Columns(current) + 1 + Columns(word) <= columns) {
            current += ' ';
            current += word;
            continue;
        }
        if (!current.empty()) endLine();
        const std::vector<std::string> pieces = Pieces(word, columns);
        for (size_t i = 0; i + 1 < pieces.size(); i++) {
            current = pieces[i];
            endLine();
        }
        current = pieces.back();
    }
    out += current;
}

size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// The widest word of `text` (between spaces and line breaks): its first byte and its length in
// bytes; {0, 0} when there is none.
std::pair<size_t, size_t> WidestWord(const std::string& text) {
    std::pair<size_t, size_t> widest{0, 0};
    size_t widestColumns = 0;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find_first_of(" \n", from);
        if (end == std::string::npos) end = text.size();
        const size_t columns = Columns(text.substr(from, end - from));
        if (columns > widestColumns) {
            widest = {from, end - from};
            widestColumns = columns;
        }
        from = end + 1;
    }
    return widest;
}

// `word` in at most `keep` columns: its start, "...", its end.
std::string Elide(const std::string& word, size_t keep) {
    const size_t dots = Columns(ELLIPSIS);
    if (Columns(word) <= keep || keep <= dots) return word;
    const size_t head = (keep - dots + 1) / 2;
    const size_t tail = keep - dots - head;
    return word.substr(0, HeadBytes(word, head, false)) + ELLIPSIS + word.substr(TailStart(word, tail));
}

// WrapForMessageBox for a text that is UTF-8 throughout.
std::string Wrap(const std::string& text, int columns) {
    const size_t most = static_cast<size_t>(std::max(columns, 1));
    std::string out;
    size_t from = 0;
    while (true) {
        const size_t end = text.find('\n', from);
        WrapLine(text.substr(from, end == std::string::npos ? std::string::npos : end - from), most, out);
        if (end == std::string::npos) break;
        out += '\n';
        from = end + 1;
    }
    return out;
}

} // namespace

int MessageBoxColumns(int width) {
    if (width <= 0) width = 800;
    return std::clamp((width - BOX_MARGINS) / COLUMN_WIDTH, FEWEST_COLUMNS, MOST_COLUMNS);
}

int MessageBoxRows(int height, const MessageBoxMetrics& metrics) {
    if (height <= 0) height = 600;
    if (metrics.lineHeight <= 0)
        return std::max((height - GUESSED_CHROME) / GUESSED_LINE_HEIGHT, FEWEST_ROWS);
    // The X11 box is as tall as its lines and two more (a line 2 pixels taller than its font's),
    // and four of its button text's heights: the button is twice that, with that again above and
    // below it.
    const int line = metrics.lineHeight + 2;
    const int room = height - std::max(metrics.frame, 0) - 4 * std::max(metrics.buttonTextHeight, 0);
    return std::max(room / line - 2, FEWEST_ROWS);
}

std::string WrapForMessageBox(const std::string& text, int columns) {
    return Wrap(Displayable(text), columns);
}

std::string FitMessageBox(const std::string& text, int columns, int rows) {
    const size_t most = static_cast<size_t>(std::max(rows, 1));
    const size_t width = static_cast<size_t>(std::max(columns, 1));
    std::string shown = Displayable(text);
    std::string wrapped = Wrap(shown, columns);
    // Each turn keeps as much of the widest word as lets the text fit, found by halving, or a
    // line of it where none does; then the next widest is taken.
    while (Lines(wrapped) > most) {
        const auto [at, bytes] = WidestWord(shown);
        const std::string word = shown.substr(at, bytes);
        const size_t wide = Columns(word);
        if (wide <= width) break;
        const auto fits = [&, at = at, bytes = bytes](size_t keep) {
            std::string tried = shown;
            tried.replace(at, bytes, Elide(word, keep));
            return Lines(Wrap(tried, columns)) <= most;
        };
        // Fewer columns than the dots and a character more would leave the word as it is.
        size_t keep = std::max(width, Columns(ELLIPSIS) + 1);
        if (keep < wide && fits(keep)) {
            for (size_t tooMany = wide; tooMany - keep > 1;) {
                const size_t middle = keep + (tooMany - keep) / 2;
                if (fits(middle))
                    keep = middle;
                else
                    tooMany = middle;
            }
        }
        const std::string elided = Elide(word, keep);
        // A line too narrow to hold a start, "..." and an end: the lines themselves are cut below.
        if (Columns(elided) >= wide) break;
        shown.replace(at, bytes, elided);
        wrapped = Wrap(shown, columns);
    }
    if (Lines(wrapped) <= most) return wrapped;
    std::vector<std::string> lines;
    for (size_t from = 0;;) {
        const size_t end = wrapped.find('\n', from);
        lines.push_back(wrapped.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    const std::string dots = ELLIPSIS.substr(0, std::min(width, ELLIPSIS.size()));
    // A single line: the start of the first, "..." at its end.
    if (most == 1) {
        const size_t room = width > dots.size() ? width - dots.size() : 0;
        return lines[0].substr(0, HeadBytes(lines[0], room, false)) + dots;
    }
    const size_t last = (most - 1) / 2, first = most - 1 - last;
    std::string out;
    for (size_t i = 0; i < first; i++)
        out += lines[i] + '\n';
    out += dots;
    for (size_t i = lines.size() - last; i < lines.size(); i++)
        out += '\n' + lines[i];
    return out;
}

} // namespace vsm
