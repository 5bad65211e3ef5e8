// Gallery: the list shared with the revealed pictures, stepping with wrap-around and its
// cross-fades, the loop's buttons and close request, and the picture-puzzle replay's sizes.
#include "frontend/FrontendFixture.h"

#include "frontend/FrontendScreens.h"
#include "frontend/TGallery.h"
#include "frontend/TTitleScreen.h"
#include "overlays/TOptionsWindow.h"
#include "platform/Graphics.h"
#include "platform/System.h"
#include "profiles/TProfileManager.h"
#include "services/GameFlags.h"
#include "services/Paths.h"
#include "services/TSlidesManager.h"
#include "services/TSpark.h"
#include "support/ScreenInk.h"
#include "support/TestAssets.h"
#include "widgets/TMenu.h"

#include <string>
#include <vector>

namespace vsm::test {
namespace {

using Strings = std::vector<std::string>;

// Positions count from 1 here: one step back from the first picture gives 3, and one step forward
// gives 2, which is n-03.jpg, the picture the replay test expects to be cut.
const Strings PICTURES = {"gfx/slides/n-02.jpg", "gfx/slides/n-03.jpg", "gfx/slides/n-04.jpg"};

// Pictures must run before gallery.Start, because Start reads the list from the profile.
// SettleChange must run between two steps that should both count, because a step asked for while
// changeImage is not 0 is ignored.
class Gallery : public FrontendFixture {
  protected:
    // The player's revealed pictures, saved in the profile.
    static void Pictures(const Strings& list) { profile.SetList("revealedImages", list, 1); }
    // Runs Update until the change ends; returns the frames it took.
    static int SettleChange() {
        // The limit of 1000 frames turns a change that never ends into a wrong count instead of a
        // hang. With no change running the result is 0 and Update is not called.
        int frames = 0;
        while (gallery.changeImage != 0.0f && frames < 1000) {
            gallery.Update();
            ++frames;
        }
        return frames;
    }
};

TEST_F(Gallery, AProfileWithoutPicturesShowsTheFirstOneAndKeepsItWithTheRevealedPictures) {
    gallery.Start(1);
    EXPECT_EQ(*gallery.imagesList, (Strings{GALLERY_FIRST_PICTURE}));
    // Addresses are compared, not contents, so a copy holding the same names would fail here.
    EXPECT_EQ(gallery.imagesList, &slides.revealedImages) << "the gallery shares the revealed list";
    EXPECT_EQ(gallery.actual, 1);

    // What the quest reveals and saves shows at the next opening.
    profile.SetList("revealedImages", {"gfx/slides/n-05.jpg"}, 1);
    gallery.Start(1);
    EXPECT_EQ(*gallery.imagesList, (Strings{"gfx/slides/n-05.jpg"}));

    // With no player selected the gallery still opens, on the first picture.
    profile = TProfileManager();
    // The fresh manager has no selected player, so the saved n-05.jpg is out of reach and Start
    // falls back to the first picture.
    gallery.Start(1);
    EXPECT_EQ(*gallery.imagesList, (Strings{GALLERY_FIRST_PICTURE}));
}

// The background stays for the run as its file, and each opening makes the picture it holds.
TEST_F(Gallery, TheBackgroundIsKeptAsItsFileAndEachOpeningShowsItsPicture) {
    ASSERT_TRUE(gallery.bgjp2);
    EXPECT_TRUE(gallery.bgjp2->file);
    EXPECT_TRUE(gallery.bgjp2->pixels.empty());
    // The reference picture is decoded straight from the resource, so the comparison below does
    // not depend on how the gallery keeps its background.
    const ImagePtr plain = LoadImage(LoadPixmap(bDir + "gfx/title/galeria.png"));
    ASSERT_TRUE(plain);
    // The second round shows that neither the first decoding nor finish() used up the kept file.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        gallery.Start(1);
        ASSERT_TRUE(gallery.bg);
        EXPECT_EQ(gallery.bg->frames[0]->pixels, plain->frames[0]->pixels);
        EXPECT_TRUE(gallery.bgjp2->pixels.empty()) << "the opening decodes a copy of its own";
        gallery.finish();
    }
}

TEST_F(Gallery, StepsWrapAroundAndWaitForTheRunningChange) {
    Pictures(PICTURES);
    gallery.Start(1);
    // imgOne is the picture standing on the screen and imgTwo the one fading in. At the opening
    // nothing stands yet; when the change ends, the new picture moves from imgTwo to imgOne.
    EXPECT_EQ(gallery.imgOne, nullptr);
    ASSERT_NE(gallery.imgTwo, nullptr);
    // The first picture fades in from nothing over 51 frames.
    EXPECT_EQ(SettleChange(), FADE_FRAMES);
    EXPECT_NE(gallery.imgOne, nullptr);
    EXPECT_EQ(gallery.imgTwo, nullptr);

    gallery.prevImage();
    EXPECT_EQ(gallery.actual, 3) << "before the first comes the last";
    gallery.nextImage();
    gallery.prevImage();
    EXPECT_EQ(gallery.actual, 3) << "no step while a change runs";
    SettleChange();
    gallery.nextImage();
    EXPECT_EQ(gallery.actual, 1) << "past the last comes the first";
    SettleChange();
    gallery.nextImage();
    EXPECT_EQ(gallery.actual, 2);

    // A replay starts the gallery again on the picture it showed.
    SettleChange();
    // With 0 Start keeps the position, while with 1 it goes back to the first picture.
    gallery.Start(0);
    EXPECT_EQ(gallery.actual, 2);
}

TEST_F(Gallery, APictureThatDoesNotLoadBringsTheShownOneBack) {
    Pictures({"gfx/slides/n-02.jpg", "gfx/slides/missing.jpg"});
    gallery.Start(1);
    SettleChange();
    // Holding a reference here lets the check below compare the picture itself, so loading the
    // same file again would not pass.
    const ImagePtr shown = gallery.imgOne;
    gallery.nextImage();
    EXPECT_EQ(gallery.imgTwo, nullptr);
    SettleChange();
    EXPECT_EQ(gallery.imgOne, shown);
    // The position moves on although nothing could be loaded, so the next step goes on from the
    // missing picture instead of trying it again.
    EXPECT_EQ(gallery.actual, 2);
}

TEST_F(Gallery, ARevealedPictureOutsideTheResourcesIsRefusedWithOneLine) {
    // The path begins like a valid one and leaves the folder through its parent steps. Reading
    // /dev/zero never reaches an end, so a gallery that opened it could hang rather than merely
    // show nothing.
    const std::string climbing = "gfx/slides/../../../../../../../../../../dev/zero";
    Pictures({climbing, "gfx/slides/n-02.jpg", "/dev/zero"});
    int replays = 0;
    frontendScreens.replayPuzzle = [&](int, int, const std::string&, const std::string&) {
        return ++replays;
    };
    Strings lines;
    SetPrintListener([&](const std::string& line) {
        if (line.find("Revealed picture") != std::string::npos) lines.push_back(line);
    });
    // The value -1 means the script never reached the check, which keeps that case apart from 0,
    // no picture shown.
    int firstShown = -1, secondShown = -1;
    control->SetScript([&](int frame, FrameInput& in) {
        // Each look waits for the fade to end, with 4 frames to spare. With 51 fade frames the
        // script acts at frames 55, 110 and 165, and the puzzle button is pressed while the third
        // entry is current.
        const int step = FADE_FRAMES + 4;
        if (frame == step) {
            firstShown = gallery.imgOne != nullptr;
            in = GalleryClick(GALLERY_NEXT);
        }
        if (frame == 2 * step) {
            secondShown = gallery.imgOne != nullptr;
            in = GalleryClick(GALLERY_NEXT);
        }
        if (frame == 3 * step) in = GalleryClick(GALLERY_PUZZLE);
        if (frame == 3 * step + 5) in = GalleryClick(GALLERY_BACK);
        return frame < 1000;
    });
    gallery.show();
    // The listener refers to the local list of lines, so it has to be removed before the test
    // returns.
    SetPrintListener(nullptr);
    EXPECT_EQ(firstShown, 0);
    EXPECT_EQ(secondShown, 1) << "a picture inside the resources still shows";
    EXPECT_EQ(replays, 0) << "a refused picture is not replayed";
    // The last path comes twice: it is refused when the gallery steps to it and again when the
    // puzzle button asks for it.
    EXPECT_EQ(lines,
              (Strings{"Revealed picture \"" + climbing + "\" lies outside the resources folder; not shown",
                       "Revealed picture \"/dev/zero\" lies outside the resources folder; not shown",
                       "Revealed picture \"/dev/zero\" lies outside the resources folder; not shown"}));
}

TEST_F(Gallery, TheBackButtonLeavesToTheMainMenuAndACloseRequestEndsTheProgram) {
    Pictures(PICTURES);
    titleScreen.playMusic();
    // The window starts in another state, so finding MENU_MAIN at the end shows that leaving the
    // gallery set it.
    optionsWindow.SetState(MENU_OPTIONS, 0, MENU_WINDOW_X, MENU_WINDOW_Y);
    int clicks = -1;
    control->SetScript([&](int frame, FrameInput& in) {
        if (frame == FADE_FRAMES + 4) in = GalleryClick(GALLERY_NEXT); // once the opening change ended
        // Sampled after the click on Next at frame 55, so the difference taken later covers just
        // the wallpaper and back buttons.
        if (frame == 60) clicks = CountCues(*control, "");
        if (frame == 61) in = GalleryClick(GALLERY_WALLPAPER);
        if (frame == 62) in = GalleryClick(GALLERY_BACK);
        return frame < 200;
    });
    const int start = control->Frame();
    gallery.show();
    // Back is clicked at frame 62, while the change begun at frame 55 still runs. Waiting for that
    // change or fading out would pass 70.
    EXPECT_LT(control->Frame() - start, 70) << "the back button leaves at once";
    EXPECT_EQ(gallery.actual, 2);
    EXPECT_EQ(CountCues(*control, "") - clicks, 1) << "the wallpaper button is silent, back clicks";
    EXPECT_EQ(gallery.menu, nullptr);
    EXPECT_EQ(gallery.imgOne, nullptr);
    EXPECT_EQ(optionsWindow.State, MENU_MAIN);
    EXPECT_LT(optionsWindow.alpha, 0.05f);
    EXPECT_EQ(optionsWindow.music, titleScreen.music);

    // Ten idle frames come first, so the close request arrives in the eleventh, while the opening
    // picture is still fading in.
    std::vector<FrameInput> frames(10);
    frames.push_back(Close());
    Script(frames, 100);
    const int opened = control->Frame();
    EXPECT_THROW(gallery.show(), ProgramEnd);
    EXPECT_LE(control->Frame() - opened, 12) << "the close request ends the program in its frame";
}

TEST_F(Gallery, TheReplayCutsTheShownPictureIntoTheChosenSize) {
    Pictures(PICTURES);
    struct Call {
        int width = 0, height = 0;
        std::string music, picture;
        int readFromProfile = -1, playing = -1;
    };
    std::vector<Call> calls;
    frontendScreens.replayPuzzle = [&](int w, int h, const std::string& music, const std::string& picture) {
        // The flag and the song's state are recorded inside the hook because playPuzzles has put
        // both back to 1 by the time it returns.
        calls.push_back({w, h, music, picture, readFromProfile, titleScreen.Playing});
        return 0;
    };
    struct Row {
        int button;
        int width, height; // 0: no puzzle
    };
    for (const Row& row : std::vector<Row>{
             {BUTTON_EASY, 6, 5}, {BUTTON_NORMAL, 8, 6}, {BUTTON_HARD, 8, 8}, {BUTTON_BACK, 0, 0}}) {
        SCOPED_TRACE(row.button);
        calls.clear();
        readFromProfile = 1;
        titleScreen.stopMusic();
        titleScreen.playMusic();
        gallery.Start(1);
        SettleChange();
        gallery.nextImage(); // the second picture
        SettleChange();
        // Clearing the log after playMusic leaves the song's restart after the puzzle as the one
        // cue to count.
        control->ClearSoundLog();
        control->SetScript([&](int frame, FrameInput& in) {
            if (frame == 3) in = ClickOn(row.button);
            return frame < 100;
        });
        gallery.playPuzzles();
        if (row.width == 0) {
            EXPECT_TRUE(calls.empty());
            EXPECT_NE(gallery.menu, nullptr) << "back leaves the gallery as it was";
            EXPECT_EQ(CountCues(*control, "glyndra-song.ogg"), 0);
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].width, row.width);
        EXPECT_EQ(calls[0].height, row.height);
        EXPECT_EQ(calls[0].music, "sfx/glyndra-puzzle.ogg");
        EXPECT_EQ(calls[0].picture, "gfx/slides/n-03.jpg");
        EXPECT_EQ(calls[0].readFromProfile, 0) << "the puzzle starts scrambled";
        EXPECT_EQ(calls[0].playing, 0) << "the title song is off during the puzzle";
        EXPECT_EQ(readFromProfile, 1);
        EXPECT_EQ(titleScreen.Playing, 1);
        EXPECT_EQ(CountCues(*control, "glyndra-song.ogg"), 1) << "the song starts again from its beginning";
        EXPECT_EQ(gallery.actual, 2);
        EXPECT_NE(gallery.imgTwo, nullptr) << "the same picture fades in anew";
        EXPECT_TRUE(SparkList.IsEmpty());
    }

    // A size chosen in the frame of a close request ends the program.
    calls.clear();
    gallery.Start(1);
    control->SetScript([&](int frame, FrameInput& in) {
        if (frame == 3) {
            in = ClickOn(BUTTON_EASY);
            // The click and the close request share one frame, and the close request must win: no
            // puzzle may start.
            in.terminate = true;
        }
        return frame < 100;
    });
    EXPECT_THROW(gallery.playPuzzles(), ProgramEnd);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Gallery, EveryButtonStandsWholeOnTheScreenAndBackIsCentredUnderThePicture) {
    gallery.Start(1);
    // The opening change is run to its end first, so the buttons are measured on a settled screen.
    for (int frame = 0; frame < FADE_FRAMES; ++frame)
        gallery.Update();
    // The log then holds the calls of a single Draw, and each button is found in it by its image.
    control->ClearDrawLog();
    gallery.Draw();
    const int ids[] = {GALLERY_PREVIOUS, GALLERY_NEXT, GALLERY_WALLPAPER, GALLERY_PUZZLE, GALLERY_BACK};
    InkBox screen;
    screen.Add(0, 0, 800, 600);
    for (int id : ids) {
        SCOPED_TRACE(id);
        const ButtonPtr button = gallery.menu->GetItem(id);
        ASSERT_TRUE(button && button->image);
        InkBox drawn;
        for (const DrawCall& c : control->DrawLog())
            if (c.image == button->image) drawn.Add(DrawnInk(c, 1));
        // A button that was not drawn leaves an empty box, which has no position worth checking,
        // so the test stops here.
        ASSERT_FALSE(drawn.empty);
        EXPECT_TRUE(drawn.Inside(screen)) << drawn;
        if (id == GALLERY_BACK) {
            // The middle of the 800 pixel wide screen is 400, and the drawn ink may lie up to 2
            // pixels off it.
            EXPECT_NEAR(drawn.CentreX(), 400, 2) << drawn;
        }
    }
}

} // namespace
} // namespace vsm::test
