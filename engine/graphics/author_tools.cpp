// The author's image tools: placeholder pictures, cutting and joining
// bitmaps, alpha pictures from renderings over black and white, a colour
// analysis, a font sheet, the panorama warp and the picture converter. They
// write their files without asking, each one whole (a temporary file
// renamed over the target).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "graphics/compose.h"
#include "graphics/decoders.h"
#include "graphics/drawing.h"
#include "graphics/graphics.h"
#include "graphics/image_load.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "platform/encoding.h"
#include "platform/fonts.h"
#include "resources/archives.h"
#include "script/readers.h"

namespace vrt {
namespace {

using Bgr = std::array<uint8_t, 3>;

// The pixel (x, y) (from the top) of a 24-bit or 8-bit palette picture;
// other depths read black.
Bgr PixelAt(const Surface& s, int x, int y) {
  // Row(y) gives the start of row y. A 24-bit row holds three bytes per pixel, and an 8-bit row
  // holds one palette index per pixel.
  const uint8_t* row = s.Row(y);
  if (s.BitCount() == 24) return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  // Palette index i needs 4 x (i + 1) palette bytes, so index 5 needs 24. A palette too short for
  // the index reads black rather than past its end.
  if (s.BitCount() == 8 && s.palette.size() >= 4u * (row[x] + 1u)) {
    const uint8_t* p = s.palette.data() + 4 * row[x];
    return {p[0], p[1], p[2]};
  }
  return {0, 0, 0};
}

// Nothing is checked here: (x, y) must lie inside a 24-bit surface, because three bytes are
// written at 3 x x of the row.
void SetPixel(Surface& s, int x, int y, const Bgr& c) {
  std::memcpy(s.Row(y) + 3 * x, c.data(), 3);
}

// Sizes below 1 become 1, so a zero or negative width or height still gives a 1-pixel 24-bit
// picture; a creation failure goes to Fail.
Surface NewPicture(Engine& e, int w, int h) {
  Surface s;
  if (!CreateSurface(s, std::max(w, 1), std::max(h, 1), 24))
    Fail(e, "エラー", "画像を作成できません。");
  return s;
}

// Copies w x h pixels from (sx, sy) of `from` to (dx, dy) of `to`.
void CopyArea(const Surface& from, int sx, int sy, Surface& to, int dx, int dy, int w, int h) {
  // Neither rectangle is clipped here, so callers pass a size that fits both pictures. A source of
  // any depth other than 24 or 8 bits copies as black.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(to, dx + x, dy + y, PixelAt(from, sx + x, sy + y));
}

// An input picture through the image loader, which reports a missing file
// (nothing when noloaderror keeps it quiet: the tool then does nothing).
std::optional<SpriteImage> LoadInput(Engine& e, std::string_view name) {
  SpriteImage record;
  // The loader fills the record in place; Loaded() tells whether it produced a picture.
  LoadImageJpegMode(e, record, name);
  if (!record.Loaded()) return std::nullopt;
  return record;
}

void WriteOut(Engine& e, std::string_view sjisName, std::string_view bytes) {
  const std::string path = e.files.PathForWrite(sjisName);
  // The file is written whole or reported with its Shift-JIS name. The file table is invalidated
  // afterwards because the write changed what lies on disk.
  if (!WriteFileAtomic(path, bytes)) Fail(e, "エラー", "ファイル%sに書き込めません。", {sjisName});
  e.files.Invalidate();
}

void WriteBmp(Engine& e, std::string_view sjisName, const Surface& s) {
  const std::vector<uint8_t> bytes = EncodeBmp(s);
  WriteOut(e, sjisName,
           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void MakeFolder(Engine& e, std::string_view sjisName) {
  std::error_code ec;
  // The error code is discarded: an existing folder, or one that cannot be made, stops nothing
  // here, and a failed folder shows up only when the write into it fails.
  std::filesystem::create_directories(e.files.PathForWrite(sjisName), ec);
  e.files.Invalidate();
}

// Draws the Shift-JIS text into the coverage canvas from (x, y), one
// character after the other.
void DrawText(Engine& e, const GlyphFont& font, std::string_view text, CoverageCanvas canvas, int x,
              int y) {
  for (size_t i = 0; i < text.size();) {
    // A lead byte with a byte after it forms one two-byte character; a lead byte at the very end
    // is drawn alone. Draw returns the advance, which moves x.
    const size_t n = IsSjisLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    x += e.fonts.Draw(font, text.substr(i, n), canvas, x, y);
    i += n;
  }
}

}  // namespace

// ---- createdummy --------------------------------------------------------------

Surface DummyPicture(Engine& e, std::string_view sjisName) {
  constexpr int kW = 640, kH = 480;
  std::vector<uint8_t> coverage(static_cast<size_t>(kW) * kH, 0);
  const GlyphFont font{Utf8ToSjis("ＭＳ ゴシック"), 100, 50, true, false};
  // Coverage starts at 0, and the glyphs raise it where the text covers.
  DrawText(e, font, sjisName, CoverageCanvas{coverage, kW, kH}, 0, 180);
  Surface s = NewPicture(e, kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Coverage is inverted: 0 gives white (255) and full coverage gives black, so the name
      // appears in black on white.
      const uint8_t v = static_cast<uint8_t>(255 - coverage[static_cast<size_t>(y) * kW + x]);
      SetPixel(s, x, y, {v, v, v});
    }
  return s;
}

// ---- bw2a ---------------------------------------------------------------------

Surface AlphaFromRenderings(const Surface& black, const Surface* white, bool trim) {
  // Without a white rendering, the white picture is taken as pure white (255, 255, 255). With both
  // renderings, only the area they share is used.
  const int w = white != nullptr ? std::min(black.Width(), white->Width()) : black.Width();
  const int h = white != nullptr ? std::min(black.Height(), white->Height()) : black.Height();
  std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Bgr b = PixelAt(black, x, y);
      const Bgr wh = white != nullptr ? PixelAt(*white, x, y) : Bgr{255, 255, 255};
      // Example: (10, 20, 30) over black and (200, 210, 220) over white give 630 - 60 = 570, and
      // 570 / 3 = 190. Equal pixels give 0, and a white pixel over white that is black over black
      // gives 255.
      const int diff = (wh[0] + wh[1] + wh[2]) - (b[0] + b[1] + b[2]);
      mask[static_cast<size_t>(y) * w + x] =
          b == wh ? 0 : static_cast<uint8_t>(std::clamp(diff / 3, 0, 255));
    }
  // A column counts as clear only when every row of it has mask 255.
  auto clearColumn = [&](int x) {
    for (int y = 0; y < h; ++y)
      if (mask[static_cast<size_t>(y) * w + x] != 255) return false;
    return true;
  };
  int cut = 0, top = 0;
  if (trim) {
    while (cut < w / 2 && clearColumn(cut) && clearColumn(w - 1 - cut)) ++cut;
    auto clearRow = [&](int y) {
      for (int x = cut; x < w - cut; ++x)
        if (mask[static_cast<size_t>(y) * w + x] != 255) return false;
      return true;
    };
    while (top < h && clearRow(top)) ++top;
  }
  // Example: a 100-wide rendering with 10 clear columns on each side gives ow = 80 and an output
  // 160 wide. The colours from the black rendering fill the left half, and the mask fills the
  // right half as grey.
  const int ow = w - 2 * cut, oh = h - top;
  Surface out;
  // When trimming leaves nothing, or the picture cannot be made, an unloaded surface is returned;
  // WriteAlpha then writes nothing.
  if (ow <= 0 || oh <= 0 || !CreateSurface(out, 2 * ow, oh, 24)) return out;
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      SetPixel(out, x, y, PixelAt(black, x + cut, y + top));
      const uint8_t m = mask[static_cast<size_t>(y + top) * w + x + cut];
      SetPixel(out, ow + x, y, {m, m, m});
    }
  return out;
}

// ---- grptest ------------------------------------------------------------------

std::string DifferenceReport(std::string_view sjisName, const Surface& s) {
  // One counter for each difference from -255 to 255, at index d + 255.
  std::array<int64_t, 511> counts{};
  // Only the first 640 x 480 pixels are analysed. A picture 1 pixel wide has no neighbouring
  // pairs, so its report holds only the title.
  const int w = std::min(s.Width(), 640), h = std::min(s.Height(), 480);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x + 1 < w; ++x) {
      const Bgr a = PixelAt(s, x, y), b = PixelAt(s, x + 1, y);
      // Each channel's difference is the right pixel minus the left one, so 0 - 255 lands in
      // bucket 0 and 255 - 0 in bucket 510.
      for (int c = 0; c < 3; ++c) ++counts[static_cast<size_t>(b[c] - a[c] + 255)];
    }
  std::string out = Format("\"%s\" 解析結果", {sjisName}) + "\r\n";
  for (int d = -255; d <= 255; ++d) {
    const int64_t n = counts[static_cast<size_t>(d + 255)];
    // Differences that never occur are left out; the lines end in CR LF.
    if (n != 0) out += std::to_string(d) + " = " + std::to_string(n) + "\r\n";
  }
  return out;
}

// ---- font2bmp -----------------------------------------------------------------

// The 57 characters of the font sheet, in order.
constexpr std::string_view kSheetCharacters =
    " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":";
static_assert(kSheetCharacters.size() == 57);

Surface FontSheet(Engine& e, std::string_view sjisFace, int w, int h) {
  const int count = static_cast<int>(kSheetCharacters.size());
  // Each character gets its own w-wide cell at i x w, so the sheet is 57 w by h.
  Surface s = NewPicture(e, count * w, h);
  std::vector<uint8_t> coverage(static_cast<size_t>(s.Width()) * s.Height(), 0);
  const CoverageCanvas canvas{coverage, s.Width(), s.Height()};
  const GlyphFont font{std::string(sjisFace), h, w, false, false};
  for (int i = 0; i < count; ++i)
    e.fonts.Draw(font, kSheetCharacters.substr(i, 1), canvas, i * w, 0);
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const uint8_t v = coverage[static_cast<size_t>(y) * s.Width() + x];
      // Coverage is written unchanged, giving white characters on black, the opposite of the dummy
      // picture.
      SetPixel(s, x, y, {v, v, v});
    }
  return s;
}

// ---- panoramatest -------------------------------------------------------------

void PanoramaWarp(Surface& s) {
  const int W = s.Width(), H = s.Height();
  std::vector<Bgr> column(static_cast<size_t>(H));
  for (int x = 0; x < W; ++x) {
    // At the middle column the cosine is 1 and shrink is 0, so that column is skipped. Example
    // with W = 640: column 0 gives cos(-1.57), about 0.0008, and shrink = 640 x 0.9992 / 24, which
    // truncates to 26.
    const double c = std::cos((x - W / 2) * 3.14 / W);
    const int shrink = std::abs(static_cast<int>(W * (1 - c) * 0.041666666666666664));
    const int n = H - 2 * shrink;
    if (shrink == 0 || n <= 0) continue;
    // The column is copied first because the rows are rewritten in place. Output rows near the top
    // read source rows below them, and rows near the bottom read rows above them.
    for (int y = 0; y < H; ++y) column[static_cast<size_t>(y)] = PixelAt(s, x, y);
    // Halftone: each row averages the source rows it covers.
    for (int y = 0; y < H; ++y) {
      // The middle n source rows are stretched over all H rows. With H = 480 and shrink 26, n =
      // 428: row 0 reads source row 26, and row 479 reads 26 + 427 = 453.
      const int from = shrink + static_cast<int>(int64_t{y} * n / H);
      const int to = std::max(from + 1, shrink + static_cast<int>(int64_t{y + 1} * n / H));
      std::array<int, 3> sum{};
      for (int k = from; k < to; ++k)
        for (int ch = 0; ch < 3; ++ch) sum[ch] += column[static_cast<size_t>(k)][ch];
      const int cnt = to - from;
      SetPixel(s, x, y,
               {static_cast<uint8_t>(sum[0] / cnt), static_cast<uint8_t>(sum[1] / cnt),
                static_cast<uint8_t>(sum[2] / cnt)});
    }
  }
}

Surface StretchAveraged(const Surface& src, int width, int height) {
  Surface out;
  CreateSurface(out, width, height, 24);
  const int sw = src.Width(), sh = src.Height();
  // A failed creation or an empty source returns out as it is, with no pixels written.
  if (!out.loaded || sw <= 0 || sh <= 0) return out;
  for (int y = 0; y < height; ++y) {
    // The products are formed in 64 bits so that y x sh cannot overflow int.
    const int y0 = static_cast<int>(int64_t{y} * sh / height);
    const int y1 = std::max(y0 + 1, static_cast<int>(int64_t{y + 1} * sh / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(int64_t{x} * sw / width);
      // When enlarging, the box shrinks to one source pixel (the max with x0 + 1). Example:
      // halving 640 to 320 makes x = 5 average source columns 10 and 11.
      const int x1 = std::max(x0 + 1, static_cast<int>(int64_t{x + 1} * sw / width));
      std::array<int64_t, 3> sum{};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const Bgr p = PixelAt(src, sx, sy);
          for (int ch = 0; ch < 3; ++ch) sum[ch] += p[ch];
        }
      // n is at least 1, because both box sides are at least 1.
      const int64_t n = int64_t{x1 - x0} * (y1 - y0);
      SetPixel(out, x, y,
               {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                static_cast<uint8_t>(sum[2] / n)});
    }
  }
  return out;
}

namespace {

std::string StringArgument(Engine& e) {
  return EvalString(e);
}

// createdummy "name"
void cmd_createdummy(Engine& e) {
  const std::string name = StringArgument(e);
  // The one argument is both the text drawn and the name of the file written.
  WriteBmp(e, name, DummyPicture(e, name));
}

// bmpcut "tag", columns, rows: "_<tag><column><row>.bmp" for every tile.
void cmd_bmpcut(Engine& e) {
  const std::string tag = StringArgument(e);
  ExpectComma(e);
  const int32_t columns = EvalNumber(e);
  ExpectComma(e);
  const int32_t rows = EvalNumber(e);
  const auto image = LoadInput(e, tag);
  if (!image || columns <= 0 || rows <= 0) return;
  // The tile width comes from the visible cell width, not the whole surface width, and leftover
  // pixels at the right and bottom are dropped. Example: 100 pixels in 3 columns gives tiles 33
  // wide.
  const int tw = image->VisibleCellWidth() / columns, th = image->surface.Height() / rows;
  if (tw <= 0 || th <= 0) return;
  for (int cx = 0; cx < columns; ++cx)
    for (int cy = 0; cy < rows; ++cy) {
      Surface tile = NewPicture(e, tw, th);
      CopyArea(image->surface, cx * tw, cy * th, tile, 0, 0, tw, th);
      // The tag is the input name as given, so "a.bmp" yields names such as "_a.bmp01.bmp".
      WriteBmp(e, "_" + tag + std::to_string(cx) + std::to_string(cy) + ".bmp", tile);
    }
}

// chainbmp "file.bmp": out.bmp becomes a copy, or gets the picture joined on
// its right.
void cmd_chainbmp(Engine& e) {
  const std::string name = StringArgument(e);
  const auto added = LoadInput(e, name);
  if (!added) return;
  const Surface& right = added->surface;
  // With no out.bmp yet, the first picture is copied into a new 24-bit picture, so an 8-bit input
  // is stored as 24-bit.
  if (!e.files.Resolve("out.bmp")) {
    Surface copy = NewPicture(e, right.Width(), right.Height());
    CopyArea(right, 0, 0, copy, 0, 0, right.Width(), right.Height());
    WriteBmp(e, "out.bmp", copy);
    return;
  }
  const auto out = LoadInput(e, "out.bmp");
  if (!out) return;
  const Surface& left = out->surface;
  // The joined height is the added picture's height. A taller out.bmp is cut at the bottom, and
  // the rows below a shorter one are not written from it.
  Surface joined = NewPicture(e, left.Width() + right.Width(), right.Height());
  CopyArea(left, 0, 0, joined, 0, 0, left.Width(), std::min(left.Height(), right.Height()));
  CopyArea(right, 0, 0, joined, left.Width(), 0, right.Width(), right.Height());
  WriteBmp(e, "out.bmp", joined);
}

void WriteAlpha(Engine& e, const Surface& picture, const std::string& outName) {
  if (!picture.loaded) return;  // nothing but transparent columns and rows
  // The folder is made first because every output name lies under out\.
  MakeFolder(e, "out");
  WriteBmp(e, outName, picture);
}

// bw2a "name": name_b.bmp and name_w.bmp to out\name.bmp, trimmed.
void cmd_bw2a(Engine& e) {
  const std::string name = StringArgument(e);
  const auto black = LoadInput(e, name + "_b.bmp");
  const auto white = LoadInput(e, name + "_w.bmp");
  // Both renderings are loaded before the check, so the loader reports each missing file.
  if (!black || !white) return;
  WriteAlpha(e, AlphaFromRenderings(black->surface, &white->surface, true),
             "out\\" + name + ".bmp");
}

// bw2a2 "name": name_b.bmp over plain white.
void cmd_bw2a2(Engine& e) {
  const std::string name = StringArgument(e);
  const auto black = LoadInput(e, name + "_b.bmp");
  if (!black) return;
  WriteAlpha(e, AlphaFromRenderings(black->surface, nullptr, true), "out\\" + name + ".bmp");
}

// bw2a3 "file": b\file and w\file to out\file, untrimmed.
void cmd_bw2a3(Engine& e) {
  const std::string name = StringArgument(e);
  const auto black = LoadInput(e, "b\\" + name);
  const auto white = LoadInput(e, "w\\" + name);
  if (!black || !white) return;
  WriteAlpha(e, AlphaFromRenderings(black->surface, &white->surface, false), "out\\" + name);
}

// grptest "file": shows the picture at (0, 0) and writes out.txt.
void cmd_grptest(Engine& e) {
  const std::string name = StringArgument(e);
  const auto image = LoadInput(e, name);
  if (!image) return;
  const Surface& picture = image->surface;
  // The screen copy is used right after this call, so the display images are set up first.
  EnsureDisplayImages(e);
  Surface& copy = e.graphics.screenCopy.surface;
  // The copy is limited to both sizes, because CopyArea does not clip.
  CopyArea(picture, 0, 0, copy, 0, 0, std::min(picture.Width(), copy.Width()),
           std::min(picture.Height(), copy.Height()));
  PaintWindow(e, PixelRect{0, 0, e.host.screenWidth - 1, e.host.screenHeight - 1});
  // The report covers the loaded picture itself, not the part shown on screen.
  WriteOut(e, "out.txt", DifferenceReport(name, picture));
}

// font2bmp "face", w, h: testfont.bmp
void cmd_font2bmp(Engine& e) {
  const std::string face = StringArgument(e);
  ExpectComma(e);
  const int32_t w = EvalNumber(e);
  ExpectComma(e);
  const int32_t h = EvalNumber(e);
  // Sizes outside 1..4096 do nothing, so the sheet is at most 57 x 4096 pixels wide.
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return;
  WriteBmp(e, "testfont.bmp", FontSheet(e, face, w, h));
}

void cmd_panoramatest(Engine& e) {
  EnsureDisplayImages(e);
  ComposeRect(e, nullptr);
  // The composed screen is warped in place and then shown over the whole screen.
  PanoramaWarp(e.graphics.composition.surface);
  ShowComposed(e, PixelRect{0, 0, e.host.screenWidth - 1, e.host.screenHeight - 1});
}

// convgif "file": the picture (JPEG, or BMP) into the background at (0, 0).
void cmd_convgif(Engine& e) {
  const std::string name = StringArgument(e);
  const auto path = e.files.Resolve(name);
  if (!path) Fail(e, "ロードエラー", "ファイル%sを開けません。", {name});
  // At most kMaxSurfaceBytes bytes are read.
  const auto bytes = ReadFileBytes(*path, 0, static_cast<uint64_t>(kMaxSurfaceBytes));
  Surface picture;
  // The same bytes are tried as JPEG first and then as BMP; failing both is reported.
  if (!bytes || !(DecodeJpeg(*bytes, picture) || DecodeBmp(*bytes, picture)))
    Fail(e, "エラー", "JPEGがロード出来ません。OLEが使えません");
  SpriteImage& bg = e.graphics.background;
  // A missing background, or one that is not 24-bit, is replaced by a screen-sized 24-bit picture,
  // since SetPixel writes three bytes per pixel.
  if (!bg.Loaded() || bg.surface.BitCount() != 24) {
    bg.Reset();
    bg.surface = NewPicture(e, e.host.screenWidth, e.host.screenHeight);
  }
  const int w = std::min(picture.Width(), bg.surface.Width());
  const int h = std::min(picture.Height(), bg.surface.Height());
  CopyArea(picture, 0, 0, bg.surface, 0, 0, w, h);
  // Only the copied area, given by its inclusive corners, is marked for redrawing.
  MarkDirty(e, 0, 0, w - 1, h - 1);
}

// Each row ties a script command name to its handler and to the Avail setting given for it.
constexpr CommandRow kRows[] = {
    {"createdummy", Avail::DefineOnly, cmd_createdummy},
    {"bmpcut", Avail::Both, cmd_bmpcut},
    {"chainbmp", Avail::Both, cmd_chainbmp},
    {"bw2a", Avail::Both, cmd_bw2a},
    {"bw2a2", Avail::Both, cmd_bw2a2},
    {"bw2a3", Avail::Both, cmd_bw2a3},
    {"grptest", Avail::Both, cmd_grptest},
    {"font2bmp", Avail::Both, cmd_font2bmp},
    {"panoramatest", Avail::RunOnly, cmd_panoramatest},
    {"convgif", Avail::Both, cmd_convgif},
};

}  // namespace

void AddAuthorToolCommands(CommandTable& table) {
  // All ten rows are registered in one call.
  table.Add(kRows);
}

}  // namespace vrt
