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

// What the rows of a PNG take before compression, their filter bytes included, and how many rows
// that is over all passes; from the header's fields (invalid ones are libpng's to refuse).
struct PngRowBytes {
    uint64_t bytes = 0, rows = 0;
};
PngRowBytes RowBytes(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, bool interlaced) {
    int channels = 4;
    switch (colorType) {
    case 0:
    case 3:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    default:
        break;
    }
    const uint64_t bits = uint64_t(channels) * std::min<uint8_t>(depth, 16);
    PngRowBytes r;
    auto add = [&](uint64_t cols, uint64_t rows) {
        if (cols == 0 || rows == 0) return;
        r.bytes += rows * (1 + (cols * bits + 7) / 8);
        r.rows += rows;
    };
    if (!interlaced) {
        add(w, h);
        return r;
    }
    // Adam7: each pass's first column and row, and its steps.
    const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : pass)
        add((w + p[2] - 1 - p[0]) / p[2], (h + p[3] - 1 - p[1]) / p[3]);
    return r;
}

// The most image data (IDAT chunks, twelve bytes of each chunk's frame counted) a PNG of these
// rows may hold. No encoder's stream is larger than its rows by more than a quarter: stored blocks
// add five bytes in 64 KB, fixed codes at most one bit in eight, and zlib and others fall back to
// one of those when their own codes would take more; an encoder that ends a block or a chunk at
// every row adds tens of bytes a row; the stream's header, checksum and code tables take less than
// the last term. Anything beyond is data the picture does not need: a flood of empty blocks or
// chunks that costs time to get through, or a stream that goes on inflating after the last row.
uint64_t MaxPngDataBytes(const PngRowBytes& rows) {
    return rows.bytes + rows.bytes / 4 + rows.rows * 64 + (uint64_t(16) << 10);
}

// The bytes of the IDAT chunks, frames included, read from the chunk list.
uint64_t PngDataBytes(const uint8_t* bytes, size_t size) {
    uint64_t total = 0;
    for (size_t at = 8; size - at >= 12;) {
        const uint64_t length = BigEndian32(bytes + at);
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0) total += length + 12;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0 || length > size - at - 12) break;
        at += 12 + length;
    }
    return total;
}

struct PngDecode {
    const uint8_t* bytes = nullptr;
    size_t size = 0, pos = 0;
    bool interlaced = false;
    uint32_t height = 0;
    PixmapPtr pixmap;
    std::vector<png_bytep> rows;
    bool outOfMemory = false;
    bool rowsDone = false; // every row of every pass is in the pixmap
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* d = static_cast<PngDecode*>(png_get_io_ptr(png));
    // Once the last row is in, libpng would go on inflating to the stream's end and read the chunks
    // after it; the picture is whole, and whatever follows is not read.
    if (png_get_current_pass_number(png) >= 7 ||
        (!d->interlaced && png_get_current_row_number(png) >= d->height)) {
        d->rowsDone = true;
        png_longjmp(png, 1);
    }
    if (count > d->size - d->pos) png_error(png, "truncated");
    std::memcpy(out, d->bytes + d->pos, count);
    d->pos += count;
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
    if (w == 0 || h == 0 || size < 33) return Fault(PictureFault::Damaged, w, h);
    if (!WithinLimits(w, h)) return Fault(PictureFault::TooLarge, w, h);
    const bool interlaced = bytes[28] != 0;
    if (PngDataBytes(bytes, size) > MaxPngDataBytes(RowBytes(w, h, bytes[24], bytes[25], interlaced)))
        return Fault(PictureFault::TooMuchData, w, h);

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
    d->bytes = bytes;
    d->size = size;
    d->interlaced = interlaced;
    d->height = h;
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
        if (!d->rowsDone)
            return Fault(d->outOfMemory ? PictureFault::OutOfMemory : PictureFault::Damaged, w, h);
    } else {
        png_set_user_limits(png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
        // Only the chunks that make the pixels are read; text (which libpng would otherwise inflate
        // and keep, a thousand chunks of 8 MB each), colour profiles and unknown chunks are
        // skipped as they come.
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_chunk_cache_max(png, 1);
        png_set_read_fn(png, d, PngRead);
        png_read_info(png, info);
        if (png_get_image_width(png, info) != w || png_get_image_height(png, info) != h)
            png_error(png, "size changed");

        const int colorType = png_get_color_type(png, info);
        d->pixmap->hasAlpha =
            (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);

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
        // Ends at PngRead once the last row is in; png_read_end is never called.
        png_read_image(png, d->rows.data());
        png_destroy_read_struct(&png, &info, nullptr);
    }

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
    // What libjpeg's warnings said of the data (see DataMissing).
    bool fileEnded = false;  // the file ended before its end marker (libjpeg made one up)
    bool dataRanOut = false; // a scan's Huffman-coded data ended before its blocks did
};

void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
// Nothing is printed: a warning that matters is told as the picture's fault.
void JpegWarned(j_common_ptr cinfo, int level) {
    if (level >= 0) return; // a trace, not a warning
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (err->mgr.msg_code == JWRN_JPEG_EOF) err->fileEnded = true;
    if (err->mgr.msg_code == JWRN_HIT_MARKER) err->dataRanOut = true;
}

struct JpegDecode {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    jpeg_progress_mgr progress{};
    bool tooManyScans = false;
    unsigned scannedComponents = 0; // a bit for each colour component some scan has carried
    PixmapPtr pixmap;
    std::vector<uint8_t> row;
};

// Called by libjpeg at every row of input and at the start of every scan: a picture of more scans
// than any encoder writes is given up as soon as the next one starts.
void JpegProgress(j_common_ptr cinfo) {
    auto* d = static_cast<JpegDecode*>(cinfo->client_data);
    if (d->cinfo.input_scan_number > MAX_JPEG_SCANS) {
        d->tooManyScans = true;
        std::longjmp(d->err.jump, 1);
    }
    for (int i = 0; i < d->cinfo.comps_in_scan; i++)
        d->scannedComponents |= 1u << d->cinfo.cur_comp_info[i]->component_index;
}

// Whether part of a picture's data was missing, mostly as its file was cut short: libjpeg tells
// that only by warnings, and shows the missing blocks grey. The file ending before its end marker
// is not enough: the Huffman decoder reads a few bytes ahead of the block it decodes, so a file
// that lacks only its end marker, every block of it there, ends under it too. What tells:
// - Huffman-coded data that runs out before a scan's last block (libjpeg fills the rest with zeros,
//   and says so);
// - a colour that no scan carried, as in a sequential file of one scan a colour cut between two;
// - a progressive file that ends between two scans, each scan it holds whole, with some
//   coefficients never sent: encoders send all of them (the standard lets them leave some out, so
//   that alone is no cut in a file that ends with its marker);
// - arithmetic-coded data that ends before the end marker: libjpeg fills it with zeros as the
//   standard has it, without a word, so a cut cannot be told from a lost marker there; such files
//   are rare, and a grey half shown with no word is worse than one refused.
bool DataMissing(const JpegDecode& d) {
    const jpeg_decompress_struct& cinfo = d.cinfo;
    if (d.err.dataRanOut || d.scannedComponents != (1u << cinfo.num_components) - 1) return true;
    if (!d.err.fileEnded) return false;
    if (cinfo.arith_code) return true;
    if (!cinfo.progressive_mode || !cinfo.coef_bits) return false;
    for (int c = 0; c < cinfo.num_components; c++)
        for (int k = 0; k < DCTSIZE2; k++)
            if (cinfo.coef_bits[c][k] != 0) return true; // -1: never sent; above 0: bits still to come
    return false;
}

// The 0xAARRGGBB of a pixel of C, M, Y, K bytes: each colour is what its ink and the black let
// through, (255 - ink) * (255 - K) / 255, rounded.
uint32_t InksToRGB(const uint8_t* p, bool inverted) {
    auto through = [inverted](uint8_t v) { return inverted ? unsigned(v) : 255u - v; };
    const unsigned k = through(p[3]);
    auto channel = [&](uint8_t ink) { return (through(ink) * k + 127) / 255; };
    return 0xFF000000u | channel(p[0]) << 16 | channel(p[1]) << 8 | channel(p[2]);
}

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
    d->err.mgr.emit_message = JpegWarned;
    if (setjmp(d->err.jump)) {
        const int code = d->err.mgr.msg_code;
        // A 12-bit frame is read as far as its size before libjpeg, built for 8 bits, gives up on
        // it; a lossless or hierarchical one at its frame's marker. Any other precision is no JPEG.
        const bool otherKind =
            code == JERR_SOF_UNSUPPORTED || (code == JERR_BAD_PRECISION && d->cinfo.data_precision == 12);
        // A header cut short may still have declared the size.
        const unsigned w = d->cinfo.image_width, h = d->cinfo.image_height;
        jpeg_destroy_decompress(&d->cinfo);
        return Fault(d->tooManyScans              ? PictureFault::TooMuchData
                     : code == JERR_OUT_OF_MEMORY ? PictureFault::OutOfMemory
                     : otherKind                  ? PictureFault::UnreadJpegKind
                                                  : PictureFault::Damaged,
                     w, h);
    }
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.client_data = d;
    d->progress.progress_monitor = JpegProgress;
    d->cinfo.progress = &d->progress;
    jpeg_mem_src(&d->cinfo, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&d->cinfo, TRUE);
    // The header is all libjpeg has read: it makes its buffers of the picture's size (a whole
    // picture's coefficients for a progressive one) only when decompression starts.
    const unsigned w = d->cinfo.image_width, h = d->cinfo.image_height;
    if (w == 0 || h == 0 || !WithinLimits(w, h)) {
        jpeg_destroy_decompress(&d->cinfo);
        return Fault(w == 0 || h == 0 ? PictureFault::Damaged : PictureFault::TooLarge, w, h);
    }
    // A picture of many scans is read whole before its first row, and each scan's data is gone
    // through in turn: one whose file is larger than any encoder makes for its pixels is refused
    // before that starts.
    if (jpeg_has_multiple_scans(&d->cinfo) && size > MaxMultiScanJpegBytes(w, h)) {
        jpeg_destroy_decompress(&d->cinfo);
        return Fault(PictureFault::TooMuchData, w, h);
    }
    // Print workflows make four-channel pictures: plain CMYK, or YCCK, which libjpeg turns back
    // into CMYK; the inks are made into RGB here, a row at a time.
    const bool inks = d->cinfo.jpeg_color_space == JCS_CMYK || d->cinfo.jpeg_color_space == JCS_YCCK;
    const int channels = inks ? 4 : 3;
    d->cinfo.out_color_space = inks ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&d->cinfo);
    if (d->cinfo.output_width != w || d->cinfo.output_height != h || d->cinfo.output_components != channels) {
        jpeg_destroy_decompress(&d->cinfo);
        return Fault(PictureFault::Damaged, w, h);
    }
    // Adobe's programs, and ImageMagick after them, store each ink inverted (255 for none) and
    // say so by their segment; others store the inks as they are.
    const bool inverted = d->cinfo.saw_Adobe_marker;
    // Made here, between libjpeg's calls: nothing that can throw runs while libjpeg may jump.
    d->pixmap = NewPixmap(static_cast<int>(w), static_cast<int>(h));
    bool rowMade = false;
    try {
        d->row.resize(static_cast<size_t>(w) * channels);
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
        // Once a scan's data has run out, the rows left are grey: the picture is refused below.
        if (d->err.dataRanOut || jpeg_read_scanlines(&d->cinfo, &row, 1) != 1) break;
        const uint8_t* p = d->row.data();
        if (!inks) {
            for (unsigned x = 0; x < w; x++, p += 3)
                out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        } else {
            for (unsigned x = 0; x < w; x++, p += 4)
                out[x] = InksToRGB(p, inverted);
        }
    }
    // A picture of several scans was read whole before its first row, one of a single scan as its
    // rows were: whether data was missing is known now, before libjpeg lets its state go.
    if (d->cinfo.output_scanline < h || DataMissing(*d)) {
        jpeg_destroy_decompress(&d->cinfo);
        return Fault(PictureFault::Damaged, w, h);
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

// What follows the picture's name in the line that tells why it was not loaded.
std::string FaultTail(const DecodedPicture& d) {
    const std::string size = d.declaredWidth > 0 ? " (" + SizeText(d) + " pixels)" : std::string();
    switch (d.fault) {
    case PictureFault::None:
        return "";
    case PictureFault::NotPicture:
        return " is neither a PNG nor a JPEG picture";
    case PictureFault::Damaged:
        return size + " is damaged";
    case PictureFault::TooLarge:
        return " declares " + SizeText(d) + " pixels, more than the game draws (" +
               std::to_string(MAX_PICTURE_SIDE) + " a side, " + std::to_string(MAX_PICTURE_PIXELS) +
               " in all)";
    case PictureFault::OutOfMemory:
        return size + ": out of memory";
    case PictureFault::TooMuchData:
        return " (" + SizeText(d) + " pixels) holds far more data than its pixels need";
    case PictureFault::UnreadJpegKind:
        return size + " is a kind of JPEG the game does not read (12-bit, lossless or hierarchical)";
    }
    return "";
}

// The last picture refused on this thread: whoever tells a player that a file was not loaded asks
// right after the loader returns, on the thread that called it.
PictureRefusal& LastRefusal() {
    thread_local PictureRefusal refusal;
    return refusal;
}

} // namespace

DecodedPicture DecodePicture(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 8) return Fault(PictureFault::NotPicture);
    if (png_sig_cmp(bytes, 0, 8) == 0) return DecodePNG(bytes, size);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return DecodeJPEG(bytes, size);
    return Fault(PictureFault::NotPicture);
}

std::string PictureFaultLine(const std::string& name, const DecodedPicture& d) {
    return d.fault == PictureFault::None ? std::string() : "image not loaded: " + name + FaultTail(d);
}

std::string PictureFaultReason(const DecodedPicture& d) {
    switch (d.fault) {
    case PictureFault::None:
        return "";
    case PictureFault::NotPicture:
        return "The file" + FaultTail(d);
    case PictureFault::OutOfMemory:
        return "There was not enough memory for the picture" +
               (d.declaredWidth > 0 ? " (" + SizeText(d) + " pixels)" : std::string());
    default:
        return "The picture" + FaultTail(d);
    }
}

void TellPictureRefused(const std::string& name, const std::string& line, const std::string& reason) {
    Print(line);
    PictureRefusal& last = LastRefusal();
    last.path = name;
    last.reason = reason;
}

const PictureRefusal& LastPictureRefusal() {
    return LastRefusal();
}

PixmapPtr DecodeImage(const uint8_t* bytes, size_t size, const std::string& name) {
    DecodedPicture d = DecodePicture(bytes, size);
    if (d.fault != PictureFault::None)
        TellPictureRefused(name, PictureFaultLine(name, d), PictureFaultReason(d));
    return std::move(d.pixmap);
}

bool WorthHoldingAsFile(size_t fileBytes, int width, int height) {
    const size_t pixelBytes =
        static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
    return fileBytes <= pixelBytes + (size_t(64) << 10);
}

PictureFile ReadPictureFile(const std::string& path) {
    LastRefusal() = PictureRefusal{};
    PictureFile read;
    try {
        std::optional<std::vector<uint8_t>> bytes = LoadFileBytes(path, MAX_PICTURE_BYTES);
        if (!bytes) {
            // LoadFileBytes has told why a file that is there was not read; a player is told too.
            LastRefusal().path = path;
            if (FileSize(path) > MAX_PICTURE_BYTES)
                LastRefusal().reason = "The file is larger than " + std::to_string(MAX_PICTURE_BYTES >> 20) +
                                       " MB, more than the game reads for a picture";
            else if (FileType(path) == FILETYPE_DIR)
                LastRefusal().reason = "It is a folder, not a picture";
            return read;
        }
        read.bytes = std::move(*bytes);
    } catch (const std::bad_alloc&) {
        TellPictureRefused(path, "image not loaded: " + path + ": out of memory",
                           "There was not enough memory to read the file");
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
