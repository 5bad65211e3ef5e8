// The real game whose sound device answers late, as a sound server still starting at login does: its
// open made slow from outside (late_device.sh preloads slow_open.so into the game alone), its sound
// recorded by OpenAL Soft's wave writer.
#include "GameScript.h"
#include "RecordedSound.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace vsm::test {
namespace {

// The device answers a second after the title is shown, its song started on the silent driver long
// before: nothing says there is no device, and the title's music is heard from the frame after the
// answer on. The title then plays 10 s, far more than the next frame takes on a loaded machine.
TEST(RealGameGl, ASoundDeviceThatAnswersAfterTheTitlesSongStartedPlaysItAndIsNeverToldMissing) {
    for (const char* tool : {"Xvfb", "import"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string work = ScratchDir("xvfb-late-device") + "/run";
    const int status = RunGameScript("late_device.sh", work, Quoted(VSM_SLOW_OPEN) + " 1 10 after-title");
    ASSERT_NE(status, -1) << "late_device.sh did not exit";
    if (status == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    const std::string log = "\nthe game's output:\n" + FileText(work + "/game.log");
    ASSERT_EQ(status, 0) << "1: the open never came or the game did not end within 30 s of its "
                            "close request; 2: it never reported its title up; 3: no display"
                         << log;
    EXPECT_EQ(FileText(work + "/status"), "0\n") << "the game's exit status" << log;
    EXPECT_EQ(FileText(work + "/game.log").find("no sound device"), std::string::npos)
        << "the game said it had no sound device while its device was opening" << log;
    std::istringstream opens(FileText(work + "/opens"));
    std::string open, answer;
    long long asked = 0, answered = 0;
    opens >> open >> asked >> answered >> answer;
    EXPECT_EQ(answer, "device") << "the open found no device: " << FileText(work + "/opens");
    std::string more;
    EXPECT_FALSE(opens >> more) << "the game opened more than one device: " << FileText(work + "/opens");

    // The recording begins as the device opens. The title's tune is heard in it, and on to the close
    // for most of it: a recorder held off its core on a loaded machine may mix some silence of its own.
    RecordedSound sound;
    ASSERT_TRUE(ReadRecording(work + "/sound.wav", sound)) << "no recording of the game's sound" << log;
    // Windows of 50 ms with a sample past 1000 on either channel (a silence stays within 128).
    const size_t window = static_cast<size_t>(sound.rate / 20);
    size_t heard = 0;
    for (size_t at = 0; at + window <= sound.Frames(); at += window) {
        bool loud = false;
        for (size_t i = at; i < at + window && !loud; i++)
            for (int c = 0; c < sound.channels; c++)
                loud = loud || std::abs(int(sound.At(i, c))) >= 1000;
        if (loud) heard++;
    }
    const double heardSeconds = static_cast<double>(heard * window) / sound.rate;
    const double recorded = static_cast<double>(sound.Frames()) / sound.rate;
    std::printf("the device answered %.1f s after it was asked; of %.1f s recorded from then to the close, "
                "%.1f s were heard\n",
                static_cast<double>(answered - asked) / 1000, recorded, heardSeconds);
    EXPECT_GE(heardSeconds, recorded / 2) << "the title's music was not heard on the device that answered";
}

} // namespace
} // namespace vsm::test
