/*
 * Encodes test pictures into in-memory JPEG and PNG bytes with libjpeg and libpng. Both take the
 * caller's rows top-down and hand them to the library as scanlines or row pointers. JPEG output
 * goes to a buffer the library allocates, while PNG output is collected through a write callback.
 */
#include "support/picture_writer.h"

#include <cstdio>
#include <cstdlib>

// clang-format off
#include <jpeglib.h>  // after <cstdio>: it needs FILE declared
// clang-format on

namespace vrt::test {
namespace {

using Bytes = std::vector<uint8_t>;

// libpng's write callback: the io pointer is the output vector set in EncodePng, and each chunk of
// output is appended to it.
void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

Bytes EncodeJpeg(const Bytes& px, int width, int height, int components, bool progressive) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  // This is set before jpeg_set_defaults, which chooses its settings from the input colour space.
  cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row =
        const_cast<uint8_t*>(px.data()) + size_t(cinfo.next_scanline) * width * components;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes bytes(out, out + size);
  jpeg_destroy_compress(&cinfo);
  // jpeg_mem_dest allocated the buffer; its bytes are copied out first, and then it is freed.
  std::free(out);
  return bytes;
}

Bytes EncodePng(const PngSpec& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // No flush callback is given; output goes to `out` through AppendBytes.
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty())
    png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.transparency.empty()) {
    png_set_tRNS(png, info, s.transparency.data(), static_cast<int>(s.transparency.size()),
                 nullptr);
  }
  png_write_info(png, info);
  // Row length comes from the header just written; for example, 3 pixels of 8-bit RGB make 9
  // bytes, so `rows` must hold height times that.
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows;
  for (int y = 0; y < s.height; ++y)
    rows.push_back(const_cast<uint8_t*>(s.rows.data()) + rowBytes * y);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace vrt::test
