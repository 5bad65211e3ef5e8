// SavedCampaign: the campaign position and score, the bonus tokens, the level's statistics and
// clock, the sphere's mana and the boss runes still standing, copied into the selected profile
// and back.
#include "profiles/SavedCampaign.h"

#include "board/TBoardManager.h"
#include "data/NumberText.h"
#include "level/TBossManager.h"
#include "level/TLevelManager.h"
#include "level/TLevelSequencer.h"
#include "level/TPointsManager.h"
#include "level/TTimeManager.h"
#include "magic/TBunusManagerA.h"
#include "magic/TMagicSphere.h"
#include "platform/System.h"
#include "profiles/SavedEntries.h"
#include "profiles/TProfileManager.h"
#include "services/GameFlags.h"
#include "services/TSlidesManager.h"

#include <algorithm>
#include <exception>

namespace vsm {

namespace {

// With saveNow 0 the keys stay changed in the selected profile without a file write and the answer
// is 0, so a caller can chain several savers and let the last one write once.
int Finish(int saveNow) {
    return saveNow ? profile.SaveProfile() : 0;
}

// A saved score held to MAX_SAVED_POINTS either way.
int SavedPoints(const std::string& key) {
    return std::clamp(profile.GetNumber(key), -MAX_SAVED_POINTS, MAX_SAVED_POINTS);
}

} // namespace

// Copies the live globals into the selected profile's keys; the file itself is written by the
// store's own SaveProfile method, reached through Finish.
int SaveProfile(int saveNow) {
    if (!profile.selectedProfile) return 0;
    profile.SetNumber("level", sequencer.seqNo, 0);
    profile.SetNumber("pointsActual", points.actual, 0);
    profile.SetNumber("pointsTotal", points.total, 0);
    profile.SetNumber("gameState", gameState, 0);
    profile.SetNumber("difficulty", level.difficulty, 0);
    const int listed = profile.SetList("revealedImages", slides.revealedImages, 0);
    // Passed 0 so that the boss runes join the single write below instead of causing one of their
    // own.
    SaveBossRunes(QUEST_SLOT, 0);
    const int written = Finish(saveNow);
    // The write goes ahead even when the image list was not stored cleanly, but the list's cause
    // is then the one returned.
    return listed != 0 ? listed : written;
}

// Boss runes are not put back here, although SaveProfile stores them: RestoreBossRunes compares
// them with the current level's name and runes.
int LoadProfile() {
    if (!profile.selectedProfile) return 0;
    // An exception ends the loading part way: what was assigned before it stays, the rest keeps
    // its earlier value, and the result is still 0.
    try {
        // Start comes first because the cap below works on the seqNo it leaves. With Last at 60, a
        // seqNo of 75 becomes 61, while 61 stays.
        sequencer.Start(profile.GetNumber("level"));
        // A position past the campaign means it is over: one past the last level says so, as the
        // game itself leaves it after the last stage; a hand-edited number further out stops
        // there, so nothing downstream counts on from it.
        if (sequencer.First <= sequencer.Last && sequencer.seqNo > sequencer.Last + 1)
            sequencer.seqNo = sequencer.Last + 1;
        points.actual = SavedPoints("pointsActual");
        points.total = SavedPoints("pointsTotal");
        gameState = profile.GetNumber("gameState");
        level.difficulty = profile.GetNumber("difficulty");
        slides.revealedImages = *profile.GetList("revealedImages");
    } catch (const std::exception&) {
        Print("560");
    }
    return 0;
}

// The key is the slot plus "Bonuses", so slot "davar" gives "davarBonuses", one of the lists
// ClearProfile empties; the two must stay in step.
int SaveSpells(const std::string& slot, int saveNow) {
    if (!profile.selectedProfile) return 0;
    profile.SetList(slot + "Bonuses", bonusManagerAlt.SaveTokens(), 0);
    return Finish(saveNow);
}

int LoadSpells(const std::string& slot) {
    if (!profile.selectedProfile) return 0;
    bonusManagerAlt.LoadTokens(*profile.GetList(slot + "Bonuses"));
    return 0;
}

// These keys carry no slot, so each call overwrites the statistics stored before it. Their
// spelling is shared with LoadLevelStats, CreateNewProfile and ClearProfile.
int SaveLevelStats(int saveNow) {
    if (!profile.selectedProfile) return 0;
    profile.SetNumber("levelRrecivedSpells", level.recivedSpells, 0);
    profile.SetNumber("levelDroppedSpells", level.droppedSpells, 0);
    profile.SetNumber("levelUsedBlocks", level.usedBlocks, 0);
    profile.SetNumber("levelMatches", level.matches, 0);
    profile.SetNumber("levelCombos", level.combos, 0);
    profile.SetNumber("levelTime", timeManager.SaveToProfile(), 0);
    return Finish(saveNow);
}

int LoadLevelStats() {
    if (!profile.selectedProfile) return 0;
    level.recivedSpells = profile.GetNumber("levelRrecivedSpells");
    level.droppedSpells = profile.GetNumber("levelDroppedSpells");
    level.usedBlocks = profile.GetNumber("levelUsedBlocks");
    level.matches = profile.GetNumber("levelMatches");
    level.combos = profile.GetNumber("levelCombos");
    timeManager.LoadFromProfile(profile.GetNumber("levelTime"));
    return 0;
}

// Fills are stored as whole numbers, so a fraction is lost on the way: 37.8 comes back as 37.
int SaveMagicSphere(int saveNow) {
    if (!profile.selectedProfile) return 0;
    for (int i = 0; i < SPHERE_BALLS; ++i)
        profile.SetNumber("ballsFil" + std::to_string(i), NumberToInt(magicSphere.ballsFil[i]), 0);
    return Finish(saveNow);
}

int LoadMagicSphere() {
    if (!profile.selectedProfile) return 0;
    float fills[SPHERE_BALLS];
    for (int i = 0; i < SPHERE_BALLS; ++i)
        fills[i] = static_cast<float>(profile.GetNumber("ballsFil" + std::to_string(i)));
    // The fills are gathered first and handed over in one call, so the sphere receives them as a
    // set.
    magicSphere.RestoreFills(fills);
    return 0;
}

int SaveBossRunes(const std::string& slot, int saveNow) {
    if (!profile.selectedProfile) return 0;
    std::vector<std::string> standing;
    for (const auto& boss : bossManager.bossDavar)
        if (boss) standing.push_back(CellEntry(boss->x, boss->y, boss->id));
    // The level's name ties the list to its level; RestoreBossRunes ignores the list under any
    // other name.
    profile.SetString(slot + "BossLevel", level.levelName, 0);
    profile.SetList(slot + "Bosses", standing, 0);
    return Finish(saveNow);
}

// Only removes runes, never creates them, so the level's full boss list must already be in place.
// With three bosses there and two of their cells saved, one is erased and 1 is returned.
int RestoreBossRunes(const std::string& slot) {
    if (!profile.selectedProfile) return 0;
    const std::string saved = profile.GetString(slot + "BossLevel");
    // No name means nothing was saved, which differs from a matching name with an empty list: that
    // one means no boss was left, and all are removed.
    if (saved.empty() || saved != level.levelName) return 0;
    const std::vector<SavedCell> cells = ReadCells(
        profile.GetList(slot + "Bosses").value_or(std::vector<std::string>()), BOARD_CELLS, slot + "Bosses");
    auto& list = bossManager.bossDavar;
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::shared_ptr<TBossRune>& boss) {
                                  return !boss ||
                                         std::none_of(cells.begin(), cells.end(), [&](const SavedCell& c) {
                                             // Cells are matched by position alone; the saved id
                                             // is not compared.
                                             return c.x == boss->x && c.y == boss->y;
                                         });
                              }),
               list.end());
    return static_cast<int>(before - list.size());
}

// Emptying the name is enough to make RestoreBossRunes leave the bosses alone. Nothing is written
// to the file here, so the caller has to save afterwards.
int ClearBossRunes(const std::string& slot) {
    if (!profile.selectedProfile) return 0;
    profile.SetString(slot + "BossLevel", "", 0);
    profile.SetList(slot + "Bosses", {}, 0);
    return 0;
}

} // namespace vsm
