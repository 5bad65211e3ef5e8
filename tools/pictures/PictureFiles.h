// PictureFiles: hand-made PNG and JPEG files for tests and benchmarks: pictures of one colour of
// any size, written a row at a time, and headers that declare more than their data holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vsm::tools {

// An 8-bit RGBA PNG of w x h pixels of one colour (0xAARRGGBB), compressed a row at a time, so
// that any size costs one row to write. With rows >= 0 only the header and that many rows are
// written and the file ends there, cut short (no end chunk).
std::vector<uint8_t> FlatPng(int w, int h, uint32_t argb, int rows = -1);

// A JPEG of w x h pixels of one colour (0xRRGGBB), baseline or progressive. Empty on failure.
std::vector<uint8_t> FlatJpeg(int w, int h, uint32_t rgb, bool progressive = false);

// Rewrites the size the JPEG's frame header declares, leaving its data as it was (so that the
// data no longer fills the picture). False when it has no frame header.
bool DeclareJpegSize(std::vector<uint8_t>& jpeg, int w, int h);

// The JPEG cut just before its first scan: the header alone, no picture data.
std::vector<uint8_t> JpegHeaderOnly(const std::vector<uint8_t>& jpeg);

// Writes the bytes to the path; false when it cannot.
bool WritePictureFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace vsm::tools
