// The stage loop played to its end, left through the menu, closed, paused and resumed.
#include "RingFixture.h"

#include "level/TLevelSequencer.h"
#include "level/TPointsManager.h"
#include "overlays/TOptionsWindow.h"
#include "overlays/TPopupManager.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "profiles/TProfileManager.h"
#include "services/GameFlags.h"
#include "ringgame/TRingGame.h"
#include "services/TRingEmiter.h"
#include "support/RepaintCheck.h"
#include "widgets/TAnimButton.h"
#include "widgets/TButton.h"
#include "widgets/TContainer.h"
#include "widgets/TDim.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace vsm::test {

namespace {

// Plays whole stages through RunPlay with scripted input, then checks the outcome in ringGame and
// in the player's file. RunPlay returns 0 for a stage played out, 1 for leaving to the main menu
// and -1 for a close request.
class RingStage : public RingFixture {
  protected:
    // Clicks the shown rune's sheet every other frame of play; in the summary, clicks every tenth
    // frame. `stop(frame)` returning true raises a close request instead.
    void PlayWell(std::function<bool(int)> stop = nullptr) {
        // The script runs after PlayWell has returned, so it has to hold its own copy of stop.
        Drive([stop](int f, FrameInput& in) {
            // The close request is tested first and returns at once, so its frame carries no click
            // as well.
            if (stop && stop(f)) {
                in.terminate = true;
                return true;
            }
            // No sheet is clicked while a hint is up. The frame left out between two clicks keeps
            // them apart as separate presses.
            if (ringGame.faza == RING_PHASE_PLAY && ringGame.popups.IsEmpty() && f % 2 == 0)
                ClickSheet(in, ringGame.sequence[ringGame.seqPos]);
            if (ringGame.faza >= RING_PHASE_OVER && f % 10 == 0) in.clicks.push_back(1);
            return f < 5000;
        });
    }
    // The centre of a button of the shared container, clicked.
    static void ClickButton(FrameInput& in, int id) {
        const auto button = data.GetButton(id);
        // A failed ASSERT leaves only this helper, not the test that called it. The script then
        // goes on without a click.
        ASSERT_TRUE(button && button->dim);
        in.mouseX = static_cast<int>((button->dim->Left() + button->dim->Right()) / 2);
        in.mouseY = static_cast<int>((button->dim->Top() + button->dim->Bottom()) / 2);
        in.clicks.push_back(1);
    }
    // A script that opens the menu once play has begun and presses its main-menu button.
    static std::function<bool(int, FrameInput&)> LeaveThroughTheMenu() {
        // The frame number lives behind a shared pointer because std::function copies its target.
        // All copies of the script must agree on when the menu was opened.
        auto escAt = std::make_shared<int>(-1);
        return [escAt](int f, FrameInput& in) {
            // Escape goes out once, on the first frame of play. If that is frame 150, the
            // main-menu button is pressed at frame 170, when the menu has had twenty frames to
            // come up.
            if (*escAt < 0 && ringGame.faza == RING_PHASE_PLAY) {
                *escAt = f;
                in.keysHit.push_back(KEY_ESCAPE);
            } else if (*escAt >= 0 && f == *escAt + 20) {
                ClickButton(in, BUTTON_MAIN_MENU);
            }
            return f < 2000;
        };
    }
    // The number a fresh store reads back from the player's file.
    int Stored(const std::string& key) {
        // Reading through a new manager proves that the value reached the disk. The global profile
        // would also return a number that was only set in memory.
        TProfileManager fresh = TProfileManager::Create(resources + "profiles", "dat");
        return fresh.GetNumber(key);
    }
    // An empty result means the key is missing, which differs from a stored 0. The mark is 1 for a
    // stage left unfinished and 0 for one played out.
    std::optional<float> StoredMarker() {
        TProfileManager fresh = TProfileManager::Create(resources + "profiles", "dat");
        return fresh.selectedProfile->file->TryGetNumberKey("Profile", RING_IN_PROGRESS_KEY, 0);
    }
};

// Builds one hint entry for the start of level 1. The group name doubles as the hint's only line
// of text, so two hints need different names.
std::string Hint(const std::string& group) {
    return group +
           "{\n Level=1\n Event=\"BEGIN_LEVEL\"\n Image=\"gfx/info/popup.png\"\n X=220\n Y=170\n"
           " ButtonY=-1\n TextY=-1\n Lines=1\n Line1=\"" +
           group + "\"\n Spell=0\n}\n";
}

} // namespace

TEST_F(RingStage, PlayedToTheEndPaysTheHitsAndStoresAFinishedStage) {
    // The first number is the stage time in ms, the second the number of runes in a sequence and
    // the third the spell kinds that can be won.
    LoadLevel(Settings(6000, 2, "4", 5000));
    points.total = 12000;
    PlayWell();
    EXPECT_EQ(RunPlay(0), 0);

    // Without this lower bound the sums below would also hold for a stage in which no click had
    // landed.
    EXPECT_GE(ringGame.seqHits, 4);
    EXPECT_EQ(points.total, 12000 + 500 * ringGame.seqHits);
    // Each two hits complete a sequence and win a spell. An unfinished sequence wins nothing, so
    // five hits give two spells.
    EXPECT_EQ(ringGame.recivedSpells, ringGame.seqHits / 2);
    EXPECT_EQ(ringGame.spells[3]->counter, ringGame.recivedSpells);
    EXPECT_EQ(Stored("seqHits"), ringGame.seqHits);
    EXPECT_EQ(Stored("recivedSpells"), ringGame.recivedSpells);
    EXPECT_EQ(Stored("RMGRecivedSpell4"), ringGame.recivedSpells);
    EXPECT_EQ(Stored("RMGRecivedSpell1"), 0);
    // rgTime is the time used, not the time left, so a stage played out stores more than its 6000
    // ms.
    EXPECT_GT(Stored("rgTime"), 6000);
    EXPECT_EQ(StoredMarker(), std::optional<float>(0.0f));
    EXPECT_EQ(Plays("playgamering-czarbad.ogg"), 0);
    EXPECT_EQ(Plays("playgame-ring-show.ogg"), 1);
    EXPECT_TRUE(ringEmiterList.IsEmpty());
    EXPECT_EQ(ringGame.music, nullptr);
}

TEST_F(RingStage, ZeroTimeEndsOnTheFirstFrameOfPlay) {
    LoadLevel(Settings(0, 2, "4", 5000));
    int firstPlayFrames = 0;
    Drive([&](int f, FrameInput& in) {
        // Counts the frames on which the script sees the play phase. With no time to play there
        // may be only one.
        if (ringGame.faza == RING_PHASE_PLAY) ++firstPlayFrames;
        if (ringGame.faza >= RING_PHASE_OVER && f % 10 == 0) in.clicks.push_back(1);
        return f < 2000;
    });
    EXPECT_EQ(RunPlay(0), 0);
    EXPECT_EQ(firstPlayFrames, 1) << "one frame enters play, the next one ends it";
    // A stage time of 0 must give no swing rather than a division by zero.
    EXPECT_EQ(ringGame.wahadloMaxRot, 0);
}

TEST_F(RingStage, TheMainMenuButtonLeavesAnUnfinishedStage) {
    LoadLevel(Settings(60000, 3, "1", 5000));
    Drive(LeaveThroughTheMenu());
    EXPECT_EQ(RunPlay(0), 1);
    EXPECT_EQ(StoredMarker(), std::optional<float>(1.0f));
    // Only part of the time is used when the player leaves. A later resume needs this value to
    // carry on from there.
    EXPECT_GT(Stored("rgTime"), 0);
    EXPECT_LT(Stored("rgTime"), 60000);
    EXPECT_EQ(ringGame.music, nullptr);
}

TEST_F(RingStage, LeavingWhenTheFolderRefusesTheSaveSaysSoAndKeepsTheOldFile) {
    LoadLevel(Settings(60000, 3, "1", 5000));
    const std::string file = profile.selectedProfile->path;
    // The file's text is taken before anything is refused, to be compared with what is on disk
    // after the failed save.
    const std::optional<std::string> before = LoadText(file);
    ASSERT_TRUE(before);
    // The hook refuses an operation by returning false. Only writes fail, so loading during the
    // stage still works.
    SetFileFaultHook([](FileOp op, const std::string&) { return op != FileOp::Write; });
    Drive(LeaveThroughTheMenu());
    // Keeps whatever the stage prints during the failed save out of the test output. The captured
    // text is thrown away on purpose.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunPlay(0), 1);
    testing::internal::GetCapturedStdout();
    // The hook must be gone before other tests save, or their writes would be refused too.
    SetFileFaultHook(nullptr);
    const std::string told = "Your progress could not be saved in the folder\n" + profile.path +
                             ".\nWhat was saved before is kept. Check that the folder exists, has room and "
                             "can be written to.";
    // The player is told exactly once, however many times the stage tries to save on its way out.
    EXPECT_EQ(std::count(control->notifications.begin(), control->notifications.end(), told), 1);
    EXPECT_EQ(LoadText(file), before);
}

TEST_F(RingStage, ACloseRequestStoresTheStageAndEndsTheProgram) {
    LoadLevel(Settings(60000, 1, "2", 5000));
    // The intro takes about 145 frames, so closing at frame 300 leaves some 150 frames of play in
    // which hits are scored.
    PlayWell([](int f) { return f == 300; });
    EXPECT_EQ(RunPlay(0), -1);
    EXPECT_GT(ringGame.seqHits, 0);
    EXPECT_EQ(Stored("seqHits"), ringGame.seqHits);
    EXPECT_EQ(Stored("RMGRecivedSpell2"), ringGame.seqHits) << "a length of one wins a spell every hit";
    EXPECT_EQ(StoredMarker(), std::optional<float>(1.0f));
}

TEST_F(RingStage, TheMenuHoldsBothClocks) {
    LoadLevel(Settings(60000, 3, "1", 5000));
    control->SetClock(50000);
    ringGame.music = nullptr;
    // 5000 ms of the stage and 700 ms of the rune are used when the menu opens. Both differences
    // must be the same when it closes, so both start times have to move by the time spent in the
    // menu.
    ringGame.Timer = 45000;
    ringGame.runeStart = 49300;
    // 599 frames without input hold the menu open while the clock runs on, and Escape in the last
    // one closes it.
    std::vector<FrameInput> frames(600);
    frames.back().keysHit.push_back(KEY_ESCAPE);
    control->SetScript(frames);
    EXPECT_EQ(ringGame.ShowInGameMenuRG(), RING_CONTINUE);
    // Proves that the clock really moved in the menu. If it had stood still, the two checks below
    // would pass without any correction.
    EXPECT_GT(MilliSecs64(), 59000);
    EXPECT_EQ(MilliSecs64() - ringGame.Timer, 5000);
    EXPECT_EQ(MilliSecs64() - ringGame.runeStart, 700);
}

TEST_F(RingStage, HintsWaitBeforePlayIgnoreTheMenuAndStartTheClockWhenClosed) {
    // Held down, or pressed and released between two frames, as a quick click on the real
    // backend comes when the frame polls before it is shown.
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick clicks" : "held presses");
        // Sets the fixture up again, so that the second round does not build on the state left by
        // the first.
        SetUp();
        LoadLevel(Settings(60000, 3, "1", 5000), Hint("one") + Hint("two"));
        bool menuOpened = false;
        int closedAt = -1;
        int64_t clockAtClose = -1;
        std::vector<int> presses;
        Drive([&](int f, FrameInput& in) {
            // Escape is sent on the frames between the presses, so this flag would catch a menu
            // opened over a hint.
            if (optionsWindow.State == MENU_OTHER_PAUSE) menuOpened = true;
            // Latches the first frame of play with no hint left, together with the start time the
            // stage clock was given.
            if (closedAt < 0 && ringGame.faza == RING_PHASE_PLAY && ringGame.popups.IsEmpty()) {
                closedAt = f;
                clockAtClose = ringGame.Timer;
            }
            if (ringGame.faza == RING_PHASE_PLAY && !ringGame.popups.IsEmpty()) {
                const auto& dim = popupManager.button->dim;
                in.mouseX = static_cast<int>((dim->Left() + dim->Right()) / 2);
                in.mouseY = static_cast<int>((dim->Top() + dim->Bottom()) / 2);
                // Release, then press: only a press begun while a hint shows closes it.
                if (f % 4 == 3) {
                    // A quick click arrives as an entry in clicks and is not seen as held. The
                    // other round shows only the held state.
                    if (quick)
                        in.clicks.push_back(1);
                    else
                        in.held[1] = true;
                    presses.push_back(f);
                } else {
                    in.keysHit.push_back(KEY_ESCAPE);
                }
            }
            // Ending three frames after the last hint keeps the play time short, so the stored
            // time can show that the intro and the hints were not charged.
            if (closedAt >= 0 && f == closedAt + 3) in.terminate = true;
            return f < 2000;
        });
        EXPECT_EQ(RunPlay(0), -1);
        EXPECT_FALSE(menuOpened);
        ASSERT_GE(closedAt, 0);
        // One press for each hint: neither needs a second one, and one press must not close both.
        EXPECT_EQ(presses.size(), 2u);
        EXPECT_EQ(Plays("playgame-info-clickout.ogg"), 2);
        EXPECT_EQ(Plays("playgame-info-show.ogg"), 2) << "once when play begins, once for the second hint";
        // The stage clock started when the last hint closed, in the frame before closedAt's input.
        EXPECT_GT(clockAtClose, 2000);
        EXPECT_LT(Stored("rgTime"), 200);
    }
}

TEST_F(RingStage, ResumingRestoresOnlyAnUnfinishedStage) {
    // A stage is resumed unless it is marked finished or its stored time has reached the stage
    // time. A missing mark counts as unfinished.
    struct Case {
        const char* name;
        std::optional<int> marker;
        int rgTime;
        bool restored;
    };
    const Case cases[] = {
        {"marked unfinished", 1, 20000, true},
        {"older profile without the mark", std::nullopt, 20000, true},
        {"marked finished", 0, 20000, false},
        {"time already used up", 1, 60000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        LoadLevel(Settings(60000, 3, "1 2", 5000), Hint("one"));
        // These values differ from those of a new stage, so a restored one can be told from a
        // fresh start.
        profile.SetNumber("seqHits", 7, 0);
        profile.SetNumber("recivedSpells", 2, 0);
        profile.SetNumber("rgTime", c.rgTime, 0);
        profile.SetNumber("RMGRecivedSpell2", 2, 0);
        // Without a mark the key is left unwritten. Storing 0 instead would mean a finished stage.
        if (c.marker) profile.SetNumber(RING_IN_PROGRESS_KEY, *c.marker, 0);

        int hits = -1, counter = -1;
        // Starts at a number that neither outcome expects, so a script that never reaches play
        // fails the check.
        size_t hints = 99;
        int64_t used = -1;
        Drive([&](int f, FrameInput& in) {
            if (ringGame.faza == RING_PHASE_PLAY && hits < 0) {
                hits = ringGame.seqHits;
                counter = ringGame.spells[1]->counter;
                hints = ringGame.popups.Count();
                used = MilliSecs64() - ringGame.Timer;
                in.terminate = true;
            }
            return f < 2000;
        });
        // The argument 1 asks for a resume, where the other tests pass 0 for a new stage. Whether
        // anything is restored still depends on the profile.
        EXPECT_EQ(RunPlay(1), -1);
        EXPECT_EQ(hits, c.restored ? 7 : 0);
        EXPECT_EQ(counter, c.restored ? 2 : 0);
        // The hint belongs to the start of a stage, so a resumed one skips it and a fresh one
        // shows it.
        EXPECT_EQ(hints, c.restored ? 0u : 1u);
        // The intro runs on the resumed clock, which puts the time used a little above the stored
        // 20000. A fresh start has used only the short time since its own beginning.
        if (c.restored)
            EXPECT_GT(used, 20000);
        else
            EXPECT_LT(used, 20000);
        TearDown();
    }
}

TEST_F(RingStage, AResumedStageKeepsItsStoredTimeAndCountsInRange) {
    // Stored numbers below zero are read as 0, while the valid ones beside them are kept. The
    // first case has a bad time and good counts, the second the reverse.
    struct Case {
        const char* name;
        int rgTime, hits, received, counter;
        int64_t usedAtLeast, usedBelow;
        int wantHits, wantReceived, wantCounter;
    };
    const Case cases[] = {
        // Read as it stood, a 60 s stage would resume with 657 s left and swing 330 degrees.
        // The intro runs on the resumed clock for a few seconds before play.
        {"a negative time", -597000, 7, 2, 2, 0, 5000, 7, 2, 2},
        {"negative counts", 20000, -5, -2, -3, 20000, 25000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        LoadLevel(Settings(60000, 3, "1 2", 5000));
        profile.SetNumber("seqHits", c.hits, 0);
        profile.SetNumber("recivedSpells", c.received, 0);
        profile.SetNumber("rgTime", c.rgTime, 0);
        profile.SetNumber("RMGRecivedSpell2", c.counter, 0);
        profile.SetNumber(RING_IN_PROGRESS_KEY, 1, 0);

        int hits = -1, received = -1, counter = -1, swing = -1;
        int64_t used = -1;
        Drive([&](int f, FrameInput& in) {
            if (ringGame.faza == RING_PHASE_PLAY && hits < 0) {
                hits = ringGame.seqHits;
                received = ringGame.recivedSpells;
                counter = ringGame.spells[1]->counter;
                swing = ringGame.wahadloMaxRot;
                used = MilliSecs64() - ringGame.Timer;
                in.terminate = true;
            }
            return f < 2000;
        });
        EXPECT_EQ(RunPlay(1), -1);
        EXPECT_GE(used, c.usedAtLeast);
        EXPECT_LT(used, c.usedBelow);
        // 30 is the amplitude with the whole time left, so no resumed stage may swing wider.
        EXPECT_LE(swing, 30);
        EXPECT_EQ(hits, c.wantHits);
        EXPECT_EQ(received, c.wantReceived);
        EXPECT_EQ(counter, c.wantCounter);
        TearDown();
    }
}

TEST_F(RingStage, TheDeveloperKeyEndsTheStageOnlyWithTheCheatsFile) {
    LoadLevel(Settings(60000, 3, "1", 5000));
    const std::string cwd = std::filesystem::current_path().string();
    // The key depends on cheats.txt in the working directory. Moving to the test's own folder
    // keeps a file lying elsewhere from deciding the result.
    std::filesystem::current_path(resources);
    int playFrames = 0;
    Drive([&](int f, FrameInput& in) {
        if (ringGame.faza == RING_PHASE_PLAY) ++playFrames;
        if (playFrames == 5) in.keysHit.push_back(KEY_A + 6);
        // Fifteen frames after the key the stage is still in play and has to be closed by request,
        // hence the -1 below.
        if (playFrames == 20) in.terminate = true;
        return f < 2000;
    });
    EXPECT_EQ(RunPlay(0), -1) << "without cheats.txt the key does nothing";

    { std::ofstream("cheats.txt") << "1"; }
    // The script holds playFrames by reference, so it has to be zeroed or the second run would go
    // on from the first run's count.
    playFrames = 0;
    Drive([&](int f, FrameInput& in) {
        if (ringGame.faza == RING_PHASE_PLAY) ++playFrames;
        if (playFrames == 5) in.keysHit.push_back(KEY_A + 6);
        if (ringGame.faza >= RING_PHASE_OVER || playFrames > 5) {
            if (f % 10 == 0) in.clicks.push_back(1);
        }
        return f < 2000;
    });
    EXPECT_EQ(RunPlay(0), 0);
    // The name is relative, so the file has to be removed before the old working directory is
    // restored.
    std::filesystem::remove("cheats.txt");
    std::filesystem::current_path(cwd);
}

namespace {

using RingClose = RingStage;

TEST_F(RingClose, AStageClosedOnceItsTimeIsUpIsFinishedPaidAndWon) {
    struct Case {
        const char* name;
        int summaryFrames; // frames of the summary before the close; -1: the frame the time runs out
    };
    const Case cases[] = {{"in the frame the time runs out", -1}, {"during the summary", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        LoadLevel(Settings(6000, 2, "4", 5000));
        // Places the stage within a campaign, so the test can see gameState go from 1 to 2 while
        // seqNo stays at 6.
        sequencer.seqNo = 6;
        gameState = 1;
        points.total = 12000;
        bool closed = false;
        int over = 0;
        Drive([&](int f, FrameInput& in) {
            // over counts the frames from the end of play on. For -1 the limit is 0 and the first
            // such frame closes; for 30 the close comes on the 31st.
            if (ringGame.faza >= RING_PHASE_OVER && !closed && over++ == std::max(c.summaryFrames, 0)) {
                in.terminate = closed = true;
                return true;
            }
            if (ringGame.faza == RING_PHASE_PLAY && f % 2 == 0)
                ClickSheet(in, ringGame.sequence[ringGame.seqPos]);
            return f < 5000;
        });
        EXPECT_EQ(RunPlay(0), -1);
        ASSERT_TRUE(closed);
        EXPECT_GE(ringGame.seqHits, 4);
        // The hits are paid in full although the close cuts the summary short.
        EXPECT_EQ(points.total, 12000 + 500 * ringGame.seqHits);
        // Stored as a finished stage and won: the exit hook saves the campaign with the map and
        // a fresh next level to come, which receives the spells.
        EXPECT_EQ(StoredMarker(), std::optional<float>(0.0f));
        EXPECT_EQ(Stored("RMGRecivedSpell4"), ringGame.recivedSpells);
        EXPECT_EQ(gameState, 2);
        EXPECT_EQ(sequencer.seqNo, 6);
        TearDown();
    }
}

TEST_F(RingClose, ACloseRequestWinsOverASuspendOfTheSameFrame) {
    LoadLevel(Settings(60000, 3, "1", 5000));
    bool menuOpened = false;
    int closedAt = -1, last = -1;
    Drive([&](int f, FrameInput& in) {
        last = f;
        if (optionsWindow.State == MENU_OTHER_PAUSE) menuOpened = true;
        // Waits until well into play, then raises both requests in one frame. The latch keeps them
        // from being sent again.
        if (closedAt < 0 && ringGame.faza == RING_PHASE_PLAY && f > 200) {
            closedAt = f;
            in.suspend = 1;
            in.terminate = true;
        }
        return f < 2000;
    });
    EXPECT_EQ(RunPlay(0), -1);
    ASSERT_GE(closedAt, 0);
    EXPECT_FALSE(menuOpened);
    // The loop may ask for at most one more frame after the close request, so nothing can go on
    // waiting for input.
    EXPECT_LE(last, closedAt + 1);
    EXPECT_EQ(StoredMarker(), std::optional<float>(1.0f));
}

// Adds nothing to RingStage but a suite name of its own, by which a test filter can pick these
// tests.
class RingStageGl : public RingStage {};

TEST_F(RingStageGl, EveryFrameOfAStageWithItsMenuAndSummaryPaintsTheWholePicture) {
    // A hint first, then the menu once play has begun, left again by Resume; then the stage is
    // played well to its summary.
    LoadLevel(Settings(6000, 2, "4", 5000), Hint("Hint1"));
    int pausedAt = -1;
    Drive([&](int f, FrameInput& in) {
        // The hint is dealt with before the Escape branch. Escape is ignored while a hint shows,
        // and pausedAt would then be used up without a menu opening.
        if (ringGame.faza == RING_PHASE_PLAY && !ringGame.popups.IsEmpty()) {
            // The hint's button, held down a frame.
            const auto& dim = popupManager.button->dim;
            in.mouseX = static_cast<int>((dim->Left() + dim->Right()) / 2);
            in.mouseY = static_cast<int>((dim->Top() + dim->Bottom()) / 2);
            in.held[1] = f % 4 == 3;
        } else if (pausedAt < 0 && ringGame.faza == RING_PHASE_PLAY) {
            pausedAt = f;
            in.keysHit.push_back(KEY_ESCAPE);
        } else if (pausedAt >= 0 && f == pausedAt + 20) {
            ClickButton(in, BUTTON_RESUME);
        } else if (ringGame.faza == RING_PHASE_PLAY && f % 2 == 0) {
            ClickSheet(in, ringGame.sequence[ringGame.seqPos]);
        } else if (ringGame.faza >= RING_PHASE_OVER && f % 10 == 0) {
            in.clicks.push_back(1);
        }
        return f < 5000;
    });
    EXPECT_EQ(RunPlay(0), 0);
    ASSERT_GE(pausedAt, 0);
    // The draw log is not cleared during the run, so it holds the hint, the menu, play and the
    // summary, to be checked frame by frame.
    ExpectEveryFramePaintedWhole(SplitIntoFrames(control->DrawLog()));
}

} // namespace
} // namespace vsm::test
