// TourDriver: the step runner and the steps of the whole-game tour.
#include "game/TourDriver.h"

#include "board/TBlocksManager.h"
#include "board/TBoardManager.h"
#include "overlays/TOptionsWindow.h"
#include "overlays/TPopupManager.h"
#include "widgets/TAnimButton.h"
#include "platform/Input.h"
#include "services/GameFlags.h"
#include "BoardPlayer.h"
#include "PlacementSearch.h"
#include "ScreenInput.h"
#include "widgets/TButton.h"
#include "widgets/TContainer.h"
#include "widgets/TImageButton.h"

#include <algorithm>
#include <memory>

namespace vsm::test {

namespace {

// Frames a button must stand before it is clicked, so that it has taken the pointer's hover.
constexpr int SETTLE_FRAMES = 4;
using tools::ClickAt;
using tools::ClickOnButton;

// A null button and one without a dim both count as absent. The steps read dim for the pointer
// position only after this test has passed.
bool Standing(const ButtonPtr& button) {
    return button && button->dim;
}

// The tour running now, for the steps that look at what was drawn.
const TourDriver* running = nullptr;

// A click that moves the game on where it waits for one: the OK of a popup that is showing,
// else a corner of the screen.
FrameInput MoveOnClick() {
    // With no driver started, running is null and every picture counts as not drawn.
    return tools::MoveOnClick([](const ImagePtr& image) { return running && running->Drawn(image); });
}

} // namespace

// The script and running both keep this driver's address, so it must neither move nor be destroyed
// while the backend still calls the script or a step still clicks. Starting a second driver
// redirects running to it.
void TourDriver::Start(HeadlessBackendControl& control) {
    control_ = &control;
    running = this;
    control_->SetScript([this](int, FrameInput& in) { return Frame(in); });
}

// Compares image pointers, so a different image with the same pixels is no match, and a null image
// never counts as drawn.
bool TourDriver::Drawn(const ImagePtr& image) const {
    return image && std::find(drawnLastFrame_.begin(), drawnLastFrame_.end(), image) != drawnLastFrame_.end();
}

// The words must lie within one text call; a sentence written in two calls is not found whole.
bool TourDriver::Wrote(const std::string& words) const {
    return std::any_of(writtenLastFrame_.begin(), writtenLastFrame_.end(),
                       [&](const std::string& text) { return text.find(words) != std::string::npos; });
}

// Runs once per frame: it notes what the last frame drew, then lets the front step fill in the
// input. At most one step acts per frame, so a step that finishes leaves the next one to start on
// the following call.
bool TourDriver::Frame(FrameInput& in) {
    // Counted before onFrame runs, so a hook that reads frames gets the number of the frame whose
    // calls it is handed.
    ++frames;
    // Only the frame just presented is kept: the logs would otherwise grow over the whole tour.
    drawnLastFrame_.clear();
    writtenLastFrame_.clear();
    for (const DrawCall& call : control_->DrawLog()) {
        if (call.image) drawnLastFrame_.push_back(call.image);
        if (call.op == "text") writtenLastFrame_.push_back(call.text);
    }
    // Must come before ClearDrawLog, since the hook is handed the log itself. After a failure the
    // stuck step is still at the front, so its name is passed, not "closing".
    if (onFrame) onFrame(control_->DrawLog(), steps_.empty() ? std::string("closing") : steps_.front().name);
    control_->ClearDrawLog();
    control_->ClearSoundLog();

    if (!failure.empty() || steps_.empty()) {
        // Nothing more to do: ask the game to close.
        in.terminate = true;
        return true;
    }
    TourStep& step = steps_.front();
    // A step may return false maxFrames times; the next false fails the tour. With maxFrames 3,
    // the fourth false call makes stepFrames_ 4 and sets failure. The failed step stays queued.
    if (step.act(in)) {
        done.push_back(step.name);
        steps_.pop_front();
        stepFrames_ = 0;
    } else if (++stepFrames_ > step.maxFrames) {
        failure = "stuck at \"" + step.name + "\" for " + std::to_string(step.maxFrames) + " frames";
        in.terminate = true;
    }
    return true;
}

TourStep Wait(int frames) {
    // The counter is shared because copying a std::function copies its captures, and all copies
    // must count down together. Wait(3) counts 2, 1, 0 and ends on its third call; zero or less
    // ends on the first. The counter is not refilled, so a step serves one run.
    auto left = std::make_shared<int>(frames);
    return {"wait " + std::to_string(frames), [left](FrameInput&) { return --*left <= 0; }, frames + 1};
}

TourStep WaitFor(std::string name, std::function<bool()> ready, int maxFrames) {
    return {std::move(name), [ready = std::move(ready)](FrameInput&) { return ready(); }, maxFrames};
}

TourStep Do(std::string name, std::function<void()> action) {
    return {std::move(name), [action = std::move(action)](FrameInput&) {
                action();
                return true;
            }};
}

TourStep Input(std::string name, FrameInput input) {
    // Replaces the whole input, so anything already set in the frame is dropped.
    return {std::move(name), [input = std::move(input)](FrameInput& in) {
                in = input;
                return true;
            }};
}

TourStep Menu(int state, int id) {
    auto stood = std::make_shared<int>(0);
    return {"menu " + std::to_string(state) + " button " + std::to_string(id),
            [state, id, stood](FrameInput& in) {
                // Looked up on each call, so a button stored under the id after the step was
                // queued is still found.
                ButtonPtr button = data.GetButton(id);
                if (optionsWindow.State != state || !Standing(button) || optionsWindow.alpha < 1.0f) {
                    *stood = 0;
                    return false;
                }
                // The count restarts whenever the button or menu is not ready, so the frames must
                // be consecutive: three hover over the button's centre and the fourth clicks.
                if (++*stood < SETTLE_FRAMES) {
                    // Hover first, as a player's pointer would.
                    in.mouseX = static_cast<int>((button->dim->Left() + button->dim->Right()) / 2);
                    in.mouseY = static_cast<int>((button->dim->Top() + button->dim->Bottom()) / 2);
                    return false;
                }
                in = ClickOnButton(button);
                return true;
            }};
}

TourStep ClickWhenShown(std::string name, std::function<ButtonPtr()> find) {
    auto stood = std::make_shared<int>(0);
    return {std::move(name), [find = std::move(find), stood](FrameInput& in) {
                ButtonPtr button = find();
                if (!Standing(button)) {
                    *stood = 0;
                    return false;
                }
                if (++*stood < SETTLE_FRAMES) {
                    in.mouseX = static_cast<int>((button->dim->Left() + button->dim->Right()) / 2);
                    in.mouseY = static_cast<int>((button->dim->Top() + button->dim->Bottom()) / 2);
                    return false;
                }
                in = ClickOnButton(button);
                // Set after the assignment above, which would otherwise overwrite it.
                in.held[1] = true;
                return true;
            }};
}

TourStep ClickUntil(std::string name, std::function<bool()> until, bool escape, int maxFrames) {
    auto frame = std::make_shared<int>(0);
    return {std::move(name),
            [until = std::move(until), escape, frame](FrameInput& in) {
                // Tested before any input is given, so a condition that already holds sends no
                // stray click or key.
                if (until()) return true;
                // With escape set, Escape goes out on frames 0, 12, 24 and the click on 6, 18, 30,
                // so the two never share a frame.
                const int f = (*frame)++;
                if (f % 12 == 6) in = MoveOnClick();
                if (escape && f % 12 == 0) in.keysHit = {KEY_ESCAPE};
                return false;
            },
            maxFrames};
}

TourStep PressUntil(std::string name, int key, std::function<bool()> until, int maxFrames) {
    auto frame = std::make_shared<int>(0);
    return {std::move(name),
            [key, until = std::move(until), frame](FrameInput& in) {
                if (until()) return true;
                // The first press goes out at once, then on every thirtieth call: counts 0, 30,
                // 60.
                if ((*frame)++ % 30 == 0) in.keysHit = {key};
                return false;
            },
            maxFrames};
}

TourStep PauseAndChoose(int state, int id, int maxFrames) {
    auto frame = std::make_shared<int>(0);
    auto stood = std::make_shared<int>(0);
    return {"pause menu " + std::to_string(state) + " button " + std::to_string(id),
            [state, id, frame, stood](FrameInput& in) {
                ButtonPtr button = data.GetButton(id);
                if (optionsWindow.State == state && Standing(button)) {
                    // Returning here while the menu fades in also holds back the Escape and the
                    // click below, which could act on the menu just opened.
                    if (optionsWindow.alpha < 1.0f || ++*stood < SETTLE_FRAMES) return false;
                    in = ClickOnButton(button);
                    return true;
                }
                *stood = 0;
                // Advances only while the wanted menu is absent: Escape at 0, 30, 60 and a click
                // halfway between, at 15, 45.
                const int f = (*frame)++;
                if (f % 30 == 0) in.keysHit = {KEY_ESCAPE};
                if (f % 30 == 15) in = MoveOnClick();
                return false;
            },
            maxFrames};
}

TourStep PlacePieces(std::string name, Aim aim, std::function<bool(int placed)> enough, int maxFrames) {
    struct State {
        int placed = 0;
        int cooldown = 0;
        int idle = 0;
        bool aimed = false;
        tools::PointerCell aim;
        // Only compared with the current piece's address, never dereferenced, so it may outlive
        // the block it pointed to.
        const TBlock* aimedAt = nullptr;
    };
    auto s = std::make_shared<State>();
    return {std::move(name),
            [aim, enough = std::move(enough), s](FrameInput& in) {
                // Asked before the cooldown and the board checks, so the step can end on any
                // frame, even after the game's screen has gone. The count is of clicks sent, not
                // of pieces confirmed on the board.
                if (enough(s->placed)) return true;
                // A pause menu opened by a key meant for the screen before: resume.
                if (ButtonPtr resume = data.GetButton(BUTTON_RESUME);
                    Standing(resume) && optionsWindow.alpha >= 1.0f) {
                    if (++s->idle % 10 == 0) in = ClickOnButton(resume);
                    return false;
                }
                if (s->cooldown > 0) {
                    // After a placement six calls pass without input, and the seventh looks at the
                    // board again.
                    --s->cooldown;
                    return false;
                }
                const bool ready = board.wjazd < 0 && board.alpha >= 1.0f && blocks.actualBlock &&
                                   blocks.blockFormed == 1 && blocks.newDir == blocks.direction;
                if (!ready) {
                    // Forgets the aim, so that once the board is ready again the placement is
                    // searched afresh, not clicked from an old position.
                    s->aimed = false;
                    // Popups and summaries wait for a click.
                    if (++s->idle % 20 == 0) in = MoveOnClick();
                    return false;
                }
                s->idle = 0;
                const TBlock& piece = *blocks.actualBlock;
                // Second half of a placement: the call before moved the pointer here, and this one
                // clicks the same spot if the piece is still the one aimed at.
                if (s->aimed && s->aimedAt == &piece) {
                    in = ClickAt(s->aim.x, s->aim.y);
                    s->aimed = false;
                    ++s->placed;
                    s->cooldown = 6;
                    return false;
                }
                std::optional<tools::Placement> p;
                if (aim == Aim::Fill) p = tools::FindFillingPlacement(board, piece);
                if (aim == Aim::Runs) p = tools::FindRunPlacement(board, piece);
                // Aim::Anywhere comes straight here; the other two fall back to it when their own
                // search finds nothing.
                if (!p) p = tools::FindAnyPlacement(board, piece);
                if (!p) return false; // the board is full: the game is about to end
                // Turns one step, waits two calls and searches again, so a placement two steps
                // away takes two such rounds before the pointer is aimed.
                if (p->direction != blocks.direction) {
                    in.wheel = -1; // a wheel step down turns the piece one step on
                    s->cooldown = 2;
                    return false;
                }
                s->aim = tools::PointerFor(board, *p);
                s->aimedAt = &piece;
                s->aimed = true;
                in.mouseX = s->aim.x;
                in.mouseY = s->aim.y;
                return false;
            },
            maxFrames};
}

TourStep PlayLevel(std::string name, int thinkFrames, std::function<bool()> until, int maxFrames) {
    // Shared so that the player keeps its state from one frame to the next.
    auto player = std::make_shared<tools::BoardPlayer>(thinkFrames);
    auto idle = std::make_shared<int>(0);
    return {std::move(name),
            [player, idle, until = std::move(until)](FrameInput& in) {
                if (until()) return true;
                // A pause menu opened by a key meant for the screen before: resume.
                if (ButtonPtr resume = data.GetButton(BUTTON_RESUME);
                    Standing(resume) && optionsWindow.alpha >= 1.0f) {
                    // The three kinds of waiting click share this counter, which returns to zero
                    // whenever the player takes a frame.
                    if (++*idle % 10 == 0) in = ClickOnButton(resume);
                    return false;
                }
                const ButtonPtr retry = popupManager.button1;
                if (board.gameOver != 0 && Standing(retry)) {
                    if (++*idle % 15 == 0) in = ClickOnButton(retry);
                    return false;
                }
                // The player is not asked while a popup is up. When it returns false, control
                // falls through to the waiting click below.
                if (popUpIsOn == 0 && player->Frame(in)) {
                    *idle = 0;
                    return false;
                }
                // Popups and the summary wait for a click.
                if (++*idle % 20 == 0) in = MoveOnClick();
                return false;
            },
            maxFrames};
}

FrameInput Typed(const std::string& text) {
    FrameInput in;
    in.typed = text;
    return in;
}

FrameInput KeyPress(int key) {
    FrameInput in;
    in.keysHit = {key};
    return in;
}

} // namespace vsm::test
