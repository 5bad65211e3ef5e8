// Memory over the campaign on the real backend: every campaign position played twice in a row
// by the campaign player, the resident memory (VmRSS) read after each, with its part that is
// pages of mapped files (RssFile: the libraries' code, llvmpipe's LLVM above all). The game runs
// on the headless backend's virtual clock and scripted input, and every n-th frame's drawing also goes
// to the real backend (OpenGL), so the pictures of each level are uploaded and drawn as in play.
// What a level keeps after it ends shows as growth in the second pass, where every level has
// been met once already.
//
// Run with SDL_VIDEODRIVER=offscreen (no display needed) and ALSOFT_DRIVERS=null, see
// bench/README.md. Options: --positions LIST (1,4,6-9; default every position), --passes N
// (default 2), --draw-every N (default 10), --seed S.
#include "CampaignRun.h"
#include "DrawnOnTheRealBackend.h"

#include "platform/real/Gl.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vsm::tools::ResidentMB;

std::vector<int> ParsePositions(const std::string& list, int first, int last) {
    std::vector<int> out;
    if (list.empty()) {
        for (int p = first; p <= last; p++)
            out.push_back(p);
        return out;
    }
    std::stringstream in(list);
    std::string part;
    while (std::getline(in, part, ',')) {
        const size_t dash = part.find('-');
        const int a = std::atoi(part.c_str());
        const int b = dash == std::string::npos ? a : std::atoi(part.c_str() + dash + 1);
        for (int p = a; p <= b; p++)
            out.push_back(p);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::string positions;
    int passes = 2, drawEvery = 10;
    uint32_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--positions")
            positions = value;
        else if (arg == "--passes")
            passes = std::max(1, std::atoi(value.c_str()));
        else if (arg == "--draw-every")
            drawEvery = std::max(1, std::atoi(value.c_str()));
        else if (arg == "--seed")
            seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    }
    const char* env = std::getenv("VSM_RESOURCES");
    std::string resources = env && *env ? env : VSM_RESOURCES_DIR_DEFAULT;
    if (!resources.empty() && resources.back() != '/') resources += '/';
    const std::filesystem::path user =
        std::filesystem::temp_directory_path() / ("vsm-campaign-memory-" + std::to_string(getpid()));

    if (!vsm::tools::StartCampaignGame(resources, user.string(),
                                       [drawEvery]() -> vsm::HeadlessBackendControl& {
                                           return vsm::tools::InstallDrawnOnTheRealBackend(drawEvery);
                                       }))
        return 1;
    if (!vsm::LiveGlContext()) {
        std::fprintf(stderr, "campaign_memory: no OpenGL context (run with SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    const std::vector<int> list =
        ParsePositions(positions, vsm::tools::FirstPosition(), vsm::tools::LastPosition());
    std::printf("%-5s %-9s %-28s %-6s %9s %9s %9s %8s %11s %7s %7s\n", "pass", "position", "level", "end",
                "RSS MB", "files MB", "heap MB", "textures", "texels MB", "frames", "pages");
    auto report = [&](int pass, int position, const std::string& name, const std::string& end) {
        const vsm::TextureCounts c = vsm::LiveTextureCounts();
        const struct mallinfo2 heap = mallinfo2();
        std::printf("%-5d %-9d %-28s %-6s %9.1f %9.1f %9.1f %8d %11.1f %7d %7d\n", pass, position,
                    name.c_str(), end.c_str(), ResidentMB(), ResidentMB("RssFile:"),
                    static_cast<double>(heap.uordblks + heap.hblkhd) / 1048576.0, c.textures,
                    static_cast<double>(c.texels) * 4.0 / 1048576.0, c.pictureFrames, c.picturePages);
        std::fflush(stdout);
    };
    report(0, 0, "(assets loaded)", "");
    std::vector<double> endOfPass;
    vsm::tools::RunOptions options;
    for (int pass = 1; pass <= passes; pass++) {
        for (int position : list) {
            if (vsm::tools::PositionType(position) == 0) continue;
            const vsm::tools::RunResult r = vsm::tools::PlayPosition(position, seed, options);
            report(pass, position, r.name, r.end);
        }
        endOfPass.push_back(ResidentMB());
    }
    std::printf("frames drawn on the real backend: %lld\n",
                static_cast<long long>(vsm::tools::FramesDrawnOnTheRealBackend()));
    for (size_t i = 0; i < endOfPass.size(); i++)
        std::printf("RSS after pass %zu: %.1f MB%s\n", i + 1, endOfPass[i],
                    i == 0 ? ""
                           : (" (" + std::to_string(endOfPass[i] - endOfPass[i - 1]) + " MB more)").c_str());
    std::printf("peak RSS: %.1f MB\n", ResidentMB("VmHWM:"));
    std::error_code ignored;
    std::filesystem::remove_all(user, ignored);
    return 0;
}
