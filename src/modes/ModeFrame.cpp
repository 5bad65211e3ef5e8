// ModeFrame: the frame pieces shared by the three board-level loops.
#include "modes/ModeFrame.h"

#include "board/TBlocksManager.h"
#include "board/TBoardManager.h"
#include "level/TLevelManager.h"
#include "magic/TRingOfSpells.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "profiles/SaveNotice.h"
#include "profiles/THiscores.h"
#include "profiles/TProfileManager.h"
#include "services/GameFlags.h"
#include "services/TCaptions.h"
#include "services/TCometEmiter.h"
#include "services/TDeltaTime.h"
#include "services/TMouse.h"
#include "services/TSongManager.h"
#include "services/TSoundQ.h"
#include "services/TSpark.h"

namespace vsm {

void StepFrameTimer() {
    deltaTime.Update();
    delta = deltaTime.CurrDelta();
}

void StepGuiAlpha() {
    // From 0 the fade takes 34 frames: 33 steps reach about 0.99 and the next is cut to 1.
    guiAlpha += 0.03f;
    if (guiAlpha > 1.0f) guiAlpha = 1.0f;
}

void DrawFadeOverlay() {
    SetAlpha(1.0f - guiAlpha);
    SetColor(0, 0, 0);
    DrawRect(0, 0, 800, 600);
    SetColor(255, 255, 255);
    SetAlpha(1.0f);
}

void UpdateLevelMusic() {
    if (level.musicStream) level.musicStream->update();
}

void StopMusicAndEnd() {
    if (level.musicStream) {
        level.musicStream->stop();
        level.musicStream->free();
    }
    // Cleared before End, so nothing that runs during the exit finds the freed stream through
    // level.
    level.musicStream = nullptr;
    End();
}

int RotationInput(int& wheelBaseline) {
    int requested = 0;
    // However far the wheel moved, it makes one request: baseline 5 and wheel 2 turn the piece
    // once and set the baseline to 2. While the ring is busy the baseline stays put, so a net
    // wheel move made then counts on the first idle frame.
    if (MouseZ() < wheelBaseline && ringOfSpells.stage == 0) {
        blocks.rotateBlock(1);
        requested = 1;
        wheelBaseline = MouseZ();
    }
    if (MouseZ() > wheelBaseline && ringOfSpells.stage == 0) {
        blocks.rotateBlock(-1);
        requested = 1;
        wheelBaseline = MouseZ();
    }
    // Independent of the wheel, so both in one frame call rotateBlock twice.
    if (mouse.rightHolded != 0 && ringOfSpells.stage == 0) {
        blocks.rotateBlock(1);
        requested = 1;
    }
    return requested;
}

// Must run before board.placeBlock, as the loops do, so that the piece is placed in its target
// direction.
void FinishTurnForPlacement() {
    // The piece lands where the player sees it heading; a turn back to direction 0 is a turn
    // like any other.
    if (blocks.newDir != blocks.direction) blocks.direction = blocks.newDir;
}

int PointerOnBoardSide() {
    // Only x is tested: offset 240 and tile size 32 put the line at 208, and 209 is the first
    // whole pixel that counts.
    return mouse.x > board.offsetX - board.tileSize ? 1 : 0;
}

void DrawPlayPointer() {
    // Over the board with no spell being aimed, neither cursor is drawn here.
    if (board.MouseOnBoard() == 0 || ringOfSpells.stage == 1) mouse.Draw(1.0f, 1.0f);
    if (ringOfSpells.stage == 1) ringOfSpells.DrawCursor();
}

void ClearEffectsForTitle() {
    comet.entities.Clear();
    TCaptions::destroyAll();
    TSpark::destroyAll();
    soundQueue.Clear();
}

std::string PlayerName() {
    // With no profile selected, BookHiscore still books the result, under an empty name.
    return profile.selectedProfile ? profile.selectedProfile->name : std::string();
}

void BookHiscore(int score, int typeID, const std::string& helpVar) {
    if (score <= 0) return;
    TellIfHiscoresNotSaved(hiscore.add(PlayerName(), score, 0, typeID, CurrentDate(), helpVar));
}

} // namespace vsm
