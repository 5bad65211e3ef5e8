// Tests of the menu window: its screens and their buttons, the fade, the volume and full-screen
// controls and what each screen draws.
#include "overlays/OverlayFixture.h"

#include "board/TBlocksManager.h"
#include "boardlists/TBoardSelector.h"
#include "overlays/TOptionsWindow.h"
#include "services/GameFlags.h"
#include "services/OptionsSeam.h"
#include "services/Paths.h"
#include "services/TSongManager.h"
#include "support/ScreenInk.h"
#include "widgets/SharedImageIds.h"
#include "widgets/TButton.h"
#include "widgets/TContainer.h"
#include "widgets/TImageButton.h"
#include "widgets/TNameText.h"

#include <map>

namespace vsm::test {
namespace {

// Opens the menu window on a chosen screen, runs frames of scripted input through it and compares
// the clicked id, the button container, the options and the logged drawing and sound with fixed
// expectations. A test usually sets the globals a screen reads (options, gameState,
// boardSelector.mode), then opens the screen, then runs a frame. That order matters, because the
// expectations on hidden and moved buttons depend on what those globals held when the screen was
// opened. Click positions come from the buttons in the shared container, so the screen has to be
// open before a click on it can be built.
class WindowTest : public OverlayFixture {
  protected:
    // With fade 1 the window starts again from transparent. With 0 it keeps the alpha it had,
    // which the fade test relies on.
    void Open(int state, int fade = 1) { optionsWindow.SetState(state, fade, MENU_WINDOW_X, MENU_WINDOW_Y); }
    // Whether the button is in `data` and can be clicked.
    static bool Clickable(int id) {
        // A button that is absent, disabled or invisible gives the same answer here. Tests that
        // need to know it was removed ask the container directly.
        ButtonPtr button = data.GetButton(id);
        return button && button->enable && button->visible;
    }
    // How many letters of the full-screen refusal one frame of the window draws in its tint.
    int RefusalDrawn() {
        // The log is emptied first and Draw is called without an input frame, so the count covers
        // one drawing of the window and no click can change the screen meanwhile.
        control->ClearDrawLog();
        optionsWindow.Draw();
        // The refusal has no picture of its own to look for, so its letters are recognised by the
        // note's y together with the green value of its tint. Without a note, y is -1.
        const float y = optionsWindow.fullScreenNote ? optionsWindow.fullScreenNote->dim->y : -1;
        int n = 0;
        for (const DrawCall& c : control->DrawLog())
            if (c.op == "image" && c.y == y && c.state.g == 220) ++n;
        return n;
    }
};

// Takes the ids from PolledIds, so a button added to a screen's polled list is covered here
// without changing the test.
TEST_F(WindowTest, EveryButtonOfEveryScreenReportsItsIdAndOnlyTheBackButtonsChangeTheScreen) {
    gameState = 1; // the resume button of screen 3 shows
    // The game options screen returns to whatever screen this field names, so the value set here
    // is the one expected below after its back button.
    optionsWindow.optionsBackType = MENU_OTHER_PAUSE;
    for (int state = 0; state <= 10; ++state) {
        for (int id : TOptionsWindow::PolledIds(state)) {
            // The screen is opened again for each id because a click on a back button has already
            // moved the window elsewhere, and the next id would not be found there.
            Open(state);
            if (!Clickable(id)) continue; // one of the two full-screen boxes
            SCOPED_TRACE("state " + std::to_string(state) + " button " + std::to_string(id));
            WindowFrame(ClickOn(id));
            // The two list tabs share one place until the title screen hides one: the later wins.
            EXPECT_EQ(optionsWindow.clickedButton, id == BUTTON_LIST_TIMED ? BUTTON_LIST_ENDLESS : id);
            int next = state;
            // The two options screens share one back button id but return differently: the one
            // reached from the main menu goes to MENU_MAIN, the other to optionsBackType.
            if (id == BUTTON_OPTIONS_BACK) next = state == MENU_OPTIONS ? MENU_MAIN : MENU_OTHER_PAUSE;
            EXPECT_EQ(optionsWindow.State, next);
        }
    }
}

// Each case lists the polled buttons that must be off. The rest of that screen's polled ids must
// be clickable, so a button hidden by mistake fails as well.
TEST_F(WindowTest, ScreensPlaceTheirButtonsAndSwitchTheRightOnesOff) {
    struct Case {
        int state;
        int screenMode;
        int gameStateValue;
        std::vector<int> hidden;
    } cases[] = {
        {MENU_OPTIONS, 1, 0, {BUTTON_FULLSCREEN_EMPTY}},
        {MENU_OPTIONS, 0, 0, {BUTTON_FULLSCREEN_TICKED}},
        {MENU_OPTIONS, 2, 0, {BUTTON_FULLSCREEN_TICKED}}, // windowed after a failed start shows the empty box
        {MENU_GAME_OPTIONS, 2, 0, {BUTTON_FULLSCREEN_TICKED}}, // in both options screens
        {MENU_RESUME_OR_NEW, 0, 0, {BUTTON_SAVED_RESUME}},
        {MENU_RESUME_OR_NEW, 0, -3, {}},
        {MENU_LEVEL_LIST, 0, 0, {}}, // both list tabs stay until the caller hides one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + " screenMode " + std::to_string(c.screenMode) +
                     " gameState " + std::to_string(c.gameStateValue));
        // Both globals are set before Open, since the choice of full-screen box and the presence
        // of the resume button are expected to follow them.
        options.screenMode = c.screenMode;
        gameState = c.gameStateValue;
        Open(c.state);
        for (int id : TOptionsWindow::PolledIds(c.state)) {
            const bool off = std::find(c.hidden.begin(), c.hidden.end(), id) != c.hidden.end();
            EXPECT_EQ(Clickable(id), !off) << "button " << id;
        }
    }

    // Without a saved game the other two buttons of screen 3 move up into the resume button's place.
    gameState = 0;
    Open(MENU_RESUME_OR_NEW);
    // The shift is 35 pixels: the new game button stands at 300 without a saved game and at 335
    // with one.
    EXPECT_EQ(data.GetButton(BUTTON_SAVED_NEW_GAME)->dim->y, 300);
    EXPECT_EQ(data.GetButton(BUTTON_SAVED_MAIN_MENU)->dim->y, 365);
    gameState = 1;
    Open(MENU_RESUME_OR_NEW);
    EXPECT_EQ(data.GetButton(BUTTON_SAVED_NEW_GAME)->dim->y, 335);

    // Volume buttons sit relative to the window; the change-profile button by its corner.
    Open(MENU_GAME_OPTIONS);
    EXPECT_EQ(data.GetButton(BUTTON_MUSIC_UP)->dim->x, 497);
    EXPECT_EQ(data.GetButton(BUTTON_FULLSCREEN_TICKED)->dim->y, 321);
    Open(MENU_MAIN);
    ButtonPtr profile = data.GetButton(BUTTON_PROFILE);
    // Origin 0 means the position is the button's corner, so Left() is its x of 32 with no half
    // width taken off.
    EXPECT_EQ(profile->dim->origin, 0);
    EXPECT_EQ(profile->dim->Left(), 32);
    EXPECT_EQ(std::dynamic_pointer_cast<TImageButton>(data.GetButton(BUTTON_PLAY))->podswietlacz,
              optionsWindow.podswietlacz);
}

TEST_F(WindowTest, LeavingAScreenRemovesItsButtonsOnly) {
    // A button under id 99, which belongs to neither screen, stands for what other code keeps in
    // the same container. It has to survive both the screen change and freeState.
    data.Add(CreateImageButton(optionsWindow.plus, CreateDim(10, 10, 0, 0), 99, 1, 0), 99);
    Open(MENU_OPTIONS);
    Open(MENU_QUICK_PLAY);
    for (int id : TOptionsWindow::PolledIds(MENU_OPTIONS))
        EXPECT_FALSE(data.GetButton(id)) << id;
    EXPECT_TRUE(data.GetButton(BUTTON_BACK));
    optionsWindow.freeState();
    // freeState takes the buttons away but leaves State as it was, so State alone does not tell
    // whether a screen's buttons are still there.
    EXPECT_EQ(optionsWindow.State, MENU_QUICK_PLAY);
    EXPECT_FALSE(data.GetButton(BUTTON_BACK));
    EXPECT_TRUE(data.GetButton(99));
}

TEST_F(WindowTest, ScreensOutsideTheElevenAndFreedScreensPollNothingAndDrawOnlyTheScroll) {
    // A click where screen 2's resume button stood, after the caller freed the screen.
    Open(MENU_QUEST_PAUSE);
    // The click is built while the button exists, because its position is read from the container.
    // After freeState there would be nothing to find.
    const FrameInput onResume = ClickOn(BUTTON_RESUME);
    optionsWindow.freeState();
    WindowFrame(onResume);
    EXPECT_EQ(optionsWindow.clickedButton, 0);

    for (int state : {11, -1}) {
        SCOPED_TRACE(state);
        Open(state);
        // Puts a real screen's id into the container while an unknown state is open. freeState
        // must leave it there, since a state outside 0 to 10 owns no buttons.
        data.Add(CreateImageButton(optionsWindow.plus, CreateDim(10, 10, 0, 0), BUTTON_BACK, 1, 0),
                 BUTTON_BACK);
        optionsWindow.freeState();
        EXPECT_TRUE(data.GetButton(BUTTON_BACK)) << "such a screen has nothing of its own to remove";
        // Removed by hand so that the frame below runs without it and the next state starts from
        // an empty place.
        data.Remove(BUTTON_BACK);
        control->ClearDrawLog();
        WindowFrame(onResume);
        EXPECT_EQ(optionsWindow.clickedButton, 0);
        int images = 0;
        for (const DrawCall& call : control->DrawLog())
            images += call.op == "image" ? 1 : 0;
        // Exactly one image, and the next check says which: the scroll. A label or frame drawn for
        // an unknown state would raise the count.
        EXPECT_EQ(images, 1);
        EXPECT_EQ(Draws(optionsWindow.papirus), 1);
    }
}

// The fade adds 0.02 a frame from 0. In single precision 50 additions end just short of 1, so a
// 51st is made and the value comes to rest at about 1.02, not at 1. Code that compares the
// window's alpha has to allow for a final value above 1.
TEST_F(WindowTest, FadeTakesFiftyOneFramesAndAScreenChangeWithoutFadeKeepsIt) {
    Open(MENU_MAIN);
    for (int i = 0; i < 50; ++i)
        WindowFrame();
    EXPECT_LT(optionsWindow.alpha, 1.0f);
    // The buttons carry the window's own alpha, so they fade in step with it.
    EXPECT_EQ(data.GetButton(BUTTON_PLAY)->alpha, optionsWindow.alpha);
    WindowFrame();
    EXPECT_GE(optionsWindow.alpha, 1.0f);
    EXPECT_NEAR(optionsWindow.alpha, 1.02f, 1e-4);
    WindowFrame();
    EXPECT_NEAR(optionsWindow.alpha, 1.02f, 1e-4);

    Open(MENU_MAIN);
    for (int i = 0; i < 25; ++i)
        WindowFrame();
    // About 0.5 after 25 frames. The change without fade keeps it, the next frame brings 0.52, and
    // the frame with the back click 0.54.
    const float half = optionsWindow.alpha;
    Open(MENU_OPTIONS, 0);
    EXPECT_EQ(optionsWindow.alpha, half);
    WindowFrame();
    EXPECT_FLOAT_EQ(optionsWindow.alpha, half + 0.02f);
    // The back button of the options screen does not restart the fade either.
    WindowFrame(ClickOn(BUTTON_OPTIONS_BACK));
    EXPECT_EQ(optionsWindow.State, MENU_MAIN);
    EXPECT_EQ(optionsWindow.clickedButton, BUTTON_OPTIONS_BACK);
    EXPECT_FLOAT_EQ(optionsWindow.alpha, half + 0.04f);
}

TEST_F(WindowTest, VolumeButtonsStepWithinZeroToTenInBothOptionsScreens) {
    // The sound buttons play this sample as their preview, so it has to be loaded for the play
    // counts below to mean anything.
    blocks.szurSnd = LoadSound(bDir + "sfx/fx/playgame-szur1.ogg");
    optionsWindow.music = playMusicStream("sfx/game-song-1.ogg", 1, 1.0f);
    ASSERT_TRUE(optionsWindow.music && optionsWindow.music->mf && optionsWindow.music->mf->c);
    struct Case {
        int button;
        int before;
        int after;
    } cases[] = {{BUTTON_MUSIC_UP, 10, 10}, {BUTTON_MUSIC_UP, 1, 2},   {BUTTON_MUSIC_DOWN, 0, 0},
                 {BUTTON_MUSIC_DOWN, 5, 4}, {BUTTON_SOUND_UP, 10, 10}, {BUTTON_SOUND_UP, 3, 4},
                 {BUTTON_SOUND_DOWN, 0, 0}, {BUTTON_SOUND_DOWN, 1, 0}};
    for (int state : {MENU_OPTIONS, MENU_GAME_OPTIONS}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("state " + std::to_string(state) + " button " + std::to_string(c.button) + " from " +
                         std::to_string(c.before));
            const bool musicButton = c.button == BUTTON_MUSIC_UP || c.button == BUTTON_MUSIC_DOWN;
            int& volume = musicButton ? options.musicVol : options.soundVol;
            // Both volumes are reset before the tested one is overwritten, so a case does not
            // inherit the last one's result. In the music cases the sound level stays at 5, where
            // 30 % is 1.5, cut to step 1, and the click is heard. At 3 it is 0.9, cut to 0, and
            // silent.
            options.musicVol = options.soundVol = 5;
            volume = c.before;
            Open(state);
            // Cleared after Open and before the click, so the log holds only what this one frame
            // caused.
            control->ClearSoundLog();
            WindowFrame(ClickOn(c.button));
            EXPECT_EQ(volume, c.after);
            if (musicButton) {
                // The playing song follows at once, also when the value stays at its bound.
                float set = -1;
                // The last volume set on the song counts. From 1 up to 2 it must be 0.2, and from
                // 10 it must be set to 1.0 again. If nothing was set, -1 remains and the
                // comparison fails.
                for (const SoundEvent& e : control->SoundLog())
                    if (e.op == "volume" && e.path.ends_with("game-song-1.ogg")) set = e.volume;
                EXPECT_FLOAT_EQ(set, c.after / 10.0f);
            } else {
                // The sample sounds at the new level, not at all at 0.
                EXPECT_EQ(Plays("playgame-szur1.ogg"), c.after > 0 ? 1 : 0);
            }
            // The click sounds at 30 % of the sound level in whole steps: silent up to 3.
            EXPECT_EQ(Plays("playgame-mouseover.ogg"), options.soundVol >= 4 ? 1 : 0);
        }
    }

    // Without a stream only the option changes.
    optionsWindow.music = nullptr;
    // The window is opened and clicked with no stream at all, so the volume button has to cope
    // with a null music pointer.
    options.musicVol = 3;
    Open(MENU_OPTIONS);
    WindowFrame(ClickOn(BUTTON_MUSIC_UP));
    EXPECT_EQ(options.musicVol, 4);
}

TEST_F(WindowTest, FullScreenBoxSwitchesTheDisplayAndAFailedSwitchChangesNothing) {
    for (int state : {MENU_OPTIONS, MENU_GAME_OPTIONS}) {
        SCOPED_TRACE(state);
        // Set again for each screen, because the pass before ends with switching made to fail.
        control->fullScreenWorks = true;
        // Starts from 2, the windowed mode after a failed start. Switching on gives 1 and
        // switching off then gives 0, so 2 does not come back through the boxes.
        options.screenMode = 2;
        Open(state);
        WindowFrame(ClickOn(BUTTON_FULLSCREEN_EMPTY));
        EXPECT_EQ(options.screenMode, 1);
        EXPECT_EQ(GraphicsFullScreen(), 1);
        EXPECT_TRUE(Clickable(BUTTON_FULLSCREEN_TICKED));
        EXPECT_FALSE(Clickable(BUTTON_FULLSCREEN_EMPTY));

        WindowFrame(ClickOn(BUTTON_FULLSCREEN_TICKED));
        EXPECT_EQ(options.screenMode, 0);
        EXPECT_EQ(GraphicsFullScreen(), 0);
        EXPECT_TRUE(GraphicsOpen());
        EXPECT_TRUE(Clickable(BUTTON_FULLSCREEN_EMPTY));
        EXPECT_FALSE(Clickable(BUTTON_FULLSCREEN_TICKED));

        EXPECT_EQ(RefusalDrawn(), 0) << "a switch that worked says nothing";

        // From here the platform refuses full screen. The option, the open window and the boxes
        // must all stay as they were before the click.
        control->fullScreenWorks = false;
        WindowFrame(ClickOn(BUTTON_FULLSCREEN_EMPTY));
        // The box stays empty, and the player is told why under the window, until it changes
        // screens.
        EXPECT_GT(RefusalDrawn(), 20);
        // Opening the screen again, even the same one, drops the refusal note, so the message does
        // not outlive the visit in which it was raised.
        Open(state);
        EXPECT_EQ(RefusalDrawn(), 0);
        EXPECT_EQ(options.screenMode, 0);
        EXPECT_TRUE(GraphicsOpen());
        EXPECT_EQ(GraphicsFullScreen(), 0);
        EXPECT_TRUE(Clickable(BUTTON_FULLSCREEN_EMPTY));
        EXPECT_FALSE(Clickable(BUTTON_FULLSCREEN_TICKED));
    }
}

TEST_F(WindowTest, ScreensDrawTheirBackgroundsMarksAndListTick) {
    options.musicVol = 3;
    options.soundVol = 10;
    Open(MENU_OPTIONS);
    control->ClearDrawLog();
    WindowFrame();
    EXPECT_EQ(LastDrawAt(optionsWindow.papirus2), std::make_pair(241.0f, 170.0f));
    std::vector<std::pair<float, float>> marks;
    for (const DrawCall& call : control->DrawLog()) {
        if (call.image == optionsWindow.suwak) {
            marks.emplace_back(call.x, call.y);
            EXPECT_EQ(call.state.alpha, 1.0f) << "the marks show at once, not with the fade";
        }
    }
    // One mark per volume step: 3 for music and 10 for sound. The music row is drawn first at y
    // 279, the sound row at y 339, both starting at x 342 with 13 pixels between marks. The third
    // music mark is thus at 342 + 2 x 13 = 368 and the tenth sound mark at 342 + 9 x 13 = 459.
    ASSERT_EQ(marks.size(), 13u);
    EXPECT_EQ(marks[0], std::make_pair(342.0f, 279.0f));
    EXPECT_EQ(marks[2], std::make_pair(368.0f, 279.0f));
    EXPECT_EQ(marks[12], std::make_pair(459.0f, 339.0f));
    EXPECT_EQ(LastDrawAt(optionsWindow.napisy[21]), std::make_pair(390.0f, 387.0f));

    Open(MENU_QUEST_PAUSE);
    control->ClearDrawLog();
    WindowFrame();
    EXPECT_EQ(LastDrawAt(optionsWindow.ramka), std::make_pair(229.0f, 108.0f));
    EXPECT_EQ(LastDrawAt(optionsWindow.gamePaused), std::make_pair(400.0f, 190.0f));

    Open(MENU_EXIT_QUESTION);
    control->ClearDrawLog();
    WindowFrame();
    EXPECT_EQ(LastDrawAt(optionsWindow.areYouSure), std::make_pair(400.0f, 310.0f));
    EXPECT_EQ(LastDrawAt(optionsWindow.papirus), std::make_pair(276.0f, 220.0f));

    for (int mode : {BOARDS_QUEST, BOARDS_TIMED, BOARDS_ENDLESS}) {
        SCOPED_TRACE(mode);
        boardSelector.mode = mode;
        Open(MENU_LEVEL_LIST);
        control->ClearDrawLog();
        WindowFrame();
        // The tick has two places only: 380 for the quest list and 410 for both the timed and the
        // endless list, whose tabs share one place.
        EXPECT_EQ(LastDrawAt(optionsWindow.ptasznik),
                  std::make_pair(350.0f, mode == BOARDS_QUEST ? 380.0f : 410.0f));
        EXPECT_EQ(LastDrawAt(optionsWindow.ramka2), std::make_pair(144.0f, 200.0f));
    }
}

// The greeting names the player, whose name may carry capitals the font has no letters for:
// a capital shows as its small letter, larger, not as a gap.
TEST_F(WindowTest, TheGreetingShowsTheCapitalsOfThePlayersName) {
    ASSERT_TRUE(optionsWindow.helloText && fonts[0]);
    // The capital has no picture of its own, so both the B and the b of "Bob" are looked for as
    // draws of this one image, told apart by scale.
    const ImagePtr b = fonts[0]->GetLetter("b")->image;
    optionsWindow.helloText->text = "hello Bob";
    control->ClearDrawLog();
    optionsWindow.helloText->Draw();
    std::vector<float> bScales;
    for (const DrawCall& c : control->DrawLog())
        if (c.op == "image" && c.image == b) bScales.push_back(c.state.scaleX);
    EXPECT_EQ(bScales, (std::vector<float>{NAME_CAPITAL_SCALE, 1.0f}));
}

TEST_F(WindowTest, LoadingLendsTheFrameAndHighlightToLowerScreens) {
    ASSERT_TRUE(optionsWindow.ramka);
    ASSERT_TRUE(optionsWindow.podswietlacz);
    // The container must hold the very same image objects, not equal copies, so other screens can
    // draw them without loading their own.
    EXPECT_EQ(data.GetImage(DATA_MENU_FRAME), optionsWindow.ramka);
    EXPECT_EQ(data.GetImage(DATA_MENU_HIGHLIGHT), optionsWindow.podswietlacz);
    EXPECT_EQ(optionsWindow.podswietlacz->handleX, optionsWindow.podswietlacz->width / 2.0f);
    // Loading again replaces the loans rather than adding to them.
    const int count = data.Count();
    optionsWindow.loadGfx();
    // The count would grow if a second load added entries under the same ids beside the old ones.
    EXPECT_EQ(data.Count(), count);
}

// Draws one frame of each screen and compares the inked areas of its labels and controls pair by
// pair. The boards behind them are left out of the map, since controls are meant to lie on those.
TEST_F(WindowTest, NoLabelOrControlOfAnyScreenCoversAnother) {
    // What a screen draws of its own beside its boards: labels, titles, boxes, ticks, marks.
    std::map<ImagePtr, std::string> own;
    for (int i = 0; i < MENU_LABELS; ++i)
        if (optionsWindow.napisy[i]) own[optionsWindow.napisy[i]] = "label " + std::to_string(i);
    own[optionsWindow.plus] = "plus";
    own[optionsWindow.minus] = "minus";
    own[optionsWindow.suwak] = "volume mark";
    own[optionsWindow.ptaszek] = "ticked box";
    own[optionsWindow.noPtaszek] = "empty box";
    own[optionsWindow.ptasznik] = "list tick";
    own[optionsWindow.profileImg] = "change player";
    own[optionsWindow.gamePaused] = "game paused";
    own[optionsWindow.areYouSure] = "are you sure";
    own[optionsWindow.arows[0]] = "previous";
    own[optionsWindow.arows[1]] = "next";
    // Full volumes draw the longest rows of marks, and gameState 1 brings in the resume button, so
    // the screens are checked at their most crowded.
    options.musicVol = 10;
    options.soundVol = 10;
    gameState = 1;
    struct Case {
        int state;
        int screenMode;
        int boards; // the level list's board kind; its other tab is switched off as the title does
    };
    std::vector<Case> cases;
    for (int state = MENU_MAIN; state <= MENU_OVERWRITE_QUESTION; ++state)
        cases.push_back({state, 0, BOARDS_QUEST});
    // The loop above covers each screen once, with the empty box and the quest list. These four
    // add the ticked box and the two other list kinds, which change what is drawn or where.
    cases.push_back({MENU_OPTIONS, 1, BOARDS_QUEST});
    cases.push_back({MENU_GAME_OPTIONS, 1, BOARDS_QUEST});
    cases.push_back({MENU_LEVEL_LIST, 0, BOARDS_TIMED});
    cases.push_back({MENU_LEVEL_LIST, 0, BOARDS_ENDLESS});
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + ", full screen " + std::to_string(c.screenMode) +
                     ", boards " + std::to_string(c.boards));
        options.screenMode = c.screenMode;
        boardSelector.mode = c.boards;
        Open(c.state);
        if (c.state == MENU_LEVEL_LIST) {
            // The two tabs occupy the same place and Open leaves both on, so without switching one
            // off they would be reported as covering each other.
            const bool timed = c.boards == BOARDS_TIMED;
            data.GetButton(BUTTON_LIST_TIMED)->setState(timed ? 1 : 0, timed ? 1 : 0);
            data.GetButton(BUTTON_LIST_ENDLESS)->setState(timed ? 0 : 1, timed ? 0 : 1);
        }
        control->ClearDrawLog();
        // The pointer rests in the corner and nothing is clicked, so the screen stays the one just
        // opened.
        WindowFrame(At(0, 0));
        std::vector<std::pair<std::string, InkBox>> drawn;
        for (const DrawCall& call : control->DrawLog()) {
            auto it = own.find(call.image);
            if (call.op == "image" && it != own.end()) drawn.emplace_back(it->second, DrawnInk(call));
        }
        // With nothing recognised the pair loop would not run and the test would pass without
        // checking anything.
        ASSERT_FALSE(drawn.empty());
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(drawn[i].second.Overlaps(drawn[j].second))
                    << drawn[i].first << " " << drawn[i].second << " covers " << drawn[j].first << " "
                    << drawn[j].second;
    }
}

} // namespace
} // namespace vsm::test
