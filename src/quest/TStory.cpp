// TStory: loading one story document with its pictures and voice, and reading its pages.
#include "quest/TStory.h"

#include "data/ImageLoaders.h"
#include "data/NumberText.h"
#include "data/TTSCFile.h"
#include "platform/System.h"
#include "services/Paths.h"
#include "services/TSongManager.h"

namespace vsm {

namespace {

// Loads a story's pictures, voice and settings once, then reads its pages one at a time from the
// document kept in storyDoc. loadStory clears the state of an earlier showing, limits the page
// count, fills the pictures and ends with page 1. For later pages the viewer calls readPage
// itself, after copying currentText to previousText and clearing it.
int DocumentInt(const TTSCFilePtr& doc, const std::string& path, const std::string& key) {
    return NumberToInt(GetTSCNumberKey(doc, path, key, 0));
}

} // namespace

void TStory::loadStory(int storyPart) {
    // Set first, since readPage builds its group names from this member.
    part = storyPart;
    pictures.fill(nullptr);
    currentText = TDrawStoryText();
    previousText = TDrawStoryText();
    pageCount = 0;
    voiceName.clear();
    voiceStopAfter = 0;

    // The text blocks draw in whatever font is current.
    SetImageFont(LoadImageFont(bDir + "gfx/fonts/Lombardic.ttf", 22, SMOOTHFONT));
    storyTop = LoadImage(bDir + "gfx/story/top.png", 0);
    storyBottom = LoadImageJPEG2000(bDir + "gfx/story/bottom.jp2", 0);
    nextButtonImage = LoadImage(bDir + "gfx/story/next-g.png", DEFAULT_IMAGE_FLAGS);
    skipButtonImage = LoadImage(bDir + "gfx/story/skip-g.png", DEFAULT_IMAGE_FLAGS);

    const std::string file = bDir + "data/part-" + std::to_string(part) + ".tsc";
    storyDoc = CreateTSCFile();
    try {
        LoadTSCFile(storyDoc, file);
    } catch (const TSCError& e) {
        // A new campaign must still start: the story is skipped, not the game.
        Print("Story " + file + " not read: " + e.what());
        // Drops anything the failed load may have put in the document, so the keys below are read
        // from an empty one.
        storyDoc = CreateTSCFile();
    }

    const std::string group = "Story" + std::to_string(part);
    GetTSCStringKey(storyDoc, group, "Music", 0); // the story music is fixed; read for its report
    pageCount = DocumentInt(storyDoc, group, "Pages");
    if (pageCount > MAX_PAGES) {
        Print("Story " + file + " has " + std::to_string(pageCount) + " pages; showing the first " +
              std::to_string(MAX_PAGES));
        // Must come before the picture loop, which indexes by page: with 30 pages asked for, the
        // last slot used is 25, the end of the array.
        pageCount = MAX_PAGES;
    }
    if (pageCount < 0) pageCount = 0;
    voiceName = GetTSCStringKey(storyDoc, group, "Voice", 0);
    if (!voiceName.empty()) {
        voiceStopAfter = DocumentInt(storyDoc, group, "voiceStopAfter");
        songManager.loadSong(voiceName, 1);
    }

    for (int i = 1; i <= pageCount; ++i) {
        const std::string picture =
            GetTSCStringKey(storyDoc, group + "::Page" + std::to_string(i), "Picture", 0);
        const auto slot = static_cast<size_t>(i - 1);
        // Page 1 has no page before it, so there "<<" is taken as a file name. Runs work too: if
        // pages 2 and 3 are both "<<", both hold page 1's picture.
        if (i >= 2 && picture == "<<")
            pictures[slot] = pictures[slot - 1];
        else
            pictures[slot] = LoadImage(bDir + picture, 0);
    }
    if (pageCount >= 1) readPage(1);
}

void TStory::readPage(int i) {
    const std::string page = "Story" + std::to_string(part) + "::Page" + std::to_string(i);
    // Overwrites the old page's position, which is why the viewer saves pictureY before calling.
    pictureY = DocumentInt(storyDoc, page, "PosY");
    int lines = DocumentInt(storyDoc, page, "Lines");
    if (lines > TDrawStoryText::MAX_LINES) {
        Print("Story page " + page + " has " + std::to_string(lines) + " lines; showing the first " +
              std::to_string(TDrawStoryText::MAX_LINES));
        lines = TDrawStoryText::MAX_LINES;
    }
    currentText.lines = lines;
    // Zero is not "no limit": the viewer turns once more than 0 ms have passed.
    pageTime = DocumentInt(storyDoc, page, "Time");
    // Keys count from 1 and slots from 0, so Line1 goes to index 0 and Line6 to index 5. A zero or
    // negative count reads nothing.
    for (int j = 1; j <= lines; ++j)
        currentText.setLine(j - 1, GetTSCStringKey(storyDoc, page, "Line" + std::to_string(j), 0));
}

} // namespace vsm
