// CampaignSave: the options document and the campaign in progress, saved together.
#include "modes/CampaignSave.h"

#include "profiles/OptionsDocument.h"
#include "profiles/SaveNotice.h"
#include "profiles/SavedBoard.h"
#include "profiles/SavedCampaign.h"
#include "profiles/TProfileManager.h"
#include "puzzle/PuzzleSave.h"
#include "services/GameFlags.h"

namespace vsm {

int saveOptions() {
    const int optionsSaved = SaveOptionsOnly();
    if (saveToProfile == 0) return TellIfOptionsNotSaved(optionsSaved);
    // Every part waits for the one write of the profile document at the end.
    saveBoard(QUEST_SLOT, 0);
    SaveLastBlock(QUEST_SLOT, 0);
    SavePuzzles(0);
    SaveProfile(0);
    SaveSpells(QUEST_SLOT, 0);
    SaveLevelStats(0);
    SaveMagicSphere(0);
    return TellIfNotSaved(profile.SaveProfile(), optionsSaved);
}

} // namespace vsm
