// The whole game as a player meets it: from the real start-up over the built resources, through
// every screen with scripted input, with no load failure or missing key printed on the way.
#include "game/TourDriver.h"

#include "board/TBlocksManager.h"
#include "board/TBoardManager.h"
#include "boardlists/TBoardSelector.h"
#include "frontend/FrontendScreens.h"
#include "frontend/TGallery.h"
#include "frontend/TTitleScreen.h"
#include "level/TLevelSequencer.h"
#include "level/TPointsManager.h"
#include "level/TTimeManager.h"
#include "overlays/TOptionsWindow.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "profiles/THiscores.h"
#include "profiles/TProfile.h"
#include "profiles/TProfileLoader.h"
#include "profiles/TProfileManager.h"
#include "services/GameFlags.h"
#include "shell/MainFlow.h"
#include "shell/ShellScreens.h"
#include "shell/StartUp.h"
#include "PlacementSearch.h"
#include "support/RepaintCheck.h"
#include "support/TestSupport.h"
#include "widgets/TButton.h"
#include "widgets/TMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace vsm::test {

namespace {

// What the game prints when something it needs did not load, a document lacks a key or a save
// or a per-user folder failed.
const char* const PROBLEM_MARKS[] = {
    "not loaded",      "not read",   "could not",     "cannot",  "does not exist", "missing",
    "refused",         "not in the", "no pages",      "skipped", "damaged",        "corrupted",
    "unknown",         "names no",   "not installed", "is cut",  "not listed",     "left out",
    "nothing to deal", "Cannot",     "not saved",     "not set", "no document",    "not a colour class"};

// The seed every tour plays from, unless VSM_TOUR_SEED names another (to explore other games).
constexpr uint32_t DEFAULT_TOUR_SEED = 3;

bool IsProblem(const std::string& line) {
    return std::any_of(std::begin(PROBLEM_MARKS), std::end(PROBLEM_MARKS),
                       [&](const char* mark) { return line.find(mark) != std::string::npos; });
}

class Tour : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : ENV_NAMES)
            if (const char* v = std::getenv(name)) savedEnv[name] = v;
        control = &UseHeadlessBackend();
        home = ScratchDir("tour");
        setenv("VSM_RESOURCES", ResourcesDir().c_str(), 1);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        // The game looks for its developer file in the working folder: work in a fresh one.
        savedCwd = std::filesystem::current_path();
        std::filesystem::current_path(home);
        SetPrintListener([this](const std::string& line) { printed.push_back(line); });
        // The real screens, noting which one runs.
        shellScreens = TShellScreens();
        const TShellScreens real;
        shellScreens.questLevel = [this, real](int resume) {
            return Visit("quest", [&] { return real.questLevel(resume); });
        };
        shellScreens.puzzleShow = [this, real](int resume, const std::string& name, int fromGallery) {
            return Visit("puzzle", [&] { return real.puzzleShow(resume, name, fromGallery); });
        };
        shellScreens.ringGamePlay = [this, real](int resume) {
            return Visit("ring", [&] { return real.ringGamePlay(resume); });
        };

        // Start-up seeds the game from the seed chosen here, and every run of a tour plays the
        // same game: a failure names its seed, and that seed plays the game again.
        seed = DEFAULT_TOUR_SEED;
        if (const char* chosen = std::getenv("VSM_TOUR_SEED"); chosen && *chosen) {
            const char* end = chosen + std::strlen(chosen);
            const auto [stop, error] = std::from_chars(chosen, end, seed);
            if (error != std::errc() || stop != end)
                FAIL() << "VSM_TOUR_SEED=\"" << chosen << "\" is not a seed (a number from 0 to 4294967295)";
        }
        setenv("VSM_SEED", std::to_string(seed).c_str(), 1);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        seedTrace.emplace(__FILE__, __LINE__,
                          "the tour played from seed " + std::to_string(seed) +
                              "; VSM_TOUR_SEED=" + std::to_string(seed) + " ctest -R '^game\\." +
                              test->test_suite_name() + "\\." + test->name() + "$' plays it again");
    }

    void TearDown() override {
        SetPrintListener(nullptr);
        OnEnd(nullptr);
        shellScreens = TShellScreens();
        std::filesystem::current_path(savedCwd);
        seedTrace.reset();
        for (const char* name : ENV_NAMES) {
            if (auto it = savedEnv.find(name); it != savedEnv.end())
                setenv(name, it->second.c_str(), 1);
            else
                unsetenv(name);
        }
    }

    int Visit(const std::string& name, const std::function<int()>& run) {
        const std::string outer = screen;
        screen = name;
        visited.push_back(name);
        struct Restore {
            std::string& screen;
            std::string outer;
            ~Restore() { screen = outer; }
        } restore{screen, outer};
        return run();
    }

    // The front end's games are hooked once start-up has rebuilt the front end.
    TourStep HookFrontEnd() {
        return Do("hook the front end's games", [this] {
            const TFrontendScreens real = frontendScreens;
            frontendScreens.goEndless = [this, real](const std::string& level) {
                return Visit("endless", [&] { return real.goEndless(level); });
            };
            frontendScreens.goTimeAtack = [this, real](const std::string& level) {
                return Visit("timed", [&] { return real.goTimeAtack(level); });
            };
            frontendScreens.replayPuzzle = [this, real](int w, int h, const std::string& music,
                                                        const std::string& pic) {
                return Visit("replay", [&] { return real.replayPuzzle(w, h, music, pic); });
            };
        });
    }

    // The very first run asks for the player's name before the menu (names are kept in lower case).
    std::vector<TourStep> FirstPlayer(const std::string& name) {
        std::vector<TourStep> steps;
        steps.push_back(
            WaitFor("first-name screen", [] { return profileLoader.State == PROFILES_FIRST_NAME; }));
        Append(steps, TypeName(name));
        steps.push_back(Input("enter the first name", KeyPress(KEY_ENTER)));
        steps.push_back(WaitFor("main menu",
                                [] { return optionsWindow.State == MENU_MAIN && optionsWindow.alpha >= 1; }));
        return steps;
    }

    // One typed character a frame: the name fields take at most one each frame.
    static std::vector<TourStep> TypeName(const std::string& name) {
        std::vector<TourStep> steps;
        for (char c : name) {
            steps.push_back(Wait(2));
            steps.push_back(Input(std::string("type ") + c, Typed(std::string(1, c))));
        }
        steps.push_back(Wait(2));
        return steps;
    }

    static void Append(std::vector<TourStep>& to, std::vector<TourStep> more) {
        for (TourStep& s : more)
            to.push_back(std::move(s));
    }

    // Writes the player's campaign position as an earlier session would have left it.
    static TourStep WritePosition(int level, int state) {
        return Do("campaign position " + std::to_string(level), [level, state] {
            profile.SetNumber("level", level, 0);
            profile.SetNumber("gameState", state, 1);
        });
    }

    // Runs the program as main does, with the tour as the player.
    void RunProgram() {
        driver.Start(*control);
        EXPECT_THROW(
            {
                StartUp();
                // The seed a failure names replays the tour only if start-up took it: a fixture
                // that set it under another name would leave the game seeded from the clock.
                EXPECT_EQ(RndSeed(), seed) << "start-up did not seed the game with the tour's seed";
                MainFlow();
            },
            ProgramEnd);
        RunExitHook();
        EXPECT_EQ(driver.failure, "") << "steps done: " << driver.done.size();
        EXPECT_TRUE(driver.Finished());
        std::vector<std::string> problems;
        for (const std::string& line : printed)
            if (IsProblem(line)) problems.push_back(line);
        EXPECT_EQ(problems, std::vector<std::string>{});
        EXPECT_EQ(control->notifications, std::vector<std::string>{});
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("tour: %d frames, peak resident memory %ld MB\n", driver.frames, usage.ru_maxrss / 1024);
        RecordProperty("peak_rss_kb", std::to_string(usage.ru_maxrss));
    }

    // Buttons of the profile screen's list and of the gallery, while their screen shows.
    std::function<ButtonPtr()> ProfileButton(int id) {
        return [this, id]() -> ButtonPtr {
            ButtonPtr button = profileLoader.menu.GetItem(id);
            return profileLoader.State == PROFILES_LIST && button && driver.Drawn(button->image) ? button
                                                                                                 : nullptr;
        };
    }
    std::function<ButtonPtr()> GalleryButton(int id) {
        return [this, id]() -> ButtonPtr {
            ButtonPtr button = gallery.menu ? gallery.menu->GetItem(id) : nullptr;
            return button && driver.Drawn(button->image) ? button : nullptr;
        };
    }

    // The two tours, each played from a first start to the exit.
    void PlayFrontEnd();
    void PlayCampaign();

    bool Visited(const std::string& name) const {
        return std::find(visited.begin(), visited.end(), name) != visited.end();
    }

    HeadlessBackendControl* control = nullptr;
    TourDriver driver;
    std::string home;
    std::string screen;
    std::vector<std::string> visited;
    std::vector<std::string> printed;

  private:
    static constexpr const char* ENV_NAMES[] = {"VSM_RESOURCES", "XDG_DATA_HOME", "VSM_SEED"};
    std::map<std::string, std::string> savedEnv;
    std::filesystem::path savedCwd;
    // The seed the tour sets for start-up and names in its failures.
    uint32_t seed = DEFAULT_TOUR_SEED;
    // Names the seed in every failure of the test.
    std::optional<::testing::ScopedTrace> seedTrace;
};

TEST_F(Tour, TheFrontEndItsViewersAndBothQuickGames) {
    PlayFrontEnd();
}

TEST_F(Tour, TheCampaignFromItsOpeningStoryToItsClosingStory) {
    PlayCampaign();
}

void Tour::PlayFrontEnd() {
    const auto onTitle = [] { return optionsWindow.State == MENU_MAIN && optionsWindow.alpha >= 1; };
    driver.Add(FirstPlayer("ann"));
    driver.Add(HookFrontEnd());

    // Options, with the hiscores and the credits behind them.
    driver.Add({Menu(MENU_MAIN, BUTTON_OPTIONS), Menu(MENU_OPTIONS, BUTTON_MUSIC_UP),
                Menu(MENU_OPTIONS, BUTTON_MUSIC_DOWN), Menu(MENU_OPTIONS, BUTTON_HISCORES),
                WaitFor("hiscores", [this] { return driver.Drawn(titleScreen.hiscores); }), Wait(30),
                ClickUntil("hiscores left", [this] { return !driver.Drawn(titleScreen.hiscores); }),
                Menu(MENU_OPTIONS, BUTTON_CREDITS),
                WaitFor("credits", [this] { return driver.Drawn(titleScreen.credits); }), Wait(30),
                ClickUntil("credits left", [this] { return !driver.Drawn(titleScreen.credits); }),
                Menu(MENU_OPTIONS, BUTTON_OPTIONS_BACK)});

    // The profile screen: a second player made, renamed and deleted again.
    driver.Add({Menu(MENU_MAIN, BUTTON_PROFILE), ClickWhenShown("new player", ProfileButton(3))});
    driver.Add(TypeName("bob"));
    driver.Add(
        {Input("enter the new name", KeyPress(KEY_ENTER)), ClickWhenShown("rename", ProfileButton(4))});
    for (int i = 0; i < 3; ++i)
        driver.Add({Wait(2), Input("erase a letter", KeyPress(KEY_BACKSPACE))});
    driver.Add(TypeName("cal"));
    driver.Add({Input("enter the changed name", KeyPress(KEY_ENTER)),
                Do("check the rename",
                   [] {
                       EXPECT_TRUE(profile.selectedProfile && profile.selectedProfile->name == "cal");
                       EXPECT_EQ(profile.profiles.size(), 2u);
                   }),
                ClickWhenShown("delete", ProfileButton(5)), Wait(3),
                Input("confirm the deletion", KeyPress(KEY_ENTER)), Wait(3),
                ClickWhenShown("profile chosen", ProfileButton(1)), WaitFor("main menu again", onTitle),
                Do("check the players", [] {
                    ASSERT_EQ(profile.profiles.size(), 1u);
                    EXPECT_EQ(profile.profiles[0]->name, "ann");
                    ASSERT_TRUE(profile.selectedProfile);
                    EXPECT_EQ(profile.selectedProfile->name, "ann");
                })});

    // The gallery and a replay of its picture as a puzzle, left through its pause menu.
    driver.Add(
        {Menu(MENU_MAIN, BUTTON_GALLERY), ClickWhenShown("replay as a puzzle", GalleryButton(GALLERY_PUZZLE)),
         Menu(MENU_THREE_CHOICES, BUTTON_EASY), WaitFor("replay", [this] { return screen == "replay"; }),
         Wait(90), PauseAndChoose(MENU_OTHER_PAUSE, BUTTON_MAIN_MENU),
         WaitFor("gallery again", [this] { return screen.empty(); }),
         ClickWhenShown("leave the gallery", GalleryButton(GALLERY_BACK)),
         WaitFor("main menu again", onTitle)});

    // Both board lists, stepping through their previews.
    for (const auto& [button, list] :
         {std::pair{BUTTON_TIME_ATTACK, BOARDS_TIMED}, std::pair{BUTTON_ENDLESS, BOARDS_ENDLESS}}) {
        const int shown = list;
        driver.Add({Menu(MENU_MAIN, BUTTON_QUICK_PLAY), Menu(MENU_QUICK_PLAY, button),
                    Menu(MENU_LEVEL_LIST, BUTTON_LIST_NEXT), Wait(40),
                    Do("the next board",
                       [shown] {
                           EXPECT_EQ(boardSelector.mode, shown);
                           EXPECT_GT(boardSelector.levels.size(), 1u);
                           EXPECT_EQ(boardSelector.selectedLevel, 1);
                           EXPECT_GT(boardSelector.alpha, 0.0f);
                       }),
                    Menu(MENU_LEVEL_LIST, BUTTON_LIST_PREVIOUS), Wait(40),
                    Do("back to the first board", [] { EXPECT_EQ(boardSelector.selectedLevel, 0); }),
                    Menu(MENU_LEVEL_LIST, BUTTON_BACK)});
    }

    // Each quick game: started, a few pieces placed, the in-game options, left to the menu,
    // resumed and lost: the endless game to a board filled up, the timed game with its clock
    // hurried.
    const struct {
        const char* game;
        int button;
        double frameStepWhileLosing; // ms
        Aim aimWhileLosing;
    } games[] = {{"endless", BUTTON_ENDLESS, 1000.0 / 60, Aim::Fill},
                 {"timed", BUTTON_TIME_ATTACK, 500, Aim::Anywhere}};
    for (const auto& g : games) {
        const std::string game = g.game;
        driver.Add({Menu(MENU_MAIN, BUTTON_QUICK_PLAY), Menu(MENU_QUICK_PLAY, g.button),
                    Menu(MENU_LEVEL_LIST, BUTTON_LIST_PLAY),
                    WaitFor(game, [this, game] { return screen == game; }),
                    PlacePieces(game + ": a few pieces", Aim::Runs, [](int placed) { return placed >= 4; }),
                    PauseAndChoose(MENU_QUEST_PAUSE, BUTTON_GAME_OPTIONS),
                    Menu(MENU_GAME_OPTIONS, BUTTON_OPTIONS_BACK), Menu(MENU_QUEST_PAUSE, BUTTON_MAIN_MENU),
                    WaitFor("title after leaving", onTitle),
                    Do("check the saved game",
                       [game] {
                           EXPECT_EQ(profile.GetNumber(game == "timed" ? "timeResume" : "endlessResume"), 1);
                       }),
                    Menu(MENU_MAIN, BUTTON_QUICK_PLAY), Menu(MENU_QUICK_PLAY, g.button),
                    Menu(MENU_RESUME_OR_NEW, BUTTON_SAVED_RESUME),
                    WaitFor(game + " resumed", [this, game] { return screen == game; }),
                    Do("hurry the clock", [this, g] { control->SetFrameStep(g.frameStepWhileLosing); }),
                    PlacePieces(
                        game + ": played until lost", g.aimWhileLosing,
                        [this](int) { return screen.empty(); }, 30000),
                    Do("normal clock", [this] { control->SetFrameStep(1000.0 / 60); }),
                    WaitFor("title after the game over", onTitle), Do("check the game over", [game] {
                        EXPECT_EQ(profile.GetNumber(game == "timed" ? "timeResume" : "endlessResume"), 0);
                        const int type = game == "timed" ? 3 : 2;
                        EXPECT_TRUE(std::any_of(hiscore.scores.begin(), hiscore.scores.end(),
                                                [type](const auto& s) { return s->typeID == type; }));
                    })});
    }

    // A time-attack game lost long before its clock runs out: pieces put where they clear
    // nothing (clearing would make room again) until the piece dealt fits nowhere.
    auto noRoomSeen = std::make_shared<bool>(false);
    driver.Add({Menu(MENU_MAIN, BUTTON_QUICK_PLAY), Menu(MENU_QUICK_PLAY, BUTTON_TIME_ATTACK),
                Menu(MENU_LEVEL_LIST, BUTTON_LIST_PLAY),
                WaitFor("timed again", [this] { return screen == "timed"; }),
                PlacePieces("timed: filled until no piece fits", Aim::Fill,
                            [this, noRoomSeen](int) {
                                if (screen == "timed" && board.gameOver != 0 && timeManager.leftTime > 0 &&
                                    blocks.actualBlock &&
                                    !tools::FindAnyPlacement(board, *blocks.actualBlock))
                                    *noRoomSeen = true;
                                return screen.empty();
                            }),
                WaitFor("title after the full board", onTitle), Do("check the lost game", [noRoomSeen] {
                    EXPECT_TRUE(*noRoomSeen);
                    EXPECT_EQ(profile.GetNumber("timeResume"), 0);
                })});

    driver.Add({Menu(MENU_MAIN, BUTTON_EXIT), Menu(MENU_EXIT_QUESTION, BUTTON_EXIT_YES)});
    RunProgram();
    EXPECT_TRUE(Visited("replay"));
    EXPECT_TRUE(Visited("endless"));
    EXPECT_TRUE(Visited("timed"));
}

void Tour::PlayCampaign() {
    const auto onTitle = [] { return optionsWindow.State == MENU_MAIN && optionsWindow.alpha >= 1; };
    const auto backOnTitle = [this, onTitle] { return screen.empty() && onTitle(); };
    driver.Add(FirstPlayer("ann"));

    // A new campaign: the opening story, the tutorial, the first level played to its goal, the
    // map, and the second level left for the title.
    driver.Add({Menu(MENU_MAIN, BUTTON_PLAY),
                ClickUntil(
                    "opening story and tutorial", [this] { return screen == "quest"; }, true),
                Do("first level", [] { EXPECT_EQ(sequencer.seqNo, 1); }),
                PlacePieces(
                    "first level to its goal", Aim::Runs, [this](int) { return screen != "quest"; }, 40000),
                ClickUntil("the map", [this] { return screen == "quest" && sequencer.seqNo == 2; }), Wait(30),
                PauseAndChoose(MENU_QUEST_PAUSE, BUTTON_MAIN_MENU), WaitFor("title", backOnTitle),
                Do("first level recorded", [] { EXPECT_EQ(profile.GetNumber("level"), 2); })});

    // Later positions, written into the profile before continuing: the ring game, a picture
    // puzzle and the first boss level behind its tutorial page, each left for the title.
    const struct {
        int level;
        const char* screen;
        int pauseState;
    } later[] = {
        {4, "ring", MENU_OTHER_PAUSE}, {6, "puzzle", MENU_OTHER_PAUSE}, {9, "quest", MENU_QUEST_PAUSE}};
    for (const auto& l : later) {
        const std::string name = l.screen;
        driver.Add({WritePosition(l.level, 1), Menu(MENU_MAIN, BUTTON_PLAY),
                    Menu(MENU_RESUME_OR_NEW, BUTTON_SAVED_RESUME),
                    ClickUntil(
                        name, [this, name] { return screen == name; }, true),
                    Do("position", [l] { EXPECT_EQ(sequencer.seqNo, l.level); }), Wait(120),
                    PauseAndChoose(l.pauseState, 23), WaitFor("title", backOnTitle)});
    }

    // The last position, played to its goal by the campaign player (the lose screen's retry
    // when a try is lost). The closing story follows, and the forced hiscores show the quest's
    // entry of the finished campaign. The player wins about three tries in four here (99 of 135
    // tries over the seeds 1 to 100, each lost try the level's whole 240 s clock): ten tries leave
    // about one seed in 500,000 without a win.
    driver.Add(
        {WritePosition(48, 1), Menu(MENU_MAIN, BUTTON_PLAY), Menu(MENU_RESUME_OR_NEW, BUTTON_SAVED_RESUME),
         ClickUntil(
             "last level", [this] { return screen == "quest"; }, true),
         Do("last position",
            [] {
                EXPECT_EQ(sequencer.seqNo, 48);
                EXPECT_EQ(sequencer.seqNo, sequencer.Last);
            }),
         PlayLevel(
             "last level to its goal, in ten tries", 90, [this] { return screen != "quest"; }, 10 * 15000),
         WaitFor(
             "closing story", [this] { return driver.Wrote("The last warden cracked"); }, 6000),
         ClickUntil(
             "forced hiscores", [this] { return driver.Drawn(titleScreen.hiscores); }, true),
         Do("campaign finished", [] { EXPECT_EQ(profile.GetNumber("gameState"), 2); }),
         Do("the quest's hiscore",
            [] {
                EXPECT_GT(points.total, 0);
                const std::vector<std::shared_ptr<TScore>> shown = hiscore.GetScores(1, 10);
                EXPECT_TRUE(
                    std::any_of(shown.begin(), shown.end(),
                                [](const auto& s) { return s->name == "ann" && s->score == points.total; }))
                    << "no quest entry of " << points.total << " points";
            }),
         Wait(30), ClickUntil("hiscores left", [this] { return !driver.Drawn(titleScreen.hiscores); }),
         WaitFor("title", onTitle), Menu(MENU_MAIN, BUTTON_EXIT), Menu(MENU_EXIT_QUESTION, BUTTON_EXIT_YES)});
    RunProgram();
    EXPECT_TRUE(Visited("ring"));
    EXPECT_TRUE(Visited("puzzle"));
}

// The tours again, their frames then drawn by the real backend over two loud colours in turn
// (support/RepaintCheck.h): a screen that leaves any pixel of its picture unpainted, or blends
// over what the last frame left, draws two pictures that differ there. The software renderer
// keeps the last frame in the back buffer and so hides such a screen; many GPUs keep nothing
// defined there after a swap.
class TourGl : public Tour {
  protected:
    // Every few frames, and the first frames of every change of look (a screen handing over to
    // another, a fade starting or ending, a panel coming up, a frame resuming after a screen of
    // its own), where such faults live: enough to meet each screen while the memory of the kept
    // calls and the time of drawing them again stay small. The campaign spends most of its
    // frames on one board, so its frames at rest are sampled more sparsely.
    int keepEvery = 10;
    int keepRun = 1; // frames kept in a row from every keepEvery-th
    static constexpr int KEEP_AFTER_CHANGE = 3;

    void SetUp() override {
        Tour::SetUp();
        driver.onFrame = [this](const std::vector<DrawCall>& log, const std::string& step) {
            std::string look = Look(log);
            if (look != lastLook) keepFor = KEEP_AFTER_CHANGE;
            lastLook = std::move(look);
            const bool changing = keepFor > 0;
            if (changing) --keepFor;
            if (driver.frames % keepEvery >= keepRun && !changing) return;
            RecordedFrame frame{driver.frames, step, {}};
            for (const DrawCall& call : log)
                if (call.op != "flip") frame.calls.push_back(call);
            kept.push_back(std::move(frame));
        };
    }

    // What a frame shows: how it starts (its first call, the picture it draws and whether that
    // is opaque), then its large pictures and rectangles in order, each marked when translucent.
    static std::string Look(const std::vector<DrawCall>& log) {
        if (log.empty()) return "";
        const DrawCall& first = log.front();
        std::string look = first.op + ":" + std::to_string(reinterpret_cast<uintptr_t>(first.image.get())) +
                           (first.state.alpha >= 1 ? "" : "~");
        for (const DrawCall& call : log) {
            if (call.w * call.h < 150 * 150) continue;
            if (call.op == "rect")
                look += "|rect";
            else if (call.image)
                look += "|" + std::to_string(reinterpret_cast<uintptr_t>(call.image.get()));
            else
                continue;
            if (call.state.alpha < 1) look += "~";
        }
        return look;
    }

    void ExpectEveryPixelPainted() {
        ASSERT_GT(kept.size(), 100u);
        ExpectEveryFramePaintedWhole(kept);
        // The kept calls hold pictures drawn by the real backend: they go before the program
        // ends.
        kept.clear();
    }

    // The kept frames drawn in order, each only where it differs from the one before, match the
    // same frames drawn whole.
    void ExpectPartialRedrawLikeWhole() {
        ASSERT_GT(kept.size(), 100u);
        const PartialRedrawResult r = DrawInPartAndCompare(kept, RepaintFolder());
        EXPECT_GT(r.partial, static_cast<int64_t>(kept.size() / 3)) << "drawn whole: " << r.whole;
        EXPECT_EQ(r.differing, 0)
            << r.pixelsDiffering << " pixels differ, the first frame at "
            << (r.firstDiffering >= 0 ? kept[static_cast<size_t>(r.firstDiffering)].number : -1)
            << " (step \"" << (r.firstDiffering >= 0 ? kept[static_cast<size_t>(r.firstDiffering)].step : "")
            << "\"); " << r.firstPictures << "-part.png and -whole.png";
        kept.clear();
    }

    std::vector<RecordedFrame> kept;
    std::string lastLook;
    int keepFor = 0;
};

TEST_F(TourGl, EveryFrameOfTheFrontEndTourPaintsTheWholePicture) {
    PlayFrontEnd();
    ExpectEveryPixelPainted();
}

TEST_F(TourGl, EveryFrameOfTheCampaignTourPaintsTheWholePicture) {
    keepEvery = 50;
    PlayCampaign();
    ExpectEveryPixelPainted();
}

// Runs of consecutive frames, where what changes from one frame to the next is a moving sprite, a
// counter, a fade's step, and the frames between runs, which differ a lot.
TEST_F(TourGl, FramesOfTheFrontEndTourDrawnOnlyWhereTheyChangeAreTheWholeFrames) {
    keepEvery = 40;
    keepRun = 6;
    PlayFrontEnd();
    ExpectPartialRedrawLikeWhole();
}

TEST_F(TourGl, FramesOfTheCampaignTourDrawnOnlyWhereTheyChangeAreTheWholeFrames) {
    keepEvery = 120;
    keepRun = 6;
    PlayCampaign();
    ExpectPartialRedrawLikeWhole();
}

} // namespace

} // namespace vsm::test
