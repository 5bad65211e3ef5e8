// Where a frame differs from the last one shown: its items matched against the last frame's
// (FindDamage) on an attract page typing itself out, whose sparks all move; and the damage
// gathered into patches to draw (DamageTiles::Patches): boxes scattered over the whole screen
// (sparks, a busy attract page) and gathered in one corner (the sparks about the pointer), with
// the merge the real backend uses.
#include "platform/real/FrameDamage.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using vsm::BatchState;
using vsm::DamageTiles;
using vsm::FrameList;
using vsm::ScreenBox;

// A frame of an attract page typing itself out: the backdrop, 40 letters, `sparks` sparks of
// 8 to 16 pixels about the letters, moved by `step` pixels each frame (a twentieth of them new
// in each frame, as many gone), and the pointer at rest over it all.
FrameList TypingFrame(int sparks, int step) {
    FrameList f;
    auto quad = [&](GLuint texture, float x, float y, float w, float h, uint32_t rgba) {
        f.NewCall();
        f.Use(BatchState{texture, vsm::ALPHABLEND, 0, 0, 800, 600, GL_TRIANGLES});
        f.Quad({x, y, 0, 0, rgba}, {x + w, y, 1, 0, rgba}, {x + w, y + h, 1, 1, rgba},
               {x, y + h, 0, 1, rgba});
    };
    quad(3, 0, 0, 800, 600, 0xFFFFFFFFu);
    for (int i = 0; i < 40; i++)
        quad(7, static_cast<float>(250 + i % 20 * 15), static_cast<float>(260 + i / 20 * 40), 14, 24,
             0xFFFFFFFFu);
    const int first = step * sparks / 20;
    for (int i = first; i < first + sparks; i++) {
        std::mt19937 own(static_cast<unsigned>(i));
        const float x = 240 + static_cast<float>(own() % 320), y = 240 + static_cast<float>(own() % 120);
        const float side = 8 + static_cast<float>(own() % 9);
        quad(8, x + static_cast<float>(step), y + 0.5f * static_cast<float>(step), side, side, 0xC0FFC864u);
    }
    quad(9, 400, 300, 32, 32, 0xFFFFFFFFu);
    f.Seal({}, [](GLuint t) { return t == 3; });
    return f;
}

// FindDamage between two consecutive frames of a typing page, following at most the second
// argument's differences; and, for the floor, the two frames' items compared once in order.
void BM_FindDamageTyping(benchmark::State& state) {
    const int sparks = static_cast<int>(state.range(0)), limit = static_cast<int>(state.range(1));
    const FrameList last = TypingFrame(sparks, 0), now = TypingFrame(sparks, 1);
    DamageTiles damage;
    for (auto _ : state) {
        damage.Clear();
        vsm::FindDamage(now, last, damage, limit);
        benchmark::DoNotOptimize(damage);
    }
    state.counters["tiles_pct"] = 100.0 * damage.Share();
}
BENCHMARK(BM_FindDamageTyping)
    ->Args({20, 64})
    ->Args({100, 64})
    ->Args({200, 64})
    ->Args({400, 64})
    ->Args({100, 256})
    ->Args({200, 256})
    ->Args({400, 256});

void BM_ItemsComparedOnce(benchmark::State& state) {
    const int sparks = static_cast<int>(state.range(0));
    const FrameList last = TypingFrame(sparks, 0), now = TypingFrame(sparks, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(now.SameAs(last));
}
BENCHMARK(BM_ItemsComparedOnce)->Arg(200)->Arg(400);

// n boxes of 6 to 16 pixels a side (an item's box with the rasterizer's margins), seeded, within
// `area`.
std::vector<ScreenBox> Boxes(int n, const ScreenBox& area, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<ScreenBox> boxes;
    for (int i = 0; i < n; i++) {
        const int w = 6 + static_cast<int>(random() % 11), h = 6 + static_cast<int>(random() % 11);
        const int x = area.x0 + static_cast<int>(random() % static_cast<unsigned>(area.x1 - area.x0 - w));
        const int y = area.y0 + static_cast<int>(random() % static_cast<unsigned>(area.y1 - area.y0 - h));
        boxes.push_back({x, y, x + w, y + h});
    }
    return boxes;
}

void Run(benchmark::State& state, const ScreenBox& area) {
    const int n = static_cast<int>(state.range(0));
    DamageTiles damage;
    damage.Clear();
    for (const ScreenBox& b : Boxes(n, area, 44))
        damage.Add(b);
    std::vector<ScreenBox> patches;
    for (auto _ : state) {
        patches = damage.Patches(16, 6000);
        benchmark::DoNotOptimize(patches.data());
    }
    int64_t covered = 0;
    for (const ScreenBox& p : patches)
        covered += static_cast<int64_t>(p.x1 - p.x0) * (p.y1 - p.y0);
    state.counters["patches"] = static_cast<double>(patches.size());
    state.counters["tiles_pct"] = 100.0 * damage.Share();
    state.counters["patches_pct"] = 100.0 * static_cast<double>(covered) / (800.0 * 600.0);
}

// Boxes anywhere on the screen.
void BM_PatchesScattered(benchmark::State& state) {
    Run(state, {0, 0, 800, 600});
}
BENCHMARK(BM_PatchesScattered)->Arg(16)->Arg(64)->Arg(256)->Arg(320)->Arg(400);

// Boxes within 240x200 pixels.
void BM_PatchesGathered(benchmark::State& state) {
    Run(state, {300, 250, 540, 450});
}
BENCHMARK(BM_PatchesGathered)->Arg(16)->Arg(64)->Arg(256);

// The floor: the damaged tiles read once (their share), as any gathering of them must.
void BM_TilesReadOnce(benchmark::State& state) {
    DamageTiles damage;
    damage.Clear();
    for (const ScreenBox& b : Boxes(static_cast<int>(state.range(0)), {0, 0, 800, 600}, 44))
        damage.Add(b);
    for (auto _ : state)
        benchmark::DoNotOptimize(damage.Share());
}
BENCHMARK(BM_TilesReadOnce)->Arg(400);

} // namespace

BENCHMARK_MAIN();
