// A texture the renderer refuses (larger than it takes, or no memory for it): that picture is
// not drawn, told once, and the pictures after it draw as ever.
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "platform/real/Gl.h"
#include "support/RealWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vsm {
namespace {

using test::ScreenPixel;

using PictureUploadGl = test::RealWindowTest;

TEST_F(PictureUploadGl, ATextureTheRendererRefusesIsNotDrawnAndToldOnce) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    ASSERT_GT(most, 0);
    // Made in memory, so no file limit stands in the way: one texel wider than the renderer takes.
    const ImagePtr wide = test::PlainPicture(most + 1, 2, 0xFF00C000u);
    const ImagePtr small = test::PlainPicture(4, 4, 0xFF0000C0u);
    std::vector<std::string> lines;
    SetPrintListener([&](const std::string& line) { lines.push_back(line); });
    for (int frame = 0; frame < 3; frame++) {
        SCOPED_TRACE(frame);
        ResetDrawState();
        SetClsColor(200, 0, 0);
        Cls();
        DrawImage(wide, 0, 0);
        DrawImage(small, 100, 100);
        EXPECT_EQ(ScreenPixel(10, 1), 0xFFC80000u) << "nothing drawn, not a black box";
        EXPECT_EQ(ScreenPixel(101, 101), 0xFF0000C0u);
        Flip(0);
    }
    SetPrintListener(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("image not shown: the renderer refused a texture of " +
                                 std::to_string(most + 1) + " x 2 pixels (GL error 0x",
                             0),
              0u)
        << lines[0];
}

} // namespace
} // namespace vsm
