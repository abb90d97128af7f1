// libjpeg reports fatal errors through a callback that must not return: it
// jumps back to DecodeBgr with longjmp. Between the setjmp and any jump out
// of the library only plain data lives in DecodeBgr's frame, and the
// decompressor is destroyed by a guard declared before the setjmp, so an
// exception from `prepare` cleans up too.
#include "platform/jpeg.h"

#include <csetjmp>
#include <cstdio>

// clang-format off
#include <jpeglib.h>  // after <cstdio>: it needs FILE declared
// clang-format on

namespace vrt::jpeg {
namespace {

constexpr int kMaxScans = 500;
// Progressive pictures keep their coefficients in memory; the engine's own
// size limit keeps that below this.
constexpr long kMaxLibraryMemory = 512L << 20;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (a damaged or short stream) are not printed: the picture is
// decoded as far as the library can.
void OutputMessage(j_common_ptr) {}

void CheckScans(j_common_ptr cinfo) {
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    ErrorExit(cinfo);
  }
}

struct DecompressGuard {
  jpeg_decompress_struct* cinfo;
  ~DecompressGuard() { jpeg_destroy_decompress(cinfo); }
};

}  // namespace

bool DecodeBgr(std::span<const uint8_t> bytes,
               const std::function<RowTarget(int width, int height)>& prepare) {
  if (bytes.empty()) return false;
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  jpeg_progress_mgr progress{};
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.output_message = OutputMessage;
  jpeg_create_decompress(&cinfo);
  DecompressGuard guard{&cinfo};
  if (setjmp(errors.jump)) return false;

  progress.progress_monitor = CheckScans;
  cinfo.progress = &progress;
  cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGR;
  const RowTarget target =
      prepare(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
  if (target.top == nullptr) return false;
  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = target.top + target.step * static_cast<ptrdiff_t>(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace vrt::jpeg
