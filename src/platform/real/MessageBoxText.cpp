#include "MessageBoxText.h"

#include <algorithm>
#include <vector>

namespace vsm {

namespace {

constexpr int CHARACTER_WIDTH = 8;
constexpr int BOX_MARGINS = 60;
constexpr int MOST_COLUMNS = 90;
constexpr int FEWEST_COLUMNS = 20;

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

} // namespace

int MessageBoxColumns(int width) {
    if (width <= 0) width = 800;
    return std::clamp((width - BOX_MARGINS) / CHARACTER_WIDTH, FEWEST_COLUMNS, MOST_COLUMNS);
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

} // namespace vsm
