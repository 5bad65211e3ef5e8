// The damage of a frame gathered into patches to draw (DamageTiles::Patches): boxes scattered
// over the whole screen (sparks, a busy attract page) and gathered in one corner (the sparks about
// the pointer), with the merge the real backend uses.
#include "platform/real/FrameDamage.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using vsm::DamageTiles;
using vsm::ScreenBox;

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
