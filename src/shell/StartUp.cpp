// StartUp: bringing the program up, step by step.
#include "shell/StartUp.h"

#include "data/BBArchive.h"
#include "data/DataFolders.h"
#include "platform/Audio.h"
#include "platform/DescriptorLimit.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "profiles/OptionsDocument.h"
#include "profiles/SaveNotice.h"
#include "profiles/SavedCampaign.h"
#include "profiles/THiscores.h"
#include "profiles/TProfile.h"
#include "profiles/TProfileManager.h"
#include "services/GraphicsMode.h"
#include "services/OptionsSeam.h"
#include "services/Paths.h"
#include "services/ResourceManifest.h"
#include "services/TDeltaTime.h"
#include "services/TMouse.h"
#include "shell/AssembleGame.h"
#include "shell/SaveOnEnd.h"
#include "shell/TLoading.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace vsm {

const char* const GAME_TITLE = "Vessamoor";
const char* const USER_FOLDER_LOCK = ".lock";
const char* const WINDOW_ICON = "gfx/window-icon.png";

namespace {

// The hiscore table's document in the per-user data folder.
const char* const HISCORES_FILE = "hiscores.dat";
// The extension of the players' profiles.
const char* const PROFILE_EXT = "dat";

// Why a folder is missing, for the player: something of its name may stand in the way.
std::string CannotMake(const std::string& folder) {
    return "Vessamoor cannot make the folder " + folder +
           (FileType(folder) == FILETYPE_FILE ? " (a file of that name is in the way)" : "");
}

// Ends the program after a message box that says why; the player may have started the game from
// a menu and sees no terminal.
[[noreturn]] void EndWithMessage(const std::string& message, bool serious = true) {
    Notify(message, serious);
    throw ProgramEnd{1, message};
}

// Everything shared loaded behind the loading screen, then the splash pictures. Memory runs out
// here if anywhere (a machine short of it, a small address-space limit): the window is open by
// now, so the player is told in a box, not in a line on a terminal they may never see. What
// failed to be made was let go on the way here, so the box has the little it needs.
void LoadBehindTheLoadingScreen() {
    try {
        loading.setup();
        loading.fadeInBg();
        loading.loadEverything();
        mouse.loadCursor(bDir + "gfx/gui/kursor.png", 14, 6);
        loading.PortalScreens();
        loading.freeGfx();
    } catch (const std::bad_alloc&) {
        EndWithMessage(OUT_OF_MEMORY_WHILE_LOADING);
    }
}

} // namespace

const char* const OUT_OF_MEMORY_WHILE_LOADING =
    "Vessamoor ran out of memory while loading and will close.\n"
    "Close other programs to free some memory, then start the game again.";

std::string BrokenArchivesMessage(const std::vector<std::string>& broken) {
    std::string corrupted, unreadable, missing;
    for (const std::string& archive : broken) {
        const int refusal = ReadRefusal(archive);
        if (refusal == ENOENT || refusal == ENOTDIR)
            missing += ".BCA ArchiveFile not Found: " + archive + "\n";
        else if (refusal != 0)
            // Its bytes were never seen: calling it corrupted would send the player after the
            // wrong fault.
            unreadable += archive + " cannot be read: " + std::strerror(refusal) + "\n";
        else
            corrupted += archive + "\n";
    }
    std::string text = (corrupted.empty() ? "" : "Files corrupted\n" + corrupted) + unreadable + missing;
    if (!text.empty()) text.pop_back();
    return text;
}

void TellTooFewDescriptors() {
    const std::optional<uint64_t> free = FreeDescriptors(DESCRIPTORS_NEEDED);
    const std::optional<uint64_t> limit = DescriptorLimit();
    if (!free || !limit || *free >= DESCRIPTORS_NEEDED) return;
    // The standard descriptors, and any that whatever started the game left open, take numbers
    // below the same limit: the limit that would do is this one plus what is missing.
    const uint64_t enough = *limit + (DESCRIPTORS_NEEDED - *free);
    EndWithMessage("Vessamoor cannot start: it needs room for " + std::to_string(DESCRIPTORS_NEEDED) +
                   " open files, and the system's limit on open files leaves it room for " +
                   std::to_string(*free) + " (a limit of " + std::to_string(*limit) + " files at a time).\n" +
                   "Raise that limit (the hard limit, ulimit -Hn) to " + std::to_string(enough) +
                   " or more, then start the game again.\n" +
                   "Nothing of your players' progress was read or changed.");
}

void TellBrokenResources() {
    const ResourcesLookup lookup = LookForOwnResources();
    if (lookup.found.empty()) EndWithMessage(ResourcesNotFoundMessage(lookup));
    const ResourcesCheck check = CheckResources(lookup.found);
    if (!check.Complete()) EndWithMessage(ResourcesCheckMessage(check));
}

void TellUnmadeFolders() {
    if (myDocsFolder.empty())
        EndWithMessage("Vessamoor finds no home folder (HOME is not set) to keep its players' profiles in, "
                       "and cannot start.");
    for (const std::string& folder : {myDocsFolder, myDocsFolder + "/profiles"})
        if (FileType(folder) != FILETYPE_DIR)
            EndWithMessage(CannotMake(folder) +
                           ".\nIt keeps the players' profiles there and cannot start without it.");
    const std::string data = myDocsFolder + "/data";
    // Without it only the options and the hiscores are lost: the game can still be played.
    if (FileType(data) != FILETYPE_DIR) {
        Notify(CannotMake(data) + ".\nThe options and the hiscores of this game will not be saved.", true);
        // Said once here: each later save there would only repeat it.
        NoteFolderRefusalTold(data);
    }
}

bool HoldUserFolder() {
    if (myDocsFolder.empty()) return false;
    const std::string lockFile = myDocsFolder + "/" + USER_FOLDER_LOCK;
    switch (HoldUserFolderLock(lockFile)) {
    case FileLock::Held:
        return true;
    case FileLock::Taken:
        EndWithMessage(
            "Vessamoor is already running with the folder " + myDocsFolder +
            ".\nOnly one copy at a time can keep the players' progress there: close the other one first.");
    case FileLock::Unavailable:
        // Nothing can be written there anyway, or the file system has no locks: the saves meet
        // and report their own failures.
        Print("Cannot lock " + lockFile + "; a second copy of the game on this folder would not be noticed");
        return false;
    }
    return false;
}

void RemoveStaleTemporaryFiles() {
    if (myDocsFolder.empty()) return;
    // Only the names the game's own saves give their temporary files: other programs may keep
    // hidden files of their own here.
    RemoveStaleFiles(myDocsFolder + "/data", [](const std::string& name) {
        const std::string target = SaveTempTarget(name);
        return target == StripDir(OptionsPath()) || target == HISCORES_FILE || IsSaveCheckName(name);
    });
    RemoveStaleFiles(myDocsFolder + "/profiles", [](const std::string& name) {
        return TProfile::IsStaleTempName(name, PROFILE_EXT) || IsSaveCheckName(name);
    });
}

uint32_t WallClockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t ms =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    return static_cast<uint32_t>(ms ^ (ms >> 32)) ^ static_cast<uint32_t>(MilliSecs64());
}

uint32_t ChooseSeed(const char* chosen) {
    if (!chosen || !*chosen) return WallClockSeed();
    const char* end = chosen + std::strlen(chosen);
    uint32_t seed = 0;
    const auto [stop, error] = std::from_chars(chosen, end, seed);
    if (error == std::errc() && stop == end) return seed;
    Print(std::string("VSM_SEED=\"") + chosen +
          "\" is not a number from 0 to 4294967295; the game is seeded from the clock");
    return WallClockSeed();
}

void StartUp() {
    SeedRnd(ChooseSeed(std::getenv("VSM_SEED")));
    AppTitle(GAME_TITLE);
    // First: the sound device, the data's check and the loading all take descriptors, and a box
    // needs some of its own.
    TellTooFewDescriptors();
    if (!SetAudioDriver("OpenAL")) SetAudioDriver("FreeAudio");
    // Before the first load: a copy that lost files would otherwise fail at each of them.
    TellBrokenResources();
    // The managers, the resources folder, the piece templates and the effect lists.
    AssembleGame();

    std::vector<std::string> broken;
    if (CheckLPFiles(bDir, &broken) == 0) EndWithMessage(BrokenArchivesMessage(broken), false);
    // For the window about to open. Without it the window only looks like any other program's,
    // which is no reason for a box.
    AppIcon(bDir + WINDOW_ICON);
    if (GetDataFolders() != 0) TellUnmadeFolders();
    // Before anything is read or tidied there. Without the lock another copy may be saving into
    // the folder this moment, so its temporary files are left alone.
    if (HoldUserFolder()) RemoveStaleTemporaryFiles();
    // Said now rather than at the end of the first level played.
    TellIfFoldersCannotBeSaved(myDocsFolder + "/profiles", myDocsFolder + "/data");
    profile = TProfileManager::Create(myDocsFolder + "/profiles", PROFILE_EXT);
    hiscore = THiscores::Create(myDocsFolder + "/data/" + HISCORES_FILE);
    profile.UpdateList();
    LoadOptions();
    // A close asked for while a box above was up (a logout, which kills the game a few seconds
    // later) ends the start here rather than after the loading: nothing of the player's has
    // changed yet, so nothing is written.
    PollSystem();
    if (AppTerminate()) End();

    SetGraphicsMode(options.screenMode, 800, 600, 32);
    PollSystem();
    HideMouse();
    LoadBehindTheLoadingScreen();

    deltaTime = TDeltaTime::Create(60.0f);
    if (!profile.GetProfilesList().empty()) LoadProfile();
    // Only now that everything is read: the exit save writes what the game holds, and until the
    // player's campaign position is loaded it holds the position of no one. A start that ends
    // before here has changed nothing of the player's, so it writes nothing.
    OnEnd([] { saveOnEnd(); });
}

} // namespace vsm
