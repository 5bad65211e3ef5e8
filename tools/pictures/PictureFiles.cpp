// PictureFiles: hand-made PNG and JPEG files for tests and benchmarks: pictures of one colour of
// any size, written a row at a time, and headers that declare more than their data holds.
#include "PictureFiles.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace vsm::tools {

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void PngFlush(png_structp) {}

// Everything touched after setjmp lives here, so that a longjmp skips no destructor.
struct PngWriting {
    std::vector<uint8_t> out;
    std::vector<uint8_t> row;
};

} // namespace

std::vector<uint8_t> FlatPng(int w, int h, uint32_t argb, int rows) {
    if (w <= 0 || h <= 0) return {};
    auto writing = std::make_unique<PngWriting>();
    writing->row.resize(static_cast<size_t>(w) * 4);
    for (size_t x = 0; x < static_cast<size_t>(w); x++) {
        writing->row[x * 4] = static_cast<uint8_t>(argb >> 16);
        writing->row[x * 4 + 1] = static_cast<uint8_t>(argb >> 8);
        writing->row[x * 4 + 2] = static_cast<uint8_t>(argb);
        writing->row[x * 4 + 3] = static_cast<uint8_t>(argb >> 24);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    PngWriting* const d = writing.get();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &d->out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    const int written = rows < 0 ? h : std::min(rows, h);
    for (int y = 0; y < written; y++)
        png_write_row(png, d->row.data());
    if (rows < 0)
        png_write_end(png, nullptr);
    else
        png_write_flush(png);
    png_destroy_write_struct(&png, &info);
    return std::move(d->out);
}

namespace {

struct JpegFailure {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegFailure*>(cinfo->err)->jump, 1);
}

struct JpegWriting {
    jpeg_compress_struct c{};
    JpegFailure err{};
    std::vector<uint8_t> row;
    unsigned char* out = nullptr;
    unsigned long size = 0;
};

} // namespace

std::vector<uint8_t> FlatJpeg(int w, int h, uint32_t rgb, bool progressive) {
    if (w <= 0 || h <= 0) return {};
    auto writing = std::make_unique<JpegWriting>();
    JpegWriting* const d = writing.get();
    d->row.resize(static_cast<size_t>(w) * 3);
    for (size_t x = 0; x < static_cast<size_t>(w); x++) {
        d->row[x * 3] = static_cast<uint8_t>(rgb >> 16);
        d->row[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
        d->row[x * 3 + 2] = static_cast<uint8_t>(rgb);
    }
    d->c.err = jpeg_std_error(&d->err.mgr);
    d->err.mgr.error_exit = JpegFail;
    if (setjmp(d->err.jump)) {
        jpeg_destroy_compress(&d->c);
        std::free(d->out);
        return {};
    }
    jpeg_create_compress(&d->c);
    jpeg_mem_dest(&d->c, &d->out, &d->size);
    d->c.image_width = static_cast<JDIMENSION>(w);
    d->c.image_height = static_cast<JDIMENSION>(h);
    d->c.input_components = 3;
    d->c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&d->c);
    jpeg_set_quality(&d->c, 90, TRUE);
    if (progressive) jpeg_simple_progression(&d->c);
    jpeg_start_compress(&d->c, TRUE);
    while (d->c.next_scanline < d->c.image_height) {
        JSAMPROW row = d->row.data();
        jpeg_write_scanlines(&d->c, &row, 1);
    }
    jpeg_finish_compress(&d->c);
    jpeg_destroy_compress(&d->c);
    std::vector<uint8_t> bytes(d->out, d->out + d->size);
    std::free(d->out);
    return bytes;
}

namespace {

// The offset of the first marker of the kind (0xFF, code) after the start of image; its segment
// length follows it. npos when there is none.
size_t FindMarker(const std::vector<uint8_t>& jpeg, bool (*wanted)(uint8_t code)) {
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t code = jpeg[at + 1];
        if (wanted(code)) return at;
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return std::string::npos;
}

} // namespace

bool DeclareJpegSize(std::vector<uint8_t>& jpeg, int w, int h) {
    // SOF0 to SOF15, leaving out DHT (C4), JPG (C8) and DAC (CC).
    const size_t sof = FindMarker(
        jpeg, [](uint8_t c) { return c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC; });
    if (sof == std::string::npos || sof + 9 > jpeg.size()) return false;
    jpeg[sof + 5] = static_cast<uint8_t>(h >> 8);
    jpeg[sof + 6] = static_cast<uint8_t>(h);
    jpeg[sof + 7] = static_cast<uint8_t>(w >> 8);
    jpeg[sof + 8] = static_cast<uint8_t>(w);
    return true;
}

std::vector<uint8_t> JpegHeaderOnly(const std::vector<uint8_t>& jpeg) {
    const size_t sos = FindMarker(jpeg, [](uint8_t c) { return c == 0xDA; });
    return sos == std::string::npos ? jpeg : std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + sos);
}

bool WritePictureFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

} // namespace vsm::tools
