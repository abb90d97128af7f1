#include "text/glyph_render.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "graphics/products.h"
#include "platform/encoding.h"
#include "text/kinsoku.h"

namespace vrt {
namespace {

// More faces than this empty the cache (the face names are kept by number).
constexpr size_t kMaxFaces = 32;

struct Bgr {
  uint8_t b, g, r;
};

constexpr Bgr BgrOf(int32_t colour) {
  return {static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
          static_cast<uint8_t>((colour >> 16) & 0xFF)};
}

bool Usable(const Surface* s) {
  return s && s->loaded && s->BitCount() == 24 && s->Width() > 0 && s->Height() > 0;
}

PixelRect Clipped(PixelRect r, int width, int height) {
  r.x1 = std::max(r.x1, 0);
  r.y1 = std::max(r.y1, 0);
  r.x2 = std::min(r.x2, width - 1);
  r.y2 = std::min(r.y2, height - 1);
  return IsEmptyRect(r) ? kNoRect : r;
}

PixelRect Box(int x, int y, int width, int height) {
  return {x, y, x + width - 1, y + height - 1};
}

// The cell's characters drawn white into the canvas from (x, y): one
// two-byte character, or up to two one-byte ones side by side (below each
// other in a vertical line).
void DrawCell(FontRasterizer& fonts, const GlyphFont& font, std::string_view cell,
              CoverageCanvas canvas, int x, int y) {
  if (cell.empty() || cell[0] == '\0') return;
  if (IsSjisLead(static_cast<unsigned char>(cell[0]))) {
    fonts.Draw(font, cell.substr(0, 2), canvas, x, y);
    return;
  }
  const int advance = fonts.Draw(font, cell.substr(0, 1), canvas, x, y);
  if (cell.size() < 2 || cell[1] == '\0') return;
  if (font.vertical)
    fonts.Draw(font, cell.substr(1, 1), canvas, x, y + advance);
  else
    fonts.Draw(font, cell.substr(1, 1), canvas, x + advance, y);
}

// One channel darkened by coverage a: old x (255 - a) / 255.
inline void DarkenPixel(uint8_t* p, uint8_t a) {
  const auto& keep = kProducts[255 - a];
  p[0] = keep[p[0]];
  p[1] = keep[p[1]];
  p[2] = keep[p[2]];
}

// The shadow at the shade distance: before the glyph, every cell pixel
// darkens the back-buffer pixel at the offset by its coverage.
void DarkenAtOffset(Surface& back, int x, int y, const GlyphCoverage& cov, int dx, int dy) {
  const int ox = x + dx, oy = y + dy;
  const int fromX = std::max(0, -ox), toX = std::min(cov.width, back.Width() - ox);
  const int fromY = std::max(0, -oy), toY = std::min(cov.height, back.Height() - oy);
  for (int py = fromY; py < toY; ++py) {
    const uint8_t* alpha = cov.alpha.data() + static_cast<size_t>(py) * cov.width;
    uint8_t* row = back.Row(oy + py);
    for (int px = fromX; px < toX; ++px)
      if (alpha[px] != 0) DarkenPixel(row + 3 * static_cast<ptrdiff_t>(ox + px), alpha[px]);
  }
}

// The blend into the back buffer: each channel min(255, old x (255 - a) /
// 255 + k x a / 255). With `neighbour`, each pixel's right-hand neighbour is
// darkened by the pixel's coverage after it is blended, so the neighbour's
// own blend draws over the darkened value: done in one pass, each pixel is
// first darkened by its left neighbour's coverage, then blended by its own.
// A pixel without coverage changes nothing.
void BlendIntoBack(Surface& back, int x, int y, const GlyphCoverage& cov, Bgr c, bool neighbour) {
  const int fromX = std::max(0, -x), toX = std::min(cov.width, back.Width() - x);
  const int fromY = std::max(0, -y), toY = std::min(cov.height, back.Height() - y);
  if (fromX > toX) return;
  // The pixel just right of the cell, when it lies in the picture.
  const bool after = neighbour && x + cov.width >= 0 && x + cov.width < back.Width();
  const auto& colourB = kProducts[c.b];
  const auto& colourG = kProducts[c.g];
  const auto& colourR = kProducts[c.r];
  for (int py = fromY; py < toY; ++py) {
    const uint8_t* alpha = cov.alpha.data() + static_cast<size_t>(py) * cov.width;
    // The first pixel of the row inside the picture; the pixel before it
    // (the cell's, outside the picture) still darkens it.
    uint8_t* p = back.Row(y + py) + 3 * static_cast<ptrdiff_t>(x + fromX);
    uint8_t left = neighbour && fromX > 0 ? alpha[fromX - 1] : 0;
    for (int px = fromX; px < toX; ++px, p += 3) {
      const uint8_t a = alpha[px];
      const uint8_t shadeBy = left;
      left = neighbour ? a : 0;
      // Coverage 0 darkens and blends to the same value (x x 255 / 255 + 0).
      if ((a | shadeBy) == 0) continue;
      const auto& shade = kProducts[255 - shadeBy];
      const auto& keep = kProducts[255 - a];
      p[0] = static_cast<uint8_t>(std::min(255, keep[shade[p[0]]] + colourB[a]));
      p[1] = static_cast<uint8_t>(std::min(255, keep[shade[p[1]]] + colourG[a]));
      p[2] = static_cast<uint8_t>(std::min(255, keep[shade[p[2]]] + colourR[a]));
    }
    // p is now the pixel just right of the cell.
    if (after && left != 0) DarkenPixel(p, left);
  }
}

// The text layer gets the colour scaled by the coverage at every cell pixel.
void WriteLayer(Surface& layer, int x, int y, const GlyphCoverage& cov, Bgr c) {
  const int fromX = std::max(0, -x), toX = std::min(cov.width, layer.Width() - x);
  const int fromY = std::max(0, -y), toY = std::min(cov.height, layer.Height() - y);
  const auto& colourB = kProducts[c.b];
  const auto& colourG = kProducts[c.g];
  const auto& colourR = kProducts[c.r];
  for (int py = fromY; py < toY; ++py) {
    const uint8_t* alpha = cov.alpha.data() + static_cast<size_t>(py) * cov.width;
    uint8_t* p = layer.Row(y + py) + 3 * static_cast<ptrdiff_t>(x + fromX);
    for (int px = fromX; px < toX; ++px, p += 3) {
      const uint8_t a = alpha[px];
      p[0] = colourB[a];
      p[1] = colourG[a];
      p[2] = colourR[a];
    }
  }
}

// The coverage map gets the coverage at every cell pixel.
void WriteAlpha(std::vector<uint8_t>& map, int mapWidth, int x, int y, const GlyphCoverage& cov) {
  if (mapWidth <= 0) return;
  const int mapHeight = static_cast<int>(map.size() / static_cast<size_t>(mapWidth));
  const int fromX = std::max(0, -x), toX = std::min(cov.width, mapWidth - x);
  const int fromY = std::max(0, -y), toY = std::min(cov.height, mapHeight - y);
  if (fromX >= toX) return;
  for (int py = fromY; py < toY; ++py)
    std::copy(cov.alpha.begin() + static_cast<ptrdiff_t>(py) * cov.width + fromX,
              cov.alpha.begin() + static_cast<ptrdiff_t>(py) * cov.width + toX,
              map.begin() + static_cast<ptrdiff_t>(y + py) * mapWidth + x + fromX);
}

// The rectangle a rendered cell changes in the back buffer: the cell, the
// cell moved by the shade distance, or the column right of it.
PixelRect TouchedByGlyph(int x, int y, int width, int height, GlyphShadow shadow) {
  PixelRect r = Box(x, y, width, height);
  if (shadow.form == ShadowForm::Offset)
    r = RectUnion(r, Box(x + shadow.dx, y + shadow.dy, width, height));
  if (shadow.form == ShadowForm::RightNeighbour) r.x2 += 1;
  return r;
}

}  // namespace

PixelRect RectUnion(const PixelRect& a, const PixelRect& b) {
  if (IsEmptyRect(a)) return b;
  if (IsEmptyRect(b)) return a;
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

GlyphShadow ShadowOf(bool shadowOn, bool shadeSet, int shadeX, int shadeY) {
  if (!shadowOn) return {};
  if (shadeSet) return {ShadowForm::Offset, shadeX, shadeY};
  return {ShadowForm::RightNeighbour, 0, 0};
}

void SmoothCell(FontRasterizer& fonts, const CellFont& font, bool bold, std::string_view cell,
                GlyphScratch& scratch, GlyphCoverage& out) {
  const int w = font.width, h = font.height;
  if (w <= 0 || h <= 0 || int64_t{9} * w * h > kMaxSurfaceBytes) {
    out.width = out.height = 0;
    out.alpha.clear();
    return;
  }
  CoverageCanvas canvas = scratch.Clear(3 * w, 3 * h);
  // Horizontal: the font's height is the cell's, its average width half a
  // full-width cell. The '@' form swaps them: 3 x width across the line and
  // half of 3 x height along it. Either way the cell's corner is the
  // scratch's (the system's vertical origin lies 3 x width to the right of
  // it, which is where a turned line starts; see FontRasterizer).
  GlyphFont glyphFont{std::string(font.face), 3 * h, 3 * w / 2, bold, font.vertical};
  if (font.vertical) {
    glyphFont.height = 3 * w;
    glyphFont.width = 3 * h / 2;
  }
  const std::string_view bytes = cell.substr(0, std::min<size_t>(cell.size(), 2));
  DrawCell(fonts, glyphFont, bytes, canvas, 0, 0);
  // Bold is drawn a second time one scratch pixel to the right; the canvas
  // keeps the union of both.
  if (bold) DrawCell(fonts, glyphFont, bytes, canvas, 1, 0);
  DownsampleCoverage(canvas, w, h, out);
}

size_t GlyphCache::KeyHash::operator()(const Key& k) const {
  uint64_t h = k.face;
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<uint32_t>(k.width);
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<uint32_t>(k.height);
  h = h * 0x9E3779B97F4A7C15ULL + k.bits;
  return static_cast<size_t>(h ^ (h >> 29));
}

uint32_t GlyphCache::FaceId(std::string_view face) {
  for (size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i] == face) return static_cast<uint32_t>(i);
  if (faces_.size() >= kMaxFaces) Clear();
  faces_.emplace_back(face);
  return static_cast<uint32_t>(faces_.size() - 1);
}

void GlyphCache::Clear() {
  entries_.clear();
  faces_.clear();
  bytes_ = 0;
}

const GlyphCoverage& GlyphCache::Coverage(const CellFont& font, bool bold, std::string_view cell) {
  const auto first = static_cast<uint8_t>(cell.empty() ? 0 : cell[0]);
  const auto second = static_cast<uint8_t>(cell.size() < 2 ? 0 : cell[1]);
  Key key{FaceId(font.face), font.width, font.height,
          static_cast<uint32_t>(first << 8 | second) | (bold ? 1u << 16 : 0) |
              (font.vertical ? 1u << 17 : 0)};
  if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  if (entries_.size() >= kMaxEntries || bytes_ >= kMaxBytes) {
    // Emptied: the face numbers start again.
    Clear();
    key.face = FaceId(font.face);
  }
  GlyphCoverage& entry = entries_[key];
  SmoothCell(fonts_, font, bold, cell, scratch_, entry);
  bytes_ += entry.alpha.size() + sizeof(Key) + sizeof(GlyphCoverage);
  return entry;
}

PixelRect RenderGlyph(GlyphCache& cache, const CellFont& font, std::string_view cell, int x, int y,
                      int32_t colour, bool bold, GlyphShadow shadow, const TextCanvas& canvas) {
  if (!Usable(canvas.back)) return kNoRect;
  const GlyphCoverage& cov = cache.Coverage(font, bold, cell);
  if (cov.width <= 0 || cov.height <= 0) return kNoRect;
  Surface& back = *canvas.back;
  const Bgr c = BgrOf(colour);
  if (shadow.form == ShadowForm::Offset) DarkenAtOffset(back, x, y, cov, shadow.dx, shadow.dy);
  BlendIntoBack(back, x, y, cov, c, shadow.form == ShadowForm::RightNeighbour);
  if (Usable(canvas.layer)) WriteLayer(*canvas.layer, x, y, cov, c);
  if (canvas.alpha) WriteAlpha(*canvas.alpha, back.Width(), x, y, cov);
  return Clipped(TouchedByGlyph(x, y, cov.width, cov.height, shadow), back.Width(), back.Height());
}

PixelRect DrawRuby(GlyphCache& cache, std::string_view rubyText, int32_t colour,
                   const RubyLayout& layout, const TextCanvas& canvas) {
  const int rubyWidth = layout.rubyWidth == -1 ? layout.fontWidth / 2 : layout.rubyWidth;
  const int rubyHeight = layout.rubyHeight == -1 ? layout.fontHeight / 2 : layout.rubyHeight;
  const CellFont font{layout.rubyFace.empty() ? layout.currentFace : layout.rubyFace, rubyWidth,
                      rubyHeight, layout.vertical};
  int characters = 0;
  for (size_t pos = 0, length = 0; pos < rubyText.size(); pos += length) {
    CharCodeAt(rubyText, pos, &length);
    ++characters;
  }
  if (characters == 0) return kNoRect;
  // Horizontal: shares along the line above the base; vertical: steps down
  // the column right of it.
  const int share = layout.vertical
                        ? std::max(layout.available / characters / 2, rubyHeight)
                        : 2 * layout.available / (static_cast<int>(rubyText.size()) + 1);
  const int size = layout.vertical ? rubyHeight : rubyWidth;
  const int centring = share > size ? (share - size) / 2 : 0;
  PixelRect touched = kNoRect;
  int index = 0;
  for (size_t pos = 0, length = 0; pos < rubyText.size(); pos += length, ++index) {
    CharCodeAt(rubyText, pos, &length);
    const int along = index * share + centring;
    const int x = layout.vertical ? layout.x + layout.fontWidth : layout.x + along;
    const int y = layout.vertical ? layout.y + along : layout.y - rubyHeight;
    touched = RectUnion(touched, RenderGlyph(cache, font, rubyText.substr(pos, length), x, y, colour,
                                         true, GlyphShadow{}, canvas));
  }
  return touched;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The position of the next cell at or after `pos` (spaces and tabs passed
// over) and its length: a two-byte character, or one or two one-byte ones.
size_t NextCell(std::string_view text, size_t pos, size_t& length) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  length = 0;
  if (pos >= text.size()) return pos;
  CharCodeAt(text, pos, &length);
  if (length == 1 && pos + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[pos + 1]);
    if (!IsBlank(static_cast<char>(next)) && next != 0 && !IsSjisLead(next)) length = 2;
  }
  return pos;
}

// The cells after `pos` as the kinsoku look-ahead sees them: each by its
// first character.
UpcomingText UpcomingCells(std::string_view text, size_t pos) {
  UpcomingText out;
  size_t length = 0;
  for (pos = NextCell(text, pos, length); length > 0 && out.count < UpcomingText::kMaxChars;
       pos = NextCell(text, pos + length, length))
    out.chars[static_cast<size_t>(out.count++)] = CharCodeAt(text, pos);
  return out;
}

bool Inside(const PixelRect& clip, const PixelRect& cell) {
  return cell.x1 >= clip.x1 && cell.y1 >= clip.y1 && cell.x2 <= clip.x2 && cell.y2 <= clip.y2;
}

// Copies a rectangle of the clean screen back into the back buffer.
void Restore(Surface& back, const Surface& clean, PixelRect r) {
  r = Clipped(r, std::min(back.Width(), clean.Width()), std::min(back.Height(), clean.Height()));
  if (IsEmptyRect(r)) return;
  const size_t bytes = 3 * static_cast<size_t>(r.x2 - r.x1 + 1);
  for (int y = r.y1; y <= r.y2; ++y)
    std::copy_n(clean.Row(y) + 3 * static_cast<ptrdiff_t>(r.x1), bytes,
                back.Row(y) + 3 * static_cast<ptrdiff_t>(r.x1));
}

// One cell of the string in style 1 (plain) or 2 (outlined).
PixelRect DrawPlainCell(GlyphCache& cache, std::string_view cell, int x, int y, int32_t colour,
                        const StringLayout& layout, Surface& back) {
  const bool outlined = layout.mojiType == 2;
  const int grow = outlined ? 2 : 0;
  const PixelRect box = Box(x, y, layout.font.width + grow, layout.font.height + grow);
  if (Usable(layout.cleanScreen)) Restore(back, *layout.cleanScreen, box);
  PlainGlyph& plain = cache.SparePlain();
  RasterizePlain(cache.Fonts(),
                 GlyphStyle{std::string(layout.font.face), layout.font.width, layout.font.height,
                            layout.bold},
                 cell, plain);
  // DrawOutlinedGlyph puts its black copies around (x, y + 1); the cell's
  // coloured copy goes at (+1, +1).
  if (outlined)
    DrawOutlinedGlyph(back, x + 1, y, plain, colour);
  else
    DrawPlainGlyph(back, x, y, plain, colour);
  return Clipped(box, back.Width(), back.Height());
}

}  // namespace

StringResult DrawString(GlyphCache& cache, std::string_view text, int column, int line,
                        int32_t colour, const StringLayout& layout, const TextCanvas& canvas) {
  StringResult result;
  // The pen in the form given: a cell, or a negative pixel position that
  // moves by whole steps.
  auto penX = [&] { return column < 0 ? -column : layout.textLeft + column * layout.stepX; };
  auto penY = [&] { return line < 0 ? -line : layout.textTop + line * layout.stepY; };
  int cells = std::max(column, 0);  // cells reached on the current line
  auto newLine = [&] {
    column = 0;
    line = line < 0 ? line - layout.stepY : line + 1;
    cells = 0;
  };
  const bool plain = layout.mojiType == 1 || layout.mojiType == 2;
  const int grow = layout.mojiType == 2 ? 2 : 0;
  const int lastCellX = layout.textLeft + layout.stepX * (layout.charsPerLine - 1);
  size_t length = 0;
  for (size_t pos = NextCell(text, 0, length); length > 0;
       pos = NextCell(text, pos + length, length)) {
    const std::string_view cell = text.substr(pos, length);
    const int x = penX(), y = penY();
    const PixelRect box = Box(x, y, layout.font.width + grow, layout.font.height + grow);
    if (Usable(canvas.back) && Inside(layout.clip, box)) {
      const PixelRect drawn =
          plain ? DrawPlainCell(cache, cell, x, y, colour, layout, *canvas.back)
                : RenderGlyph(cache, layout.font, cell, x, y, colour, layout.bold, layout.shadow,
                              canvas);
      result.touched = RectUnion(result.touched, drawn);
    }
    column = column < 0 ? column - layout.stepX : column + 1;
    ++cells;
    result.largestColumn = std::max(result.largestColumn, cells);
    if (layout.wrap) {
      const int run = layout.kinsokuOff ? 0
                                        : KinsokuRun(UpcomingCells(text, pos + length),
                                                     layout.noLineStart, layout.noLineEnd);
      if (lastCellX < penX() + run * layout.stepX) newLine();
    }
  }
  if (column != 0) newLine();
  result.column = column;
  result.line = line;
  return result;
}

PixelRect DrawNumberSlot(GlyphCache& cache, int value, int x, int y, int w, int h, int32_t colour,
                         Surface& back, const PixelRect* clip) {
  if (!Usable(&back) || w <= 0 || h <= 0 || int64_t{27} * w * h > kMaxSurfaceBytes)
    return kNoRect;
  static const std::string kFace = Sj("ＭＳ ゴシック");
  char digits[16];
  const int count = std::snprintf(digits, sizeof digits, "%3d", value);
  CoverageCanvas canvas = cache.Scratch().Clear(9 * w, 3 * h);
  const GlyphFont font{kFace, 3 * h, 3 * w, false, false};
  for (int i = 0, pen = 0; i < count && pen < canvas.width; ++i)
    pen += cache.Fonts().Draw(font, std::string_view(digits + i, 1), canvas, pen, 0);
  GlyphCoverage& cov = cache.SpareCoverage();
  DownsampleCoverage(canvas, 3 * w, h, cov);
  if (clip != nullptr) {
    // Pixels outside the clip keep the back buffer as it is.
    for (int py = 0; py < cov.height; ++py)
      for (int px = 0; px < cov.width; ++px) {
        const int64_t sx = int64_t{x} + px, sy = int64_t{y} + py;
        if (sx < clip->x1 || sx > clip->x2 || sy < clip->y1 || sy > clip->y2)
          cov.alpha[static_cast<size_t>(py) * cov.width + px] = 0;
      }
  }
  BlendIntoBack(back, x, y, cov, BgrOf(colour), false);
  return Clipped(Box(x, y, cov.width, cov.height), back.Width(), back.Height());
}

}  // namespace vrt
