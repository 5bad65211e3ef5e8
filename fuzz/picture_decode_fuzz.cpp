// Fuzz target: arbitrary bytes decoded as a picture a player brings, through the game's own decoder
// and its limits. A decoded picture has the size its header declares, within the limits; a refused
// one has no pixels and one line that tells why.
#include "platform/ImageCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vsm;
    const DecodedPicture d = DecodePicture(data, size);
    if (d.fault == PictureFault::None) {
        const bool fits = d.pixmap && d.pixmap->width == d.declaredWidth &&
                          d.pixmap->height == d.declaredHeight && d.declaredWidth <= MAX_PICTURE_SIDE &&
                          d.declaredHeight <= MAX_PICTURE_SIDE &&
                          int64_t(d.declaredWidth) * d.declaredHeight <= MAX_PICTURE_PIXELS &&
                          d.pixmap->pixels.size() == size_t(d.declaredWidth) * size_t(d.declaredHeight);
        if (!fits) std::abort();
    } else if (d.pixmap || PictureFaultLine("p", d).empty()) {
        std::fprintf(stderr, "refused (%d) yet pixels or no line\n", static_cast<int>(d.fault));
        std::abort();
    }
    return 0;
}
