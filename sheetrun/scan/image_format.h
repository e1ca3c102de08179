#pragma once
// The picture formats a scanned page may come in, told by the file's first
// bytes (not by its name): PNG, JPEG, TIFF (also BigTIFF) and BMP, what
// scanners write. OpenCV would read more (DICOM, JPEG 2000, OpenEXR,
// Radiance, ...), but a page is never handed to those decoders: a stray file
// in a scan folder that one of them claims can make it allocate gigabytes
// from a single length field.
#include <optional>
#include <string>
#include <string_view>

namespace sheetrun::scan {

enum class ScanImageFormat { kPng, kJpeg, kTiff, kBmp };

// The longest signature looked at.
inline constexpr std::size_t kImageSignatureBytes = 8;

// The format whose signature `firstBytes` starts with; nothing for any other.
std::optional<ScanImageFormat> ScanImageFormatOf(std::string_view firstBytes);

// The first kImageSignatureBytes bytes of the file at path (fewer for a
// shorter file); nothing when it cannot be read.
std::optional<std::string> ReadImageSignature(const std::string& path);

}  // namespace sheetrun::scan
