// Hiscores screen: where rows stand, how they are typed with their sparks, and the cycle of the
// three tables over time.
#include "profiles/ProfilesFixture.h"
#include "profiles/THiscores.h"
#include "profiles/THiscoresScreen.h"
#include "widgets/TNameText.h"

#include "services/Paths.h"
#include "services/TSpark.h"
#include "support/ScreenInk.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"
#include "widgets/SharedAssets.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vsm::test {
namespace {

// Checks the score screen on a clock the tests move by hand. Load turns score entries into rows,
// Update types them character by character and changes the table once its time is past, and Draw
// is judged by the calls in the headless draw log. SetUp puts a made-up font with known letter
// widths into the shared fonts, so positions can be worked out as plain sums; the last test loads
// the game's own fonts instead. Typing depends on elapsed time, so the clock must be advanced
// before an Update that is to type something.
class HiscoresScreen : public ProfilesFixture {
  protected:
    void SetUp() override {
        ProfilesFixture::SetUp();
        fonts[1] = SmallFont(20); // letters and digits 4 pixels wide, the blank 10
        control->SetClock(100000);
    }
    static TScorePtr Entry(const std::string& name, int score, int mode = 1) {
        return TScore::Create(name, score, 0, mode, "d", "null");
    }
    // The spark list is global, so callers compare the count before and after a step and do not
    // rely on its absolute value.
    static int Sparks() {
        int n = 0;
        SparkList.ForEach([&](const SparkPtr&) { ++n; });
        return n;
    }
};

TEST_F(HiscoresScreen, RowsStandInTheirColumnsWithScoresEndingAtTheFramesEdge) {
    THiscoresScreen screen;
    std::vector<TScorePtr> entries;
    // The first score has one digit and the others six (1234567 / 2 = 617283, 1234567 / 10 =
    // 123456), which puts the right alignment to the test with different lengths.
    for (int i = 0; i < 10; ++i)
        entries.push_back(Entry("p" + std::to_string(i), i == 0 ? 7 : 1234567 / (i + 1)));
    screen.Load(entries);
    ASSERT_EQ(screen.List.size(), 10u);
    // Rows stand 45 pixels apart: 100 + 9 * 45 = 505 for the last.
    const float tops[10] = {100, 145, 190, 235, 280, 325, 370, 415, 460, 505};
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const THiscoresText& row = *screen.List[i];
        EXPECT_EQ(row.str1, std::to_string(i + 1));
        EXPECT_EQ(row.text1->dim->y, tops[i]);
        EXPECT_EQ(row.text1->dim->x, 102);
        EXPECT_EQ(row.text2->dim->x, 172);
        // At 4 pixels a digit, a six-digit score starts at 648 and the single 7 at 668, and both
        // end at 672.
        EXPECT_EQ(row.text3->dim->x + 4 * static_cast<float>(row.str3.size()), 672);
        // The visible texts start empty, so the score's column has to be worked out from the full
        // str3 and not from what is shown.
        EXPECT_EQ(row.text1->text, "");
        EXPECT_EQ(row.text3->text, "");
    }
    // The title is 4 * 18 + 10 * 3 = 102 pixels wide, so centred on 400 it starts at 349.
    EXPECT_EQ(screen.title[0]->dim->x, 400 - 4 * 18 / 2 - 10 * 3 / 2); // 18 letters and 3 blanks
    EXPECT_EQ(screen.title[0]->dim->y, 30);
}

TEST_F(HiscoresScreen, ARowTypesOneCharacterPerTickWithSevenSparksEach) {
    auto row = THiscoresText::Create(1, "alice", 12345, fonts[1], fonts[1], 0);
    // One tick for the place, five for the name, five for the score, and a twelfth that changes
    // nothing and only closes the row.
    const std::vector<std::string> after = {"1|| ",        "1|a| ",        "1|al| ",        "1|ali| ",
                                            "1|alic| ",    "1|alice| ",    "1|alice|1",     "1|alice|12",
                                            "1|alice|123", "1|alice|1234", "1|alice|12345", "1|alice|12345"};
    control->AdvanceClock(20); // not more than Speed: nothing yet
    EXPECT_EQ(row->Update(), 0);
    EXPECT_EQ(row->counter, 0);
    for (size_t tick = 0; tick < after.size(); ++tick) {
        SCOPED_TRACE(tick + 1);
        const int before = Sparks();
        // 21 ms is the smallest whole step that passes the row's Speed, as the 20 ms above typed
        // nothing.
        control->AdvanceClock(21);
        EXPECT_EQ(row->Update(), 0);
        EXPECT_EQ(row->text1->text + "|" + row->text2->text + "|" +
                      (row->text3->text.empty() ? " " : row->text3->text),
                  after[tick]);
        EXPECT_EQ(Sparks() - before, tick < 11 ? 7 : 0); // the closing tick throws none
    }
    // The closing tick itself still returned 0; the row reports 1 only from the call after it.
    EXPECT_EQ(row->Update(), 1); // no wait needed once finished
}

TEST_F(HiscoresScreen, NamesWithoutGlyphsTypeAsBlanksAndAnEmptyNameIsSkipped) {
    auto odd = THiscoresText::Create(2, "? b", 5, fonts[1], fonts[1], 1);
    // Four ticks cover the place and the three characters of the name.
    for (int i = 0; i < 4; ++i) {
        control->AdvanceClock(21);
        odd->Update();
    }
    EXPECT_EQ(odd->text2->text, "? b");
    // The unknown "?" is as wide as the blank, 10 pixels, so the sum is 24.
    EXPECT_EQ(odd->text2->Width(), 10 + 10 + 4);
    // A capital, which the font has no glyph for either, shows as its small letter, larger.
    auto capital = THiscoresText::Create(2, "Ab", 5, fonts[1], fonts[1], 1);
    // The text is set directly, since only its width matters here and not the typing.
    capital->text2->text = "Ab";
    EXPECT_FLOAT_EQ(capital->text2->Width(), 4 * NAME_CAPITAL_SCALE + 4);

    auto empty = THiscoresText::Create(3, "", 9, fonts[1], fonts[1], 2);
    control->AdvanceClock(21);
    empty->Update();
    control->AdvanceClock(21);
    empty->Update();
    // The first tick types the place and the second already types the score, so an empty name
    // costs no tick.
    EXPECT_EQ(empty->text3->text, "9");
}

TEST_F(HiscoresScreen, RowsAreTypedOneAfterAnother) {
    THiscoresScreen screen;
    screen.Load({Entry("ab", 10), Entry("cd", 20)});
    // Row 1 needs 1 + 2 + 2 characters and its closing tick; its Update reports done on the next
    // call, and in that same frame row 2 is not called yet.
    for (int i = 0; i < 6; ++i) {
        control->AdvanceClock(21);
        screen.Update();
    }
    // After six frames the row has typed everything and closed, but the screen has not moved on
    // yet.
    EXPECT_EQ(screen.index, 0);
    EXPECT_EQ(screen.List[1]->counter, 0);
    control->AdvanceClock(21);
    screen.Update();
    EXPECT_EQ(screen.index, 1);
    EXPECT_EQ(screen.List[1]->counter, 0);
    control->AdvanceClock(21);
    screen.Update();
    // The eighth frame is the first one in which row 2 is called, and it types its place.
    EXPECT_EQ(screen.List[1]->text1->text, "2");
}

TEST_F(HiscoresScreen, TheThreeTablesCycleAndTheScreenIsDoneOncePerCycle) {
    // One entry in mode 1, two in mode 2 and none for the third table, so the row count alone
    // tells which table is loaded.
    hiscore.add2("q", 50, 0, 1, "d", "null");
    hiscore.add2("e1", 40, 0, 2, "d", "b");
    hiscore.add2("e2", 30, 0, 2, "d", "b");
    THiscoresScreen screen;
    // The test loads only this first table; the screen takes the later ones from `hiscore` by
    // itself.
    screen.Load(hiscore.GetScores(1, 10));
    struct Step {
        int advance;
        int result;
        int stage;
        size_t rows;
    } steps[] = {
        {6000, 0, 1, 1},                  // exactly 6000 ms is not past the table's time
        {1, 0, 2, 2},    {6001, 0, 3, 0}, // the time-attack table is empty
        {6000, 0, 3, 0}, {1, 1, 1, 1},    // done, and the quest table stands loaded again
        {6001, 0, 2, 2},
    };
    // The time counts from the last change of table: 6000 ms keep the table and one more changes
    // it. The result is 1 only in the Update that goes from the third table back to the first, and
    // the step after it gives 0 again.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.advance);
        control->AdvanceClock(s.advance);
        EXPECT_EQ(screen.Update(), s.result);
        EXPECT_EQ(screen.stage, s.stage);
        EXPECT_EQ(screen.List.size(), s.rows);
    }
    EXPECT_EQ(screen.List[0]->text1->text, ""); // a table just loaded is not typed yet
}

TEST_F(HiscoresScreen, TheFrameIsReadFromTheDialogPiecesAndEverythingIsDrawn) {
    const char* pieces[9] = {"dialog-lg", "dialog-gora", "dialog-pg", "dialog-lewo",  "dialog-prawo",
                             "dialog-ld", "dialog-dol",  "dialog-pd", "dialog-srodek"};
    for (const char* p : pieces)
        WriteFlatPicture(resources + "gfx/ramka/" + p + ".png", 8, 8);
    // The pieces must lie in the resources folder before the screen is built, as the frame is
    // checked straight after construction.
    THiscoresScreen screen;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(screen.Frame->GetImage(i));
        EXPECT_TRUE(screen.Frame->GetImage(i)->image);
    }
    EXPECT_TRUE(control->notifications.empty());
    screen.Load({Entry("ab", 1)});
    control->ClearDrawLog();
    screen.Draw();
    int images = 0;
    std::vector<std::pair<float, float>> continueAt;
    for (const DrawCall& c : control->DrawLog()) {
        if (c.op == "image" || c.op == "imagerect") ++images;
        if (c.op == "text" && c.text == "Click anywhere to continue") continueAt.push_back({c.x, c.y});
    }
    // The row has typed nothing yet, so the letters counted here are the title's.
    EXPECT_GE(images, 9 + 18); // the nine pieces, then the title's letters
    // The prompt is drawn three times, twice shifted by a pixel or so and last at y 570, so the
    // unshifted text ends up on top.
    ASSERT_EQ(continueAt.size(), 3u);
    EXPECT_EQ(continueAt[0].second, 571);
    EXPECT_EQ(continueAt[1].second, 569);
    EXPECT_EQ(continueAt[2].second, 570);
    EXPECT_EQ(continueAt[0].first - continueAt[2].first, 1);
}

TEST_F(HiscoresScreen, TheFrameIsCentredOnTheScreenAndHoldsEveryRowInsideItsRim) {
    // The game's own pieces and fonts.
    bDir = ResourcesDir();
    // The fonts must be loaded before the letters are surveyed and the screen is built, since both
    // work with the shared fonts.
    LoadSharedBitmapFonts();
    LoadSharedScrollsAndFonts();
    constexpr float RIM = 10; // the dialog pieces' metal rim

    // Ten rows as wide as rows get, the last one reaching lowest.
    const NameLetters letters = SurveyLetters(fonts[1]);
    // Both stay 0 when the font has none of the letters, and the names below would then be made of
    // null characters.
    ASSERT_TRUE(letters.widest && letters.deepest);
    const char widest = letters.widest, deepest = letters.deepest;
    std::vector<TScorePtr> entries;
    // The scores run from 99999999 down to 99999990, so all ten have eight digits. The deepest
    // letter goes into the last row, the one nearest the lower rim.
    for (int i = 0; i < 10; ++i)
        entries.push_back(Entry(std::string(10, i == 9 ? deepest : widest), 99999999 - i));
    THiscoresScreen screen;
    screen.Load(entries);
    // The texts are filled in at once instead of being typed, so a single Draw shows the rows at
    // their full width.
    for (const HiscoresTextPtr& row : screen.List) {
        row->text1->text = row->str1;
        row->text2->text = row->str2;
        row->text3->text = row->str3;
    }
    // Draw calls carry their picture, so the frame's pieces are told from letters by this set and
    // not by position.
    std::set<ImagePtr> pieces;
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(screen.Frame->GetImage(i) && screen.Frame->GetImage(i)->image) << i;
        pieces.insert(screen.Frame->GetImage(i)->image);
    }
    control->ClearDrawLog();
    screen.Draw();

    InkBox frame, title, prompt;
    // Letters are gathered by the y they are drawn at. The title stands above 100, where the first
    // row begins, so a smaller y sorts a letter into the title instead.
    std::map<float, InkBox> lines;
    for (const DrawCall& c : control->DrawLog()) {
        if (pieces.count(c.image)) {
            frame.Add(DrawnInk(c, 1));
        } else if (c.op == "image" && letters.images.count(c.image)) {
            (c.y < 100 ? title : lines[c.y]).Add(DrawnInk(c));
        } else if (c.op == "text") {
            prompt.Add(DrawnInk(c));
        }
    }
    EXPECT_NEAR(frame.CentreX(), 400, 1) << "the frame " << frame;
    EXPECT_NEAR(title.CentreX(), 400, 2) << "the title " << title;
    EXPECT_LT(title.bottom, frame.top);
    // The prompt has to fit between the frame's lower edge and the bottom of the screen at 600.
    EXPECT_GT(prompt.top, frame.bottom) << "the prompt " << prompt << " under the frame " << frame;
    EXPECT_LE(prompt.bottom, 600);
    // The frame's box drawn in by the rim's 10 pixels on all four sides; a row's ink must lie
    // within it.
    InkBox inside;
    inside.Add(frame.left + RIM, frame.top + RIM, frame.right - RIM, frame.bottom - RIM);
    // Ten heights mean that every row was drawn and that no letter strayed from its line; with
    // fewer, the loop below would pass over the missing rows unnoticed.
    ASSERT_EQ(lines.size(), 10u);
    for (const auto& [top, line] : lines)
        EXPECT_TRUE(line.Inside(inside))
            << "the row at y " << top << " inks " << line << ", the frame holds " << inside;
}

} // namespace
} // namespace vsm::test
