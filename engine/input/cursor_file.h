// Windows cursor files (.cur): the directory of pictures, the hot spot and
// the bitmap pictures with their transparency mask, turned into one RGBA
// pointer picture. Bytes only: nothing here opens a file.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace vrt {

enum class CursorFileError : uint8_t {
  None,
  NotACursor,  // no cursor directory (or not one of type 2)
  Animated,    // an animated cursor (.ani, a RIFF "ACON" file)
  PngPicture,  // the chosen picture is stored as PNG, which is not read
  Damaged,     // the directory or the picture lies outside the file, or is malformed
};

// Pictures wider or taller than this are refused as damaged.
inline constexpr int kMaxCursorSide = 256;

struct CursorFileResult {
  CursorFileError error = CursorFileError::None;
  PointerImage image;  // when error is None
};

// Reads the picture closest to 32 x 32 (ties: the first listed): 1, 4
// and 8 bits with their palette, 24 bits, 32 bits with their alpha (the
// mask decides where every alpha byte is 0). Mask bit 1 makes a pixel
// transparent; a masked pixel with a colour (which inverts the screen under
// it) is drawn black.
CursorFileResult ReadCursorFile(std::span<const uint8_t> bytes);

}  // namespace vrt
