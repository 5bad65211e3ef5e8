// Pixmap: pictures in memory — create, load, copy, cut, resize, read and write pixels, save.
#include "Graphics.h"

#include "Files.h"
#include "ImageCodec.h"
#include "System.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

namespace vsm {

// Negative sizes become 0 before the pixel count is taken. The count uses the clamped members, not
// the arguments, so width and height must be declared ahead of pixels in the type. Every pixel
// starts as 0.
TPixmap::TPixmap(int w, int h)
    : width(std::max(w, 0)), height(std::max(h, 0)), pixels(static_cast<size_t>(width) * height, 0) {}

PixmapPtr CreatePixmap(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    try {
        auto p = std::make_shared<TPixmap>(width, height);
        p->hasAlpha = true;
        return p;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

PixmapPtr LoadPixmap(const std::string& path) {
    return ReadPictureFile(path).pixmap;
}

// A pixmap returned from here may hold its file's bytes and no pixels, while width, height and
// hasAlpha stay set. Code that needs the pixels goes through Decoded or DecodeForGood first.
PixmapPtr LoadPixmapEncoded(const std::string& path) {
    PictureFile read = ReadPictureFile(path);
    // Decoded once here, so that a damaged file fails now as LoadPixmap's would.
    if (!read.pixmap || !WorthHoldingAsFile(read.bytes.size(), read.pixmap->width, read.pixmap->height))
        return read.pixmap;
    try {
        read.pixmap->file = std::make_shared<const std::vector<uint8_t>>(std::move(read.bytes));
    } catch (const std::bad_alloc&) {
        return read.pixmap; // kept decoded
    }
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // It comes after file is set, so a failed allocation above leaves the pixels in place.
    std::vector<uint32_t>().swap(read.pixmap->pixels);
    return read.pixmap;
}

namespace {

// The pixels of a pixmap held as its file, decoded from it into a plain pixmap.
PixmapPtr DecodeItsFile(const TPixmap& p) {
    DecodedPicture d = DecodePicture(p.file->data(), p.file->size());
    // Thrown rather than turned into a blank picture, so that callers can tell a passing lack of
    // memory from a file that does not decode.
    if (d.fault == PictureFault::OutOfMemory) throw std::bad_alloc();
    PixmapPtr out = std::move(d.pixmap);
    // The file decoded when it was loaded; should it not now, the pixmap reads as blank rather
    // than as a picture of another size.
    if (!out || out->width != p.width || out->height != p.height)
        out = std::make_shared<TPixmap>(p.width, p.height);
    out->hasAlpha = p.hasAlpha;
    return out;
}

} // namespace

// A pixmap with no file comes back as the same object, not a copy, so callers must only read the
// result. An encoded one stays encoded and is decoded anew on each call. Null passes through, and
// std::bad_alloc may be thrown.
PixmapPtr Decoded(const PixmapPtr& p) {
    return p && p->file ? DecodeItsFile(*p) : p;
}

void DecodeForGood(TPixmap& p) {
    if (!p.file) return;
    try {
        // The pixels are in place before the file is dropped. If decoding throws, neither has
        // changed and a later call can try again.
        p.pixels = std::move(DecodeItsFile(p)->pixels);
        p.file.reset();
    } catch (const std::bad_alloc&) {
        // Still encoded: whoever reads its pixels finds none and draws or reads nothing.
    }
}

PixmapPtr LoadPixmapFromMemory(const uint8_t* bytes, size_t size) {
    return DecodeImage(bytes, size, "a picture in memory");
}

PixmapPtr LoadPixmapFromStream(TStream& stream) {
    try {
        std::vector<uint8_t> bytes = ReadAll(stream);
        return DecodeImage(bytes.data(), bytes.size(), "a picture read from a stream");
    } catch (const std::bad_alloc&) {
        Print("image not loaded: a picture read from a stream: out of memory");
        return nullptr;
    }
}

PixmapPtr CopyPixmap(const PixmapPtr& p) {
    if (!p) return nullptr;
    try {
        return std::make_shared<TPixmap>(*p);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

// Copies the part of the rectangle that lies inside the picture, so the result can be smaller than
// asked for; null when nothing overlaps.
PixmapPtr Window(const PixmapPtr& kept, int x, int y, int w, int h) {
    const PixmapPtr p = Decoded(kept);
    // Clip in 64 bits so that huge arguments cannot overflow.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    // With x = -2, w = 5 and a picture 10 wide, x0 is 0 and x1 is 3: the result is 3 columns wide
    // and starts at the picture's left edge.
    const int64_t x1 = std::min<int64_t>(int64_t(x) + w, p->width),
                  y1 = std::min<int64_t>(int64_t(y) + h, p->height);
    if (x1 <= x0 || y1 <= y0) return nullptr;
    auto out = std::make_shared<TPixmap>(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    out->hasAlpha = p->hasAlpha;
    for (int64_t row = y0; row < y1; row++) {
        const uint32_t* src = p->pixels.data() + row * p->width + x0;
        std::copy(src, src + (x1 - x0), out->pixels.data() + (row - y0) * out->width);
    }
    return out;
}

// Bilinear scaling: each target pixel blends the four source pixels around its centre. Both sizes
// must be above zero, which ResizePixmap checks, since they are divisors here and bound the
// clamps.
PixmapPtr Resized(const PixmapPtr& kept, int w, int h) {
    const PixmapPtr p = Decoded(kept);
    auto out = std::make_shared<TPixmap>(w, h);
    out->hasAlpha = p->hasAlpha;
    // Source pixels per target pixel. From width 2 to 4, sx is 0.5 and fx runs 0, 0.25, 0.75, 1,
    // so a row of 0 and 100 becomes 0, 25, 75, 100.
    const double sx = double(p->width) / w, sy = double(p->height) / h;
    for (int y = 0; y < h; y++) {
        // Sample at pixel centres so that an unscaled copy is exact.
        double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, double(p->height - 1));
        // fy is never negative, so the cast rounds down. On the last row y1 equals y0, which keeps
        // the read inside the picture.
        int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, p->height - 1);
        double ty = fy - y0;
        for (int x = 0; x < w; x++) {
            double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, double(p->width - 1));
            int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, p->width - 1);
            double tx = fx - x0;
            uint32_t c00 = p->pixels[size_t(y0) * p->width + x0], c10 = p->pixels[size_t(y0) * p->width + x1];
            uint32_t c01 = p->pixels[size_t(y1) * p->width + x0], c11 = p->pixels[size_t(y1) * p->width + x1];
            uint32_t result = 0;
            // Blends each of the four 8-bit channels by itself, alpha in the same way as the
            // colours.
            for (int shift = 0; shift < 32; shift += 8) {
                double a = (c00 >> shift) & 0xFF, b = (c10 >> shift) & 0xFF;
                double c = (c01 >> shift) & 0xFF, d = (c11 >> shift) & 0xFF;
                double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
                double v = top + (bottom - top) * ty;
                result |= uint32_t(std::clamp(static_cast<int>(std::lround(v)), 0, 255)) << shift;
            }
            out->pixels[size_t(y) * w + x] = result;
        }
    }
    return out;
}

} // namespace

PixmapPtr PixmapWindow(const PixmapPtr& kept, int x, int y, int w, int h) {
    if (!kept || w <= 0 || h <= 0) return nullptr;
    // Catches a failed allocation from the decoding as well as from the new pixmap; the source is
    // left as it was.
    try {
        return Window(kept, x, y, w, h);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

PixmapPtr ResizePixmap(const PixmapPtr& kept, int w, int h) {
    if (!kept || w <= 0 || h <= 0 || kept->width <= 0 || kept->height <= 0) return nullptr;
    try {
        return Resized(kept, w, h);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int PixmapWidth(const PixmapPtr& p) {
    return p ? p->width : 0;
}
int PixmapHeight(const PixmapPtr& p) {
    return p ? p->height : 0;
}

uint32_t ReadPixel(const PixmapPtr& p, int x, int y) {
    if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return 0;
    DecodeForGood(*p); // read pixel by pixel: decoding the whole file for each would not do
    // The pixels are still empty when DecodeForGood ran out of memory, and the result is then 0,
    // as for a point outside the picture.
    return p->pixels.empty() ? 0 : p->pixels[size_t(y) * p->width + x];
}

void WritePixel(const PixmapPtr& p, int x, int y, uint32_t argb) {
    if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return;
    // The file has to go before a pixel changes: while it is held, Decoded would rebuild the
    // picture from it and the write would not show.
    DecodeForGood(*p);
    if (!p->pixels.empty()) p->pixels[size_t(y) * p->width + x] = argb;
}

bool SavePixmapPNG(const PixmapPtr& p, const std::string& path) {
    if (!p) return false;
    std::vector<uint8_t> bytes;
    try {
        // Encoding is finished before the path is opened, so a picture that cannot be encoded
        // leaves any file already there untouched. An encoded pixmap is decoded only for this
        // call.
        bytes = EncodePNG(*Decoded(p));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (bytes.empty()) return false;
    StreamPtr s = WriteFile(path);
    if (!s) return false;
    WriteBytes(*s, bytes.data(), bytes.size());
    return CloseStream(s);
}

} // namespace vsm
