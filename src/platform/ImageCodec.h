// ImageCodec: PNG and JPEG decoding into pixmaps and PNG encoding, through libpng and libjpeg.
#pragma once

#include "Graphics.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vsm {

// The largest picture the game decodes, the same for its own pictures and for the players'
// (custom backgrounds and puzzle pictures), on both backends; its header says its size, so a
// larger one is refused before any of its pixels is made.
// - A side of at most 2048: a picture is drawn as one texture, and 2048 is what every OpenGL 2
//   renderer takes (the oldest ones stop there; the game asks for no more than GL 2.1). A fixed
//   side rather than the renderer's own limit, so that a picture loads or not alike on every
//   machine and on the headless backend. The game's own pictures are at most 1280 wide.
// - At most eight screens' worth of pixels (the game draws 800x600): 15.4 MB decoded, held once
//   more as a texture while it is drawn. That takes any picture a player is likely to bring, up
//   to 2048x1536 or 1920x1200, and keeps one picture well inside the game's memory (about
//   130 MB at the title); the game's own pictures are at most one screen.
// While it is shown, a player's picture holds less still: a level's background keeps only the
// screen it is drawn on (LoadImageClipped), a puzzle's picture is scaled to its grid on loading,
// and no picture holds a file much larger than its pixels (WorthHoldingAsFile).
constexpr int MAX_PICTURE_SIDE = 2048;
constexpr int64_t MAX_PICTURE_PIXELS = int64_t(8) * SCREEN_WIDTH * SCREEN_HEIGHT;

// Why a picture did not decode.
enum class PictureFault {
    None,
    NotPicture,     // neither a PNG nor a JPEG
    Damaged,        // cut short or broken
    TooLarge,       // its header declares more than the limits above
    OutOfMemory,    // an allocation failed while it was decoded
    TooMuchData,    // far more data than its pixels need (see MAX_JPEG_SCANS, PNG below)
    UnreadJpegKind, // a 12-bit, lossless or hierarchical JPEG, which libjpeg (built for 8 bits) refuses
};

// Within the limits above, a picture's data is bounded too, so that every picture the limits let
// through decodes in well under a second and holds little besides its pixels:
// - A JPEG of more scans than this is refused: libjpeg reads every scan of a progressive picture
//   before its first row, each one a pass over the whole picture, and takes a scan repeated any
//   number of times. Encoders write at most a few tens.
// - A PNG is decoded up to its last row and no further (nothing after the rows is inflated or
//   read); its compressed rows may take at most about a quarter more than the rows themselves
//   (what any encoder's stored or fixed-code blocks take at worst) plus a little for each row and
//   for the stream; its text, colour profile and other chunks the game does not draw are skipped,
//   never kept or inflated.
constexpr int MAX_JPEG_SCANS = 64;
// - A JPEG of more than one scan may take at most 4 bytes a pixel and 4 MB besides: a photograph
//   takes less than 2, and pure noise at the highest quality with no colour subsampling 4.1 (2.9
//   when progressive), which the 4 MB cover up to the largest picture; they also leave room for
//   metadata. Beyond that, its scans (each read in turn before the first row) may go through many
//   times what its pixels need.
constexpr size_t MaxMultiScanJpegBytes(int64_t width, int64_t height) {
    return static_cast<size_t>(width * height * 4 + (int64_t(4) << 20));
}

// A decoded picture, or why there is none and the size its header declares (0 x 0 when no
// header could be read).
struct DecodedPicture {
    PixmapPtr pixmap;
    PictureFault fault = PictureFault::None;
    int declaredWidth = 0, declaredHeight = 0;
};

// Decodes a PNG or JPEG by its signature. The header is read first: a picture larger than the
// limits is refused before any pixel buffer is made, and a failed allocation is the picture
// failing (OutOfMemory), never an exception.
DecodedPicture DecodePicture(const uint8_t* bytes, size_t size);
// The one line that tells why a picture named `name` was not loaded, starting "image not
// loaded: " and naming the size it declares; empty when it was.
std::string PictureFaultLine(const std::string& name, const DecodedPicture& decoded);
// Why a picture was not loaded, in a sentence a player is shown under the line that names the
// file (what PictureFaultLine says after the name); empty when it was.
std::string PictureFaultReason(const DecodedPicture& decoded);
// The last picture on this thread that was there but refused, and why: kept so that whoever tells
// a player that a file was not loaded can tell why (a photograph too large is shrunk, a damaged
// file replaced). ReadPictureFile forgets it first; a reason is empty when none is known.
struct PictureRefusal {
    std::string path, reason;
};
const PictureRefusal& LastPictureRefusal();
// Prints the line that tells why the picture named `name` was refused and keeps the reason as the
// last refusal.
void TellPictureRefused(const std::string& name, const std::string& line, const std::string& reason);
// Decodes as DecodePicture does and, when it fails, prints PictureFaultLine and keeps
// PictureFaultReason as the last refusal; null then.
PixmapPtr DecodeImage(const uint8_t* bytes, size_t size, const std::string& name);
// A picture file read whole and decoded: the one way every picture file, the game's own and the
// players', becomes pixels.
struct PictureFile {
    std::vector<uint8_t> bytes; // the file as read
    PixmapPtr pixmap;           // null when it was not loaded
};
// Reads the file (at most MAX_PICTURE_BYTES) and decodes it. A file that is there but cannot be
// loaded (refused by LoadFileBytes, no picture, damaged, larger than the limits, or memory ran
// out) is told in one printed line; a missing file is not: its caller knows whether that is a
// fault.
PictureFile ReadPictureFile(const std::string& path);
// Whether a picture file is worth holding in place of the pixels it decodes to: not when it is
// larger than them by more than a small picture's file (64 KB): a file may carry megabytes the
// picture does not need, up to MAX_PICTURE_BYTES, and would hold them as long as its image.
bool WorthHoldingAsFile(size_t fileBytes, int width, int height);
// Encodes the pixmap as an 8-bit RGBA PNG; empty on failure.
std::vector<uint8_t> EncodePNG(const TPixmap& pixmap);
// The pixels of a pixmap held as its file, decoded afresh into a plain pixmap; any other pixmap
// itself. Null for null. Throws std::bad_alloc when memory runs out, for the load or conversion
// that asked to catch as its picture failing.
PixmapPtr Decoded(const PixmapPtr& p);
// Turns a pixmap held as its file into a plain one, its pixels decoded for good; one that cannot be
// decoded for want of memory stays encoded (its pixels empty).
void DecodeForGood(TPixmap& p);

} // namespace vsm
