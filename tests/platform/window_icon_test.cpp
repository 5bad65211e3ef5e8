// The window's icon: the picture in the file is handed to the window, and a file that cannot give
// one is told in one printed line and leaves the window without an icon, an earlier one included.
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/System.h"

#include "PictureFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vsm {
namespace {

TEST(WindowIcon, ThePictureGoesToTheWindowAndAFileThatGivesNoneIsOneLine) {
    HeadlessBackendControl& control = UseHeadlessBackend();
    const std::string dir = test::ScratchDir("window-icon");
    const std::string good = dir + "/icon.png";
    ASSERT_TRUE(tools::WritePictureFile(good, tools::FlatPng(48, 48, 0xFF3C78B4u)));
    ASSERT_TRUE(tools::WritePictureFile(dir + "/text.png", {'n', 'o', ' ', 'p', 'n', 'g'}));
    std::filesystem::create_directory(dir + "/folder.png");
    struct Case {
        const char* what;
        std::string path;
        std::string told; // the one line printed; empty when the icon is given
    };
    const Case cases[] = {
        {"a picture", good, ""},
        {"a missing file", dir + "/missing.png",
         "window icon not found: " + dir + "/missing.png; the window has none"},
        {"a file that is no picture", dir + "/text.png",
         "image not loaded: " + dir + "/text.png is neither a PNG nor a JPEG picture"},
        {"a folder of the name", dir + "/folder.png", dir + "/folder.png is not a regular file; not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window had an icon before: a failed one must not leave the old one standing.
        control.windowIcon = CreatePixmap(8, 8);
        std::vector<std::string> lines;
        SetPrintListener([&](const std::string& line) { lines.push_back(line); });
        const bool given = AppIcon(c.path);
        SetPrintListener(nullptr);
        EXPECT_EQ(given, c.told.empty());
        if (c.told.empty()) {
            EXPECT_TRUE(lines.empty());
            ASSERT_TRUE(control.windowIcon);
            EXPECT_EQ(PixmapWidth(control.windowIcon), 48);
            EXPECT_EQ(PixmapHeight(control.windowIcon), 48);
            EXPECT_EQ(ReadPixel(control.windowIcon, 47, 47), 0xFF3C78B4u);
        } else {
            ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
            EXPECT_EQ(lines[0], c.told);
            EXPECT_FALSE(control.windowIcon);
        }
    }
    EXPECT_TRUE(control.notifications.empty()) << "no box for an icon";
}

} // namespace
} // namespace vsm
