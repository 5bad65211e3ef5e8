// Tests that the level subsystem's art and sounds are found under the names it loads them by,
// in the built resources folder.
#include "level/LevelFixture.h"

#include "board/TBoardManager.h"
#include "data/TTSCFile.h"
#include "level/TBossManager.h"
#include "level/TLevelManager.h"
#include "level/TPointsManager.h"
#include "level/TTimeManager.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "services/Paths.h"
#include "support/TestSupport.h"

namespace vsm::test {
namespace {

// Points the shared fixture at the real resources folder, lets each manager load through its own
// loader, and checks what it holds afterwards. The path is set after the base set-up, so nothing
// done there can replace it. Without a built gfx folder the cases are skipped rather than failed,
// because a skip in SetUp keeps the test body from running.
class ResourcesTest : public LevelFixture {
  protected:
    void SetUp() override {
        LevelFixture::SetUp();
        bDir = ResourcesDir();
        if (FileType(bDir + "gfx") != FILETYPE_DIR) GTEST_SKIP() << "no built resources in " << bDir;
    }
};

TEST_F(ResourcesTest, SummaryPanelAndClockArtLoad) {
    level.loadSfx();
    for (const auto& door : level.doorImg) {
        for (const ImagePtr& tile : door)
            EXPECT_NE(tile, nullptr);
    }
    for (const ImagePtr& image : {level.levelCompletedImg, level.gameOverImg, level.heroineImg[0],
                                  level.heroineImg[1], level.newHiscoreImg}) {
        EXPECT_NE(image, nullptr);
    }
    for (const SoundPtr& sound : {level.summarySnd, level.summarySndStop, level.levelEnd, level.scrollOutSnd,
                                  level.scrollInSnd, level.bonusSnd}) {
        EXPECT_NE(sound, nullptr);
    }

    points.loadGfx();
    for (const ImagePtr& image :
         {points.cyfry, points.cyfry2, points.cyfry4, points.levelFont, points.menuWndImg, points.menuOutImg,
          points.menuOverImg, points.zapOutImg, points.zapOverImg}) {
        EXPECT_NE(image, nullptr);
    }
    // A strip cut at the wrong cell size would still be non-null, so its frame count is checked as
    // well.
    EXPECT_EQ(ImageFrames(points.cyfry4), 10);

    timeManager.LoadResources();
    EXPECT_NE(timeManager.timerImg, nullptr);
    EXPECT_NE(timeManager.menuBgImg, nullptr);
    for (const PixmapPtr& frame : timeManager.framesPixmaps)
        EXPECT_NE(frame, nullptr);
}

// The clock's 30 faces stay for the run as their files (a face decoded is ten times its file),
// and the face on show is the picture its file holds.
TEST_F(ResourcesTest, TheClockFacesAreKeptAsTheirFilesAndTheFaceOnShowIsDecoded) {
    timeManager.LoadResources();
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const PixmapPtr& face = timeManager.framesPixmaps[static_cast<size_t>(i)];
        ASSERT_NE(face, nullptr);
        // A face that holds its file but no pixels has been read without being decoded.
        EXPECT_TRUE(face->file);
        EXPECT_TRUE(face->pixels.empty());
    }
    // Decodes this face's file independently, so that the face on show is compared by its pixels;
    // a loader that starts on another picture fails here.
    const ImagePtr shown = LoadImage(LoadPixmap(bDir + "gfx/timer/frame30.png"));
    ASSERT_TRUE(shown && timeManager.actualFrameImg);
    EXPECT_EQ(timeManager.actualFrameImg->frames[0]->pixels, shown->frames[0]->pixels);
}

TEST_F(ResourcesTest, BossArtOfBothBoardSizesLoads) {
    level.goalType = 3;
    for (int columns : {12, 15}) {
        SCOPED_TRACE(columns);
        FullEmptyBoard();
        // Closes columns 12 to 14 for the narrow board, leaving 12 by 15 playable cells; with 15
        // columns the loop does nothing.
        for (int x = columns; x < 15; ++x) {
            for (int y = 0; y < 15; ++y)
                board.grid[x][y] = 0;
        }
        auto doc = CreateTSCFile();
        // The document is empty, so the art has to load without any boss settings in it.
        bossManager.Load(doc);
        for (const ImagePtr& frame : bossManager.glow)
            EXPECT_NE(frame, nullptr);
        EXPECT_NE(bossManager.help, nullptr);
        EXPECT_NE(bossManager.shadow, nullptr);
        EXPECT_NE(bossManager.sfx, nullptr);
    }
}

} // namespace
} // namespace vsm::test
