#include <png.h>

#include <cstring>

#include "platform/input_script.h"

namespace vrt {

bool WritePng(const std::string& path, const Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0) return false;
  size_t stride = static_cast<size_t>(frame.Stride());
  if (frame.pixels.size() < stride * static_cast<size_t>(frame.height)) return false;

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  // The frame's bytes are blue, green, red; libpng swaps them into an RGB
  // file. A negative row stride tells it the rows run bottom-up.
  image.format = PNG_FORMAT_BGR;
  int ok = png_image_write_to_file(&image, path.c_str(), 0, frame.pixels.data(),
                                   -static_cast<png_int_32>(stride), nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace vrt
