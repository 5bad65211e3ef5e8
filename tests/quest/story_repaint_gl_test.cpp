// The story's frames drawn by the real backend over two loud colours: its opening fade, page
// cross-fades and closing fade paint their whole picture themselves, whatever the pictures
// cover.
#include "quest/QuestFixture.h"

#include "platform/Input.h"
#include "quest/StoryViewer.h"
#include "services/ScreenHandOver.h"
#include "support/RepaintCheck.h"
#include "support/TestAssets.h"
#include "widgets/SharedImageIds.h"
#include "widgets/TContainer.h"

namespace vsm::test {
namespace {

class StoryViewerGl : public QuestFixture {};

TEST_F(StoryViewerGl, FadesAndPageTurnsPaintTheWholePicture) {
    // Page 1 turns by itself and its picture cross-fades with page 2's before Skip leaves:
    // with pictures that cover the screen between the frame's top and bottom, as the game's do,
    // and with small ones that cover little of it.
    const struct {
        const char* name;
        int w1, h1, y1, w2, h2, y2;
    } cases[] = {
        {"covering pictures", 800, 381, 0, 800, 381, 0},
        {"small pictures", 300, 200, 60, 200, 300, 50},
    };
    Picture("gfx/story/top.png", 800, 40);
    Picture("gfx/story/bottom.png", 800, 219);
    Picture("gfx/story/next-g.png", 58, 20);
    Picture("gfx/story/skip-g.png", 64, 20);
    data.Add(CreateImage(40, 10, 1), DATA_LOADING_TEXT);
    ASSERT_TRUE(WriteSilentSound(resources + "sfx/davar-lost-in-vessamoor.ogg"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture("pics/1.png", c.w1, c.h1);
        Picture("pics/2.png", c.w2, c.h2);
        WriteResource("data/part-1.tsc", "Story1{ Pages=2 Voice=\"\"\n"
                                         "  Page1{ Picture=\"pics/1.png\" PosY=" +
                                             std::to_string(c.y1) +
                                             " Lines=1 Time=100 Line1=\"one\" }\n"
                                             "  Page2{ Picture=\"pics/2.png\" PosY=" +
                                             std::to_string(c.y2) + " Lines=1 Time=-1 Line1=\"two\" } }");
        // The screen before keeps its last picture, as the title does for the opening story.
        Cls();
        KeepScreenPicture();
        Flip();
        control->ClearDrawLog();
        control->SetScript([](int frame, FrameInput& in) {
            // The opening fade, the loading frame, the cross-fade into page 1, then 40 page
            // frames: page 2 is then about half faded in.
            if (frame == 21 + 32 + 40) {
                in.mouseX = 350;
                in.mouseY = 580;
                in.clicks = {1};
            }
            return frame < 400;
        });
        testing::internal::CaptureStdout();
        showStory(1, 1);
        testing::internal::GetCapturedStdout();
        ExpectEveryFramePaintedWhole(SplitIntoFrames(control->DrawLog()));
        // The check ends on a headless backend of its own: the next case records on a fresh one.
        control = &UseHeadlessBackend();
    }
}

} // namespace
} // namespace vsm::test
