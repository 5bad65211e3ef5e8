// SaveNotice: the message shown when a save of the player's progress, options or hiscores fails,
// and the record of what the player has been told.
#include "profiles/SaveNotice.h"

#include "data/DataFolders.h"
#include "data/TTSCFile.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "profiles/OptionsDocument.h"
#include "profiles/THiscores.h"
#include "profiles/TProfileManager.h"

#include <algorithm>
#include <vector>

namespace vsm {

namespace {

// What a save wrote.
enum class What { Progress, Options, Hiscores };

// One failure the player has been told of: its cause, and where (the folder for a refusal, the
// file for any other cause).
struct Told {
    std::string place;
    int cause;
};

std::vector<Told>& TellsSoFar() {
    static std::vector<Told> told;
    return told;
}

bool WasTold(const std::string& place, int cause) {
    const std::vector<Told>& told = TellsSoFar();
    return std::any_of(told.begin(), told.end(),
                       [&](const Told& t) { return t.place == place && t.cause == cause; });
}

void NoteTold(const std::string& place, int cause) {
    if (!WasTold(place, cause)) TellsSoFar().push_back({place, cause});
}

// A save that worked there proves every told cause of that folder or that file over.
void Forget(const std::string& place) {
    std::vector<Told>& told = TellsSoFar();
    told.erase(std::remove_if(told.begin(), told.end(), [&](const Told& t) { return t.place == place; }),
               told.end());
}

std::string DataFolder() {
    return myDocsFolder.empty() ? std::string() : myDocsFolder + "/data";
}

std::string FolderOf(What what) {
    return what == What::Progress ? profile.path : DataFolder();
}

std::string FileOf(What what) {
    switch (what) {
    case What::Progress:
        return profile.selectedProfile ? profile.selectedProfile->path : std::string();
    case What::Options:
        return OptionsPath();
    case What::Hiscores:
        return hiscore.path;
    }
    return "";
}

// As the start of a sentence, or inside one.
std::string Named(What what, bool first) {
    switch (what) {
    case What::Progress:
        return first ? "Your progress" : "your progress";
    case What::Options:
        return first ? "Your options" : "your options";
    case What::Hiscores:
        return first ? "The hiscores" : "the hiscores";
    }
    return "";
}

// What the game keeps in a folder, for a sentence about the whole folder.
std::string KeptIn(const std::string& folder) {
    return folder == DataFolder() ? "your options and the hiscores" : "your progress";
}

int CauseOf(int result) {
    switch (result) {
    case TSC_SAVE_TOO_LARGE:
    case TSC_SAVE_LEFT_OUT:
    case TSC_SAVE_FILE_SIZE_LIMIT:
    case TSC_SAVE_TOO_MANY_FILES:
    case HISCORES_NOT_READ:
        return result;
    default:
        return TSC_SAVE_REFUSED;
    }
}

// A folder or a file on a line of its own, where it reads whole: a message box breaks a line only
// where the screen has no room for it.
std::string Line(const std::string& place) {
    return "\n" + (place.empty() ? std::string("(no folder for saved games was found)") : place);
}

const char* const KEPT =
    ".\nWhat was saved before is kept. Check that the folder exists, has room and can be "
    "written to.";

struct Failure {
    What what;
    int cause;
};

// The paragraph of one failure whose cause is not the folder's refusal.
std::string OtherCause(const Failure& f) {
    const std::string file = Line(FileOf(f.what));
    switch (f.cause) {
    case TSC_SAVE_TOO_LARGE:
        return Named(f.what, true) + " could not be saved: the file" + file + "\nwould be larger than the " +
               std::to_string(MAX_DOCUMENT_BYTES >> 20) +
               " MiB the game can read back.\nWhat was saved before is kept.";
    case TSC_SAVE_FILE_SIZE_LIMIT:
        // Not the disk: a limit the system sets on the size of the files the game writes.
        return Named(f.what, true) + " could not be saved: the file" + file +
               "\nwould be larger than the system lets the game write\n(a limit on file size, as ulimit -f "
               "sets).\nWhat was saved before is kept.";
    case TSC_SAVE_TOO_MANY_FILES:
        // Not the folder: a limit on open files, the game's own (ulimit -n) or the whole system's.
        return Named(f.what, true) + " could not be saved: too many files open, so the file" + file +
               "\ncould not be written (the game has as many files open as the system lets it).\nWhat was "
               "saved before is kept.";
    case TSC_SAVE_LEFT_OUT:
        return Named(f.what, true) + " was saved in the file" + file +
               "\nwithout some entries whose names the game could not write.";
    case HISCORES_NOT_READ:
        return "The hiscore table" + file +
               "\ncould not be read when the game started, so it is left as it was:\nthe results of this run "
               "are not kept in it.";
    }
    return "";
}

// Tells, in one box, every failure among the saves not told yet; returns -1 when any failed.
int Tell(std::initializer_list<std::pair<What, int>> saves) {
    bool failed = false;
    std::vector<Failure> fresh;
    for (const auto& [what, result] : saves) {
        if (result == 0) {
            Forget(FolderOf(what));
            Forget(FileOf(what));
            continue;
        }
        failed = true;
        const int cause = CauseOf(result);
        const std::string place = cause == TSC_SAVE_REFUSED ? FolderOf(what) : FileOf(what);
        if (WasTold(place, cause)) continue;
        NoteTold(place, cause);
        fresh.push_back({what, cause});
    }
    if (fresh.empty()) return failed ? -1 : 0;

    std::vector<std::string> paragraphs;
    std::string refused;
    std::vector<std::string> refusing;
    for (const Failure& f : fresh) {
        if (f.cause != TSC_SAVE_REFUSED) {
            paragraphs.push_back(OtherCause(f));
            continue;
        }
        const std::string folder = FolderOf(f.what);
        refused += refused.empty() ? Named(f.what, true) + " could not be saved in the folder"
                                   : "\nand " + Named(f.what, false) + " not in the folder";
        refused += Line(folder);
        refusing.push_back(folder);
    }
    if (!refused.empty()) {
        // The other folder is most likely on the same disk: when it cannot be written either,
        // this box says so, rather than a second one at the next save there.
        for (const std::string& other : {profile.path, DataFolder()}) {
            if (other.empty() || WasTold(other, TSC_SAVE_REFUSED) ||
                std::find(refusing.begin(), refusing.end(), other) != refusing.end() || CanSaveIn(other))
                continue;
            NoteTold(other, TSC_SAVE_REFUSED);
            refused += "\nNor can " + KeptIn(other) + " be saved in the folder" + Line(other);
        }
        paragraphs.insert(paragraphs.begin(), refused + KEPT);
    }
    std::string text;
    for (const std::string& p : paragraphs)
        text += (text.empty() ? "" : "\n\n") + p;
    Notify(text);
    return -1;
}

} // namespace

int TellIfProgressNotSaved(int result) {
    return Tell({{What::Progress, result}});
}

int TellIfOptionsNotSaved(int result) {
    return Tell({{What::Options, result}});
}

int TellIfHiscoresNotSaved(int result) {
    return Tell({{What::Hiscores, result}});
}

int TellIfNotSaved(int progressResult, int optionsResult) {
    return Tell({{What::Progress, progressResult}, {What::Options, optionsResult}});
}

int TellIfFoldersCannotBeSaved(const std::string& profilesFolder, const std::string& dataFolder) {
    std::vector<std::string> refusing;
    std::string kept;
    for (const std::string& folder : {profilesFolder, dataFolder}) {
        if (folder.empty() || WasTold(folder, TSC_SAVE_REFUSED) || CanSaveIn(folder)) continue;
        NoteTold(folder, TSC_SAVE_REFUSED);
        refusing.push_back(folder);
    }
    if (refusing.empty()) return 0;
    const bool both = refusing.size() > 1;
    std::string text = both ? "Nothing can be saved in the folders" : "Nothing can be saved in the folder";
    for (const std::string& folder : refusing)
        text += Line(folder);
    const std::string lost = both ? "your progress, your options and the hiscores" : KeptIn(refusing[0]);
    // A message box is as wide as its longest line: none much longer than the path's.
    text += "\nYou can play, but " + lost + " will not be kept\nuntil " +
            (both ? "they can be written to. Check that the folders exist, have room"
                  : "it can be written to. Check that the folder exists, has room") +
            " and can be written to.";
    Notify(text);
    return static_cast<int>(refusing.size());
}

void NoteFolderRefusalTold(const std::string& folder) {
    NoteTold(folder, TSC_SAVE_REFUSED);
}

void ResetSaveNotices() {
    TellsSoFar().clear();
}

} // namespace vsm
