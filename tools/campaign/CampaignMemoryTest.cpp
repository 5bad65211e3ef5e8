// What the game keeps of levels it has left: a board, a ring stage and a puzzle played three times in
// a row with their frames drawn by OpenGL as well; a later pass meets only what the first met, so
// whatever it adds (textures, shared pages, resident memory) is kept from the pass before.
#include "CampaignRun.h"
#include "DrawnOnTheRealBackend.h"

#include "platform/real/Gl.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vsm::tools {
namespace {

// Every 10th frame drawn: every picture of each screen is still uploaded and drawn.
constexpr int kDrawEvery = 10;
// What a pass may add to the resident memory: the allocator's and the renderer's slack, below one
// full-screen picture (1.8 MB) kept for each level played.
constexpr double kSlackMB = 2.0;

struct AfterPass {
    double residentMB = 0;
    TextureCounts counts;
};

AfterPass PlayPass() {
    RunOptions options;
    for (int position : {1, 4, 6}) {
        const RunResult r = PlayPosition(position, 1, options);
        EXPECT_TRUE(r.end == "goal" || r.end == "over" || r.end == "solved")
            << position << " ended " << r.end;
    }
#ifdef __GLIBC__
    // The allocator keeps a few MB of freed room at hand between frames (see the real backend):
    // given back first, so that the figure is what the game holds.
    malloc_trim(0);
#endif
    return {ResidentMB(), LiveTextureCounts()};
}

TEST(CampaignMemoryGl, ASecondPassOverTheSameLevelsKeepsNothingMore) {
    const char* resources = std::getenv("VSM_RESOURCES");
    ASSERT_TRUE(resources && *resources);
    ASSERT_TRUE(
        StartCampaignGame(resources, test::ScratchDir("campaign-memory"), []() -> HeadlessBackendControl& {
            return InstallDrawnOnTheRealBackend(kDrawEvery);
        }));
    ASSERT_NE(LiveGlContext(), 0u) << "no OpenGL: run with SDL_VIDEODRIVER=offscreen";

    const AfterPass first = PlayPass();
    const AfterPass second = PlayPass();
    const AfterPass third = PlayPass();
    std::printf("campaign memory after each pass:");
    for (const AfterPass* p : {&first, &second, &third})
        std::printf(" %.1f MB, %d textures, %d picture frames, %d pages;", p->residentMB, p->counts.textures,
                    p->counts.pictureFrames, p->counts.picturePages);
    std::printf("\n");
    EXPECT_GT(first.counts.pictureFrames, 0);
    for (const AfterPass* later : {&second, &third}) {
        EXPECT_LE(later->counts.textures, first.counts.textures);
        EXPECT_LE(later->counts.texels, first.counts.texels);
        EXPECT_LE(later->counts.pictureFrames, first.counts.pictureFrames);
        EXPECT_LE(later->counts.picturePages, first.counts.picturePages);
    }
#ifndef __SANITIZE_ADDRESS__ // the sanitizer holds freed memory back on purpose
    // One figure of the resident memory may carry a passing slack of the allocator's or the
    // renderer's threads (a pass came out 4.5 MB over the one before on two loaded cores, and the
    // next gave it back): what the game keeps of a pass it keeps again at the next, so a pass is held
    // to the slack only when the next confirms it.
    const double kept = std::min(second.residentMB - first.residentMB, third.residentMB - second.residentMB);
    EXPECT_LE(kept, kSlackMB) << "each pass kept more than the one before";
#endif
}

} // namespace
} // namespace vsm::tools
