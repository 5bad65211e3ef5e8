// make_picture: writes one of the hand-made pictures of PictureFiles to a file, for trying the
// game with pictures a player might bring (custom backgrounds and puzzle pictures).
#include "PictureFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Returns 64, the usage code of sysexits.h, which keeps a wrong command line apart from the 1
// given when a picture cannot be made.
int Usage() {
    std::fprintf(stderr,
                 "usage: make_picture png|jpeg|progressive WIDTH HEIGHT OUT [cut]\n"
                 "  png          one colour, 8-bit RGBA; cut: the header and one row, then the end\n"
                 "  jpeg         one colour, baseline; cut: a 16x16 picture declaring WIDTH x HEIGHT\n"
                 "  progressive  as jpeg, progressive\n");
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && !(argc == 6 && std::string(argv[5]) == "cut")) return Usage();
    const std::string kind = argv[1];
    // atoi gives 0 for text that is no number; without "cut" the makers then return no bytes and
    // the failure is reported below.
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    const bool cut = argc == 6;
    std::vector<uint8_t> bytes;
    if (kind == "png") {
        // The colour is ARGB here and RGB for the JPEGs, the same blue in both. One row is written
        // for a cut picture; -1 means all rows.
        bytes = vsm::tools::FlatPng(w, h, 0xFF3C78B4u, cut ? 1 : -1);
    } else if (kind == "jpeg" || kind == "progressive") {
        const bool progressive = kind == "progressive";
        if (!cut) {
            bytes = vsm::tools::FlatJpeg(w, h, 0x3C78B4u, progressive);
        } else {
            bytes = vsm::tools::FlatJpeg(16, 16, 0x3C78B4u, progressive);
            // An emptied vector sends this failure to the shared check below, which stops before a
            // file is opened.
            if (!vsm::tools::DeclareJpegSize(bytes, w, h)) bytes.clear();
        }
    } else {
        return Usage();
    }
    if (bytes.empty() || !vsm::tools::WritePictureFile(argv[4], bytes)) {
        std::fprintf(stderr, "make_picture: could not make %s\n", argv[4]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[4], bytes.size());
    return 0;
}
