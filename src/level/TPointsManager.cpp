// TPointsManager: the score of the running game and the score panel with its menu and help buttons.
#include "level/TPointsManager.h"

#include "level/LevelText.h"
#include "level/TLevelSequencer.h"
#include "level/TTimeManager.h"
#include "services/TMouse.h"
#include "services/Paths.h"
#include "widgets/TContainer.h"

#include <climits>
#include <string>

namespace vsm {

// Keeps the score and draws the panel that shows it. Points of the running level gather in actual
// through add, and Draw shows them together with total as one padded number. The panel stands at
// its own x and y, but the two buttons follow the position of timeManager, both when drawn and
// when tested for the pointer. loadGfx has to run before the first Draw, since it fills the
// images. The width tables give the step from digit to digit, which can be less than the width of
// the frame.
int cyfry1Width[10] = {12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
int levelFontWidth[10] = {12, 7, 12, 12, 12, 12, 12, 12, 12, 12};
int cyfry4Width[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

TPointsManager points;

int TPointsManager::loadGfx() {
    cyfry = LoadLevelAnimImage(bDir + "gfx/fonts/cyfry1.png", 16, 24, 10);
    cyfry2 = LoadLevelAnimImage(bDir + "gfx/fonts/cyfry2.png", 32, 32, 10);
    cyfry4 = LoadLevelAnimImage(bDir + "gfx/fonts/punkty.png", 14, 20, 10);
    levelFont = LoadLevelAnimImage(bDir + "gfx/fonts/level.png", 16, 21, 10);
    menuWndImg = LoadLevelImage(bDir + "gfx/gui/decha.png");
    menuOutImg = LoadLevelImage(bDir + "gfx/gui/menuS1.png");
    menuOverImg = LoadLevelImage(bDir + "gfx/gui/menuS2.png");
    zapOutImg = LoadLevelImage(bDir + "gfx/gui/menu-zap01.png");
    zapOverImg = LoadLevelImage(bDir + "gfx/gui/menu-zap02.png");
    return 0;
}

// The borders belong to the button: with the clock at (100, 50) it covers x 130 to 194 and y 38 to
// 58.
int TPointsManager::OnMenuButton(int px, int py) const {
    const int cx = timeManager.x;
    const int cy = timeManager.y;
    return px >= cx + 30 && px <= cx + 94 && py >= cy - 12 && py <= cy + 8 ? 1 : 0;
}

// Starts one pixel to the right of the menu button's last column, so a point can't lie on both.
int TPointsManager::OnHelpButton(int px, int py) const {
    const int cx = timeManager.x;
    const int cy = timeManager.y;
    return px >= cx + 95 && px <= cx + 110 && py >= cy && py <= cy + 25 ? 1 : 0;
}

int TPointsManager::Draw(int) {
    const int cx = timeManager.x;
    const int cy = timeManager.y;
    SetBlend(ALPHABLEND);
    SetTransform(0, 1, 1);
    SetAlpha(1);
    // Read afresh on each draw, before the button images are chosen, so the look fits the pointer
    // of this frame.
    menuOver = OnMenuButton(mouse.x, mouse.y);
    zapOver = OnHelpButton(mouse.x, mouse.y);

    const ImagePtr rope = data.GetImage(5000);
    // The ropes are drawn before the board image, so it covers their ends where they overlap.
    DrawImage(rope, x + 36, y + 85);
    DrawImage(rope, x + 92, y + 85);
    DrawImage(menuWndImg, x + 4, y + 116);

    // The level number uses the platform's own font; the screen's font comes back afterwards.
    const FontPtr screenFont = GetImageFont();
    SetImageFont(nullptr);
    const std::string number = std::to_string(sequencer.seqNo);
    // Half the text width, so that the number is centred on x + 72 whatever its number of digits.
    const int w = TextWidth(number) / 2;
    SetAlpha(0.2f);
    SetColor(41, 34, 27);
    // Four faint copies, each one pixel off diagonally, give the darker number drawn over them a
    // soft edge.
    DrawText(number, x + 71 - w, y + 220);
    DrawText(number, x + 73 - w, y + 222);
    DrawText(number, x + 73 - w, y + 220);
    DrawText(number, x + 71 - w, y + 222);
    SetAlpha(0.8f);
    SetColor(21, 14, 7);
    DrawText(number, x + 72 - w, y + 221);
    SetImageFont(screenFont);
    SetAlpha(1);
    SetColor(255, 255, 255);

    DrawImage(menuOver ? menuOverImg : menuOutImg, cx + 32, cy - 12);
    DrawImage(zapOver ? zapOverImg : zapOutImg, cx + 95, cy + 4);
    // Both parts can be near the top of the int range, so they are added in long long and limited
    // before drawing.
    const long long shown = static_cast<long long>(total) + actual;
    _drawNumber(static_cast<int>(shown > INT_MAX   ? INT_MAX
                                 : shown < INT_MIN ? INT_MIN
                                                   : shown),
                7, x + 38, y + 182, 4, 0);
    return 0;
}

int TPointsManager::DrawTimeatack(int) {
    return Draw(0);
}

int TPointsManager::DrawEndless() {
    return Draw(0);
}

// A negative n takes points away; the sum is widened first so that neither end can wrap round.
int TPointsManager::add(int n) {
    const long long sum = static_cast<long long>(actual) + n;
    actual = static_cast<int>(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum);
    return 0;
}

int TPointsManager::_drawNumber(int value, int digits, int px, int py, int style, int centred) {
    std::string text = std::to_string(value);
    // Zeros go in front up to the wanted length: 350 with 7 digits becomes 0000350. A longer
    // number is kept whole, not cut.
    if (digits > 0 && static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    }
    SetColor(255, 255, 255);
    SetAlpha(0.9f);

    ImagePtr image;
    switch (style) {
    case 1:
        image = cyfry;
        break;
    case 2:
        image = levelFont;
        break;
    case 3:
        image = cyfry2;
        break;
    case 4:
        image = cyfry4;
        break;
    default:
        return 0;
    }
    // A minus sign has no digit frame: it takes no room and draws nothing.
    auto advance = [style](char c) {
        if (c < '0' || c > '9') return 0;
        const int d = c - '0';
        switch (style) {
        case 1:
            return cyfry1Width[d];
        case 2:
            return levelFontWidth[d];
        case 3:
            // Less than the 32 pixels of a frame, so neighbouring frames overlap by 11.
            return 21;
        default:
            return cyfry4Width[d];
        }
    };
    // Measures with the same steps that the drawing uses. In style 2 the text 110 is 7 + 7 + 12 =
    // 26 wide, so it starts 13 to the left of px.
    if (centred) {
        int width = 0;
        for (char c : text)
            width += advance(c);
        px -= width / 2;
    }
    int pen = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            DrawImage(image, static_cast<float>(px + pen), static_cast<float>(py), c - '0');
        // The sum of the steps is also the result, so a caller can place something right after the
        // number.
        pen += advance(c);
    }
    return pen;
}

} // namespace vsm
