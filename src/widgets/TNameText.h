// TNameText: a player's name in the game's small bitmap font, which has no capitals: a capital
// is drawn as its small letter, larger, standing on the same line, so that "Alice", "ALICE" and
// "alice" look apart.
#pragma once

#include "widgets/TFont.h"
#include "widgets/TText.h"

#include <string>

namespace vsm {

// How much larger a capital is drawn than its small letter: a small letter's body then reaches
// about as high as the font's tall letters.
constexpr float NAME_CAPITAL_SCALE = 1.3f;
// Where the letters of a bitmap font stand, as a part of its Size from the top: the line the
// game's small fonts rest their letters on (row 24 of 30 and of 32; a capital drawn 1.3 times
// as large moves by less than a pixel between the two).
constexpr float NAME_BASELINE = 0.8f;

// A text whose A to Z are drawn as the larger small letters; everything else as TText draws it.
// Other fonts than a TFont are drawn and measured as TText does.
class TNameText : public TText {
  public:
    // Returns the width with each capital's advance at NAME_CAPITAL_SCALE.
    float Width() override;
    // Draws the name at (dim.Left(), dim.Top()) unless hidden; returns 0.
    int Draw() override;
};

// Returns a new visible name text in the font at the rectangle's corner, alpha 1.
TextPtr CreateNameText(const std::string& name, const DimPtr& dim, const BitmapFontPtr& font);

} // namespace vsm
