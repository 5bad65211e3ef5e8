// FrameDamage: the two frames' items matched in order (the shortest edit script between them),
// and the boxes of those left over marked on a grid of tiles.
#include "FrameDamage.h"

#include <algorithm>
#include <cstdint>

namespace vsm {

void DamageTiles::Add(const ScreenBox& box) {
    const ScreenBox b = box.Within({0, 0, 800, 600});
    if (b.Empty()) return;
    const int c0 = b.x0 / TILE, c1 = (b.x1 - 1) / TILE, r0 = b.y0 / TILE, r1 = (b.y1 - 1) / TILE;
    for (int r = r0; r <= r1; r++)
        std::fill(tiles_.begin() + r * COLS + c0, tiles_.begin() + r * COLS + c1 + 1, 1);
}

double DamageTiles::Share() const {
    return static_cast<double>(std::count(tiles_.begin(), tiles_.end(), 1)) /
           static_cast<double>(tiles_.size());
}

bool DamageTiles::Any() const {
    return std::find(tiles_.begin(), tiles_.end(), 1) != tiles_.end();
}

std::vector<ScreenBox> DamageTiles::Rects(int maxRects) const {
    // Blocks of block x block tiles, each damaged when any of its tiles is.
    for (int block = 1; block <= 8; block *= 2) {
        const int cols = (COLS + block - 1) / block, rows = (ROWS + block - 1) / block;
        auto damaged = [&](int bc, int br) {
            for (int r = br * block; r < std::min((br + 1) * block, ROWS); r++)
                for (int c = bc * block; c < std::min((bc + 1) * block, COLS); c++)
                    if (tiles_[static_cast<size_t>(r * COLS + c)]) return true;
            return false;
        };
        // Runs of damaged blocks along each row; a run just under one of the same columns
        // lengthens that one's rectangle.
        struct Open {
            int c0, c1, r0, r1;
        };
        std::vector<Open> done, open;
        for (int r = 0; r < rows; r++) {
            std::vector<Open> next;
            for (int c = 0; c < cols;) {
                if (!damaged(c, r)) {
                    c++;
                    continue;
                }
                int e = c;
                while (e < cols && damaged(e, r))
                    e++;
                auto above = std::find_if(open.begin(), open.end(),
                                          [&](const Open& o) { return o.c0 == c && o.c1 == e; });
                if (above != open.end()) {
                    above->r1 = r + 1;
                    next.push_back(*above);
                    open.erase(above);
                } else {
                    next.push_back({c, e, r, r + 1});
                }
                c = e;
            }
            done.insert(done.end(), open.begin(), open.end());
            open = std::move(next);
        }
        done.insert(done.end(), open.begin(), open.end());
        if (static_cast<int>(done.size()) > maxRects && block < 8) continue;
        const int side = block * TILE;
        std::vector<ScreenBox> rects;
        for (const Open& o : done)
            rects.push_back(
                ScreenBox{o.c0 * side, o.r0 * side, o.c1 * side, o.r1 * side}.Within({0, 0, 800, 600}));
        if (static_cast<int>(rects.size()) > maxRects) {
            ScreenBox all = rects.front();
            for (const ScreenBox& b : rects)
                all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
                       std::max(all.y1, b.y1)};
            rects.assign(1, all);
        }
        return rects;
    }
    return {};
}

std::vector<ScreenBox> DamageTiles::Patches(int maxRects, int mergeBelow) const {
    std::vector<ScreenBox> patches = Rects(4 * COLS * ROWS);
    auto area = [](const ScreenBox& b) { return static_cast<int64_t>(b.x1 - b.x0) * (b.y1 - b.y0); };
    auto unite = [](const ScreenBox& a, const ScreenBox& b) {
        return ScreenBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                         std::max(a.y1, b.y1)};
    };
    while (patches.size() > 1) {
        size_t bestI = 0, bestJ = 1;
        int64_t bestAdded = INT64_MAX;
        for (size_t i = 0; i < patches.size(); i++)
            for (size_t j = i + 1; j < patches.size(); j++) {
                const int64_t added =
                    area(unite(patches[i], patches[j])) - area(patches[i]) - area(patches[j]);
                if (added < bestAdded) {
                    bestAdded = added;
                    bestI = i;
                    bestJ = j;
                }
            }
        if (bestAdded >= mergeBelow && static_cast<int>(patches.size()) <= maxRects) break;
        patches[bestI] = unite(patches[bestI], patches[bestJ]);
        patches.erase(patches.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
    return patches;
}

bool FindDamage(const FrameList& now, const FrameList& last, DamageTiles& damage, int maxDifferences) {
    const size_t n = now.Items().size(), m = last.Items().size();
    // What the two frames start and end with alike needs no search.
    size_t head = 0;
    while (head < n && head < m && now.Same(head, last, head))
        head++;
    size_t tail = 0;
    while (tail < n - head && tail < m - head && now.Same(n - 1 - tail, last, m - 1 - tail))
        tail++;
    const int N = static_cast<int>(n - head - tail), M = static_cast<int>(m - head - tail);
    auto same = [&](int x, int y) {
        return now.Same(head + static_cast<size_t>(x), last, head + static_cast<size_t>(y));
    };
    // The greedy shortest edit script: x walks the new frame's items, y the last frame's; a step
    // right leaves a new item unmatched, a step down an old one, a diagonal matches the two.
    const int maxD = std::min(maxDifferences, N + M);
    const int offset = maxD + 1;
    std::vector<int> v(static_cast<size_t>(2 * maxD + 3), 0);
    auto at = [&](int k) -> int& { return v[static_cast<size_t>(offset + k)]; };
    // trace holds, for each d, the furthest x of diagonals -d..d after d steps.
    std::vector<int> trace;
    auto traced = [&](int d, int k) { return trace[static_cast<size_t>(d * d + (k + d))]; };
    int found = -1;
    for (int d = 0; d <= maxD && found < 0; d++) {
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            int y = x - k;
            while (x < N && y < M && same(x, y)) {
                x++;
                y++;
            }
            at(k) = x;
            if (x >= N && y >= M) found = d;
        }
        for (int k = -d; k <= d; k++)
            trace.push_back(at(k));
    }
    if (found < 0) return false;
    // Back from the end, marking the items the script steps over.
    int x = N, y = M;
    for (int d = found; d > 0; d--) {
        const int k = x - y;
        const bool down = k == -d || (k != d && traced(d - 1, k - 1) < traced(d - 1, k + 1));
        const int prevK = down ? k + 1 : k - 1;
        const int prevX = traced(d - 1, prevK), prevY = prevX - prevK;
        if (down)
            damage.Add(last.Items()[head + static_cast<size_t>(prevY)].box);
        else
            damage.Add(now.Items()[head + static_cast<size_t>(prevX)].box);
        x = prevX;
        y = prevY;
    }
    return true;
}

} // namespace vsm
