// CampaignTable: medians, the printed table and the campaign's rules.
#include "CampaignTable.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdarg>
#include <cstdio>

namespace vsm::tools {

namespace {

// The vector is taken by value, so sorting leaves the caller's order alone. An even count averages
// the two middle values, and for int that division drops the fraction: 3 and 4 give 3. An empty
// list gives zero.
template <typename T> T Median(std::vector<T> values) {
    if (values.empty()) return T{};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : static_cast<T>((values[n / 2 - 1] + values[n / 2]) / 2);
}

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format string as it does for printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // vsnprintf never writes past the buffer: text longer than 511 characters is cut there, which
    // bounds the length of each table row and rule line built here.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

const char* GoalName(int goal) {
    switch (goal) {
    case 1:
        return "sphere";
    case 2:
        return "empty board";
    case 3:
        return "wardens";
    default:
        return "none";
    }
}

std::string Percent(double share) {
    return Format("%.0f%%", share * 100.0);
}

bool IsBoard(const PositionRow& row) {
    return row.type == 1;
}

bool IsMiniGame(const PositionRow& row) {
    return row.type == 2 || row.type == 3;
}

// How a play ended when it gave no result of its own, or "" when it did.
const char* Failure(const std::string& end) {
    // Ends that are results of the play itself, lost ones such as "full" or "patience" included,
    // fall through to the empty string; SumUp takes any other text as a broken play.
    if (end == "crashed") return "crashed or gave no result";
    if (end == "stuck") return "did not close when asked";
    if (end == "limit") return "ran past the frame limit";
    if (end == "hung") return "hung: no result within the wall-clock limit";
    return "";
}

// Wins needed of n runs.
int WinsNeeded(int runs, double share) {
    // Rounds up, so a share of 0.5 over 5 runs needs 3 wins. The small subtraction absorbs
    // floating-point error: 0.07 * 100 comes out a hair above 7 and would otherwise be rounded up
    // to 8.
    return static_cast<int>(std::ceil(share * runs - 1e-9));
}

} // namespace

// Works in two passes: the runs are first grouped into one row per played level, then each row's
// figures are worked out from its group. Goal and clock come from the first run of a group, and a
// position absent from the region map gets region 0.
std::vector<PositionRow> SumUp(const std::vector<RunResult>& runs, const std::map<int, int>& region,
                               const TableRules& rules) {
    std::vector<PositionRow> rows;
    std::vector<std::vector<const RunResult*>> runsOf;
    for (const RunResult& r : runs) {
        size_t k = 0;
        // Position alone is not enough as a key: quick boards all have position 0, and the same
        // board may be played both as endless and as time attack, so name and type are compared as
        // well.
        while (k < rows.size() &&
               !(rows[k].position == r.position && rows[k].name == r.name && rows[k].type == r.type))
            ++k;
        if (k == rows.size()) {
            PositionRow row;
            row.position = r.position;
            row.name = r.name;
            row.type = r.type;
            row.goal = r.goal;
            row.clockMs = r.clockMs;
            auto it = region.find(r.position);
            row.region = it == region.end() ? 0 : it->second;
            rows.push_back(row);
            // Grows in step with rows, so that index k means the same level in both until the sort
            // at the end.
            runsOf.emplace_back();
        }
        // Only a pointer is kept; it stays valid because the caller's vector is not changed during
        // the call.
        runsOf[k].push_back(&r);
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        PositionRow& row = rows[k];
        std::vector<double> shares, times;
        std::vector<int> scores, placements, spells;
        for (const RunResult* r : runsOf[k]) {
            ++row.runs;
            // A level without a clock is measured against the player's patience, which also keeps
            // the division below from using a zero limit.
            const int64_t clock = row.clockMs > 0 ? row.clockMs : rules.patienceMs;
            const std::string failure = Failure(r->end);
            if (!failure.empty())
                row.brokenPlays.push_back(
                    Format("seed %u %s", static_cast<unsigned>(r->seed), failure.c_str()));
            // A ring stage always runs its whole clock: done is a spell paid before it ran out.
            const bool won = r->won && failure.empty() && (row.type == 3 || r->timeMs <= clock);
            row.wins += won ? 1 : 0;
            // A run that was not won counts as the whole clock, however early it ended. A win
            // after 90 s on a 120 s clock gives 0.75, while a loss after 30 s gives 1.0.
            shares.push_back(won ? std::min(1.0, static_cast<double>(r->timeMs) / static_cast<double>(clock))
                                 : 1.0);
            // Unlike the shares, the times take lost and broken runs as they are.
            times.push_back(static_cast<double>(r->timeMs) / 1000.0);
            scores.push_back(r->score);
            placements.push_back(r->placements);
            spells.push_back(r->spells);
            if (won && r->placements == 0) row.wonWithoutPlacement = true;
            // A negative value means no win has been seen yet, so the first win always replaces
            // it.
            if (won && (row.earliestWinMs < 0 || r->timeMs < row.earliestWinMs))
                row.earliestWinMs = r->timeMs;
        }
        row.shareMedian = Median(shares);
        // The worst share is the largest, as more of the clock was used; the worst time below is
        // the smallest, since on quick boards it is the shortest survival.
        row.shareWorst = shares.empty() ? 0 : *std::max_element(shares.begin(), shares.end());
        row.timeMedianS = Median(times);
        row.timeWorstS = times.empty() ? 0 : *std::min_element(times.begin(), times.end());
        row.scoreMedian = Median(scores);
        row.placementsMedian = Median(placements);
        row.spellsMedian = Median(spells);
    }
    // Has to come after the figures are filled in, because runsOf is not reordered with the rows.
    // Campaign positions end up ascending, with quick boards behind them in the order they were
    // first met.
    std::stable_sort(rows.begin(), rows.end(), [](const PositionRow& a, const PositionRow& b) {
        const bool aq = a.position == 0, bq = b.position == 0;
        if (aq != bq) return bq;
        return !aq && a.position < b.position;
    });
    return rows;
}

// Takes the median of the positions' medians, so a position counts once however many seeds it was
// played with. A region without a played board gets no entry, and the map yields regions in
// ascending order, which BrokenRules uses to compare neighbours.
std::map<int, double> RegionShares(const std::vector<PositionRow>& rows) {
    std::map<int, std::vector<double>> shares;
    for (const PositionRow& row : rows)
        if (IsBoard(row) && row.position > 0) shares[row.region].push_back(row.shareMedian);
    std::map<int, double> medians;
    for (const auto& [region, values] : shares)
        medians[region] = Median(values);
    return medians;
}

// Builds Markdown tables. The board and region headings are always written; the mini-game and
// quick-board tables get theirs only when a first matching row turns up.
std::string FormatTable(const std::vector<PositionRow>& rows, const TableRules& rules) {
    std::string out;
    out += "| pos | region | goal | clock | won | clock used, median | worst | score, median | pieces, "
           "median |\n";
    out += "|---:|---:|---|---:|---:|---:|---:|---:|---:|\n";
    for (const PositionRow& row : rows) {
        if (!IsBoard(row) || row.position == 0) continue;
        // Brackets mark the patience used in place of a missing clock. Whole seconds are shown
        // with the rest dropped: 90500 ms prints as 90 s.
        const std::string clock = row.clockMs > 0
                                      ? Format("%lld s", static_cast<long long>(row.clockMs / 1000))
                                      : Format("(%lld s)", static_cast<long long>(rules.patienceMs / 1000));
        out += Format("| %d | %d | %s | %s | %d/%d | %s | %s | %d | %d |\n", row.position, row.region,
                      GoalName(row.goal), clock.c_str(), row.wins, row.runs, Percent(row.shareMedian).c_str(),
                      Percent(row.shareWorst).c_str(), row.scoreMedian, row.placementsMedian);
    }
    out += "\n| region | board positions | clock used, median of the positions' medians |\n";
    out += "|---:|---:|---:|\n";
    const std::map<int, double> regions = RegionShares(rows);
    for (const auto& [region, share] : regions) {
        // The init-capture copies the region because a structured binding cannot be captured by
        // name before C++20.
        const long n = std::count_if(rows.begin(), rows.end(), [region = region](const PositionRow& r) {
            return IsBoard(r) && r.region == region;
        });
        out += Format("| %d | %ld | %s |\n", region, n, Percent(share).c_str());
    }
    bool games = false;
    for (const PositionRow& row : rows) {
        if (row.type != 2 && row.type != 3) continue;
        if (!games) {
            out += "\n| pos | region | stage | done | time, median | score, median | clicks or runes found, "
                   "median | "
                   "spells won, median |\n";
            out += "|---:|---:|---|---:|---:|---:|---:|---:|\n";
            games = true;
        }
        out += Format("| %d | %d | %s %s | %d/%d | %.0f s | %d | %d | %s |\n", row.position, row.region,
                      row.type == 2 ? "puzzle" : "ring", row.name.c_str(), row.wins, row.runs,
                      row.timeMedianS, row.scoreMedian, row.placementsMedian,
                      row.type == 3 ? Format("%d", row.spellsMedian).c_str() : "");
    }
    bool quick = false;
    for (const PositionRow& row : rows) {
        if (row.type != 4 && row.type != 5) continue;
        if (!quick) {
            out +=
                "\n| board | game | clock | survival, median | shortest | score, median | pieces, median |\n";
            out += "|---|---|---:|---:|---:|---:|---:|\n";
            quick = true;
        }
        out += Format("| %s | %s | %s | %.0f s | %.0f s | %d | %d |\n", row.name.c_str(),
                      row.type == 4 ? "endless" : "time attack",
                      row.clockMs > 0 ? Format("%lld s", static_cast<long long>(row.clockMs / 1000)).c_str()
                                      : "none",
                      row.timeMedianS, row.timeWorstS, row.scoreMedian, row.placementsMedian);
    }
    return out;
}

// Gives one line for each rule broken, and an empty list when all hold. Rows are expected in
// SumUp's order, as the search for a warden level's neighbours depends on ascending positions.
std::vector<std::string> BrokenRules(const std::vector<PositionRow>& rows, const std::map<int, int>& regionOf,
                                     const TableRules& rules) {
    std::vector<std::string> broken;
    for (const PositionRow& row : rows) {
        const std::string who = row.position > 0 ? Format("position %d", row.position) : row.name;
        for (const std::string& play : row.brokenPlays)
            broken.push_back(who + ": " + play);
    }
    for (const PositionRow& row : rows) {
        if (!IsMiniGame(row) || row.position == 0) continue;
        // SumUp never counts a broken play as a win, so one listed above also weighs against its
        // position here.
        const int needed = WinsNeeded(row.runs, rules.winShare);
        if (row.wins < needed)
            broken.push_back(Format("position %d (%s %s): %s in %d of %d seeds, needs %d", row.position,
                                    row.type == 2 ? "puzzle" : "ring", row.name.c_str(),
                                    row.type == 2 ? "put together" : "paid a spell", row.wins, row.runs,
                                    needed));
    }
    std::vector<const PositionRow*> boards;
    for (const PositionRow& row : rows)
        if (IsBoard(row) && row.position > 0) boards.push_back(&row);
    for (const PositionRow* row : boards) {
        const int needed = WinsNeeded(row->runs, rules.winShare);
        if (row->wins < needed)
            broken.push_back(Format("position %d: won in %d of %d seeds, needs %d", row->position, row->wins,
                                    row->runs, needed));
        if (row->wonWithoutPlacement)
            broken.push_back(Format("position %d: won without a placement", row->position));
        if (row->earliestWinMs >= 0 && row->earliestWinMs < rules.earliestWinMs)
            broken.push_back(Format("position %d: won after %.1f s", row->position,
                                    static_cast<double>(row->earliestWinMs) / 1000.0));
    }
    // A subset of the campaign judges only what it played whole: the regions all of whose board
    // positions it played, and the warden levels whose neighbouring boards it played.
    auto played = [&](int position) {
        return std::any_of(boards.begin(), boards.end(),
                           [&](const PositionRow* r) { return r->position == position; });
    };
    // Positions without a known region are passed over, and with an empty campaign list every
    // region counts as whole.
    auto whole = [&](int region) {
        for (int position : rules.campaignBoards) {
            auto it = regionOf.find(position);
            if (it != regionOf.end() && it->second == region && !played(position)) return false;
        }
        return true;
    };
    std::map<int, double> regions;
    for (const auto& [region, share] : RegionShares(rows))
        if (whole(region)) regions[region] = share;
    // Regions left out above are skipped over: if region 2 was not played whole, region 3 is
    // compared with region 1. The share must strictly rise, so equal medians break the rule.
    for (auto it = regions.begin(); it != regions.end() && std::next(it) != regions.end(); ++it) {
        const auto next = std::next(it);
        if (!(next->second > it->second))
            broken.push_back(Format("region %d: median share of the clock %s, not above region %d's %s",
                                    next->first, Percent(next->second).c_str(), it->first,
                                    Percent(it->second).c_str()));
    }
    for (const PositionRow* warden : boards) {
        if (warden->goal != 3) continue;
        // The board positions just before and after it in the campaign (in the played rows when
        // the campaign's list is not given).
        int before = 0, after = 0;
        const std::set<int>& all = rules.campaignBoards;
        if (!all.empty()) {
            // The checks against begin and end keep prev and next inside the set; a side with no
            // neighbour stays 0 and is skipped below.
            auto it = all.find(warden->position);
            if (it != all.end() && it != all.begin()) before = *std::prev(it);
            if (it != all.end() && std::next(it) != all.end()) after = *std::next(it);
        } else {
            for (const PositionRow* r : boards) {
                // The last lower position wins for before, the first higher one for after: with
                // boards 1, 3, 5 and 8 and the warden level at 5, they become 3 and 8.
                if (r->position < warden->position) before = r->position;
                if (r->position > warden->position && after == 0) after = r->position;
            }
        }
        for (int side : {before, after}) {
            auto neighbour = std::find_if(boards.begin(), boards.end(),
                                          [&](const PositionRow* r) { return r->position == side; });
            if (side == 0 || neighbour == boards.end()) continue;
            // With a tolerance of 0.05 and a neighbour at 0.60, the rule breaks only below 0.55.
            // Each side is judged separately, so one warden level can add two lines.
            if (warden->shareMedian < (*neighbour)->shareMedian - rules.wardenTolerance)
                broken.push_back(Format("position %d (wardens): median share of the clock %s, more than %s "
                                        "below position %d's %s",
                                        warden->position, Percent(warden->shareMedian).c_str(),
                                        Percent(rules.wardenTolerance).c_str(), side,
                                        Percent((*neighbour)->shareMedian).c_str()));
        }
    }
    return broken;
}

} // namespace vsm::tools
