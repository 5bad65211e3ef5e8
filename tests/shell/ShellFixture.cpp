// ShellFixture: an assembled headless game over the test's own resources.
#include "shell/ShellFixture.h"

#include "data/BBArchive.h"
#include "data/DataFolders.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "profiles/ProfileDefaults.h"
#include "profiles/SavedCampaign.h"
#include "profiles/THiscores.h"
#include "profiles/TProfileManager.h"
#include "services/GraphicsMode.h"
#include "services/ResourceManifest.h"
#include "shell/AssembleGame.h"
#include "shell/ShellScreens.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <sys/resource.h>

namespace vsm::test {

namespace {

// VSM_SEED too: a seed chosen outside, to explore a tour, would steer start-up here.
const char* const ENV_NAMES[] = {"VSM_RESOURCES", "XDG_DATA_HOME", "VSM_SEED"};

} // namespace

// The smallest useful block list: one block of a single cell, made of one piece at 0,0. Quantity
// has to match the number of Block entries.
const char* const ONE_PIECE_BLOCKS = R"(List{
	Quantity=1
	Block1{ id="p1" title="Single" description="1" width=1 height=1 pieces=1 piece1=0,0 }
}
)";

void ShellFixture::SetUp() {
    // A variable that is not set gets no entry in savedEnv, and TearDown takes the missing entry
    // as the sign to unset it again.
    for (const char* name : ENV_NAMES)
        if (const char* v = std::getenv(name)) savedEnv[name] = v;
    // This has to run before VSM_RESOURCES is changed below, because ResourcesDir() reads that
    // variable and would then return the test's own folder.
    builtResources = ResourcesDir();
    control = &UseHeadlessBackend();
    control->overrunFrames = 3000;
    scratch = ScratchDir("shell");
    resources = scratch + "/resources/";
    userHome = scratch + "/home";
    LinkBuiltArt(resources);
    setenv("VSM_RESOURCES", resources.c_str(), 1);
    setenv("XDG_DATA_HOME", userHome.c_str(), 1);
    unsetenv("VSM_SEED");
    WriteData({});
    // The screens are shared between tests, so each one starts from fresh values; TearDown resets
    // them again.
    shellScreens = TShellScreens();
}

void ShellFixture::TearDown() {
    OnEnd(nullptr);
    shellScreens = TShellScreens();
    for (const char* name : ENV_NAMES) {
        if (auto it = savedEnv.find(name); it != savedEnv.end())
            setenv(name, it->second.c_str(), 1);
        else
            unsetenv(name);
    }
}

// Takes the map by value, so the entries added here do not reach the caller. Calling it again
// after SetUp rewrites the archives with other settings.
void ShellFixture::WriteData(std::map<std::string, std::string> settings) {
    // emplace keeps a portal.tsc the caller has passed in, while the marker below is written over
    // any given one.
    settings.emplace("portal.tsc", "Portal{ Name=\"test\" }");
    settings["pack.txt"] = "marker";
    WriteArchive(resources + "data/settings_lp.bca", settings);
    for (const char* archive :
         {"davar_levels_lp.bca", "puzzle_levels_lp.bca", "ring_levels_lp.bca", "popups_lp.bca"})
        WriteArchive(resources + "data/" + archive, {{"pack.txt", "marker"}});
    // The five archives are what these resources ship: start-up holds them to that.
    std::ofstream manifest(resources + RESOURCES_MANIFEST, std::ios::trunc);
    // The count must agree with the names listed after it: the settings archive and the four
    // others.
    manifest << "files 5\n";
    for (const char* archive : LP_ARCHIVES)
        manifest << archive << "\n";
}

void ShellFixture::UseBuiltResources() {
    // ResourcesDir() reads VSM_RESOURCES, which SetUp has already pointed at the test's own folder.
    setenv("VSM_RESOURCES", builtResources.c_str(), 1);
    EXPECT_NE(ResourcesDir(), resources) << "the built resources are the test's own folder";
}

void ShellFixture::Assemble() {
    AssembleGame();
    // The profile and hiscore paths below are built from myDocsFolder, so the folders must be in
    // place first. A failed ASSERT returns from this method only, not from the test that called
    // it.
    ASSERT_EQ(GetDataFolders(), 0);
    profile = TProfileManager::Create(myDocsFolder + "/profiles", "dat");
    hiscore = THiscores::Create(myDocsFolder + "/data/hiscores.dat");
    SetGraphicsMode(2, 800, 600, 32);
}

void ShellFixture::CreatePlayer(const std::string& name) {
    // If the profile cannot be created, the method returns here and nothing is loaded.
    ASSERT_EQ(CreateNewProfile(name), 1);
    LoadProfile();
}

void ShellFixture::ClickThrough(int closeAt) {
    // closeAt is captured by value because the script runs frame by frame, after this method has
    // returned. A negative closeAt never asks the game to close; otherwise the request is repeated
    // in every frame from closeAt on.
    control->SetScript([closeAt](int frame, FrameInput& in) {
        in.clicks = {1};
        in.keysHit = {KEY_ESCAPE};
        if (closeAt >= 0 && frame >= closeAt) in.terminate = true;
        return true;
    });
}

FreeDescriptorsLeft::FreeDescriptorsLeft(uint64_t free) {
    rlimit now{};
    if (::getrlimit(RLIMIT_NOFILE, &now) != 0) return;
    soft_ = now.rlim_cur;
    hard_ = now.rlim_max;
    // The number past the free-th free one: below it, exactly `free` are free.
    uint64_t found = 0, fd = 0;
    // With 0, 1 and 2 open and two free numbers wanted, 3 and 4 are counted and fd stops at 5. A
    // limit of 5 permits numbers 0 to 4, so exactly two can still be opened.
    for (; found < free && fd < now.rlim_cur; fd++)
        if (::fcntl(static_cast<int>(fd), F_GETFD) == -1 && errno == EBADF) found++;
    // There are fewer free numbers than asked for, so the limit is left as it is.
    if (found < free) return;
    // Only the soft limit goes down. The hard one stays, since without it the destructor could not
    // raise the soft limit again in an ordinary process.
    const rlimit lowered{fd, now.rlim_max};
    if (::setrlimit(RLIMIT_NOFILE, &lowered) == 0) limit = fd;
}

FreeDescriptorsLeft::~FreeDescriptorsLeft() {
    if (limit == 0) return;
    const rlimit before{soft_, hard_};
    if (::setrlimit(RLIMIT_NOFILE, &before) != 0) ADD_FAILURE() << "the limit on open files was not put back";
}

} // namespace vsm::test
