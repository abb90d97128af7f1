/*
 * Writes the fatal error box's caption and text to standard error, flushed at once.
 */
#include <cstdio>

#include "platform/platform.h"

namespace vrt {

void Platform::ShowErrorBox(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "vrt: error box: %s\n%s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

}  // namespace vrt
