#include "MessageBoxText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vsm {

namespace {

constexpr int CHARACTER_WIDTH = 8;
constexpr int BOX_MARGINS = 60;
constexpr int MOST_COLUMNS = 90;
constexpr int FEWEST_COLUMNS = 20;
// A line of the boxes' font takes about 16 pixels; the title bar, the margins and the button take
// about 130 more.
constexpr int LINE_HEIGHT = 16;
constexpr int BOX_CHROME = 130;
constexpr int FEWEST_ROWS = 5;
const std::string ELLIPSIS = "...";

// Characters, not bytes: a UTF-8 character counts once.
size_t Characters(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The byte where the first `n` characters of `s` end.
size_t BytesOf(const std::string& s, size_t n) {
    size_t at = 0;
    for (size_t seen = 0; at < s.size(); at++) {
        if ((s[at] & 0xC0) != 0x80 && seen++ == n) break;
    }
    return at;
}

// A word longer than a line, in pieces of at most `columns` characters: each ends after the last
// slash that keeps it within the line, or at the line's end where the piece has no slash.
std::vector<std::string> Pieces(std::string word, size_t columns) {
    std::vector<std::string> pieces;
    while (Characters(word) > columns) {
        const size_t room = BytesOf(word, columns);
        const size_t slash = word.rfind('/', room - 1);
        const size_t cut = slash != std::string::npos && slash > 0 ? slash + 1 : room;
        pieces.push_back(word.substr(0, cut));
        word.erase(0, cut);
    }
    pieces.push_back(word);
    return pieces;
}

void WrapLine(const std::string& line, size_t columns, std::string& out) {
    if (Characters(line) <= columns) {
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
        if (!current.empty() && Characters(current) + 1 + Characters(word) <= columns) {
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

// The longest word of `text` (between spaces and line breaks): its first byte and its length in
// bytes; {0, 0} when there is none.
std::pair<size_t, size_t> LongestWord(const std::string& text) {
    std::pair<size_t, size_t> longest{0, 0};
    size_t longestCharacters = 0;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find_first_of(" \n", from);
        if (end == std::string::npos) end = text.size();
        const size_t characters = Characters(text.substr(from, end - from));
        if (characters > longestCharacters) {
            longest = {from, end - from};
            longestCharacters = characters;
        }
        from = end + 1;
    }
    return longest;
}

// `word` in `keep` characters: its start, "...", its end.
std::string Elide(const std::string& word, size_t keep) {
    const size_t total = Characters(word);
    const size_t dots = Characters(ELLIPSIS);
    if (total <= keep || keep <= dots) return word;
    const size_t head = (keep - dots + 1) / 2;
    const size_t tail = keep - dots - head;
    return word.substr(0, BytesOf(word, head)) + ELLIPSIS + word.substr(BytesOf(word, total - tail));
}

} // namespace

int MessageBoxColumns(int width) {
    if (width <= 0) width = 800;
    return std::clamp((width - BOX_MARGINS) / CHARACTER_WIDTH, FEWEST_COLUMNS, MOST_COLUMNS);
}

int MessageBoxRows(int height) {
    if (height <= 0) height = 600;
    return std::max((height - BOX_CHROME) / LINE_HEIGHT, FEWEST_ROWS);
}

std::string WrapForMessageBox(const std::string& text, int columns) {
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

std::string FitMessageBox(const std::string& text, int columns, int rows) {
    const size_t most = static_cast<size_t>(std::max(rows, 3));
    const size_t width = static_cast<size_t>(std::max(columns, 1));
    std::string shown = text;
    std::string wrapped = WrapForMessageBox(shown, columns);
    // Each turn takes from the longest word about the lines too many, so a few turns do.
    while (Lines(wrapped) > most) {
        const auto [at, bytes] = LongestWord(shown);
        const std::string word = shown.substr(at, bytes);
        const size_t length = Characters(word);
        if (length <= width) break;
        const size_t excess = (Lines(wrapped) - most) * width;
        const size_t keep = length > excess + width ? length - excess : width;
        shown.replace(at, bytes, Elide(word, keep));
        wrapped = WrapForMessageBox(shown, columns);
    }
    if (Lines(wrapped) <= most) return wrapped;
    std::vector<std::string> lines;
    for (size_t from = 0;;) {
        const size_t end = wrapped.find('\n', from);
        lines.push_back(wrapped.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    const size_t last = (most - 1) / 2, first = most - 1 - last;
    std::string out;
    for (size_t i = 0; i < first; i++)
        out += lines[i] + '\n';
    out += ELLIPSIS;
    for (size_t i = lines.size() - last; i < lines.size(); i++)
        out += '\n' + lines[i];
    return out;
}

} // namespace vsm
