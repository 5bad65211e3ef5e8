// SaveOnEnd: what is saved as the program ends.
#include "shell/SaveOnEnd.h"

#include "modes/CampaignSave.h"
#include "modes/QuickPlay.h"
#include "platform/Graphics.h"
#include "platform/System.h"
#include "profiles/OptionsDocument.h"
#include "profiles/SaveNotice.h"

namespace vsm {

int saveOnEnd() {
    bool failed = false;
    if (EndingAfterError()) {
        // The error may have stopped the campaign half-way through a change: its last good save
        // stays as it is.
        Print("The game ends on an error: the options are saved, the campaign keeps its last save");
        failed = TellIfOptionsNotSaved(SaveOptionsOnly()) != 0;
    } else {
        // Ended from inside a quick game's frame (the display lost): the game is kept as leaving
        // it would keep it. An end that came through its loop has saved it already.
        failed = SaveQuickGameInPlay() != 0;
        failed = saveOptions() != 0 || failed;
    }
    if (failed) NoteEndSaveFailed();
    ShowMouse();
    return failed ? -1 : 0;
}

} // namespace vsm
