#include "graphics/text_image.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "core/engine.h"
#include "core/errors.h"
#include "graphics/glyphs.h"
#include "platform/encoding.h"

namespace vrt {
namespace {

// The export of a glyph library: fills width x height pixels of 4 bytes
// (coverage, red, green, blue), rows from the top.
using FontExport = void (*)(const char* glyph, uint8_t* pixels, int width, int height, int red,
                            int green, int blue, const char* face);

constexpr int32_t kTextImageCellDuration = 0xFFFFFF;

struct TextLayout {
  GlyphStyle style;  // face, glyph box W x H, bold
  int advance = 0;   // A: from one glyph to the next
  bool shadow = false;
  int type = kGlyphSmoothed;
  std::string text;  // Shift-JIS
};

TextLayout LayoutOf(const Engine& e, const TagTextImage& spec) {
  const StringImageFont& sp = e.graphics.stringFont;
  const TextWindow& window = e.text.window;
  TextLayout layout;
  if (spec.sized) {
    layout.style.width = spec.width;
    layout.style.height = spec.height;
    layout.advance = spec.width + spec.pitch;
  } else if (sp.set) {
    layout.style.width = sp.width;
    layout.style.height = sp.height;
    layout.advance = sp.stepX;
  } else {
    layout.style.width = window.fontWidth;
    layout.style.height = window.fontHeight;
    layout.advance = window.stepX;
  }
  layout.style.face = sp.set ? sp.face : e.text.currentFace;
  layout.style.bold = (sp.set ? sp.bold : window.bold) != 0;
  layout.shadow = (sp.set ? sp.shadow : window.shadow) != 0;
  layout.type = spec.typeGiven ? spec.type : e.text.mojiType;
  // A kind that does not exist draws as the usual smoothed text.
  if (layout.type < kGlyphSmoothed || layout.type > kGlyphLibrary) layout.type = kGlyphSmoothed;
  layout.text = spec.fromVariable ? e.script.vars.strVars[spec.variable] : spec.text;
  return layout;
}

// One cell of the picture: the text's width (half the advance a byte) and
// the glyph height, grown by the shadow and the outline.
void MeasureCell(const Engine& e, const TagTextImage& spec, const TextLayout& layout,
                 int64_t& width, int64_t& height) {
  const int w = layout.style.width;
  const int a = layout.advance;
  width = static_cast<int64_t>(layout.text.size()) * a / 2;
  if (a < w) width += w - a;
  height = layout.style.height;
  const GraphicsState& g = e.graphics;
  if (layout.shadow && g.shadeSet) {
    // Without sizes of its own a text image only grows by a shade distance
    // that is positive.
    const bool ownSizes = spec.sized || g.stringFont.set;
    if (ownSizes || g.shadeX > 0) width += g.shadeX;
    if (ownSizes || g.shadeY > 0) height += g.shadeY;
  } else if (layout.shadow) {
    width += 1;
  }
  if (layout.type == kGlyphOutlined) {
    width += 2;
    height += 2;
  }
}

// Where each glyph goes: the text walked two bytes at a time, a space or a
// tab stepped over alone without taking a place, up to a pair with a zero
// byte.
struct PlacedCell {
  int x = 0;
  std::string_view bytes;
};

std::vector<PlacedCell> PlaceCells(std::string_view text, int advance) {
  std::vector<PlacedCell> cells;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    if (text[i] == '\0' || i + 1 >= text.size() || text[i + 1] == '\0') break;
    const int64_t x = static_cast<int64_t>(cells.size()) * advance;
    cells.push_back(
        {static_cast<int>(std::clamp<int64_t>(x, INT_MIN / 2, INT_MAX / 2)), text.substr(i, 2)});
    i += 2;
  }
  return cells;
}

void FillWhite(Surface& s) {
  std::fill(s.pixels.begin(), s.pixels.end(), uint8_t{255});
}

// Draws the text in one colour in the types the engine draws itself. Each
// glyph is rasterised once and drawn for the mask and every colour.
class TextPainter {
 public:
  TextPainter(FontRasterizer& fonts, const TextLayout& layout, GlyphShadow shadow,
              std::vector<PlacedCell> cells)
      : layout_(layout), shadow_(shadow), cells_(std::move(cells)) {
    GlyphScratch scratch;
    for (const PlacedCell& cell : cells_) {
      if (layout.type == kGlyphSmoothed) {
        smoothed_.emplace_back();
        SmoothGlyph(fonts, layout.style, cell.bytes, scratch, smoothed_.back());
      } else {
        plain_.emplace_back();
        RasterizePlain(fonts, layout.style, cell.bytes, plain_.back());
      }
    }
  }

  void Draw(Surface& work, int32_t colour) const {
    for (size_t n = 0; n < cells_.size(); ++n) {
      const int x = cells_[n].x;
      switch (layout_.type) {
        case kGlyphSmoothed:
          BlendGlyph(work, x, 0, smoothed_[n], colour, shadow_);
          break;
        case kGlyphPlain:
          DrawPlainGlyph(work, x, 0, plain_[n], colour);
          break;
        case kGlyphOutlined:
          DrawOutlinedGlyph(work, 1 + x, 0, plain_[n], colour);
          break;
        default:
          break;
      }
    }
  }

 private:
  const TextLayout& layout_;
  GlyphShadow shadow_;
  std::vector<PlacedCell> cells_;
  std::vector<GlyphCoverage> smoothed_;
  std::vector<PlainGlyph> plain_;
};

GlyphShadow ShadowOf(const Engine& e, const TextLayout& layout) {
  if (!layout.shadow) return {};
  if (e.graphics.shadeSet) return {ShadowForm::Offset, e.graphics.shadeX, e.graphics.shadeY};
  return {ShadowForm::RightNeighbour, 0, 0};
}

// The Font export of the library named by dllfont.
FontExport LibraryFont(Engine& e) {
  const std::string& name = e.text.glyphLibrary;
  if (name.empty())
    Fail(e, "エラー", "文字タイプ3の画像には、dllfontでフォントライブラリを指定してください。");
  const std::optional<std::string> path = e.files.Resolve(LibraryCache::NativeName(name));
  void* proc = e.libraries.GetProc(path ? *path : SjisToUtf8(name), "Font");
  if (!proc) Fail(e, "エラー", "フォントライブラリ%sのFont関数を呼び出せません。", {name});
  return reinterpret_cast<FontExport>(proc);
}

// Type 3: for each glyph the library fills a buffer in the colour; its red,
// green and blue go to the colour image and 255 - coverage to the blue byte
// of the mask.
void DrawLibraryGlyphs(FontExport font, const TextLayout& layout,
                       const std::vector<PlacedCell>& cells, int32_t colour, Surface& image,
                       Surface& mask) {
  const int w = layout.style.width, h = layout.style.height;
  if (w <= 0 || h <= 0 || int64_t{w} * h * 4 > kMaxSurfaceBytes) return;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  for (const PlacedCell& cell : cells) {
    const std::array<char, 3> glyph{cell.bytes[0], cell.bytes[1], '\0'};
    std::fill(pixels.begin(), pixels.end(), uint8_t{0});
    font(glyph.data(), pixels.data(), w, h, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF,
         colour & 0xFF, layout.style.face.c_str());
    const int fromX = std::max(0, -cell.x), toX = std::min(w, image.Width() - cell.x);
    for (int y = 0; y < std::min(h, image.Height()); ++y) {
      const uint8_t* src = pixels.data() + static_cast<size_t>(y) * w * 4;
      uint8_t* dst = image.Row(y);
      uint8_t* maskRow = mask.Row(y);
      for (int px = fromX; px < toX; ++px) {
        const uint8_t* p = src + 4 * px;
        uint8_t* q = dst + 3 * static_cast<ptrdiff_t>(cell.x + px);
        q[0] = p[3];
        q[1] = p[2];
        q[2] = p[1];
        maskRow[3 * static_cast<ptrdiff_t>(cell.x + px)] = static_cast<uint8_t>(255 - p[0]);
      }
    }
  }
}

}  // namespace

void CopyHalfCell(const Surface& half, Surface& to, int x) {
  const size_t bytes = static_cast<size_t>(half.Width()) * 3;
  for (int y = 0; y < half.Height(); ++y)
    std::memcpy(to.Row(y) + 3 * static_cast<ptrdiff_t>(x), half.Row(y), bytes);
}

void BuildTextImage(Engine& e, SpriteImage& record, const TagTextImage& spec) {
  const TextLayout layout = LayoutOf(e, spec);
  const int colours = static_cast<int>(spec.colours.size());
  record.stringImage = 1;
  record.transMode = kTransAlpha;
  record.cellCount = colours;
  record.cell = 0;
  record.cellDuration = kTextImageCellDuration;
  record.animMode = 3;
  record.animClock = e.platform.NowMs();

  int64_t cellWidth = 0, height = 0;
  MeasureCell(e, spec, layout, cellWidth, height);
  if (colours < 1 || cellWidth < 1 || height < 1 || cellWidth * colours * 2 > INT_MAX ||
      height > INT_MAX)
    return;
  const int w = static_cast<int>(cellWidth), h = static_cast<int>(height);
  Surface image, mask;
  if (!CreateSurface(image, w, h, 24) || !CreateSurface(mask, w, h, 24) ||
      !CreateSurface(record.surface, w * colours * 2, h, 24))
    return;

  std::vector<PlacedCell> cells = PlaceCells(layout.text, layout.advance);
  FillWhite(mask);
  if (layout.type == kGlyphLibrary) {
    const FontExport font = LibraryFont(e);
    for (int k = 0; k < colours; ++k) {
      DrawLibraryGlyphs(font, layout, cells, spec.colours[k], image, mask);
      CopyHalfCell(image, record.surface, 2 * k * w);
      CopyHalfCell(mask, record.surface, 2 * k * w + w);
    }
    return;
  }
  const TextPainter painter(e.fonts, layout, ShadowOf(e, layout), std::move(cells));
  painter.Draw(mask, 0x000000);
  for (int k = 0; k < colours; ++k) {
    // The colour image is cleared once: each colour is drawn over the last.
    painter.Draw(image, spec.colours[k]);
    CopyHalfCell(image, record.surface, 2 * k * w);
    CopyHalfCell(mask, record.surface, 2 * k * w + w);
  }
}

}  // namespace vrt
