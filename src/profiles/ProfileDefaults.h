// ProfileDefaults: a new player's profile with the default of every key, and the clearing of the
// selected profile for a new campaign.
#pragma once

#include <string>

namespace vsm {

// CreateNewProfile's answer when the profile with its defaults would be larger than the system
// lets the game write (a file-size limit).
constexpr int PROFILE_OVER_FILE_SIZE_LIMIT = -3;

// Creates the player's profile through the store, selects it and writes its defaults in one
// write. Returns 1 when done; -1 when the name is taken (listed, or any file of that name), 0 when
// it is refused, PROFILE_OVER_FILE_SIZE_LIMIT when the defaults' write met a file-size limit,
// PROFILE_TOO_MANY_FILES when the profile or its defaults found no descriptor left to be written
// with and PROFILE_NOT_WRITTEN when they could not be written otherwise. In those
// cases no other profile's file was changed, the half-made profile is taken away again and the
// current player is the one before (none, when there was none).
int CreateNewProfile(const std::string& name);
// Empties the selected profile's saved board, held piece, bonus tokens, level statistics, clock,
// sphere and puzzle and zeroes its score; with full also puts the campaign at the sequence's first
// level, marks it new (-3) and stores the chosen difficulty. One write. Returns 0, or the cause
// (TSC_SAVE_…) when it was not saved; does nothing without a selected profile.
int ClearProfile(int full);

} // namespace vsm
