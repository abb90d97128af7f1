// JPEG decoding: the pixels are what libjpeg-turbo itself decodes, at the
// picture's own size, upright in the bottom-up surface; damaged and oversized
// files are refused or decoded as far as they go, never a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

// clang-format off
#include <jpeglib.h>  // after <cstdio>: it needs FILE declared
// clang-format on

#include "graphics/decoders.h"
#include "support/picture_writer.h"

namespace vrt {
namespace {

using Bytes = std::vector<uint8_t>;
using test::EncodeJpeg;

// A test picture: smooth gradients with noise, `components` bytes a pixel
// (RGB or grey), rows top-down.
Bytes TestPicture(int width, int height, int components, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes px(static_cast<size_t>(width) * height * components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        const int base = (x * 255 / width + y * 128 / height + 60 * c) % 256;
        px[(size_t(y) * width + x) * components + c] = static_cast<uint8_t>(base ^ (rng() & 15));
      }
    }
  }
  return px;
}

// libjpeg-turbo's own decoding as RGB, rows top-down.
Bytes LibraryDecode(const Bytes& jpeg, int& width, int& height) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  Bytes px(size_t(width) * height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = px.data() + size_t(cinfo.output_scanline) * width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return px;
}

// The surface as RGB, rows top-down.
Bytes SurfaceRgb(const Surface& s) {
  Bytes out;
  for (int y = 0; y < s.Height(); ++y) {
    const uint8_t* row = s.Row(y);
    for (int x = 0; x < s.Width(); ++x)
      out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
  return out;
}

TEST(Jpeg, PixelsAreWhatTheLibraryDecodes) {
  struct Case {
    const char* what;
    int width, height, components;
    bool progressive;
  };
  const Case cases[] = {
      {"colour, odd size", 37, 21, 3, false},
      {"grey", 16, 9, 1, false},
      {"progressive", 50, 33, 3, true},
      {"one pixel", 1, 1, 3, false},
  };
  for (const Case& c : cases) {
    const Bytes jpeg = EncodeJpeg(TestPicture(c.width, c.height, c.components, 5), c.width,
                                  c.height, c.components, c.progressive);
    int w = 0, h = 0;
    const Bytes expected = LibraryDecode(jpeg, w, h);
    Surface s;
    ASSERT_TRUE(DecodeJpeg(jpeg, s)) << c.what;
    EXPECT_EQ(s.Width(), c.width) << c.what;
    EXPECT_EQ(s.Height(), c.height) << c.what;
    EXPECT_EQ(s.BitCount(), 24) << c.what;
    EXPECT_EQ(SurfaceRgb(s), expected) << c.what;
  }
}

TEST(Jpeg, TopRowIsTheSurfacesLastRow) {
  // Top half white, bottom half black.
  Bytes px(16 * 16 * 3, 0);
  std::fill(px.begin(), px.begin() + 16 * 8 * 3, 255);
  Surface s;
  ASSERT_TRUE(DecodeJpeg(EncodeJpeg(px, 16, 16, 3, false), s));
  const uint8_t* lastInMemory = s.pixels.data() + s.Stride() * 15;
  EXPECT_GT(lastInMemory[0], 240);
  EXPECT_LT(s.pixels[0], 15);
}

TEST(Jpeg, NotAJpegIsRefused) {
  const Bytes cases[] = {{}, {0xFF, 0xD8}, {'B', 'M', 1, 2, 3}, Bytes(100, 0xFF)};
  for (const Bytes& bytes : cases) {
    Surface s;
    EXPECT_FALSE(DecodeJpeg(bytes, s)) << bytes.size();
    EXPECT_FALSE(s.loaded);
  }
}

TEST(Jpeg, ATruncatedFileStillGivesThePicture) {
  const Bytes whole = EncodeJpeg(TestPicture(64, 64, 3, 9), 64, 64, 3, false);
  for (size_t keep : {whole.size() / 2, whole.size() - 2}) {
    Surface s;
    ASSERT_TRUE(DecodeJpeg(Bytes(whole.begin(), whole.begin() + keep), s)) << keep;
    EXPECT_EQ(s.Width(), 64);
    EXPECT_EQ(s.Height(), 64);
  }
  // Cut inside the headers: nothing to decode.
  Surface s;
  EXPECT_FALSE(DecodeJpeg(Bytes(whole.begin(), whole.begin() + 100), s));
}

TEST(Jpeg, AHeaderClaimingAHugePictureIsRefusedWithoutDecoding) {
  Bytes jpeg = EncodeJpeg(TestPicture(8, 8, 3, 1), 8, 8, 3, false);
  // Patch the frame header's height and width (SOF0: FF C0, length, precision).
  for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = 0xEA, jpeg[i + 6] = 0x60;  // 60,000
      jpeg[i + 7] = 0xEA, jpeg[i + 8] = 0x60;
      break;
    }
  }
  Surface s;
  EXPECT_FALSE(DecodeJpeg(jpeg, s));
  EXPECT_TRUE(s.pixels.empty());
}

}  // namespace
}  // namespace vrt
