// Image: drawable pictures of one or more frames, cut from pixmaps, masked, with their handles.
#include "Graphics.h"

#include "Backend.h"
#include "ImageCodec.h"
#include "System.h"

#include <algorithm>
#include <new>

namespace vsm {

namespace {

uint32_t& MaskRGB() {
    static uint32_t rgb = 0x000000;
    return rgb;
}

int ResolveFlags(int flags) {
    return flags == DEFAULT_IMAGE_FLAGS ? (MASKEDIMAGE | FILTEREDIMAGE) : flags & 7;
}

// Makes the pixels of the mask colour (0x00RRGGBB) transparent.
void ClearMaskColour(std::vector<uint32_t>& pixels, uint32_t mask) {
    for (uint32_t& px : pixels)
        if ((px & 0x00FFFFFFu) == mask) px &= 0x00FFFFFFu;
}

// Makes the mask colour transparent in place when the flags ask for it and the picture has no
// alpha of its own; true when it did.
bool Mask(TPixmap& p, int flags) {
    if (!(flags & MASKEDIMAGE) || p.hasAlpha) return false;
    ClearMaskColour(p.pixels, MaskRGB());
    p.hasAlpha = true;
    return true;
}

// A copy of the picture with the mask colour made transparent when the flags ask for it.
PixmapPtr Prepare(const PixmapPtr& source, int flags) {
    // A pixmap held as its file is decoded into a pixmap of its own: no second copy is needed.
    PixmapPtr p = source->file ? Decoded(source) : std::make_shared<TPixmap>(*source);
    Mask(*p, flags);
    return p;
}

void TellOutOfMemory(const std::string& name, int width, int height) {
    DecodedPicture d;
    d.fault = PictureFault::OutOfMemory;
    d.declaredWidth = width;
    d.declaredHeight = height;
    TellPictureRefused(name, PictureFaultLine(name, d), PictureFaultReason(d));
}

// Keeps the file an image was decoded from (of a whole picture of w x h) and tells the backend,
// which may let the decoded pixels go: the caller must hold no other reference to the frames. A
// file not worth holding (WorthHoldingAsFile) is not kept: the image keeps its pixels, as one made
// in memory does.
ImagePtr FromFile(ImagePtr image, std::vector<uint8_t>&& bytes, int w, int h, int first, bool masked,
                  const std::string& path) {
    if (!WorthHoldingAsFile(bytes.size(), w, h)) return image;
    auto file = std::make_shared<ImageFile>();
    file->bytes = std::move(bytes);
    file->first = first;
    file->masked = masked;
    file->maskRGB = MaskRGB();
    file->path = path;
    image->file = std::move(file);
    CurrentBackend().PictureLoaded(*image);
    return image;
}

ImagePtr MakeImage(int w, int h, int flags) {
    auto image = std::make_shared<TImage>();
    image->width = w;
    image->height = h;
    image->flags = flags;
    return image;
}

} // namespace

void SetMaskColor(int r, int g, int b) {
    MaskRGB() = uint32_t(std::clamp(r, 0, 255)) << 16 | uint32_t(std::clamp(g, 0, 255)) << 8 |
                uint32_t(std::clamp(b, 0, 255));
}

void GetMaskColor(int& r, int& g, int& b) {
    r = (MaskRGB() >> 16) & 0xFF;
    g = (MaskRGB() >> 8) & 0xFF;
    b = MaskRGB() & 0xFF;
}

ImagePtr LoadImage(const std::string& path, int flags) {
    // Every picture that decodes lies within the limits' side: it is loaded whole.
    return LoadImageClipped(path, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE, flags);
}

ImagePtr LoadImageClipped(const std::string& path, int width, int height, int flags) {
    PictureFile read = ReadPictureFile(path);
    if (!read.pixmap || width <= 0 || height <= 0) return nullptr;
    const int w = read.pixmap->width, h = read.pixmap->height;
    try {
        flags = ResolveFlags(flags);
        const bool masked = Mask(*read.pixmap, flags);
        if (w <= width && h <= height) {
            ImagePtr image = MakeImage(w, h, flags);
            image->frames.push_back(std::move(read.pixmap));
            return FromFile(std::move(image), std::move(read.bytes), w, h, 0, masked, path);
        }
        // The part kept is no longer the file's picture: it is kept as pixels (a backend's texture
        // once drawn), not as the file, which may be many times its size.
        PixmapPtr part = PixmapWindow(read.pixmap, 0, 0, width, height);
        if (!part) throw std::bad_alloc();
        ImagePtr image = MakeImage(part->width, part->height, flags);
        image->frames.push_back(std::move(part));
        return image;
    } catch (const std::bad_alloc&) {
        TellOutOfMemory(path, w, h);
        return nullptr;
    }
}

ImagePtr LoadImage(const PixmapPtr& pixmap, int flags) {
    if (!pixmap || pixmap->width <= 0 || pixmap->height <= 0) return nullptr;
    try {
        flags = ResolveFlags(flags);
        ImagePtr image = MakeImage(pixmap->width, pixmap->height, flags);
        image->frames.push_back(Prepare(pixmap, flags));
        return image;
    } catch (const std::bad_alloc&) {
        TellOutOfMemory("a picture in memory", pixmap->width, pixmap->height);
        return nullptr;
    }
}

namespace {

bool CellsFit(const TPixmap& p, int cellW, int cellH, int first, int count) {
    if (cellW <= 0 || cellH <= 0 || first < 0 || count <= 0) return false;
    const int cols = p.width / cellW, rows = p.height / cellH;
    return int64_t(first) + count <= int64_t(cols) * rows;
}

// The frames cut row by row from the masked picture; throws std::bad_alloc when memory runs out.
ImagePtr CutFrames(const PixmapPtr& masked, int cellW, int cellH, int first, int count, int flags) {
    const int cols = masked->width / cellW;
    ImagePtr image = MakeImage(cellW, cellH, flags);
    for (int i = first; i < first + count; i++) {
        const int cx = (i % cols) * cellW, cy = (i / cols) * cellH;
        PixmapPtr cell = PixmapWindow(masked, cx, cy, cellW, cellH);
        if (!cell) throw std::bad_alloc(); // the cell lies inside the picture: only memory fails
        image->frames.push_back(std::move(cell));
    }
    return image;
}

} // namespace

ImagePtr LoadAnimImage(const std::string& path, int cellW, int cellH, int first, int count, int flags) {
    PictureFile read = ReadPictureFile(path);
    if (!read.pixmap) return nullptr;
    const int w = read.pixmap->width, h = read.pixmap->height;
    if (!CellsFit(*read.pixmap, cellW, cellH, first, count)) {
        const std::string tail = " (" + std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels) holds no frames " + std::to_string(first) + " to " +
                                 std::to_string(first + count - 1) + " of " + std::to_string(cellW) + " x " +
                                 std::to_string(cellH);
        TellPictureRefused(path, "image not loaded: " + path + tail, "The picture" + tail);
        return nullptr;
    }
    try {
        flags = ResolveFlags(flags);
        const bool masked = Mask(*read.pixmap, flags);
        ImagePtr image = CutFrames(read.pixmap, cellW, cellH, first, count, flags);
        read.pixmap.reset();
        return FromFile(std::move(image), std::move(read.bytes), w, h, first, masked, path);
    } catch (const std::bad_alloc&) {
        TellOutOfMemory(path, w, h);
        return nullptr;
    }
}

ImagePtr LoadAnimImage(const PixmapPtr& pixmap, int cellW, int cellH, int first, int count, int flags) {
    if (!pixmap || !CellsFit(*pixmap, cellW, cellH, first, count)) return nullptr;
    try {
        flags = ResolveFlags(flags);
        return CutFrames(Prepare(pixmap, flags), cellW, cellH, first, count, flags);
    } catch (const std::bad_alloc&) {
        TellOutOfMemory("a picture in memory", pixmap->width, pixmap->height);
        return nullptr;
    }
}

ImagePtr CreateImage(int width, int height, int frames, int flags) {
    if (width <= 0 || height <= 0 || frames <= 0) return nullptr;
    try {
        ImagePtr image = MakeImage(width, height, ResolveFlags(flags));
        for (int i = 0; i < frames; i++) {
            PixmapPtr p = CreatePixmap(width, height);
            if (!p) return nullptr;
            image->frames.push_back(std::move(p));
        }
        return image;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

PixmapPtr LockImage(const ImagePtr& image, int frame) {
    if (!image || frame < 0 || frame >= static_cast<int>(image->frames.size())) return nullptr;
    const PixmapPtr& p = image->frames[frame];
    // The real backend lets the pixels of an unchanged picture go: a picture still as its file
    // has it is decoded again, any other the backend brings back.
    if (p && p->width > 0 && p->height > 0 && p->pixels.empty() && !DecodeImageFrame(*image, frame))
        CurrentBackend().RestorePixels(*image, frame);
    return p;
}

bool DecodeImageFrame(TImage& image, int frame) {
    if (!image.file || image.version != 0 || frame < 0 || frame >= static_cast<int>(image.frames.size()))
        return false;
    TPixmap* p = image.frames[static_cast<size_t>(frame)].get();
    if (!p || !p->pixels.empty() || p->width != image.width || p->height != image.height) return false;
    const ImageFile& file = *image.file;
    try {
        DecodedPicture decoded = DecodePicture(file.bytes.data(), file.bytes.size());
        if (decoded.fault == PictureFault::OutOfMemory) throw std::bad_alloc();
        const PixmapPtr& whole = decoded.pixmap;
        const int cols = whole && image.width > 0 ? whole->width / image.width : 0;
        if (cols <= 0) return false;
        const int cell = file.first + frame;
        // A whole picture is taken as decoded: a copy of a full-screen picture would cost 1.8 MB more.
        PixmapPtr cut = whole->width == image.width && whole->height == image.height && cell == 0
                            ? whole
                            : PixmapWindow(whole, (cell % cols) * image.width, (cell / cols) * image.height,
                                           image.width, image.height);
        if (!cut) throw std::bad_alloc(); // the cell lay inside the picture when it was loaded
        if (cut->width != p->width || cut->height != p->height) return false;
        if (file.masked) ClearMaskColour(cut->pixels, file.maskRGB);
        p->pixels = std::move(cut->pixels);
        return true;
    } catch (const std::bad_alloc&) {
        // Asked for again at every drawing of the frame: told once.
        if (!file.outOfMemoryTold) TellOutOfMemory(file.path, image.width, image.height);
        file.outOfMemoryTold = true;
        return false;
    }
}

void UnlockImage(const ImagePtr& image, int frame) {
    if (!image || frame < 0 || frame >= static_cast<int>(image->frames.size())) return;
    image->version++;
}

int ImageWidth(const ImagePtr& image) {
    return image ? image->width : 0;
}
int ImageHeight(const ImagePtr& image) {
    return image ? image->height : 0;
}
int ImageFrames(const ImagePtr& image) {
    return image ? static_cast<int>(image->frames.size()) : 0;
}

void SetImageHandle(const ImagePtr& image, float x, float y) {
    if (!image) return;
    image->handleX = x;
    image->handleY = y;
}

void MidHandleImage(const ImagePtr& image) {
    if (!image) return;
    image->handleX = image->width * 0.5f;
    image->handleY = image->height * 0.5f;
}

} // namespace vsm
