// Where a frame differs from the last one shown: the items the two frames do not draw alike, in
// order, marked on the screen's tiles; and the tiles gathered into a few rectangles.
#include "platform/real/FrameDamage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vsm {
namespace {

constexpr GLuint PAGE = 7;

// A frame of a screen at rest: a backdrop, a few pictures from one page, a text, a line.
struct Sprite {
    float x, y, w, h;
    uint32_t rgba = 0xFFFFFFFFu;
    GLuint texture = PAGE;
    float u0 = 0, v0 = 0, u1 = 0.25f, v1 = 0.25f;
};

void Put(FrameList& f, const Sprite& s, int blend = ALPHABLEND) {
    f.NewCall();
    f.Use({s.texture, blend, 0, 0, 800, 600, GL_TRIANGLES});
    f.Quad({s.x, s.y, s.u0, s.v0, s.rgba}, {s.x + s.w, s.y, s.u1, s.v0, s.rgba},
           {s.x + s.w, s.y + s.h, s.u1, s.v1, s.rgba}, {s.x, s.y + s.h, s.u0, s.v1, s.rgba});
}

std::vector<Sprite> Scene() {
    return {
        {0, 0, 800, 600, 0xFFFFFFFFu, 3, 0, 0, 1, 1}, // the backdrop, a texture of its own
        {100, 100, 40, 40},
        {300, 200, 40, 40, 0xFFFFFFFFu, PAGE, 0.5f, 0, 0.75f, 0.25f},
        {500, 400, 40, 40},
        {600, 500, 60, 20, 0x80FFFFFFu},
    };
}

FrameList Frame(const std::vector<Sprite>& sprites, const std::vector<TexelWrite>& writes = {}) {
    FrameList f;
    for (const Sprite& s : sprites)
        Put(f, s);
    f.NewCall();
    f.Use({0, SOLIDBLEND, 0, 0, 800, 600, GL_LINES});
    f.Add({10, 590, 0, 0, 0xFF0000FFu});
    f.Add({60, 590, 0, 0, 0xFF0000FFu});
    f.Seal(writes, [](GLuint t) { return t == 3; });
    return f;
}

bool TileAt(const DamageTiles& d, int x, int y) {
    return d.Damaged(x, y);
}

TEST(FrameDamage, OnlyWhatOneFrameDrawsAndTheOtherDoesNotIsDamaged) {
    struct Case {
        std::string what;
        std::function<void(std::vector<Sprite>&)> change;
        std::vector<TexelWrite> writes;
        std::vector<std::pair<int, int>> damaged, intact; // screen points
    };
    const std::vector<Case> cases = {
        {"nothing changes", [](auto&) {}, {}, {}, {{120, 120}, {320, 220}, {5, 5}}},
        {"a sprite moves",
         [](auto& s) { s[1].x = 150; },
         {},
         {{105, 120}, {185, 120}},
         {{320, 220}, {520, 420}, {5, 5}}},
        {"a sprite changes colour", [](auto& s) { s[3].rgba = 0xFF00FFFFu; }, {}, {{520, 420}}, {{120, 120}}},
        {"a spark appears between two sprites",
         [](auto& s) {
             s.insert(s.begin() + 2, Sprite{700, 50, 8, 8});
         },
         {},
         {{704, 54}},
         {{120, 120}, {320, 220}, {520, 420}}},
        {"a sprite goes",
         [](auto& s) { s.erase(s.begin() + 3); },
         {},
         {{520, 420}},
         {{120, 120}, {320, 220}}},
        // The texels a sprite reads are written again (a room of the page given to another
        // picture): it is damaged where it stands, though it is drawn as before.
        {"the room a sprite reads is written",
         [](auto&) {},
         {{PAGE, 0.5f, 0, 0.75f, 0.25f}},
         {{320, 220}},
         {{120, 120}, {520, 420}}},
        {"another room of the same page is written",
         [](auto&) {},
         {{PAGE, 0.8f, 0.8f, 0.9f, 0.9f}},
         {},
         {{320, 220}}},
        {"the translucent one becomes opaque",
         [](auto& s) { s[4].rgba = 0xFFFFFFFFu; },
         {},
         {{620, 510}},
         {{320, 220}}},
    };
    const FrameList last = Frame(Scene());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Sprite> sprites = Scene();
        c.change(sprites);
        const FrameList now = Frame(sprites, c.writes);
        DamageTiles damage;
        damage.Clear();
        FindDamage(now, last, damage, 100);
        EXPECT_EQ(damage.Any(), !c.damaged.empty());
        EXPECT_EQ(now.SameAs(last), c.damaged.empty());
        for (auto [x, y] : c.damaged)
            EXPECT_TRUE(TileAt(damage, x, y)) << x << "," << y << " not damaged";
        for (auto [x, y] : c.intact)
            EXPECT_FALSE(TileAt(damage, x, y)) << x << "," << y << " damaged";
        EXPECT_LT(damage.Share(), 0.1);
    }
}

// Items that change places in the order are damaged where they overlap, whether the shortest edit
// script matches the frames or, past its limit, the items each draws once: those are matched only
// as far as they keep their order in both frames. A translucent glow drawn twice is no anchor; if
// the two pictures that changed places were both taken as anchors, each copy of the glow would be
// matched with the one glow of the last frame, and where the glow lies alone it would shine twice
// as bright, unmarked.
TEST(FrameDamage, ItemsThatChangePlacesInTheOrderAreDamaged) {
    const Sprite backdrop = Scene()[0];
    const Sprite a{300, 200, 40, 40}, b{310, 210, 40, 40, 0xFFFFFFFFu, PAGE, 0.5f, 0, 0.75f, 0.25f};
    const Sprite left{100, 100, 64, 64}, right{132, 100, 64, 64, 0xFFFFFFFFu, PAGE, 0.5f, 0, 0.75f, 0.25f},
        glow{100, 132, 64, 64, 0x80FFFFFFu, PAGE, 0.25f, 0.5f, 0.5f, 0.75f};
    struct Case {
        std::string what;
        std::vector<Sprite> now, last;
        std::vector<std::pair<int, int>> damaged, intact; // screen points
    };
    const std::vector<Case> cases = {
        {"two overlapping sprites change places",
         {backdrop, b, a},
         {backdrop, a, b},
         {{320, 220}}, // where they overlap, the one on top changed
         {{100, 100}}},
        {"a picture comes to the front and a glow is drawn twice",
         {backdrop, glow, left, right, glow},
         {backdrop, right, glow, left},
         {{104, 184}}, // the glow alone, once in the last frame and twice now
         {{400, 400}}},
    };
    for (const Case& c : cases) {
        for (const int limit : {0, 10}) {
            SCOPED_TRACE(c.what + ", at most " + std::to_string(limit) + " differences followed");
            DamageTiles damage;
            damage.Clear();
            FindDamage(Frame(c.now), Frame(c.last), damage, limit);
            for (auto [x, y] : c.damaged)
                EXPECT_TRUE(TileAt(damage, x, y)) << x << "," << y << " not damaged";
            for (auto [x, y] : c.intact)
                EXPECT_FALSE(TileAt(damage, x, y)) << x << "," << y << " damaged";
        }
    }
}

TEST(FrameDamage, ClearsAndPixelsAreDamagedWhereTheyChange) {
    auto frame = [](int clearRed, uint32_t pixel) {
        FrameList f;
        f.AddClear({0, SOLIDBLEND, 100, 100, 200, 100, GL_TRIANGLES}, clearRed, 0, 0);
        auto p = std::make_shared<TPixmap>(10, 10);
        p->pixels.assign(100, pixel);
        f.AddPixels({0, SOLIDBLEND, 0, 0, 800, 600, GL_TRIANGLES}, *p, 500, 500);
        p->pixels.assign(100, 0); // changed after the call: the frame keeps what was drawn
        f.Seal({}, [](GLuint) { return false; });
        return f;
    };
    const FrameList last = frame(10, 0xFF112233u);
    DamageTiles damage;
    damage.Clear();
    FindDamage(frame(10, 0xFF112233u), last, damage, 10);
    EXPECT_FALSE(damage.Any());
    FindDamage(frame(20, 0xFF112233u), last, damage, 10);
    EXPECT_TRUE(TileAt(damage, 150, 150));
    EXPECT_TRUE(TileAt(damage, 290, 190));
    EXPECT_FALSE(TileAt(damage, 505, 505));
    damage.Clear();
    FindDamage(frame(10, 0xFF112234u), last, damage, 10);
    EXPECT_TRUE(TileAt(damage, 505, 505));
    EXPECT_FALSE(TileAt(damage, 150, 150));
}

// Sparks that all move between two frames, more than the shortest edit script follows, drawn
// between pictures that stay: the pictures still match (each is drawn once in each frame), so
// only the sparks' old and new places are damaged, as the full search finds them.
TEST(FrameDamage, FramesFarApartAreDamagedOnlyWhereTheirItemsDiffer) {
    auto scene = [](float sparksY, int sparks) {
        std::vector<Sprite> s{Scene()[0]};
        for (int i = 0; i < sparks; i++) {
            s.push_back({static_cast<float>(i * 15), sparksY + static_cast<float>(i % 3), 8, 8});
            if (i == 25) s.push_back({300, 300, 40, 40, 0xFFFFFFFFu, PAGE, 0.5f, 0, 0.75f, 0.25f});
        }
        s.push_back({500, 400, 40, 40}); // the pointer, over everything
        return s;
    };
    const FrameList last = Frame(scene(10, 50)), now = Frame(scene(30, 51));
    for (int limit : {0, 60, 1000}) {
        SCOPED_TRACE("at most " + std::to_string(limit) + " differences followed");
        DamageTiles damage;
        damage.Clear();
        FindDamage(now, last, damage, limit);
        for (auto [x, y] : std::vector<std::pair<int, int>>{{4, 14}, {750, 14}, {4, 34}, {754, 34}})
            EXPECT_TRUE(TileAt(damage, x, y)) << x << "," << y << " not damaged";
        for (auto [x, y] : std::vector<std::pair<int, int>>{{320, 320}, {520, 420}, {400, 200}, {4, 60}})
            EXPECT_FALSE(TileAt(damage, x, y)) << x << "," << y << " damaged";
    }
}

// Boxes of 6x6 pixels spread over the screen.
std::vector<ScreenBox> Sparks(int n) {
    std::vector<ScreenBox> boxes;
    for (int i = 0; i < n; i++)
        boxes.push_back({(i * 97) % 780, (i * 53) % 580, (i * 97) % 780 + 6, (i * 53) % 580 + 6});
    return boxes;
}

// Whether every pixel of the box on the screen is in one of the patches.
bool Covers(const std::vector<ScreenBox>& patches, const ScreenBox& box) {
    const ScreenBox b = box.Within({0, 0, 800, 600});
    for (int y = b.y0; y < b.y1; y++)
        for (int x = b.x0; x < b.x1; x++)
            if (std::none_of(patches.begin(), patches.end(), [&](const ScreenBox& p) {
                    return p.Meets({x, y, x + 1, y + 1});
                }))
                return false;
    return true;
}

TEST(FrameDamage, TheDamageIsDrawnInAFewPatchesThatCoverIt) {
    // Scattered sparks, few and many (more than are weighed pair by pair), gathered into as many
    // patches as allowed.
    for (int sparks : {40, 400}) {
        DamageTiles damage;
        damage.Clear();
        const std::vector<ScreenBox> boxes = Sparks(sparks);
        for (const ScreenBox& b : boxes)
            damage.Add(b);
        for (int most : {64, 16, 3, 1}) {
            SCOPED_TRACE(std::to_string(sparks) + " sparks, at most " + std::to_string(most));
            const std::vector<ScreenBox> patches = damage.Patches(most, 0);
            EXPECT_LE(static_cast<int>(patches.size()), most);
            for (const ScreenBox& b : boxes)
                EXPECT_TRUE(Covers(patches, b)) << b.x0 << "," << b.y0;
            for (const ScreenBox& p : patches)
                EXPECT_TRUE(!p.Empty() && p.x0 >= 0 && p.y0 >= 0 && p.x1 <= 800 && p.y1 <= 600);
        }
    }
    // Close ones merged, far ones apart.
    DamageTiles three;
    three.Clear();
    three.Add({100, 100, 110, 110});
    three.Add({120, 100, 130, 110});
    three.Add({600, 500, 610, 510});
    const std::vector<ScreenBox> patches = three.Patches(16, 6000);
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0], (ScreenBox{96, 96, 144, 112}));
    EXPECT_EQ(patches[1], (ScreenBox{592, 496, 624, 512}));
    EXPECT_EQ(three.Patches(1, 0).size(), 1u);
    // Two groups of sparks in opposite corners are two patches, each about its group, whatever
    // the groups are made of.
    DamageTiles corners;
    corners.Clear();
    for (int i = 0; i < 60; i++) {
        corners.Add({i * 7 % 150, i * 11 % 120, i * 7 % 150 + 5, i * 11 % 120 + 5});
        corners.Add({640 + i * 7 % 150, 470 + i * 11 % 120, 645 + i * 7 % 150, 475 + i * 11 % 120});
    }
    const std::vector<ScreenBox> two = corners.Patches(16, 6000);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], (ScreenBox{0, 0, 160, 128}));
    EXPECT_EQ(two[1], (ScreenBox{640, 464, 800, 592}));

    // A box across the edge of the screen marks the tiles inside it.
    DamageTiles edge;
    edge.Clear();
    edge.Add({790, 590, 820, 640});
    EXPECT_EQ(edge.Patches(4, 0), (std::vector<ScreenBox>{{784, 576, 800, 600}}));
}

// A random item of a frame: a quad, a line or a point under a texture and clip, a clear, or
// pixels; `look` stands for what decides its pixels besides its place.
struct RandomItem {
    int kind = 0; // 0 quad, 1 line, 2 point, 3 clear, 4 pixels
    float x = 0, y = 0, w = 0, h = 0;
    int look = 0;
    GLuint texture = 0;
    int clipX = 0, clipY = 0, clipW = 800, clipH = 600;
};

RandomItem AnyItem(std::mt19937& random) {
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    RandomItem item;
    item.kind = below(5);
    // Mostly small, now and then large, a few across the screen's edges.
    const int side = below(8) == 0 ? 300 : 40;
    item.x = static_cast<float>(below(880) - 40) + static_cast<float>(below(4)) * 0.25f;
    item.y = static_cast<float>(below(680) - 40) + static_cast<float>(below(4)) * 0.25f;
    item.w = static_cast<float>(1 + below(side));
    item.h = static_cast<float>(1 + below(side));
    item.look = below(3);
    item.texture = static_cast<GLuint>(below(3));
    if (below(4) == 0) {
        item.clipX = below(700);
        item.clipY = below(500);
        item.clipW = 1 + below(300);
        item.clipH = 1 + below(300);
    }
    return item;
}

FrameList RandomFrame(const std::vector<RandomItem>& items, const std::vector<TexelWrite>& writes) {
    FrameList f;
    for (const RandomItem& it : items) {
        const BatchState state{it.texture, ALPHABLEND, it.clipX, it.clipY, it.clipW, it.clipH, GL_TRIANGLES};
        const uint32_t rgba = 0xFF000000u | static_cast<uint32_t>(it.look * 70);
        f.NewCall();
        switch (it.kind) {
        case 0:
            f.Use(state);
            f.Quad({it.x, it.y, 0, 0, rgba}, {it.x + it.w, it.y, 0.5f, 0, rgba},
                   {it.x + it.w, it.y + it.h, 0.5f, 0.5f, rgba}, {it.x, it.y + it.h, 0, 0.5f, rgba});
            break;
        case 1: {
            BatchState line = state;
            line.primitive = GL_LINES;
            f.Use(line);
            f.Add({it.x, it.y, 0, 0, rgba});
            f.Add({it.x + it.w, it.y + it.h / 4, 0, 0, rgba});
            break;
        }
        case 2: {
            BatchState point = state;
            point.primitive = GL_POINTS;
            f.Use(point);
            f.Add({it.x, it.y, 0, 0, rgba});
            break;
        }
        case 3:
            f.AddClear(state, it.look * 80, 0, 0);
            break;
        default: {
            auto p = std::make_shared<TPixmap>(static_cast<int>(it.w), static_cast<int>(it.h));
            p->pixels.assign(p->pixels.size(), 0xFF000000u | static_cast<uint32_t>(it.look));
            f.AddPixels(state, *p, static_cast<int>(it.x), static_cast<int>(it.y));
            break;
        }
        }
    }
    f.Seal(writes, [](GLuint t) { return t == 2; });
    return f;
}

// How many items two frames differ in: those of both not in a longest run of alike items in the
// same order.
int Differences(const FrameList& now, const FrameList& last) {
    const size_t n = now.Items().size(), m = last.Items().size();
    std::vector<std::vector<int>> run(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            run[i][j] = now.Same(i, last, j) ? run[i + 1][j + 1] + 1 : std::max(run[i + 1][j], run[i][j + 1]);
    return static_cast<int>(n + m) - 2 * run[0][0];
}

// Random frames, each a random edit of the one before (items moved, changed, added, copied, taken
// away, swapped; now and then a third of them moved at once; texels written under them), matched
// by FindDamage and gathered into patches, against a pixel by pixel account: wherever the items
// that cover a pixel, in order, are not the same in both frames, a patch must cover it. (The
// pixels are taken in blocks whose edges are every item's and patch's edges: within a block,
// every pixel is covered by the same items and patches.) The matcher follows at most 0, 4 or 256
// differences in turn, so that many frames are matched past its limit.
TEST(FrameDamage, EveryPixelWhoseItemsDifferIsInAPatchOfRandomFrames) {
    std::mt19937 random(44);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<RandomItem> items;
    for (int i = 0; i < 20; i++)
        items.push_back(AnyItem(random));
    FrameList last = RandomFrame(items, {});
    int64_t damagedPixels = 0;
    int frames = 0, beyond = 0; // frames matched, and of them, past the matcher's limit
    for (int round = 0; round < 300; round++) {
        SCOPED_TRACE("frame " + std::to_string(round));
        const int edits = below(4);
        for (int e = 0; e < edits && !items.empty(); e++) {
            const size_t at = static_cast<size_t>(below(static_cast<int>(items.size())));
            switch (below(6)) {
            case 0:
                items[at].x += static_cast<float>(below(9) - 4) * 0.5f;
                break;
            case 1:
                items[at].look = (items[at].look + 1) % 3;
                break;
            case 2:
                if (items.size() < 30)
                    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), AnyItem(random));
                break;
            case 3:
                if (items.size() > 5) items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 4: // the same item drawn twice
                if (items.size() < 30)
                    items.insert(items.begin() + below(static_cast<int>(items.size()) + 1), items[at]);
                break;
            default:
                if (at + 1 < items.size()) std::swap(items[at], items[at + 1]);
                break;
            }
        }
        if (round % 8 == 7)
            for (size_t i = 0; i < items.size(); i += 3)
                items[i].y += 1;
        std::vector<TexelWrite> writes;
        if (below(6) == 0) writes.push_back({static_cast<GLuint>(below(3)), 0.1f, 0.1f, 0.2f, 0.2f});
        const FrameList now = RandomFrame(items, writes);

        DamageTiles damage;
        damage.Clear();
        const int limit = std::array{0, 4, 256}[round % 3];
        FindDamage(now, last, damage, limit);
        beyond += Differences(now, last) > limit ? 1 : 0;
        frames++;
        const std::vector<ScreenBox> patches = damage.Patches(16, 6000);
        EXPECT_LE(patches.size(), 16u);
        std::vector<int> xs{0, 800}, ys{0, 600};
        auto edges = [&](const ScreenBox& b) {
            xs.insert(xs.end(), {std::clamp(b.x0, 0, 800), std::clamp(b.x1, 0, 800)});
            ys.insert(ys.end(), {std::clamp(b.y0, 0, 600), std::clamp(b.y1, 0, 600)});
        };
        for (const FrameItem& it : now.Items())
            edges(it.box);
        for (const FrameItem& it : last.Items())
            edges(it.box);
        for (const ScreenBox& p : patches) {
            EXPECT_TRUE(!p.Empty() && p.x0 >= 0 && p.y0 >= 0 && p.x1 <= 800 && p.y1 <= 600);
            edges(p);
        }
        for (std::vector<int>* v : {&xs, &ys}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        // The items of a frame that meet a column of blocks, in order.
        auto inColumn = [](const FrameList& f, int x0, int x1) {
            std::vector<const FrameItem*> in;
            for (const FrameItem& it : f.Items())
                if (it.box.Meets({x0, 0, x1, 600})) in.push_back(&it);
            return in;
        };
        for (size_t a = 0; a + 1 < xs.size(); a++) {
            const std::vector<const FrameItem*> columnNow = inColumn(now, xs[a], xs[a + 1]),
                                                columnLast = inColumn(last, xs[a], xs[a + 1]);
            for (size_t b = 0; b + 1 < ys.size(); b++) {
                const ScreenBox block{xs[a], ys[b], xs[a + 1], ys[b + 1]};
                // The items over the block in both frames, matched in order.
                auto next = [&](const std::vector<const FrameItem*>& column, size_t k) {
                    while (k < column.size() && !column[k]->box.Meets(block))
                        k++;
                    return k;
                };
                size_t i = next(columnNow, 0), j = next(columnLast, 0);
                bool same = true;
                while (same && (i < columnNow.size() || j < columnLast.size())) {
                    same = i < columnNow.size() && j < columnLast.size() &&
                           now.Same(static_cast<size_t>(columnNow[i] - now.Items().data()), last,
                                    static_cast<size_t>(columnLast[j] - last.Items().data()));
                    i = next(columnNow, i + 1);
                    j = next(columnLast, j + 1);
                }
                if (same) continue;
                damagedPixels += static_cast<int64_t>(block.x1 - block.x0) * (block.y1 - block.y0);
                const bool patched = std::any_of(patches.begin(), patches.end(), [&](const ScreenBox& p) {
                    return p.x0 <= block.x0 && p.y0 <= block.y0 && block.x1 <= p.x1 && block.y1 <= p.y1;
                });
                ASSERT_TRUE(patched) << "pixels (" << block.x0 << ", " << block.y0 << ")-(" << block.x1
                                     << ", " << block.y1 << ") differ and are in no patch";
            }
        }
        last = RandomFrame(items, {});
    }
    // A third of the frames and more were matched past the limit, and the frames differ in part:
    // a few percent of their pixels.
    EXPECT_GT(beyond, frames / 3);
    EXPECT_GT(damagedPixels, frames * 800 * 600 / 100);
    EXPECT_LT(damagedPixels, frames * 800 * 600 / 4);
}

} // namespace
} // namespace vsm
