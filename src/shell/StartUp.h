// StartUp: the first half of the program: every manager created, the data checked, the per-user
// folders, profiles, hiscores, options and display opened, and every shared asset loaded behind
// the loading screen and its splash pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vsm {

// The product's name, shown by the window.
extern const char* const GAME_TITLE;
// The file in the per-user folder that a running copy of the game keeps locked.
extern const char* const USER_FOLDER_LOCK;
// The window's icon in the resources folder.
extern const char* const WINDOW_ICON;
// What the player is told when memory runs out behind the loading screen.
extern const char* const OUT_OF_MEMORY_WHILE_LOADING;

// The descriptors the game must find free beside the standard three as it starts. A song's file is
// open only while a voice plays it, at most MOST_SONG_FILES (4) at once (audio/SongFiles.h), so
// what the game holds no longer grows with the songs a run plays. Measured on a virtual display by
// its descriptors sampled every 5 ms over the title, a level on the player's own song and an
// endless game: at most 6 beside the standard three, the song playing and the next one looked over
// among them (16 before, with every song the game had loaded open). Its make-up, at its busiest:
// the songs' files 5 (the 4 voices may hold, and the one file the frame loop reads at a time: a
// song looked over, a picture, a save), the sound server's client 5 (a pipe's two ends, two event
// descriptors and its socket, seen with a server playing: at most 10 then beside the standard three
// over the same play), the display's two connections and the folder's lock 3, a message box's
// pipe 2 (its own process inherits these and takes no number above them) and the graphics driver's
// shader cache 1. That is 16; 3 more are room for what a desktop adds and the virtual display had
// not (a graphics card's device node, an input method's connection): a hard limit of 22 starts.
constexpr uint64_t DESCRIPTORS_NEEDED = 19;

// Runs start-up once, in order, up to the point where the title screen takes over: checks that
// enough descriptors are free (TellTooFewDescriptors), checks the resources (TellBrokenResources), assembles
// the game, checks the five data archives (a message box naming the broken ones, then the end with exit code
// 1), gives the window its icon (one printed line when it cannot be loaded), makes the per-user folders,
// tells when nothing can be saved in them, opens the profile store and the hiscore table, loads the options
// (selecting the last player), opens the display and hides the system pointer, runs the loading screen and
// the splash pictures (memory running out there is told in a message box, OUT_OF_MEMORY_WHILE_LOADING),
// starts the frame timer, loads the selected player's game state and, last, registers the exit hook
// (saveOnEnd). A failure that stops the game ends the program (ProgramEnd) with a non-zero exit code, and
// since the hook is not registered yet, without writing any of the player's files.
void StartUp();

// The message for the archives CheckLPFiles found broken: "Files corrupted" and the paths of
// those that lack their marker, each on a line of its own, then each that cannot be read with
// the system's reason ("<path> cannot be read: Permission denied"), then
// ".BCA ArchiveFile not Found: " and the path of each that is missing.
std::string BrokenArchivesMessage(const std::vector<std::string>& broken);

// Counts the descriptors free below the limit on open files (FreeDescriptors; main has raised its
// soft limit as far as the hard one lets it). When fewer than DESCRIPTORS_NEEDED are, one message
// box says what the game needs, what the limit leaves it, and the limit that would do, and the
// program ends
// (ProgramEnd, exit code 1) before any of the player's files is read or written: the game would
// otherwise fail to load its own files one after another, and its saves and its boxes, which take
// descriptors too, could not be told. A limit that cannot be read is let pass.
void TellTooFewDescriptors();

// Looks for the resources (LookForOwnResources) and checks them against their manifest
// (CheckResources). When none are found, or a file they list is missing or cannot be read, one
// message box says so, naming where it looked, and the program ends (ProgramEnd, exit code 1)
// before anything is loaded.
void TellBrokenResources();

// Tells the player, in a message box, which per-user folder GetDataFolders could not make: without
// the folder itself or its "profiles" the program ends (ProgramEnd, exit code 1); without "data"
// the game goes on, saying that options and hiscores will not be saved.
void TellUnmadeFolders();

// Locks the per-user folder for this process (its USER_FOLDER_LOCK file) until it ends and
// returns true. When another running copy holds it, says so in a message box and ends the program
// (ProgramEnd, exit code 1) before anything is read or saved; a lock that cannot be taken at all
// is let pass with one printed line, and false is returned.
bool HoldUserFolder();

// Deletes what the game's own saves, profile creations and save checks cut short left in the
// per-user folder's "data" (temporary files of "options.tsc" and "hiscores.dat") and "profiles"
// (TProfile::IsStaleTempName), and nothing else; nothing without a per-user folder. Start-up
// runs it only while it holds the folder's lock.
void RemoveStaleTemporaryFiles();

// A seed for the game's generator from the wall clock, so that two runs differ (the platform's
// millisecond clock starts near zero at every run).
uint32_t WallClockSeed();

// The seed start-up gives the generator: the decimal number `chosen` holds (the value of VSM_SEED,
// by which a test replays a game; null when it is unset), else WallClockSeed(). A value that is
// not a number from 0 to 4294967295 is told in one printed line and the clock's seed is used; an
// empty one counts as unset.
uint32_t ChooseSeed(const char* chosen);

} // namespace vsm
