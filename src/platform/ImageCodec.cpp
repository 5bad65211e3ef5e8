// ImageCodec: PNG and JPEG decoding into pixmaps and PNG encoding, through libpng and libjpeg.
#include "ImageCodec.h"

#include "Files.h"
#include "System.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace vsm {

namespace {

// ---- The header ---------------------------------------------------------------------------------

bool WithinLimits(int64_t width, int64_t height) {
    return width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE && width * height <= MAX_PICTURE_PIXELS;
}

DecodedPicture Fault(PictureFault fault, int64_t width = 0, int64_t height = 0) {
    DecodedPicture d;
    d.fault = fault;
    // A header may declare up to 2^31 - 1 (PNG) or 65535 (JPEG) a side.
    d.declaredWidth = static_cast<int>(std::clamp<int64_t>(width, 0, INT32_MAX));
    d.declaredHeight = static_cast<int>(std::clamp<int64_t>(height, 0, INT32_MAX));
    return d;
}

// The pixmap a header of an allowed size asks for, or null when memory runs out: made before the
// decoder starts, so that no allocation of the picture's size happens inside it.
PixmapPtr NewPixmap(int width, int height) {
    try {
        return std::make_shared<TPixmap>(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// ---- PNG ---------------------------------------------------------------------------------------

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct PngSource {
    const uint8_t* bytes;
    size_t size;
    size_t pos;
};

struct PngDecode {
    PngSource src{};
    PixmapPtr pixmap;
    std::vector<png_bytep> rows;
    bool outOfMemory = false;
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > src->size - src->pos) png_error(png, "truncated");
    std::memcpy(out, src->bytes + src->pos, count);
    src->pos += count;
}

void PngFail(png_structp png, png_const_charp message) {
    // libpng and zlib say "Out of memory" and "insufficient memory" when an allocation fails.
    if (message && std::strstr(message, "memory"))
        static_cast<PngDecode*>(png_get_error_ptr(png))->outOfMemory = true;
    png_longjmp(png, 1);
}
void PngQuiet(png_structp, png_const_charp) {}

DecodedPicture DecodePNG(const uint8_t* bytes, size_t size) {
    // The first chunk is always IHDR: the size is read from it before libpng or any buffer of the
    // picture's size is involved.
    if (size < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return Fault(PictureFault::Damaged);
    const uint32_t w = BigEndian32(bytes + 16), h = BigEndian32(bytes + 20);
    if (w == 0 || h == 0) return Fault(PictureFault::Damaged, w, h);
    if (!WithinLimits(w, h)) return Fault(PictureFault::TooLarge, w, h);

    // Everything the decoder touches after setjmp lives behind this pointer, so a longjmp out of
    // libpng skips no destructor and leaves no local in an indeterminate state; it is all made
    // before, so that no C++ allocation can throw between setjmp and the end.
    std::unique_ptr<PngDecode> holder;
    try {
        holder = std::make_unique<PngDecode>();
        holder->rows.resize(h);
    } catch (const std::bad_alloc&) {
        return Fault(PictureFault::OutOfMemory, w, h);
    }
    PngDecode* const d = holder.get();
    d->src = {bytes, size, 0};
    d->pixmap = NewPixmap(static_cast<int>(w), static_cast<int>(h));
    if (!d->pixmap) return Fault(PictureFault::OutOfMemory, w, h);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, PngFail, PngQuiet);
    if (!png) return Fault(PictureFault::OutOfMemory, w, h);
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Fault(PictureFault::OutOfMemory, w, h);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fault(d->outOfMemory ? PictureFault::OutOfMemory : PictureFault::Damaged, w, h);
    }
    png_set_user_limits(png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
    png_set_read_fn(png, &d->src, PngRead);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != w || png_get_image_height(png, info) != h)
        png_error(png, "size changed");

    const int colorType = png_get_color_type(png, info);
    d->pixmap->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);

    // Whatever the stored form, ask for 8-bit RGBA, decoded straight into the pixmap's words.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected row size");
    uint8_t* const first = reinterpret_cast<uint8_t*>(d->pixmap->pixels.data());
    for (png_uint_32 y = 0; y < h; y++)
        d->rows[y] = first + static_cast<size_t>(y) * w * 4;
    png_read_image(png, d->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    // R, G, B, A bytes into 0xAARRGGBB words, in place.
    for (uint32_t& px : d->pixmap->pixels) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&px);
        px = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    DecodedPicture done;
    done.pixmap = std::move(d->pixmap);
    done.declaredWidth = static_cast<int>(w);
    done.declaredHeight = static_cast<int>(h);
    return done;
}

// ---- JPEG --------------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void JpegQuiet(j_common_ptr, int) {}

struct JpegDecode {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    PixmapPtr pixmap;
    std::vector<uint8_t> row;
};

DecodedPicture DecodeJPEG(const uint8_t* bytes, size_t size) {
    std::unique_ptr<JpegDecode> holder;
    try {
        holder = std::make_unique<JpegDecode>();
    } catch (const std::bad_alloc&) {
        return Fault(PictureFault::OutOfMemory);
    }
    JpegDecode* const d = holder.get();
    d->cinfo.err = jpeg_std_error(&d->err.mgr);
    d->err.mgr.error_exit = JpegFail;
    d->err.mgr.emit_message = JpegQuiet;
    if (setjmp(d->err.jump)) {
        const bool outOfMemory = d->err.mgr.msg_code == JERR_OUT_OF_MEMORY;
        // A header cut short may still have declared the size.
        const unsigned w = d->cinfo.image_width, h = d->cinfo.image_height;
        jpeg_destroy_decompress(&d->cinfo);
        return Fault(outOfMemory ? PictureFault::OutOfMemory : PictureFault::Damaged, w, h);
    }
    jpeg_create_decompress(&d->cinfo);
    jpeg_mem_src(&d->cinfo, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&d->cinfo, TRUE);
    // The header is all libjpeg has read: it makes its buffers of the picture's size (a whole
    // picture's coefficients for a progressive one) only when decompression starts.
    const unsigned w = d->cinfo.image_width, h = d->cinfo.image_height;
    if (w == 0 || h == 0 || !WithinLimits(w, h)) {
        jpeg_destroy_decompress(&d->cinfo);
        return Fault(w == 0 || h == 0 ? PictureFault::Damaged : PictureFault::TooLarge, w, h);
    }
    d->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d->cinfo);
    if (d->cinfo.output_width != w || d->cinfo.output_height != h || d->cinfo.output_components != 3) {
        jpeg_destroy_decompress(&d->cinfo);
        return Fault(PictureFault::Damaged, w, h);
    }
    // Made here, between libjpeg's calls: nothing that can throw runs while libjpeg may jump.
    d->pixmap = NewPixmap(static_cast<int>(w), static_cast<int>(h));
    bool rowMade = false;
    try {
        d->row.resize(static_cast<size_t>(w) * 3);
        rowMade = true;
    } catch (const std::bad_alloc&) {
    }
    if (!d->pixmap || !rowMade) {
        jpeg_destroy_decompress(&d->cinfo);
        return Fault(PictureFault::OutOfMemory, w, h);
    }
    while (d->cinfo.output_scanline < h) {
        uint32_t* out = d->pixmap->pixels.data() + static_cast<size_t>(d->cinfo.output_scanline) * w;
        JSAMPROW row = d->row.data();
        if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1) break;
        const uint8_t* p = d->row.data();
        for (unsigned x = 0; x < w; x++, p += 3)
            out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    jpeg_finish_decompress(&d->cinfo);
    jpeg_destroy_decompress(&d->cinfo);
    DecodedPicture done;
    done.pixmap = std::move(d->pixmap);
    done.declaredWidth = static_cast<int>(w);
    done.declaredHeight = static_cast<int>(h);
    return done;
}

std::string SizeText(const DecodedPicture& d) {
    return std::to_string(d.declaredWidth) + " x " + std::to_string(d.declaredHeight);
}

} // namespace

DecodedPicture DecodePicture(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 8) return Fault(PictureFault::NotPicture);
    if (png_sig_cmp(bytes, 0, 8) == 0) return DecodePNG(bytes, size);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return DecodeJPEG(bytes, size);
    return Fault(PictureFault::NotPicture);
}

std::string PictureFaultLine(const std::string& name, const DecodedPicture& d) {
    const std::string head = "image not loaded: " + name;
    switch (d.fault) {
    case PictureFault::None:
        return "";
    case PictureFault::NotPicture:
        return head + " is neither a PNG nor a JPEG picture";
    case PictureFault::Damaged:
        return head + (d.declaredWidth > 0 ? " (" + SizeText(d) + " pixels)" : std::string()) + " is damaged";
    case PictureFault::TooLarge:
        return head + " declares " + SizeText(d) + " pixels, more than the game draws (" +
               std::to_string(MAX_PICTURE_SIDE) + " a side, " + std::to_string(MAX_PICTURE_PIXELS) +
               " in all)";
    case PictureFault::OutOfMemory:
        return head + (d.declaredWidth > 0 ? " (" + SizeText(d) + " pixels)" : std::string()) +
               ": out of memory";
    }
    return head;
}

PixmapPtr DecodeImage(const uint8_t* bytes, size_t size, const std::string& name) {
    DecodedPicture d = DecodePicture(bytes, size);
    if (d.fault != PictureFault::None) Print(PictureFaultLine(name, d));
    return std::move(d.pixmap);
}

bool WorthHoldingAsFile(size_t fileBytes, int width, int height) {
    const size_t pixelBytes =
        static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
    return fileBytes <= pixelBytes + (size_t(64) << 10);
}

PictureFile ReadPictureFile(const std::string& path) {
    PictureFile read;
    try {
        std::optional<std::vector<uint8_t>> bytes = LoadFileBytes(path, MAX_PICTURE_BYTES);
        if (!bytes) return read;
        read.bytes = std::move(*bytes);
    } catch (const std::bad_alloc&) {
        Print("image not loaded: " + path + ": out of memory");
        return read;
    }
    read.pixmap = DecodeImage(read.bytes.data(), read.bytes.size(), path);
    return read;
}

std::vector<uint8_t> EncodePNG(const TPixmap& pixmap) {
    std::vector<uint8_t> out;
    if (pixmap.width <= 0 || pixmap.height <= 0) return out;
    std::vector<uint8_t> rgba(pixmap.pixels.size() * 4);
    for (size_t i = 0; i < pixmap.pixels.size(); i++) {
        uint32_t px = pixmap.pixels[i];
        rgba[i * 4] = static_cast<uint8_t>(px >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(px >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(px);
        rgba[i * 4 + 3] = static_cast<uint8_t>(px >> 24);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixmap.width);
    image.height = static_cast<png_uint_32>(pixmap.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) || size == 0)
        return out;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.resize(size);
    return out;
}

} // namespace vsm
