// Picture decoding of an 800 x 600 picture: SPB against memcpy of the
// picture's bytes; JPEG and PNG through the engine's route (the file read,
// decoded into a new surface; PNG through the dadoz library) against the
// same file decoded directly with libjpeg-turbo and libpng into a buffer of
// the same layout.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>  // after <cstdio>: it needs FILE declared
// clang-format on

#include "bench_support.h"
#include "core/engine.h"
#include "graphics/decoders.h"
#include "graphics/graphics.h"
#include "graphics/image_files.h"
#include "graphics/png_library.h"
#include "platform/platform.h"
#include "resources/archives.h"
#include "support/picture_writer.h"

namespace vrt {
namespace {
using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 800, kHeight = 600;

// Something like a game's background: broad gradients, a few flat shapes
// with hard edges, and a little noise.
Surface TestPicture() {
  Surface s;
  CreateSurface(s, kWidth, kHeight, 24);
  std::mt19937 rng(3);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = s.Row(y);
    for (int x = 0; x < kWidth; ++x) {
      const bool shape = ((x / 160) + (y / 120)) % 3 == 0 && (x % 160) > 20 && (y % 120) > 30;
      for (int c = 0; c < 3; ++c) {
        const int smooth = (x * (c + 1) / 5 + y * (3 - c) / 4) % 256;
        row[3 * x + c] = shape ? static_cast<uint8_t>(40 * c + 60)
                               : static_cast<uint8_t>(smooth + static_cast<int>(rng() % 6));
      }
    }
  }
  return s;
}

// The picture's rows top-down as RGB (with an alpha channel of soft edges
// when asked), as the library encoders take them.
Bytes RgbRows(const Surface& s, bool alpha) {
  const int channels = alpha ? 4 : 3;
  Bytes rows(static_cast<size_t>(kWidth) * kHeight * channels);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = s.Row(y) + 3 * x;
      uint8_t* q = &rows[(static_cast<size_t>(y) * kWidth + x) * channels];
      q[0] = p[2], q[1] = p[1], q[2] = p[0];
      if (alpha) q[3] = static_cast<uint8_t>(std::min(255, std::abs(x - kWidth / 2) + y / 4));
    }
  return rows;
}

Bytes EncodeJpegFile(const Surface& s) {
  return test::EncodeJpeg(RgbRows(s, false), kWidth, kHeight, 3, false);
}

Bytes EncodePngFile(const Surface& s, bool alpha) {
  test::PngSpec spec;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.colorType = alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
  spec.rows = RgbRows(s, alpha);
  return test::EncodePng(spec);
}

// A folder with the pictures, and an engine working there with the PNG
// library bound.
class Pictures {
 public:
  Pictures() {
    picture_ = TestPicture();
    spb_ = EncodeSpb(picture_);
    Write("picture.jpg", EncodeJpegFile(picture_));
    Write("picture.png", EncodePngFile(picture_, false));
    Write("alpha.png", EncodePngFile(picture_, true));
    dir_.Write("dadoz.dll", "");
    bench::InDir in(dir_.path());
    engine_ = std::make_unique<Engine>(*platform_);
    BindGraphicsLibraries(*engine_);
  }
  std::string Path(const std::string& file) const { return (dir_.path() / file).string(); }
  const Bytes& spb() const { return spb_; }
  size_t SurfaceBytes() const { return picture_.pixels.size(); }
  Engine& engine() { return *engine_; }

 private:
  void Write(const std::string& file, const Bytes& bytes) {
    dir_.Write(file, std::string(bytes.begin(), bytes.end()));
  }
  bench::TempGameDir dir_{"vrt-decoders-bench"};
  Surface picture_;
  Bytes spb_;
  std::unique_ptr<Platform> platform_ = MakeHeadlessPlatform({});
  std::unique_ptr<Engine> engine_;
};

Pictures& Files() {
  static Pictures pictures;
  return pictures;
}

// The whole file in one read, as the engine's route reads it.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(std::filesystem::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// --- SPB ---------------------------------------------------------------------

void BM_MemcpyPictureBytes(benchmark::State& state) {
  Bytes from(Files().SurfaceBytes(), 1), to(Files().SurfaceBytes());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_MemcpyPictureBytes);

void BM_SpbDecode(benchmark::State& state) {
  const Bytes& spb = Files().spb();
  for (auto _ : state) {
    Surface s;
    if (!DecodeSpb(spb, s)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(s.pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Files().SurfaceBytes()));
  state.counters["stream_bytes"] = static_cast<double>(spb.size());
}
BENCHMARK(BM_SpbDecode)->Unit(benchmark::kMillisecond);

// --- JPEG --------------------------------------------------------------------

// libjpeg-turbo straight from the file's bytes into bottom-up BGR rows.
void BM_JpegLibjpegDirect(benchmark::State& state) {
  const std::string path = Files().Path("picture.jpg");
  for (auto _ : state) {
    const Bytes bytes = ReadAll(path);
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const size_t stride = (cinfo.output_width * 3 + 3) / 4 * 4;
    Bytes pixels(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = pixels.data() + stride * (cinfo.output_height - 1 - cinfo.output_scanline);
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_JpegLibjpegDirect)->Unit(benchmark::kMillisecond);

void BM_JpegEngineRoute(benchmark::State& state) {
  const std::string path = Files().Path("picture.jpg");
  for (auto _ : state) {
    auto bytes = ReadFileBytes(path, 0, UINT64_MAX);
    Surface s;
    if (!bytes || !DecodeJpeg(*bytes, s)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(s.pixels.data());
  }
}
BENCHMARK(BM_JpegEngineRoute)->Unit(benchmark::kMillisecond);

// --- PNG ---------------------------------------------------------------------

// libpng reading the file with the library's transforms into bottom-up rows
// of BGR (or BGRA).
void PngDirect(benchmark::State& state, const std::string& path, bool alpha) {
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_bgr(png);
    if (!alpha) png_set_strip_alpha(png);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const size_t stride = (rowBytes + 3) / 4 * 4;
    Bytes pixels(stride * height);
    for (png_uint_32 y = 0; y < height; ++y)
      png_read_row(png, pixels.data() + stride * (height - 1 - y), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_PngLibpngDirect(benchmark::State& state) {
  PngDirect(state, Files().Path("picture.png"), false);
}
BENCHMARK(BM_PngLibpngDirect)->Unit(benchmark::kMillisecond);

void BM_PngEngineRoute(benchmark::State& state) {
  const std::string path = Files().Path("picture.png");
  for (auto _ : state) {
    Surface s;
    if (!LoadPng(Files().engine(), path, 0, false, 1, s)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(s.pixels.data());
  }
}
BENCHMARK(BM_PngEngineRoute)->Unit(benchmark::kMillisecond);

void BM_PngAlphaLibpngDirect(benchmark::State& state) {
  PngDirect(state, Files().Path("alpha.png"), true);
}
BENCHMARK(BM_PngAlphaLibpngDirect)->Unit(benchmark::kMillisecond);

// With the alpha flag: the image and mask halves, a surface twice as wide.
void BM_PngAlphaEngineRoute(benchmark::State& state) {
  const std::string path = Files().Path("alpha.png");
  for (auto _ : state) {
    Surface s;
    if (!LoadPng(Files().engine(), path, 0, true, 1, s)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(s.pixels.data());
  }
}
BENCHMARK(BM_PngAlphaEngineRoute)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrt
