// Main menu: the reaction to every button of every menu state, the opening with the hiscores,
// the close requests, and the title song around a game.
#include "frontend/FrontendFixture.h"

#include "boardlists/TBoardSelector.h"
#include "frontend/FrontendScreens.h"
#include "frontend/TTitleScreen.h"
#include "level/TLevelManager.h"
#include "overlays/TOptionsWindow.h"
#include "platform/Input.h"
#include "profiles/TProfileLoader.h"
#include "profiles/TProfileManager.h"
#include "services/TDeltaTime.h"
#include "platform/System.h"
#include "services/GameFlags.h"
#include "services/TSpark.h"
#include "support/TestAssets.h"
#include "widgets/TButton.h"
#include "widgets/TContainer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vsm::test {
namespace {

// A frame of the menu loop soon after the title's fade-in, when the main menu's buttons stand.
constexpr int MENU_FIRST_FRAME = FADE_FRAMES + 2;
// Frames between two clicks of a row.
constexpr int CLICK_GAP = 4;

struct MenuOutcome {
    bool programEnded = false;    // the program ended from inside the menu
    bool beforeScriptEnd = false; // ... before the script's closing request
    int action = -1;
    int state = -1;
    std::vector<std::string> games; // the games started through the hooks, in order
};

class MainMenu : public FrontendFixture {
  protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        frontendScreens.goTimeAtack = [this](const std::string& name) {
            games.push_back("timed:" + name);
            titleScreen.stopMusic();
            return 0;
        };
        frontendScreens.goEndless = [this](const std::string& name) {
            games.push_back("endless:" + name);
            titleScreen.stopMusic();
            return 0;
        };
    }

    // Runs the menu, clicking the buttons in turn once the menu shows; the script then closes
    // the window.
    MenuOutcome Run(const std::vector<int>& clicks) {
        const int closeAt = MENU_FIRST_FRAME + CLICK_GAP * (static_cast<int>(clicks.size()) + 1);
        control->SetScript([clicks, closeAt](int frame, FrameInput& in) {
            const int k = (frame - MENU_FIRST_FRAME) / CLICK_GAP;
            if (frame >= MENU_FIRST_FRAME && (frame - MENU_FIRST_FRAME) % CLICK_GAP == 0 &&
                k < static_cast<int>(clicks.size()))
                in = ClickOn(clicks[static_cast<size_t>(k)]);
            return frame < closeAt;
        });
        MenuOutcome out;
        const int start = control->Frame();
        titleScreen.Prepare();
        try {
            titleScreen.show();
        } catch (const ProgramEnd&) {
            out.programEnded = true;
            out.beforeScriptEnd = control->Frame() - start < closeAt;
        }
        out.action = titleScreen.action;
        out.state = optionsWindow.State;
        out.games = games;
        return out;
    }

    std::vector<std::string> games;
};

TEST_F(MainMenu, EveryButtonOfEveryStateReactsAsTheMenuRequires) {
    struct Row {
        const char* what;
        std::string keys; // profile keys
        std::vector<int> clicks;
        bool exits; // the program ends through the menu itself
        int action; // when the menu returned
        int state;  // the window's state at the end
        std::vector<std::string> games;
    };
    const std::vector<Row> rows = {
        {"play without a campaign starts one at once",
         "",
         {BUTTON_PLAY},
         false,
         TITLE_NEW_CAMPAIGN,
         MENU_MAIN,
         {}},
        {"play with a campaign asks, resume continues",
         "\tgameState=1\n",
         {BUTTON_PLAY, BUTTON_SAVED_RESUME},
         false,
         TITLE_CONTINUE,
         MENU_MAIN,
         {}},
        {"new game asks first, yes starts anew",
         "\tgameState=1\n",
         {BUTTON_PLAY, BUTTON_SAVED_NEW_GAME, BUTTON_OVERWRITE_YES},
         false,
         TITLE_NEW_CAMPAIGN,
         MENU_OVERWRITE_QUESTION,
         {}},
        {"no goes back to resume or new",
         "\tgameState=1\n",
         {BUTTON_PLAY, BUTTON_SAVED_NEW_GAME, BUTTON_OVERWRITE_NO},
         false,
         -1,
         MENU_RESUME_OR_NEW,
         {}},
        {"back from resume or new",
         "\tgameState=1\n",
         {BUTTON_PLAY, BUTTON_SAVED_MAIN_MENU},
         false,
         -1,
         MENU_MAIN,
         {}},
        {"exit and yes end the program",
         "",
         {BUTTON_EXIT, BUTTON_EXIT_YES},
         true,
         -1,
         MENU_EXIT_QUESTION,
         {}},
        {"exit and no return to the menu", "", {BUTTON_EXIT, BUTTON_EXIT_NO}, false, -1, MENU_MAIN, {}},
        {"options, then back", "", {BUTTON_OPTIONS, BUTTON_OPTIONS_BACK}, false, -1, MENU_MAIN, {}},
        {"quick play, then back", "", {BUTTON_QUICK_PLAY, BUTTON_BACK}, false, -1, MENU_MAIN, {}},
        {"time attack opens its list, play starts the board",
         "",
         {BUTTON_QUICK_PLAY, BUTTON_TIME_ATTACK, BUTTON_LIST_PLAY},
         false,
         -1,
         MENU_MAIN,
         {"timed:timed_a.tsc"}},
        {"next board, then play",
         "",
         {BUTTON_QUICK_PLAY, BUTTON_TIME_ATTACK, BUTTON_LIST_NEXT, BUTTON_LIST_PLAY},
         false,
         -1,
         MENU_MAIN,
         {"timed:timed_b.tsc"}},
        {"previous board wraps",
         "",
         {BUTTON_QUICK_PLAY, BUTTON_TIME_ATTACK, BUTTON_LIST_PREVIOUS, BUTTON_LIST_PLAY},
         false,
         -1,
         MENU_MAIN,
         {"timed:timed_b.tsc"}},
        {"endless opens its list",
         "",
         {BUTTON_QUICK_PLAY, BUTTON_ENDLESS, BUTTON_LIST_PLAY},
         false,
         -1,
         MENU_MAIN,
         {"endless:endless_a.tsc"}},
        {"back from the level list",
         "",
         {BUTTON_QUICK_PLAY, BUTTON_ENDLESS, BUTTON_BACK},
         false,
         -1,
         MENU_MAIN,
         {}},
        {"resumable endless: resume plays the saved game",
         "\tendlessResume=1\n",
         {BUTTON_QUICK_PLAY, BUTTON_ENDLESS, BUTTON_SAVED_RESUME},
         false,
         -1,
         MENU_MAIN,
         {"endless:"}},
        {"resumable time attack: new game opens the list",
         "\ttimeResume=1\n",
         {BUTTON_QUICK_PLAY, BUTTON_TIME_ATTACK, BUTTON_SAVED_NEW_GAME, BUTTON_LIST_PLAY},
         false,
         -1,
         MENU_MAIN,
         {"timed:timed_a.tsc"}},
        // The player has no quest level yet: the empty quest list must not resume a saved game.
        {"play on an empty list starts nothing",
         "\ttimeResume=1\n",
         {BUTTON_QUICK_PLAY, BUTTON_TIME_ATTACK, BUTTON_SAVED_NEW_GAME, BUTTON_LIST_QUEST, BUTTON_LIST_PLAY},
         false,
         -1,
         MENU_LEVEL_LIST,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Player(row.keys);
        games.clear();
        level.difficulty = 0;
        const MenuOutcome out = Run(row.clicks);
        EXPECT_TRUE(out.programEnded == (row.action < 0)) << "returned with action " << out.action;
        EXPECT_EQ(out.beforeScriptEnd, row.exits);
        if (row.action >= 0) {
            EXPECT_EQ(out.action, row.action);
        }
        EXPECT_EQ(out.state, row.state);
        EXPECT_EQ(out.games, row.games);
        if (row.action == TITLE_NEW_CAMPAIGN) {
            EXPECT_EQ(level.difficulty, 2);
        }
    }
}

TEST_F(MainMenu, TheLevelListShowsOnlyTheChosenModesTabAndReloadsOnlyOnAChange) {
    Player();
    bool checked = false;
    control->SetScript([&](int frame, FrameInput& in) {
        const int step = frame - MENU_FIRST_FRAME;
        if (step == 0) in = ClickOn(BUTTON_QUICK_PLAY);
        if (step == 4) in = ClickOn(BUTTON_TIME_ATTACK);
        if (step == 8) {
            ButtonPtr timed = data.GetButton(BUTTON_LIST_TIMED),
                      endless = data.GetButton(BUTTON_LIST_ENDLESS);
            EXPECT_EQ(boardSelector.mode, BOARDS_TIMED);
            EXPECT_EQ(timed->visible + timed->enable, 2);
            EXPECT_EQ(endless->visible + endless->enable, 0);
            // The hidden endless tab lies under the timed one: a click there keeps the timed list.
            boardSelector.selectedLevel = 1;
            in = ClickOn(BUTTON_LIST_TIMED);
        }
        if (step == 12) {
            EXPECT_EQ(boardSelector.mode, BOARDS_TIMED);
            EXPECT_EQ(boardSelector.selectedLevel, 1) << "the shown list was reloaded";
            in = ClickOn(BUTTON_LIST_QUEST);
        }
        if (step == 16) {
            EXPECT_EQ(boardSelector.mode, BOARDS_QUEST);
            checked = true;
        }
        return step < 20;
    });
    titleScreen.Prepare();
    EXPECT_THROW(titleScreen.show(), ProgramEnd);
    EXPECT_TRUE(checked);
}

TEST_F(MainMenu, AGameStopsTheSongAndTheMenuFadesInWithTheSongFromItsStart) {
    Player();
    int cuesDuringGame = -1;
    frontendScreens.goEndless = [&](const std::string&) {
        titleScreen.stopMusic();
        level.musicStream = nullptr;
        cuesDuringGame = CountCues(*control, "glyndra-song.ogg");
        return 0;
    };
    control->SetScript([&](int frame, FrameInput& in) {
        const int step = frame - MENU_FIRST_FRAME;
        if (step == 0) in = ClickOn(BUTTON_QUICK_PLAY);
        if (step == 4) in = ClickOn(BUTTON_ENDLESS);
        if (step == 8) in = ClickOn(BUTTON_LIST_PLAY);
        if (step == 12) {
            EXPECT_EQ(optionsWindow.State, MENU_MAIN);
            EXPECT_LT(optionsWindow.alpha, 0.1f) << "the menu fades in anew after a game";
            EXPECT_EQ(titleScreen.Playing, 1);
        }
        return step < 16;
    });
    titleScreen.Prepare();
    EXPECT_THROW(titleScreen.show(), ProgramEnd);
    EXPECT_EQ(cuesDuringGame, 1);
    EXPECT_EQ(CountCues(*control, "glyndra-song.ogg"), 2);
}

// The pause key hit and the click that start a game are the menu's: the game must not start
// paused or with a piece placed, nor may its own last click act on the menu.
TEST_F(MainMenu, AGameStartsWithoutTheMenusKeysOrClicks) {
    Player();
    std::vector<int> pendingInGame;
    frontendScreens.goEndless = [&](const std::string&) {
        pendingInGame = {KeyHit('P'), KeyHit(KEY_ESCAPE), MouseHit(1)};
        titleScreen.stopMusic();
        level.musicStream = nullptr;
        return 0;
    };
    control->SetScript([&](int frame, FrameInput& in) {
        const int step = frame - MENU_FIRST_FRAME;
        if (step == 0) in = ClickOn(BUTTON_QUICK_PLAY);
        if (step == 4) in = ClickOn(BUTTON_ENDLESS);
        if (step == 7) in.keysHit = {'P', KEY_ESCAPE};
        if (step == 8) {
            in = ClickOn(BUTTON_LIST_PLAY);
            in.keysHit = {'P'};
        }
        return step < 16;
    });
    titleScreen.Prepare();
    EXPECT_THROW(titleScreen.show(), ProgramEnd);
    EXPECT_EQ(pendingInGame, (std::vector<int>{0, 0, 0}));
}

TEST_F(MainMenu, ACloseRequestDuringAnyFadeEndsTheProgramInsteadOfReturning) {
    struct Row {
        const char* what;
        int closeFrame; // frame of the close request
        int forceHiscores;
    };
    const std::vector<Row> rows = {
        {"during the title's fade-in", 10, 0},
        {"during the hiscores' fade-in on entry", 10, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        titleScreen.forceHiscores = row.forceHiscores;
        std::vector<FrameInput> frames(static_cast<size_t>(row.closeFrame));
        frames.push_back(Close());
        Script(frames, 200);
        titleScreen.Prepare();
        const int start = control->Frame();
        EXPECT_THROW(titleScreen.show(), ProgramEnd);
        EXPECT_EQ(titleScreen.Playing, 0);
        EXPECT_LT(control->Frame() - start, row.closeFrame + 3 * FADE_FRAMES)
            << "the program ended after the fades";
    }
}

// Launchers wait for the ready line: it must come with the first frame on the screen, not
// before, and never again on later visits of the menu.
TEST_F(MainMenu, TheTitlesFirstFrameOnTheScreenPrintsTheReadyLineOnce) {
    Player();
    std::vector<int> readyAt; // frames presented when the line came
    SetPrintListener([&](const std::string& line) {
        if (line == TITLE_READY_LINE) readyAt.push_back(control->Frame());
    });
    const int start = control->Frame();
    for (int visit = 0; visit < 2; ++visit) {
        std::vector<FrameInput> frames(MENU_FIRST_FRAME);
        frames.push_back(Close());
        Script(frames, 200);
        titleScreen.Prepare();
        EXPECT_THROW(titleScreen.show(), ProgramEnd);
    }
    SetPrintListener(nullptr);
    EXPECT_EQ(readyAt, std::vector<int>{start + 1});
}

TEST_F(MainMenu, ForcedHiscoresOpenWithoutTheTitleFadeAndAreClearedAfterwards) {
    titleScreen.forceHiscores = 1;
    std::vector<FrameInput> frames(FADE_FRAMES + 2);
    frames.push_back(Key(KEY_ENTER)); // leaves the tables
    control->SetScript([&](int frame, FrameInput& in) {
        if (frame < static_cast<int>(frames.size())) in = frames[static_cast<size_t>(frame)];
        // Past the hiscores' two fades the menu runs: choose the campaign.
        if (frame == 2 * FADE_FRAMES + 10) in = ClickOn(BUTTON_PLAY);
        return frame < 2 * FADE_FRAMES + 20;
    });
    titleScreen.Prepare();
    titleScreen.show();
    EXPECT_EQ(titleScreen.action, TITLE_NEW_CAMPAIGN);
    EXPECT_EQ(titleScreen.forceHiscores, 0);
    EXPECT_EQ(titleScreen.Playing, 0);
    EXPECT_EQ(optionsWindow.music, nullptr);
    EXPECT_TRUE(SparkList.IsEmpty());
}

class MainMenuFirstRun : public FrontendFixture {};

TEST_F(MainMenuFirstRun, WithoutAPlayerTheMenuAsksForANameFirstAndThenGreetsThePlayer) {
    std::filesystem::remove_all(userFolder + "/profiles");
    std::filesystem::create_directories(userFolder + "/profiles");
    testing::internal::CaptureStdout();
    profile = TProfileManager::Create(userFolder + "/profiles", "dat");
    profileLoader.Load();
    std::string greeting;
    float windowAlpha = -1;
    control->SetScript([&](int frame, FrameInput& in) {
        const int step = frame - MENU_FIRST_FRAME;
        if (step == 4) in.typed = "bob";
        if (step == 8) {
            const ButtonPtr ok = profileLoader.menu3.GetItem(1);
            in = At(static_cast<int>((ok->dim->Left() + ok->dim->Right()) / 2),
                    static_cast<int>((ok->dim->Top() + ok->dim->Bottom()) / 2));
            in.clicks = {1};
        }
        if (step == 14) {
            greeting = optionsWindow.helloText->text;
            windowAlpha = optionsWindow.alpha;
        }
        return step < 16;
    });
    titleScreen.Prepare();
    EXPECT_THROW(titleScreen.show(), ProgramEnd);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(profile.selectedProfile, nullptr);
    EXPECT_EQ(profile.selectedProfile->name, "bob");
    EXPECT_EQ(greeting, "hello bob");
    EXPECT_GE(windowAlpha, 1.0f) << "the window shows at once after the first name";
}

TEST_F(MainMenuFirstRun, SparksAgeOneStepAFrameWhateverFactorTheLastGameLeft) {
    delta = 0.0; // as a game paused on its last frame might leave it
    size_t sparks = 0;
    control->SetScript([&](int frame, FrameInput&) {
        sparks = SparkList.Count();
        return frame < 300; // before the attract mode's first screen
    });
    titleScreen.Prepare();
    EXPECT_THROW(titleScreen.show(), ProgramEnd);
    // One cursor spark a frame living at most 50 frames, and a few stars of at most 150.
    EXPECT_LT(sparks, 100u);
}

using MainMenuAfterAViewer = MainMenu;

TEST_F(MainMenuAfterAViewer, PlayClickedWhileAViewerFadesBackStartsTheCampaign) {
    struct Row {
        const char* what;
        int forceHiscores;
        bool credits; // the viewer whose backdrop to wait for
    };
    const Row rows[] = {
        {"the hiscores opened on entry", 1, false},
        {"the credits opened by the attract mode", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        titleScreen.forceHiscores = row.forceHiscores;
        const ImagePtr page = row.credits ? titleScreen.credits : titleScreen.hiscores;
        int shown = -1; // the frame the viewer's page first stood at full alpha
        bool clicked = false;
        control->ClearDrawLog();
        control->SetScript([&](int frame, FrameInput& in) {
            for (const DrawCall& call : control->DrawLog())
                if (shown < 0 && call.op == "image" && call.image == page && call.state.alpha >= 1.0f)
                    shown = frame;
            control->ClearDrawLog();
            if (shown >= 0 && frame == shown + 5) in = Key(KEY_ENTER);
            // Well inside the fade back to the menu.
            if (shown >= 0 && frame == shown + 5 + FADE_FRAMES / 2) {
                in = ClickOn(BUTTON_PLAY);
                clicked = true;
            }
            return frame < 3000;
        });
        titleScreen.Prepare();
        EXPECT_NO_THROW(titleScreen.show());
        EXPECT_TRUE(clicked);
        EXPECT_EQ(titleScreen.action, TITLE_NEW_CAMPAIGN);
    }
}

// The fade back from a viewer shows the menu and takes its clicks; the last frames of that fade
// and the first of the menu's own are no different to the player.
TEST_F(MainMenuAfterAViewer, PlayClickedInAnyFrameOfTheFadeBackStartsTheCampaign) {
    for (int k = 1; k <= FADE_FRAMES + 3; ++k) {
        SCOPED_TRACE(k);
        titleScreen.forceHiscores = 1;
        int shown = -1; // the frame the hiscores page first stood at full alpha
        int left = -1;  // the frame whose input leaves the tables
        control->ClearDrawLog();
        control->SetScript([&](int frame, FrameInput& in) {
            for (const DrawCall& call : control->DrawLog())
                if (shown < 0 && call.op == "image" && call.image == titleScreen.hiscores &&
                    call.state.alpha >= 1.0f)
                    shown = frame;
            control->ClearDrawLog();
            if (shown >= 0 && left < 0 && frame == shown + 5) {
                in = Key(KEY_ENTER);
                left = frame;
            }
            if (left >= 0 && frame == left + k) in = ClickOn(BUTTON_PLAY);
            return frame < 1000;
        });
        titleScreen.Prepare();
        EXPECT_NO_THROW(titleScreen.show());
        EXPECT_EQ(titleScreen.action, TITLE_NEW_CAMPAIGN);
    }
}

// Left alone, the menu gives way to the credits; a click made while the menu was still on the
// screen is the menu's, also in the frame the credits would have started.
TEST_F(MainMenu, AClickOnTheMenuAsTheCreditsWouldStartActsOnTheMenu) {
    Player();
    // The quiet time runs out as this frame is shown: the credits would start at its end.
    constexpr int lastMenuFrame = MENU_FIRST_FRAME + 10;
    // Runs the menu with the pointer resting on Play; returns the frame whose input came once
    // the credits had been drawn, -1 when they never were.
    auto run = [&](int clickFrame, bool held) {
        int creditsDrawn = -1;
        control->ClearDrawLog();
        control->SetScript([&](int frame, FrameInput& in) {
            for (const DrawCall& call : control->DrawLog())
                if (creditsDrawn < 0 && call.op == "image" && call.image == titleScreen.credits)
                    creditsDrawn = frame;
            control->ClearDrawLog();
            if (frame == MENU_FIRST_FRAME) {
                in = ClickOn(BUTTON_PLAY);
                in.clicks.clear();
            }
            if (frame == lastMenuFrame + 1) control->AdvanceClock(6000);
            if (frame == clickFrame) {
                in = ClickOn(BUTTON_PLAY);
                in.held[1] = held;
            }
            return frame < lastMenuFrame + 200;
        });
        titleScreen.Prepare();
        try {
            titleScreen.show();
        } catch (const ProgramEnd&) {
        }
        return creditsDrawn;
    };
    // Unclicked, the credits are drawn in the frame after the menu's last one.
    ASSERT_EQ(run(-1, false), lastMenuFrame + 2);
    struct Row {
        const char* what;
        int frame;
        bool held;
    };
    const Row rows[] = {
        {"read by the menu's last frame", lastMenuFrame, false},
        // The real backend keeps such a quick click down until the next frame is shown.
        {"made as the menu's last frame was shown", lastMenuFrame + 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(run(row.frame, row.held), -1) << "the credits took the click";
        EXPECT_EQ(titleScreen.action, TITLE_NEW_CAMPAIGN);
    }
}

// A player who sends the attract pages away, or presses as the menu comes back after them, is at
// the menu, and may look at it for longer than the quiet time that brings the next page, the
// pointer still, before pressing an item: the press is the menu's. (The hiscores used to follow
// 5.5 s after the credits and take it; and the credits, the hiscores that open the menu after the
// campaign's closing story.)
class MainMenuAfterTheAttractPages : public MainMenu {
  protected:
    // Longer than the quiet time before an attract page.
    static constexpr int LOOK_FRAMES = 7 * 60;

    struct Look {
        int restOn = 0;           // the button the pointer rests on from the start; 0: beside the menu
        bool leaveByKey = false;  // Enter sends the credits away instead of a click
        bool runOut = false;      // nobody sends the credits away: their pages run their course
        bool pressInFade = false; // a press on the window's empty part as the menu fades back
        int moveTo = 0;           // the button the pointer moves onto as the menu is back; 0: none
        bool pressBefore = false; // a press on the window's empty part as the menu is back
        int press = 0;            // the button pressed after the look
        int heldFrames = 0;       // frames the press is held after its first
        bool opening = false;     // the hiscores that open the menu instead of the credits
    };
    struct Seen {
        int left = -1; // the frame whose input sent the page away, or its fade back began
        int pressed = -1;
        bool nextPage = false; // the next page (the hiscores after the credits, or the credits) came
    };

    // Runs the menu: the credits come after a quiet start (or the hiscores open it), are sent
    // away (or run their course), the menu comes back, the player looks at it and presses.
    Seen Play(const Look& look) {
        Seen seen;
        const ImagePtr page = look.opening ? titleScreen.hiscores : titleScreen.credits;
        const ImagePtr next = look.opening ? titleScreen.credits : titleScreen.hiscores;
        titleScreen.forceHiscores = look.opening ? 1 : 0;
        int shown = -1;    // the frame the page's picture first stood whole
        int fadeBack = -1; // the frame the title first faded in over it
        control->ClearDrawLog();
        control->SetScript([&](int frame, FrameInput& in) {
            for (const DrawCall& call : control->DrawLog()) {
                if (shown < 0 && call.op == "image" && call.image == page && call.state.alpha >= 1.0f)
                    shown = frame;
                if (shown >= 0 && fadeBack < 0 && call.op == "image" && call.image == titleScreen.title &&
                    call.state.alpha < 1.0f)
                    fadeBack = frame;
                if (shown >= 0 && call.op == "image" && call.image == next) seen.nextPage = true;
            }
            control->ClearDrawLog();
            if (frame == MENU_FIRST_FRAME) {
                in = look.restOn != 0 ? ClickOn(look.restOn) : At(700, 60);
                in.clicks.clear();
            }
            // The quiet time before the credits runs out at once.
            if (!look.opening && frame == MENU_FIRST_FRAME + 2) control->AdvanceClock(6000);
            if (look.runOut) {
                // A page ends every frame.
                if (shown >= 0 && frame >= shown + 20 && fadeBack < 0) control->AdvanceClock(5001);
                if (fadeBack >= 0 && seen.left < 0) seen.left = fadeBack;
            } else if (shown >= 0 && seen.left < 0 && frame == shown + 20) {
                if (look.leaveByKey)
                    in = Key(KEY_ENTER);
                else
                    in.clicks = {1};
                seen.left = frame;
            }
            if (look.pressInFade && fadeBack >= 0 && frame == fadeBack + FADE_FRAMES / 2) {
                in = At(400, 270);
                in.clicks = {1};
            }
            if (seen.left < 0) return frame < 1000;
            const int back = seen.left + FADE_FRAMES + 5; // the menu stands again
            if (frame == back && look.moveTo != 0) {
                in = ClickOn(look.moveTo);
                in.clicks.clear();
            }
            if (frame == back && look.pressBefore) {
                in = At(400, 270);
                in.clicks = {1};
            }
            const int press = back + LOOK_FRAMES;
            if (frame == press) {
                in = ClickOn(look.press);
                seen.pressed = frame;
            }
            if (look.heldFrames > 0 && frame >= press && frame <= press + look.heldFrames) in.held[1] = true;
            return frame < press + look.heldFrames + 10;
        });
        titleScreen.Prepare();
        try {
            titleScreen.show();
        } catch (const ProgramEnd&) {
        }
        return seen;
    }
};

TEST_F(MainMenuAfterTheAttractPages,
       AnItemPressedAfterThePlayerPressedOnTheCreditsActsHoweverLongThePlayerLooks) {
    struct Row {
        const char* what;
        std::string keys; // profile keys
        Look look;
        int action; // -1: the run ends on the script's close request
        int state;
    };
    const Row rows[] = {
        {"Options, moved onto and clicked at once", "", {.press = BUTTON_OPTIONS}, -1, MENU_OPTIONS},
        {"Play, where the pointer rested all along",
         "",
         {.restOn = BUTTON_PLAY, .press = BUTTON_PLAY},
         TITLE_NEW_CAMPAIGN,
         MENU_MAIN},
        {"Play held 0.2 s, the pointer moved onto it and resting there",
         "\tgameState=1\n",
         {.moveTo = BUTTON_PLAY, .press = BUTTON_PLAY, .heldFrames = 12},
         -1,
         MENU_RESUME_OR_NEW},
        {"Options, the credits sent away with Enter",
         "",
         {.leaveByKey = true, .press = BUTTON_OPTIONS},
         -1,
         MENU_OPTIONS},
        {"Options, the credits ran their course and the player pressed as the menu came back",
         "",
         {.runOut = true, .pressInFade = true, .press = BUTTON_OPTIONS},
         -1,
         MENU_OPTIONS},
        {"Options, the opening hiscores sent away",
         "",
         {.press = BUTTON_OPTIONS, .opening = true},
         -1,
         MENU_OPTIONS},
        {"Play, the opening hiscores ran their course and the player pressed as the menu came back",
         "",
         {.restOn = BUTTON_PLAY, .runOut = true, .pressInFade = true, .press = BUTTON_PLAY, .opening = true},
         TITLE_NEW_CAMPAIGN,
         MENU_MAIN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Player(row.keys);
        optionsWindow.SetState(MENU_MAIN, 0, MENU_WINDOW_X, MENU_WINDOW_Y);
        const Seen seen = Play(row.look);
        ASSERT_GE(seen.left, 0) << "the page never showed";
        ASSERT_GE(seen.pressed, 0);
        EXPECT_FALSE(seen.nextPage) << "the next page came over the menu";
        if (row.action >= 0) {
            EXPECT_EQ(titleScreen.action, row.action);
        }
        EXPECT_EQ(optionsWindow.State, row.state);
    }
}

// Once the player has pressed on the menu again, or when nobody pressed while the credits ran
// their course, a quiet menu gives way to the next page as before: the hiscores follow the credits.
TEST_F(MainMenuAfterTheAttractPages, AQuietMenuPlaysTheNextPageAfterThePlayersNextPressOrWhenNobodyPressed) {
    struct Row {
        const char* what;
        Look look;
    };
    const Row rows[] = {
        {"a press on the menu's empty part after the credits were sent away",
         {.pressBefore = true, .press = BUTTON_OPTIONS}},
        {"the credits ran their course", {.runOut = true, .press = BUTTON_OPTIONS}},
        {"the opening hiscores ran their course", {.runOut = true, .press = BUTTON_OPTIONS, .opening = true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Player();
        optionsWindow.SetState(MENU_MAIN, 0, MENU_WINDOW_X, MENU_WINDOW_Y);
        const Seen seen = Play(row.look);
        ASSERT_GE(seen.left, 0) << "the page never showed";
        EXPECT_TRUE(seen.nextPage);
    }
}

} // namespace
} // namespace vsm::test
