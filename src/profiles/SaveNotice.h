// SaveNotice: tells the player on the screen that the game could not write their progress, their
// options or the hiscore table: once for each place and cause, until a save there works again.
#pragma once

#include <string>

namespace vsm {

// Each Tell… takes what its save returned: 0 when saved, else why not (the TSC_SAVE_… codes of
// data/TTSCFile.h or HISCORES_NOT_READ; any other non-zero value counts as the folder refusing: a
// save refused for want of a file descriptor is TSC_SAVE_TOO_MANY_FILES, and says so).
// A failure is shown in one message box that says what was not saved, where and why, unless the
// player was already told of that cause there (the folder, for a refusal; the file, for any
// other cause) and no save there has worked since. When a folder refused, the other folder the
// game saves in is checked too (CanSaveIn), and the same box says when nothing can be saved there
// either: one full disk is told once. Each returns -1 when the save failed, else 0.

// The selected player's profile, in the profiles folder.
int TellIfProgressNotSaved(int result);
// The options document, in the per-user data folder.
int TellIfOptionsNotSaved(int result);
// The hiscore table, in the per-user data folder.
int TellIfHiscoresNotSaved(int result);
// The profile and the options document saved together (leaving play, the end of the program):
// one box for both.
int TellIfNotSaved(int progressResult, int optionsResult);

// A bool says nothing of why a save failed: pass the save's own result.
int TellIfProgressNotSaved(bool) = delete;
int TellIfOptionsNotSaved(bool) = delete;
int TellIfHiscoresNotSaved(bool) = delete;
int TellIfNotSaved(bool, bool) = delete;

// Checks at start-up whether saves can be written in the profiles folder and the data folder
// (CanSaveIn). Those that cannot are named in one message box, which says that the game can be
// played but what it would keep there is not kept, and they count as told: later refusals there
// stay silent until a save there works. A folder already told of is not checked again. Returns
// how many folders cannot be written.
int TellIfFoldersCannotBeSaved(const std::string& profilesFolder, const std::string& dataFolder);

// Counts the folder as told that nothing can be saved there (for a message of the caller's own).
void NoteFolderRefusalTold(const std::string& folder);

// Forgets every failure told, so that the next one is told again: for a game rebuilt from scratch.
void ResetSaveNotices();

} // namespace vsm
