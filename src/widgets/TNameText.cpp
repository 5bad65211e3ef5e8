// TNameText: a player's name with its capitals drawn as larger small letters.
#include "widgets/TNameText.h"

#include "platform/Utf8.h"

namespace vsm {

namespace {

// The letter a character is drawn with, and at what scale.
struct Glyph {
    LetterPtr letter;
    float scale = 1.0f;
};

Glyph GlyphOf(TFont& font, uint32_t code) {
    Glyph g;
    if (code >= 'A' && code <= 'Z') {
        code = code - 'A' + 'a';
        g.scale = NAME_CAPITAL_SCALE;
    }
    std::string character;
    AppendUtf8(character, code);
    g.letter = font.GetLetter(character);
    return g;
}

} // namespace

float TNameText::Width() {
    auto bitmapFont = font.As<TFont>();
    if (!bitmapFont) return TText::Width();
    float width = 0.0f;
    for (uint32_t code : DecodeUtf8(text)) {
        const Glyph g = GlyphOf(*bitmapFont, code);
        if (g.letter && g.letter->dim) width += g.letter->dim->width * g.scale;
    }
    return width;
}

int TNameText::Draw() {
    auto bitmapFont = font.As<TFont>();
    if (!bitmapFont) return TText::Draw();
    if (!visible || !dim) return 0;
    const float baseline = bitmapFont->Size * NAME_BASELINE;
    int pen = 0;
    for (uint32_t code : DecodeUtf8(text)) {
        const Glyph g = GlyphOf(*bitmapFont, code);
        if (!g.letter || !g.letter->dim) continue;
        g.letter->alpha = alpha;
        g.letter->dim->scalex = dim->scalex * g.scale;
        g.letter->dim->scaley = dim->scaley * g.scale;
        // The letter's corner goes where it should be drawn: a letter's dim scales about its
        // middle, so its place is set and then moved by what that scaling moves.
        const float left = dim->Left() + static_cast<float>(pen);
        // Scaled about the line the letters stand on, so a capital rests on it too.
        const float top = dim->Top() + baseline * dim->scaley * (1.0f - g.scale);
        g.letter->dim->x = left;
        g.letter->dim->y = top;
        g.letter->dim->x += left - g.letter->dim->Left();
        g.letter->dim->y += top - g.letter->dim->Top();
        g.letter->Draw();
        // Whole pixels, as TText advances, so that a name without capitals looks the same.
        pen = static_cast<int>(static_cast<float>(pen) + g.letter->dim->width * g.scale);
    }
    return 0;
}

TextPtr CreateNameText(const std::string& name, const DimPtr& dim, const BitmapFontPtr& font) {
    auto t = std::make_shared<TNameText>();
    t->text = name;
    t->dim = dim;
    t->font = font;
    t->alpha = 1.0f;
    if (dim) {
        dim->origin = 0;
        dim->xoffset = 0;
        dim->yoffset = 0;
    }
    return t;
}

} // namespace vsm
