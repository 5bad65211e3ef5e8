// PictureFiles: hand-made PNG and JPEG files for tests and benchmarks: pictures of one colour of
// any size, written a row at a time, and headers that declare more than their data holds.
#include "PictureFiles.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>
#include <zlib.h>

namespace vsm::tools {

namespace {

// Appends the most significant byte first, as PNG lengths, sizes and checksums and the zlib
// trailer need: 300 becomes 00 00 01 2C.
void BigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length field counts the data alone, but the CRC covers the type as well, so start is taken
// after the length is written. For the 13 bytes of an IHDR the CRC runs over 17. The type must
// supply four characters.
void Chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    BigEndian(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    BigEndian(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

} // namespace

// A negative `rows` writes the whole picture with its end chunk. Otherwise at most that many rows
// are written, while the header still declares the full height. A size of zero or less gives an
// empty result.
std::vector<uint8_t> FlatPng(int w, int h, uint32_t argb, int rows) {
    if (w <= 0 || h <= 0) return {};
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    BigEndian(header, static_cast<uint32_t>(w));
    BigEndian(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, no filter choice, no interlace
    Chunk(out, "IHDR", header.data(), header.size());

    // Every row is filter 0 and the colour; one colour compresses about a thousand to one.
    std::vector<uint8_t> row(1 + static_cast<size_t>(w) * 4);
    row[0] = 0;
    for (size_t x = 0; x < static_cast<size_t>(w); x++) {
        // Turns ARGB into the RGBA order of the file: 0xFF3C78B4 is stored as 3C 78 B4 FF.
        row[1 + x * 4] = static_cast<uint8_t>(argb >> 16);
        row[2 + x * 4] = static_cast<uint8_t>(argb >> 8);
        row[3 + x * 4] = static_cast<uint8_t>(argb);
        row[4 + x * 4] = static_cast<uint8_t>(argb >> 24);
    }
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK) return {};
    std::vector<uint8_t> idat(1 << 16);
    const int written = rows < 0 ? h : std::min(rows, h);
    // Compresses what next_in holds and wraps each buffer of output in its own IDAT; a decoder
    // joins them into one stream. A completely filled buffer may mean more output is pending, so
    // the loop runs until some room is left. Most rows yield nothing at once, hence the test for
    // empty output.
    auto pump = [&](int flush) {
        do {
            z.next_out = idat.data();
            z.avail_out = static_cast<uInt>(idat.size());
            deflate(&z, flush);
            const size_t made = idat.size() - z.avail_out;
            if (made > 0) Chunk(out, "IDAT", idat.data(), made);
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < written; y++) {
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        pump(Z_NO_FLUSH);
    }
    // A picture cut short ends with the rows written so far, and no end chunk.
    pump(rows < 0 ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&z);
    if (rows < 0) Chunk(out, "IEND", nullptr, 0);
    return out;
}

namespace {

// mgr must stay the first member: libjpeg keeps only a pointer to it, and JpegFail casts that
// pointer back to the whole struct to reach the jump buffer.
struct JpegFailure {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not allow error_exit to return, and its default handler ends the process. The jump
// goes back to the setjmp in WriteJpeg, which must still be on the stack.
void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegFailure*>(cinfo->err)->jump, 1);
}

// Everything a failed write must still reach lives here, on the heap. Locals changed after setjmp
// would have indeterminate values after the jump; members reached through an unchanged pointer do
// not.
struct JpegWriting {
    jpeg_compress_struct c{};
    JpegFailure err{};
    std::vector<uint8_t> row;
    jpeg_scan_info scans[4]{}; // one a colour, when written so
    unsigned char* out = nullptr;
    unsigned long size = 0;
};

} // namespace

// The callback ignores its position, so each pixel gets the same colour; the encoding is left to
// JpegOf.
std::vector<uint8_t> FlatJpeg(int w, int h, uint32_t rgb, bool progressive) {
    return JpegOf(
        w, h, [rgb](int, int) { return rgb; }, progressive);
}

std::vector<uint8_t> NoiseJpeg(int w, int h, bool progressive, JpegRareForm rare) {
    return JpegOf(
        w, h,
        [](int x, int y) {
            // Hashes the coordinates, so the noise is the same on each run and no state is kept
            // between pixels. The unsigned products wrap by design, and only the low 24 bits reach
            // the picture.
            uint32_t v = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            return v ^ (v >> 15);
        },
        progressive, rare);
}

namespace {

// A JPEG of w x h pixels of three (RGB) or four (CMYK) channels, `pixel` giving each one's
// channels from the most significant byte down; stored in `space`, with the Adobe segment when
// `adobe`, in the rare form if any. Empty on failure.
std::vector<uint8_t> WriteJpeg(int w, int h, int channels, J_COLOR_SPACE space, bool adobe, bool progressive,
                               JpegRareForm rare, int quality,
                               const std::function<uint32_t(int x, int y)>& pixel) {
    if (w <= 0 || h <= 0) return {};
    auto writing = std::make_unique<JpegWriting>();
    JpegWriting* const d = writing.get();
    d->row.resize(static_cast<size_t>(w) * channels);
    // The error manager is set before jpeg_create_compress, which can already report an error.
    // jpeg_std_error fills the whole table, so error_exit is replaced after it.
    d->c.err = jpeg_std_error(&d->err.mgr);
    d->err.mgr.error_exit = JpegFail;
    // setjmp returns 0 when first called and 1 when JpegFail jumps back, and the failure then
    // becomes an empty result.
    if (setjmp(d->err.jump)) {
        jpeg_destroy_compress(&d->c);
        std::free(d->out);
        return {};
    }
    jpeg_create_compress(&d->c);
    jpeg_mem_dest(&d->c, &d->out, &d->size);
    d->c.image_width = static_cast<JDIMENSION>(w);
    d->c.image_height = static_cast<JDIMENSION>(h);
    d->c.input_components = channels;
    d->c.in_color_space = channels == 4 ? JCS_CMYK : JCS_RGB;
    // The order matters. The defaults depend on in_color_space and overwrite earlier settings;
    // jpeg_set_colorspace sets the Adobe flag itself, so the caller's choice comes after it; and
    // the progressive script is built from the colour space chosen by then.
    jpeg_set_defaults(&d->c);
    jpeg_set_colorspace(&d->c, space);
    d->c.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&d->c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&d->c);
    d->c.arith_code = rare == JpegRareForm::Arithmetic ? TRUE : FALSE;
    // Gives each channel its own scan with all its coefficients, 0 to 63. A progressive picture
    // keeps the script already set for it. libjpeg holds on to the pointer, so the scans live in
    // the struct and not on the stack.
    if (rare == JpegRareForm::ScanPerColour && !progressive) {
        for (int i = 0; i < channels; i++)
            d->scans[i] = jpeg_scan_info{1, {i}, 0, 63, 0, 0};
        d->c.scan_info = d->scans;
        d->c.num_scans = channels;
    }
    jpeg_start_compress(&d->c, TRUE);
    while (d->c.next_scanline < d->c.image_height) {
        uint8_t* out = d->row.data();
        for (int x = 0; x < w; x++) {
            // next_scanline is the current y; jpeg_write_scanlines moves it on, which also ends
            // the loop.
            const uint32_t v = pixel(x, static_cast<int>(d->c.next_scanline));
            // Writes the top channel first: with three channels 0x3C78B4 is shifted by 16, 8 and 0
            // and gives 3C, 78, B4. With four the first shift is 24.
            for (int c = channels - 1; c >= 0; c--)
                *out++ = static_cast<uint8_t>(v >> (8 * c));
        }
        JSAMPROW row = d->row.data();
        jpeg_write_scanlines(&d->c, &row, 1);
    }
    // Finishing flushes the last data and settles out and size. Destroying the compressor does not
    // release that buffer, so it is copied and then freed by hand.
    jpeg_finish_compress(&d->c);
    jpeg_destroy_compress(&d->c);
    std::vector<uint8_t> bytes(d->out, d->out + d->size);
    std::free(d->out);
    return bytes;
}

} // namespace

// Plain colour pictures are stored as YCbCr at quality 90 without the Adobe segment; the top byte
// of each value from the callback is ignored.
std::vector<uint8_t> JpegOf(int w, int h, const std::function<uint32_t(int x, int y)>& rgb, bool progressive,
                            JpegRareForm rare) {
    return WriteJpeg(w, h, 3, JCS_YCbCr, false, progressive, rare, 90, rgb);
}

// All four bytes of the callback's value are used, cyan in the top one. The store chooses between
// plain CMYK and YCCK, and whether an Adobe segment tells a reader so.
std::vector<uint8_t> CmykJpegOf(int w, int h, const std::function<uint32_t(int x, int y)>& cmyk,
                                const CmykStore& store) {
    return WriteJpeg(w, h, 4, store.ycck ? JCS_YCCK : JCS_CMYK, store.adobeMarker, store.progressive,
                     JpegRareForm::None, store.quality, cmyk);
}

namespace {

// The offset of the first marker of the kind (0xFF, code) after the start of image; its segment
// length follows it. npos when there is none.
size_t FindMarker(const std::vector<uint8_t>& jpeg, bool (*wanted)(uint8_t code)) {
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t code = jpeg[at + 1];
        if (wanted(code)) return at;
        // A segment's length counts its own two bytes but not the marker, hence the 2 added. A
        // segment at offset 2 with length 16 is followed by the next marker at 20.
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return std::string::npos;
}

// The offset of the frame header's marker: SOF0 to SOF15, leaving out DHT (C4), JPG (C8) and
// DAC (CC). npos when there is none.
size_t FindFrame(const std::vector<uint8_t>& jpeg) {
    return FindMarker(
        jpeg, [](uint8_t c) { return c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC; });
}

} // namespace

// Changes only the declared size; the coded data stays as it was. In the frame header the height
// comes before the width, both after the marker, the length and the precision byte. Each is two
// bytes, so 300 is stored as 01 2C and only the low 16 bits of a larger value are kept. False
// means no complete frame header was found and nothing was changed.
bool DeclareJpegSize(std::vector<uint8_t>& jpeg, int w, int h) {
    const size_t sof = FindFrame(jpeg);
    if (sof == std::string::npos || sof + 9 > jpeg.size()) return false;
    jpeg[sof + 5] = static_cast<uint8_t>(h >> 8);
    jpeg[sof + 6] = static_cast<uint8_t>(h);
    jpeg[sof + 7] = static_cast<uint8_t>(w >> 8);
    jpeg[sof + 8] = static_cast<uint8_t>(w);
    return true;
}

// Keeps what stands before the first scan and adds no end marker. A file without a scan comes back
// whole.
std::vector<uint8_t> JpegHeaderOnly(const std::vector<uint8_t>& jpeg) {
    const size_t sos = FindMarker(jpeg, [](uint8_t c) { return c == 0xDA; });
    return sos == std::string::npos ? jpeg : std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + sos);
}

std::vector<uint8_t> JpegCutBeforeScan(const std::vector<uint8_t>& jpeg, int scan) {
    // A scan's coded data never holds FF DA: an FF in it is followed by 00 or a restart marker.
    int seen = 0;
    // `scan` counts from 0: 0 cuts before the first scan, 1 keeps one scan and the tables written
    // ahead of the second. seen goes up only at a scan marker, because the && skips it elsewhere.
    // With too few scans the file comes back whole.
    for (size_t at = 2; at + 1 < jpeg.size(); at++)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA && seen++ == scan)
            return std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
    return jpeg;
}

// Overwrites the frame's kind and its sample precision without coding the data again, so the
// header can claim a form that the data does not have.
bool SetJpegFrame(std::vector<uint8_t>& jpeg, uint8_t marker, uint8_t precision) {
    const size_t sof = FindFrame(jpeg);
    if (sof == std::string::npos || sof + 5 > jpeg.size()) return false;
    jpeg[sof + 1] = marker;
    jpeg[sof + 4] = precision;
    return true;
}

// Builds the bytes that go into the compressor: each row is a filter byte of 0 and then its packed
// samples.
std::vector<uint8_t> PngRawRows(const PngForm& form, const PngSample& sample) {
    // Indexed by PNG colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4. Types 1 and
    // 5 do not exist in PNG.
    static const int channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = channelsOf[form.colorType % 7];
    const int bits = channels * form.depth;
    std::vector<uint8_t> raw;
    auto pass = [&](int x0, int y0, int dx, int dy) {
        // Rounds up to count the columns and rows this pass touches. For a width of 10 starting at
        // 4 in steps of 8 it is 13 / 8 = 1; for a width of 4 it is 7 / 8 = 0. An empty pass must
        // add nothing, not even filter bytes.
        const int cols = (form.w - x0 + dx - 1) / dx, rows = (form.h - y0 + dy - 1) / dy;
        if (cols <= 0 || rows <= 0) return;
        for (int y = y0; y < form.h; y += dy) {
            raw.push_back(0);
            std::vector<uint8_t> row((static_cast<size_t>(cols) * bits + 7) / 8);
            size_t bit = 0;
            for (int x = x0; x < form.w; x += dx) {
                for (int c = 0; c < channels; c++, bit += form.depth) {
                    const uint16_t v = sample(x, y, c);
                    if (form.depth == 16) {
                        row[bit / 8] = static_cast<uint8_t>(v >> 8);
                        row[bit / 8 + 1] = static_cast<uint8_t>(v);
                    } else {
                        // Packs small samples from the high bits down: at depth 2 the second
                        // sample has bit = 2 and is shifted by 4. The row starts zeroed, as the |=
                        // needs, and a sample wider than the depth would spill into its neighbour.
                        row[bit / 8] |= static_cast<uint8_t>(v << (8 - form.depth - bit % 8));
                    }
                }
            }
            raw.insert(raw.end(), row.begin(), row.end());
        }
    };
    if (!form.interlaced) {
        pass(0, 0, 1, 1);
    } else {
        // First column, first row, column step and row step of the seven Adam7 passes. A decoder
        // reads the passes back to back, so their order is part of the format.
        const int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : adam7)
            pass(p[0], p[1], p[2], p[3]);
    }
    return raw;
}

// Compresses raw and then zerosAfter zero bytes as one stream. The zeros are fed from one block of
// 1 MiB, so their number does not decide how much input is held in memory.
std::vector<uint8_t> ZlibDeflate(const std::vector<uint8_t>& raw, uint64_t zerosAfter, size_t* rowsEnd) {
    std::vector<uint8_t> out;
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK) return out;
    std::vector<uint8_t> buffer(1 << 16);
    const std::vector<uint8_t> zeros(1 << 20, 0);
    auto pump = [&](const uint8_t* in, size_t size, int flush) {
        z.next_in = const_cast<uint8_t*>(in);
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0 || z.avail_in > 0);
    };
    // When the caller wants rowsEnd, a sync flush pushes out all that raw produced, so the first
    // *rowsEnd bytes are enough to inflate the whole of raw.
    pump(raw.data(), raw.size(), rowsEnd ? Z_SYNC_FLUSH : Z_NO_FLUSH);
    if (rowsEnd) *rowsEnd = out.size();
    for (uint64_t left = zerosAfter; left > 0;) {
        // Feeds full blocks and then the rest: 2.5 MiB goes in as 1, 1 and 0.5 MiB.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
        pump(zeros.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out;
}

// The result inflates to raw followed by as many runs of 16 MiB of zeros as fit in streamBytes.
// raw goes in even if it alone exceeds that limit.
std::vector<uint8_t> ZlibRowsThenZeros(const std::vector<uint8_t>& raw, size_t streamBytes) {
    // Each part ends in a full flush: byte-aligned, and inflating without what came before, so
    // one part of zeros can be repeated as often as wanted.
    auto part = [](const std::vector<uint8_t>& in, bool withHeader) {
        // deflate is called only once, so the buffer must hold the worst case plus the flush
        // marker.
        std::vector<uint8_t> out(deflateBound(nullptr, static_cast<uLong>(in.size())) + 64);
        z_stream z{};
        deflateInit(&z, 9);
        z.next_in = const_cast<uint8_t*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FULL_FLUSH);
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        // A zlib stream has one two-byte header, at its start; the repeated part must not bring
        // another.
        if (!withHeader) out.erase(out.begin(), out.begin() + 2);
        return out;
    };
    const std::vector<uint8_t> zeros(16 << 20, 0);
    std::vector<uint8_t> out = part(raw, true);
    const std::vector<uint8_t> zeroPart = part(zeros, false);
    uLong check = adler32(1, raw.data(), static_cast<uInt>(raw.size()));
    const uLong zeroCheck = adler32(1, zeros.data(), static_cast<uInt>(zeros.size()));
    // The 6 leaves room for the empty last block and the checksum. With 1000 bytes so far, a zero
    // part of 16000 and a limit of 40000, two parts go in and a third would pass the limit.
    while (out.size() + zeroPart.size() + 6 <= streamBytes) {
        out.insert(out.end(), zeroPart.begin(), zeroPart.end());
        // Joins two checksums from their values and the second part's length, so the zeros are
        // summed only once.
        check = adler32_combine(check, zeroCheck, static_cast<z_off_t>(zeros.size()));
    }
    out.insert(out.end(), {0x03, 0x00}); // the last block: fixed codes, empty
    BigEndian(out, static_cast<uint32_t>(check));
    return out;
}

// Puts emptyBlocks blocks that inflate to nothing ahead of raw, so a decoder has to work through
// them before it gets its first byte. raw itself follows uncompressed.
std::vector<uint8_t> ZlibFloodThenStored(const std::vector<uint8_t>& raw, uint64_t emptyBlocks) {
    std::vector<uint8_t> out = {0x78, 0x01};
    uint32_t bits = 0;
    int count = 0;
    // Fewer than 8 bits stay pending after each call. One empty block is 10 bits: it emits the
    // byte 02 and leaves two zero bits for the next.
    auto put = [&](uint32_t value, int n) { // least significant bit first, as deflate packs
        bits |= value << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    for (uint64_t i = 0; i < emptyBlocks; i++) {
        put(0, 1); // not the last block
        put(1, 2); // fixed codes
        put(0, 7); // end of block (code 256: seven zero bits)
    }
    size_t at = 0;
    // Runs at least once, so an empty raw still gets the last block that ends the stream.
    do {
        // A stored block's length has 16 bits: 70000 bytes become blocks of 65535 and 4465, and
        // only the second is marked last.
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        put(at + n == raw.size() ? 1 : 0, 1);
        put(0, 2); // stored
        // The length of a stored block starts on a byte boundary, so the pending bits are filled
        // up with zeros.
        if (count > 0) put(0, 8 - count);
        // The length, low byte first, and then its complement: 300 is written as 2C 01 D3 FE.
        out.insert(out.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                               static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // The checksum covers inflated data, to which the empty blocks add nothing.
    BigEndian(out, static_cast<uint32_t>(adler32(1, raw.data(), static_cast<uInt>(raw.size()))));
    return out;
}

// Like ZlibFloodThenStored, but raw follows in compressed form.
std::vector<uint8_t> ZlibFloodThenDeflated(const std::vector<uint8_t>& raw, uint64_t emptyBlocks) {
    std::vector<uint8_t> out = {0x78, 0x01};
    // Four empty fixed-code blocks take five bytes: 00000 01000 00000 01000... least bit first.
    const uint8_t four[5] = {0x02, 0x08, 0x20, 0x80, 0x00};
    // Rounds up to whole groups of four: 5 blocks asked for become 8. Four blocks of 10 bits fill
    // exactly five bytes, so the next part can be appended on a byte boundary.
    for (uint64_t i = 0; i < (emptyBlocks + 3) / 4; i++)
        out.insert(out.end(), four, four + 5);
    z_stream z{};
    // The negative window size asks for raw deflate data without header or checksum, since both
    // are written by hand here.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::vector<uint8_t> buffer(deflateBound(&z, static_cast<uLong>(raw.size())) + 64);
    z.next_in = const_cast<uint8_t*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    deflate(&z, Z_FINISH);
    out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    deflateEnd(&z);
    BigEndian(out, static_cast<uint32_t>(adler32(1, raw.data(), static_cast<uInt>(raw.size()))));
    return out;
}

// Joins the parts in the order PNG requires: the palette before the transparency, and both before
// the image data. The zlib bytes are taken as they are, so they may disagree with the header.
// chunkBytes must be above zero, or the loop over the data does not advance.
std::vector<uint8_t> PngFile(const PngForm& form, const std::vector<uint8_t>& zlib,
                             const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra,
                             size_t chunkBytes) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    BigEndian(header, static_cast<uint32_t>(form.w));
    BigEndian(header, static_cast<uint32_t>(form.h));
    header.insert(header.end(),
                  {form.depth, form.colorType, 0, 0, static_cast<uint8_t>(form.interlaced ? 1 : 0)});
    Chunk(out, "IHDR", header.data(), header.size());
    if (!form.palette.empty()) Chunk(out, "PLTE", form.palette.data(), form.palette.size());
    if (!form.transparency.empty()) Chunk(out, "tRNS", form.transparency.data(), form.transparency.size());
    for (const auto& [type, data] : extra)
        Chunk(out, type.c_str(), data.data(), data.size());
    // 25 bytes with a chunkBytes of 10 become chunks of 10, 10 and 5; an empty stream gives no
    // IDAT.
    for (size_t at = 0; at < zlib.size(); at += chunkBytes)
        Chunk(out, "IDAT", zlib.data() + at, std::min(chunkBytes, zlib.size() - at));
    Chunk(out, "IEND", nullptr, 0);
    return out;
}

// Makes the data of a zTXt chunk: the keyword, its closing zero, the method byte 0 for deflate,
// and the compressed text. It can be passed to PngFile as an extra chunk.
std::vector<uint8_t> ZtxtOfLetters(size_t bytes) {
    std::vector<uint8_t> data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    const std::vector<uint8_t> text = ZlibDeflate(std::vector<uint8_t>(bytes, 'x'));
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

// Adds `times` copies of the last scan, from its marker up to the end of the image. The input must
// end in the end-of-image marker, because its last two bytes are dropped unread and written anew.
// With 1000 bytes, the last scan at 900 and 10 copies, 998 + 10 * 98 + 2 gives 1980 bytes.
std::vector<uint8_t> RepeatLastScan(const std::vector<uint8_t>& jpeg, size_t times) {
    size_t last = std::string::npos;
    for (size_t at = 2; at + 1 < jpeg.size(); at++)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) last = at;
    if (last == std::string::npos || jpeg.size() < last + 2) return jpeg;
    const size_t end = jpeg.size() - 2; // the end-of-image marker
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    out.reserve(jpeg.size() + (end - last) * times);
    for (size_t i = 0; i < times; i++)
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(last),
                   jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// Counts start-of-scan markers: a baseline picture from FlatJpeg gives 1, a colour one written
// with ScanPerColour gives 3.
int JpegScans(const std::vector<uint8_t>& jpeg) {
    int scans = 0;
    for (size_t at = 2; at + 1 < jpeg.size(); at++)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) scans++;
    return scans;
}

bool WritePictureFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // A short write is remembered and not returned at once, so the file is closed in either case.
    // The result of fclose counts too, because buffered bytes may fail only then. After a failure
    // the partial file stays on disk.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

} // namespace vsm::tools
