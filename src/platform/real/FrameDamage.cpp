// FrameDamage: the two frames' items matched in order (the shortest edit script between them, or
// past its limit the items each draws once as anchors), and the boxes of those left over marked on
// a grid of tiles.
#include "FrameDamage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace vsm {

namespace {

// The bits of columns c0..c1 - 1.
uint64_t Columns(int c0, int c1) {
    return (c1 - c0 >= 64 ? ~uint64_t{0} : ((uint64_t{1} << (c1 - c0)) - 1)) << c0;
}

} // namespace

void DamageTiles::Add(const ScreenBox& box) {
    const ScreenBox b = box.Within(ScreenBox::Screen());
    if (b.Empty()) return;
    const uint64_t columns = Columns(b.x0 / TILE, (b.x1 - 1) / TILE + 1);
    for (int r = b.y0 / TILE; r <= (b.y1 - 1) / TILE; r++)
        rows_[static_cast<size_t>(r)] |= columns;
}

double DamageTiles::Share() const {
    int damaged = 0;
    for (const uint64_t row : rows_)
        damaged += std::popcount(row);
    return static_cast<double>(damaged) / (COLS * ROWS);
}

bool DamageTiles::Any() const {
    return std::any_of(rows_.begin(), rows_.end(), [](uint64_t row) { return row != 0; });
}

bool DamageTiles::Damaged(int x, int y) const {
    if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return false;
    return (rows_[static_cast<size_t>(y / TILE)] >> (x / TILE) & 1) != 0;
}

std::vector<ScreenBox> DamageTiles::BlockBoxes(int block) const {
    const int cols = (COLS + block - 1) / block, rows = (ROWS + block - 1) / block;
    // The damaged blocks of row r, a bit a block.
    auto blocksOf = [&](int r) {
        uint64_t tiles = 0;
        for (int t = r * block; t < std::min((r + 1) * block, ROWS); t++)
            tiles |= rows_[static_cast<size_t>(t)];
        if (block == 1) return tiles;
        uint64_t blocks = 0;
        for (int c = 0; c < cols; c++)
            if (tiles & Columns(c * block, std::min((c + 1) * block, COLS))) blocks |= uint64_t{1} << c;
        return blocks;
    };
    struct Open {
        int c0, c1, r0;
    };
    std::vector<ScreenBox> done;
    const int side = block * TILE;
    auto close = [&](const Open& o, int r1) {
        done.push_back(
            ScreenBox{o.c0 * side, o.r0 * side, o.c1 * side, r1 * side}.Within(ScreenBox::Screen()));
    };
    // The rectangles still growing down, and the runs of the row below them, both by their
    // first column: each run is matched against the one rectangle that could lie over it.
    std::vector<Open> open, next;
    for (int r = 0; r <= rows; r++) {
        next.clear();
        size_t above = 0;
        for (uint64_t left = r < rows ? blocksOf(r) : 0; left != 0;) {
            const int c = std::countr_zero(left);
            const int e = c + std::countr_one(left >> c);
            left &= ~Columns(c, e);
            while (above < open.size() && open[above].c0 < c)
                close(open[above++], r);
            if (above < open.size() && open[above].c0 == c && open[above].c1 == e)
                next.push_back(open[above++]);
            else
                next.push_back({c, e, r});
        }
        while (above < open.size())
            close(open[above++], r);
        std::swap(open, next);
    }
    return done;
}

namespace {

// The room the union of two boxes (neither empty) adds to theirs.
int64_t Added(const ScreenBox& a, const ScreenBox& b) {
    const int64_t w = std::max(a.x1, b.x1) - std::min(a.x0, b.x0),
                  h = std::max(a.y1, b.y1) - std::min(a.y0, b.y0);
    return w * h - static_cast<int64_t>(a.x1 - a.x0) * (a.y1 - a.y0) -
           static_cast<int64_t>(b.x1 - b.x0) * (b.y1 - b.y0);
}

// Merges the pair whose union adds the least room while that is under mergeBelow, or while there
// are more than maxPatches. Each box keeps the least room a merge with another would add, or a
// lower bound of it after its partner grew or went: a merge weighs only the merged box against the
// rest, and a box whose figure is only a bound is weighed again when it comes up as the least.
std::vector<ScreenBox> MergeNeighbours(std::vector<ScreenBox> boxes, int maxPatches, int mergeBelow) {
    const size_t n = boxes.size();
    std::vector<uint8_t> live(n, 1), exact(n, 0);
    std::vector<size_t> best(n, n);
    std::vector<int64_t> least(n, INT64_MAX);
    auto weigh = [&](size_t i) {
        best[i] = n;
        least[i] = INT64_MAX;
        for (size_t k = 0; k < n; k++)
            if (k != i && live[k])
                if (const int64_t added = Added(boxes[i], boxes[k]); added < least[i]) {
                    least[i] = added;
                    best[i] = k;
                }
        exact[i] = 1;
    };
    // Every pair weighed once to start with.
    for (size_t i = 0; i < n; i++) {
        exact[i] = 1;
        for (size_t k = i + 1; k < n; k++) {
            const int64_t added = Added(boxes[i], boxes[k]);
            if (added < least[i]) {
                least[i] = added;
                best[i] = k;
            }
            if (added < least[k]) {
                least[k] = added;
                best[k] = i;
            }
        }
    }
    for (size_t count = n; count > 1; count--) {
        size_t i = n;
        while (i == n || !exact[i]) {
            if (i != n) weigh(i);
            i = n;
            for (size_t k = 0; k < n; k++)
                if (live[k] && (i == n || least[k] < least[i])) i = k;
        }
        if (least[i] >= mergeBelow && static_cast<int>(count) <= maxPatches) break;
        const size_t j = best[i];
        boxes[i] = boxes[i].Around(boxes[j]);
        live[j] = 0;
        weigh(i);
        for (size_t k = 0; k < n; k++) {
            if (!live[k] || k == i) continue;
            if (const int64_t added = Added(boxes[k], boxes[i]); added <= least[k]) {
                least[k] = added;
                best[k] = i;
                exact[k] = 1;
            } else if (best[k] == i || best[k] == j) {
                exact[k] = 0; // what the others add is no less than least[k]
            }
        }
    }
    std::vector<ScreenBox> merged;
    for (size_t k = 0; k < n; k++)
        if (live[k]) merged.push_back(boxes[k]);
    return merged;
}

} // namespace

std::vector<ScreenBox> DamageTiles::Patches(int maxPatches, int mergeBelow) const {
    std::vector<ScreenBox> boxes;
    for (int block = 1; block <= 8; block *= 2) {
        boxes = BlockBoxes(block);
        if (static_cast<int>(boxes.size()) <= MAX_WEIGHED) break;
    }
    return MergeNeighbours(std::move(boxes), maxPatches, mergeBelow);
}

namespace {

// A stretch of the two frames still to be matched: items [i0, i1) of the new frame and [j0, j1)
// of the last one.
struct Span {
    size_t i0, i1, j0, j1;
};

// Matches what the span starts and ends with alike, and narrows it to what is left between.
void TrimAlike(const FrameList& now, const FrameList& last, Span& s) {
    while (s.i0 < s.i1 && s.j0 < s.j1 && now.Same(s.i0, last, s.j0)) {
        s.i0++;
        s.j0++;
    }
    while (s.i0 < s.i1 && s.j0 < s.j1 && now.Same(s.i1 - 1, last, s.j1 - 1)) {
        s.i1--;
        s.j1--;
    }
}

// Marks the boxes of every item of the span, in both frames.
void MarkAll(const FrameList& now, const FrameList& last, const Span& s, DamageTiles& damage) {
    for (size_t i = s.i0; i < s.i1; i++)
        damage.Add(now.Items()[i].box);
    for (size_t j = s.j0; j < s.j1; j++)
        damage.Add(last.Items()[j].box);
}

// The greedy shortest edit script between the span's items, when it takes at most maxDifferences
// steps: marks the items it steps over. False, with nothing marked, when it takes more.
bool MarkShortestEdit(const FrameList& now, const FrameList& last, const Span& s, int maxDifferences,
                      DamageTiles& damage) {
    const int N = static_cast<int>(s.i1 - s.i0), M = static_cast<int>(s.j1 - s.j0);
    auto same = [&](int x, int y) {
        return now.Same(s.i0 + static_cast<size_t>(x), last, s.j0 + static_cast<size_t>(y));
    };
    // x walks the new frame's items, y the last frame's; a step right leaves a new item
    // unmatched, a step down an old one, a diagonal matches the two.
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
            damage.Add(last.Items()[s.j0 + static_cast<size_t>(prevY)].box);
        else
            damage.Add(now.Items()[s.i0 + static_cast<size_t>(prevX)].box);
        x = prevX;
        y = prevY;
    }
    return true;
}

// Frames too far apart for the shortest edit script (many small items that all moved, as sparks
// do): the items that each frame draws once, alike in both, are matched as anchors, as many as
// keep the same order in both frames (the longest increasing run, by patience sorting); between
// two anchors, what the stretch starts and ends with alike is matched too, and the rest marked.
// Any matching of alike items in the same order is sound: a pixel outside the marked boxes is
// drawn by matched items alone, the same ones in the same order in both frames. Time n log n.
void MarkAroundAnchors(const FrameList& now, const FrameList& last, const Span& s, DamageTiles& damage) {
    struct Keyed {
        uint64_t hash;
        size_t at;
        bool operator<(const Keyed& o) const { return hash < o.hash || (hash == o.hash && at < o.at); }
    };
    auto keyed = [](const FrameList& f, size_t from, size_t to) {
        std::vector<Keyed> keys;
        keys.reserve(to - from);
        for (size_t i = from; i < to; i++)
            keys.push_back({f.Items()[i].hash, i});
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const std::vector<Keyed> a = keyed(now, s.i0, s.i1), b = keyed(last, s.j0, s.j1);
    // The pairs of items whose hash each frame draws once, and which are alike.
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t p = 0, q = 0; p < a.size() && q < b.size();) {
        if (a[p].hash != b[q].hash) {
            (a[p].hash < b[q].hash ? p : q)++;
            continue;
        }
        const uint64_t hash = a[p].hash;
        size_t pe = p, qe = q;
        while (pe < a.size() && a[pe].hash == hash)
            pe++;
        while (qe < b.size() && b[qe].hash == hash)
            qe++;
        if (pe - p == 1 && qe - q == 1 && now.Same(a[p].at, last, b[q].at))
            pairs.push_back({a[p].at, b[q].at});
        p = pe;
        q = qe;
    }
    std::sort(pairs.begin(), pairs.end());
    // Patience sorting: ends[l] is the pair with the lowest place in the last frame that ends a
    // run of l + 1 pairs in the same order in both; each pair remembers the one before it.
    std::vector<size_t> ends, before(pairs.size());
    for (size_t k = 0; k < pairs.size(); k++) {
        const auto pos = std::lower_bound(ends.begin(), ends.end(), pairs[k].second,
                                          [&](size_t e, size_t j) { return pairs[e].second < j; });
        before[k] = pos == ends.begin() ? pairs.size() : *(pos - 1);
        if (pos == ends.end())
            ends.push_back(k);
        else
            *pos = k;
    }
    std::vector<std::pair<size_t, size_t>> anchors;
    for (size_t k = ends.empty() ? pairs.size() : ends.back(); k < pairs.size(); k = before[k])
        anchors.push_back(pairs[k]);
    std::reverse(anchors.begin(), anchors.end());
    anchors.push_back({s.i1, s.j1}); // the end of the span closes the last stretch
    size_t i = s.i0, j = s.j0;
    for (const auto& [ai, aj] : anchors) {
        Span gap{i, ai, j, aj};
        TrimAlike(now, last, gap);
        MarkAll(now, last, gap, damage);
        i = ai + 1;
        j = aj + 1;
    }
}

} // namespace

void FindDamage(const FrameList& now, const FrameList& last, DamageTiles& damage, int maxDifferences) {
    // What the two frames start and end with alike needs no search.
    Span span{0, now.Items().size(), 0, last.Items().size()};
    TrimAlike(now, last, span);
    if (!MarkShortestEdit(now, last, span, maxDifferences, damage))
        MarkAroundAnchors(now, last, span, damage);
}

} // namespace vsm
