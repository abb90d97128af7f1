/*
 * Turns the bytes of a Windows cursor file into one top-down RGBA pointer picture with its hot
 * spot. ReadCursorFile turns away animated cursors and files without a type-2 directory, then
 * checks the directory against the file's size. It picks the entry whose side is closest to 32 and
 * turns away a picture stored as PNG. BitmapPicture::Read then checks the picture's header, works
 * out where the palette, colour rows and mask rows start, and fills the output through Pixel.
 * Last, the entry's hot spot is clamped into the picture.
 */
#include "input/cursor_file.h"

#include <cstdlib>
#include <cstring>

namespace vrt {
namespace {

// The directory header holds three 16-bit fields: 0, type 2 and the entry count; 16-byte entries
// follow it. A picture's info header is at least 40 bytes.
constexpr size_t kDirHeaderBytes = 6;
constexpr size_t kDirEntryBytes = 16;
constexpr size_t kInfoHeaderBytes = 40;
constexpr int kPreferredSide = 32;

// Little-endian reads. The caller must have checked that at + 1 (or at + 3) lies inside the span.
uint32_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at] | (b[at + 1] << 8));
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

struct DirEntry {
  int side = 0;  // the larger of width and height (0 in the file: 256)
  int hotX = 0, hotY = 0;
  uint32_t size = 0, offset = 0;
};

// An entry's bytes 2 and 3 are not read; the hot spot is at 4 and 6, the picture's size at 8 and
// its offset from the start of the file at 12.
DirEntry ReadEntry(std::span<const uint8_t> b, size_t at) {
  DirEntry d;
  const int w = b[at] == 0 ? 256 : b[at];
  const int h = b[at + 1] == 0 ? 256 : b[at + 1];
  d.side = w > h ? w : h;
  d.hotX = static_cast<int>(U16(b, at + 4));
  d.hotY = static_cast<int>(U16(b, at + 6));
  d.size = U32(b, at + 8);
  d.offset = U32(b, at + 12);
  return d;
}

// The entry to show: the side closest to the usual pointer size; the later
// entry wins only when it is strictly closer.
size_t ChooseEntry(std::span<const uint8_t> b, size_t count) {
  // Starting bestDistance far above any reachable distance means entry 0 always wins the first
  // comparison. For sides 16, 32 and 48 the distances are 16, 0 and 16, so index 1 is chosen. With
  // sides 24 and 40 (both 8 away), the first is kept.
  size_t best = 0;
  int bestDistance = 1 << 30;
  for (size_t i = 0; i < count; ++i) {
    const DirEntry d = ReadEntry(b, kDirHeaderBytes + i * kDirEntryBytes);
    const int distance = std::abs(d.side - kPreferredSide);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Rows are padded to whole 32-bit words: width 17 at 24 bits gives (408 + 31) / 32 = 13 words, so
// 52 bytes. Width 32 at 1 bit gives 4 bytes.
size_t Stride(int width, int bits) {
  return ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
}

// The colour index of pixel x in a row of 1, 4 or 8 bits.
uint32_t IndexAt(const uint8_t* row, int x, int bits) {
  // Pixels are packed from the high bit down. At 4 bits, x = 2 gives bit 8, byte 1 and shift 4
  // (the high nibble), while x = 3 gives shift 0 (the low nibble).
  const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bits);
  const uint8_t byte = row[bit / 8];
  const int shift = 8 - bits - static_cast<int>(bit % 8);
  return (byte >> shift) & ((1u << bits) - 1);
}

// Reads one uncompressed bitmap picture: an info header, an optional palette, the colour rows,
// then a 1-bit mask of the same height. Read must run before Pixel, because it sets every offset
// and size that Pixel uses.
class BitmapPicture {
 public:
  // Only the view is kept, so the bytes must outlive the object.
  BitmapPicture(std::span<const uint8_t> data) : d_(data) {}
  CursorFileError Read(PointerImage& out);

 private:
  void Pixel(int x, int y, uint8_t* rgba) const;

  std::span<const uint8_t> d_;
  int width_ = 0, height_ = 0, bits_ = 0;
  // Offsets into d_: the palette starts right after the header, the colour rows after the
  // palette's 4-byte entries, and the mask rows after the colour rows.
  size_t paletteAt_ = 0, paletteCount_ = 0, colourAt_ = 0, maskAt_ = 0;
  bool useAlpha_ = false;
};

CursorFileError BitmapPicture::Read(PointerImage& out) {
  if (d_.size() < kInfoHeaderBytes) return CursorFileError::Damaged;
  const uint32_t headerBytes = U32(d_, 0);
  const int32_t width = static_cast<int32_t>(U32(d_, 4));
  const int32_t doubleHeight = static_cast<int32_t>(U32(d_, 8));
  bits_ = static_cast<int>(U16(d_, 14));
  const uint32_t compression = U32(d_, 16);
  const uint32_t coloursUsed = U32(d_, 32);
  // The header's own size must fit inside the data, since the palette is placed right after it.
  // Any compression value other than 0 is refused.
  if (headerBytes < kInfoHeaderBytes || headerBytes > d_.size() || compression != 0)
    return CursorFileError::Damaged;
  // The stored height covers both the colour picture and the mask, so it must be even, and half of
  // it is the picture's height.
  if (width <= 0 || width > kMaxCursorSide || doubleHeight <= 0 || doubleHeight % 2 != 0 ||
      doubleHeight / 2 > kMaxCursorSide)
    return CursorFileError::Damaged;
  if (bits_ != 1 && bits_ != 4 && bits_ != 8 && bits_ != 24 && bits_ != 32)
    return CursorFileError::Damaged;
  width_ = width;
  height_ = doubleHeight / 2;
  paletteAt_ = headerBytes;
  if (bits_ <= 8) {
    const size_t full = size_t{1} << bits_;
    // Only pictures of 8 bits or fewer have a palette. Zero or a count above 2^bits means the full
    // table: 4 bits with coloursUsed 0 gives 16 entries, so colourAt_ = 40 + 64 = 104.
    paletteCount_ = coloursUsed == 0 || coloursUsed > full ? full : coloursUsed;
  }
  colourAt_ = paletteAt_ + 4 * paletteCount_;
  maskAt_ = colourAt_ + Stride(width_, bits_) * static_cast<size_t>(height_);
  // This one bound covers the palette, the colour rows and the mask, because each starts where the
  // one before it ends.
  if (maskAt_ + Stride(width_, 1) * static_cast<size_t>(height_) > d_.size())
    return CursorFileError::Damaged;
  // A 32-bit picture uses its alpha bytes only if at least one is nonzero. If every one is 0,
  // alpha stays 255 and the mask decides transparency.
  if (bits_ == 32) {
    for (int y = 0; y < height_ && !useAlpha_; ++y)
      for (int x = 0; x < width_ && !useAlpha_; ++x)
        useAlpha_ = d_[colourAt_ + Stride(width_, 32) * static_cast<size_t>(y) + 4 * x + 3] != 0;
  }
  out.width = width_;
  out.height = height_;
  out.rgba.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      Pixel(x, y, out.rgba.data() + (static_cast<size_t>(y) * width_ + x) * 4);
  return CursorFileError::None;
}

// Pixel (x, y) counted from the top; the file's rows run bottom-up.
void BitmapPicture::Pixel(int x, int y, uint8_t* rgba) const {
  // Row 0 of the output is the file's last row.
  const size_t fileRow = static_cast<size_t>(height_ - 1 - y);
  const uint8_t* row = d_.data() + colourAt_ + Stride(width_, bits_) * fileRow;
  uint8_t b = 0, g = 0, r = 0, a = 255;
  if (bits_ <= 8) {
    const uint32_t index = IndexAt(row, x, bits_);
    // An index beyond the palette leaves the pixel opaque black.
    if (index < paletteCount_) {
      const uint8_t* entry = d_.data() + paletteAt_ + 4 * index;
      b = entry[0];
      g = entry[1];
      r = entry[2];
    }
  } else {
    // 24 bits take 3 bytes per pixel and 32 bits take 4. For 24 bits, p[3] is never read, because
    // useAlpha_ stays false.
    const uint8_t* p = row + static_cast<size_t>(x) * (bits_ / 8);
    b = p[0];
    g = p[1];
    r = p[2];
    if (useAlpha_) a = p[3];
  }
  // The mask is read only when the alpha bytes are not in use.
  if (!useAlpha_) {
    const uint8_t* maskRow = d_.data() + maskAt_ + Stride(width_, 1) * fileRow;
    if (IndexAt(maskRow, x, 1) != 0) {
      // Masked: transparent, unless it has a colour (the screen would be
      // inverted there), which is shown black.
      const bool inverts = (r | g | b) != 0;
      r = g = b = 0;
      a = inverts ? 255 : 0;
    }
  }
  rgba[0] = r;
  rgba[1] = g;
  rgba[2] = b;
  rgba[3] = a;
}

}  // namespace

CursorFileResult ReadCursorFile(std::span<const uint8_t> bytes) {
  CursorFileResult result;
  // Checked before the directory, because a RIFF file cannot start with the 0 that a cursor
  // directory needs.
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
      std::memcmp(bytes.data() + 8, "ACON", 4) == 0) {
    result.error = CursorFileError::Animated;
    return result;
  }
  if (bytes.size() < kDirHeaderBytes || U16(bytes, 0) != 0 || U16(bytes, 2) != 2) {
    result.error = CursorFileError::NotACursor;
    return result;
  }
  const size_t count = U16(bytes, 4);
  // The whole directory must fit before ChooseEntry reads any entry.
  if (count == 0 || kDirHeaderBytes + count * kDirEntryBytes > bytes.size()) {
    result.error = CursorFileError::Damaged;
    return result;
  }
  const DirEntry entry =
      ReadEntry(bytes, kDirHeaderBytes + ChooseEntry(bytes, count) * kDirEntryBytes);
  // The test is written as a subtraction, so offset + size cannot wrap past the largest size_t.
  if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset) {
    result.error = CursorFileError::Damaged;
    return result;
  }
  const std::span<const uint8_t> data = bytes.subspan(entry.offset, entry.size);
  if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    result.error = CursorFileError::PngPicture;
    return result;
  }
  result.error = BitmapPicture(data).Read(result.image);
  if (result.error != CursorFileError::None) return result;
  // A hot spot outside the picture is moved to its nearest edge.
  result.image.hotX = entry.hotX < result.image.width ? entry.hotX : result.image.width - 1;
  result.image.hotY = entry.hotY < result.image.height ? entry.hotY : result.image.height - 1;
  return result;
}

}  // namespace vrt
