// PictureFiles: hand-made PNG and JPEG files for tests and benchmarks: pictures of one colour of
// any size, written a row at a time, and headers that declare more than their data holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vsm::tools {

// An 8-bit RGBA PNG of w x h pixels of one colour (0xAARRGGBB), compressed a row at a time, so
// that any size costs one row to write. With rows >= 0 only the header and that many rows are
// written and the file ends there, cut short (no end chunk).
std::vector<uint8_t> FlatPng(int w, int h, uint32_t argb, int rows = -1);

// A JPEG of w x h pixels of one colour (0xRRGGBB), baseline or progressive. Empty on failure.
std::vector<uint8_t> FlatJpeg(int w, int h, uint32_t rgb, bool progressive = false);
// Forms of JPEG few encoders write, which a decoder still meets: the data arithmetic-coded rather
// than Huffman-coded, or (not progressive) in sequential scans of one colour each.
enum class JpegRareForm { None, Arithmetic, ScanPerColour };
// A JPEG of w x h pixels of noise (the hardest for the decoder, every coefficient in use).
std::vector<uint8_t> NoiseJpeg(int w, int h, bool progressive = false,
                               JpegRareForm rare = JpegRareForm::None);
// A JPEG of w x h pixels, each (x, y) -> 0xRRGGBB.
std::vector<uint8_t> JpegOf(int w, int h, const std::function<uint32_t(int x, int y)>& rgb, bool progressive,
                            JpegRareForm rare = JpegRareForm::None);
// How a four-channel JPEG is stored, as print workflows write them: plain CMYK or YCCK (which
// needs the Adobe segment to be told from CMYK), baseline or progressive, with or without the
// Adobe segment, which tells a reader the stored values are inverted (255 for no ink).
struct CmykStore {
    bool progressive = false, adobeMarker = true, ycck = false;
    int quality = 90; // at 100 every quantizer is 1: a flat block of 8 x 8 of plain CMYK comes back exact
};
// A JPEG of w x h pixels, each (x, y) -> 0xCCMMYYKK, stored as given: a caller writing as Adobe's
// programs do gives the inks inverted. Empty on failure.
std::vector<uint8_t> CmykJpegOf(int w, int h, const std::function<uint32_t(int x, int y)>& cmyk,
                                const CmykStore& store);

// Rewrites the size the JPEG's frame header declares, leaving its data as it was (so that the
// data no longer fills the picture). False when it has no frame header.
bool DeclareJpegSize(std::vector<uint8_t>& jpeg, int w, int h);

// The JPEG cut just before its first scan: the header alone, no picture data.
std::vector<uint8_t> JpegHeaderOnly(const std::vector<uint8_t>& jpeg);
// The JPEG cut just before its scan `scan`, counting from 0 (0 leaves the header alone); the whole
// file when it has no such scan.
std::vector<uint8_t> JpegCutBeforeScan(const std::vector<uint8_t>& jpeg, int scan);
// Rewrites the frame header's marker (0xC0 to 0xCF, which says the kind of frame: 0xC1 extended,
// 0xC3 lossless, and so on) and its sample precision, leaving the rest as it was. False when it has no
// frame header.
bool SetJpegFrame(std::vector<uint8_t>& jpeg, uint8_t marker, uint8_t precision);

// The stored form of a PNG: its header's fields, and its palette and transparency chunks when not
// empty. Depths below 8 are packed as PNG packs them.
struct PngForm {
    int w = 0, h = 0;
    uint8_t depth = 8, colorType = 6; // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    bool interlaced = false;
    std::vector<uint8_t> palette, transparency;
};
// A sample of a pixel: (x, y, channel) -> value at the form's depth.
using PngSample = std::function<uint16_t(int x, int y, int channel)>;

// The rows as PNG stores them before compression, each led by filter 0; every pass's rows in turn
// when interlaced.
std::vector<uint8_t> PngRawRows(const PngForm& form, const PngSample& sample);
// The rows compressed by zlib, the stream then going on with `zerosAfter` zero bytes that no row
// needs before it ends. With `rowsEnd`, the rows are flushed to a byte boundary, whose offset in
// the stream it is given.
std::vector<uint8_t> ZlibDeflate(const std::vector<uint8_t>& raw, uint64_t zerosAfter = 0,
                                 size_t* rowsEnd = nullptr);
// A zlib stream of the rows and then zeros, as many as fit in about `streamBytes` of stream at
// about a thousand to one: what no row needs, inflating for as long as it is let.
std::vector<uint8_t> ZlibRowsThenZeros(const std::vector<uint8_t>& raw, size_t streamBytes);
// A zlib stream of `emptyBlocks` empty fixed-code blocks (ten bits each, inflating to nothing),
// then the raw bytes in stored blocks.
std::vector<uint8_t> ZlibFloodThenStored(const std::vector<uint8_t>& raw, uint64_t emptyBlocks);
// A zlib stream of `emptyBlocks` (rounded up to four) empty fixed-code blocks, then the raw bytes
// compressed.
std::vector<uint8_t> ZlibFloodThenDeflated(const std::vector<uint8_t>& raw, uint64_t emptyBlocks);
// A PNG file: its header and palette chunks, the `extra` chunks (type, data), the zlib stream in
// IDAT chunks of at most `chunkBytes`, and its end chunk.
std::vector<uint8_t> PngFile(const PngForm& form, const std::vector<uint8_t>& zlib,
                             const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra = {},
                             size_t chunkBytes = 65536);
// The data of a zTXt chunk whose text is `bytes` letters.
std::vector<uint8_t> ZtxtOfLetters(size_t bytes);

// The JPEG with its last scan repeated `times` more times before its end.
std::vector<uint8_t> RepeatLastScan(const std::vector<uint8_t>& jpeg, size_t times);
// The number of scans (SOS markers) a JPEG holds.
int JpegScans(const std::vector<uint8_t>& jpeg);

// Writes the bytes to the path; false when it cannot.
bool WritePictureFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace vsm::tools
