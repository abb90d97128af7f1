// Text sprites: the commands strsp, strsph, logsp, logsph, logsp2 and
// logsph2, and the picture they build.
//
// Size of one cell: width = columns x stepX (plus fontWidth - stepX when the
// advance is smaller), height = lines x stepY (likewise); the shadow adds 1
// to the width (right-hand shadow) or |dx| and |dy| (shade distance); then
// both grow by 2. The picture is (cell width x 2 x colours) x height, one
// cell per colour: the text in that colour on the left, the common mask on
// the right.
//
// Layout, as the message window lays out display text:
// - The first cell's corner is at (1, 1) inside the half-cell, moved right
//   by |dx| and down by |dy| when the shade distance is negative, so that
//   the shadow stays inside the picture as it does on the other sides.
// - Horizontal writing: cell (column, line) at column x stepX, line x
//   stepY from that corner. Vertical writing (the pen's current direction):
//   columns from the right, characters downward, as display text.
// - A two-byte character fills a cell; a one-byte character shares its cell
//   with the byte after it unless that is a two-byte character (which stays
//   whole in a cell of its own), a line end, a skipped byte or the end of
//   the text.
// - Tabs are skipped, and spaces too unless English mode is on; a carriage
//   return is skipped (a CR LF is one line end).
// - A line feed or a backslash starts a new line, except right after the
//   line wrapped by itself (the wrap already began it), so a full line
//   followed by a line end leaves no empty line.
// - After each character the kinsoku look-ahead decides whether the next
//   character and those the tables keep with it still fit the line (column);
//   if not, the line wraps.
// - There are no other in-line codes: ruby as the log keeps it, "(base/ruby)",
//   and every other byte ('@', '#', '!', '<', '{' ...) are drawn as they
//   stand.
// - Text that does not fit: once the line (column, in vertical writing)
//   count is used up, the rest is not drawn; this is no error.
//
// Pixels, for each glyph pixel with coverage c (the cached smoothed cell):
// - Mask half: starts white; each channel becomes min(itself, 255 - c), at
//   the pixel and, with the shadow, at the shadow offset (the shade
//   distance, else one pixel to the right).
// - Colour half: starts filled with the colour; with the shadow, the pixel
//   at the shadow offset of every glyph pixel with c >= 1 becomes black;
//   then every glyph pixel with c > 0 that has a channel equal to 0 becomes
//   c x colour / 255 per channel. Both passes run over the whole text, the
//   shadows first.
#include "text/text_sprite.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "core/engine.h"
#include "core/errors.h"
#include "graphics/products.h"
#include "graphics/scene.h"
#include "graphics/text_image.h"
#include "platform/encoding.h"
#include "script/readers.h"
#include "text/kinsoku.h"
#include "text/text_owners.h"

namespace vrt {
namespace {

constexpr int32_t kTextSpriteCellDuration = 0xFFFFFF;
constexpr const char* kTextSpriteTag = "bklg";

int Saturate(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

bool IsLead(char c) {
  return IsSjisLead(static_cast<unsigned char>(c));
}

// A byte that ends the line.
bool IsLineEnd(char c) {
  return c == '\n' || c == '\\';
}

// A byte passed over without taking a cell.
bool IsSkipped(char c, bool english) {
  return c == '\t' || c == '\r' || (c == ' ' && !english);
}

// The bytes of the cell that starts at `pos` (a character, not a line end
// nor a skipped byte).
size_t CellLength(std::string_view text, size_t pos, bool english) {
  if (pos + 1 >= text.size()) return 1;
  if (IsLead(text[pos])) return 2;
  const char next = text[pos + 1];
  return IsLead(next) || IsLineEnd(next) || IsSkipped(next, english) || next == '\0' ? 1 : 2;
}

// The characters still to come on this line, as the kinsoku look-ahead sees
// them: each cell by its first character, up to a line end.
UpcomingText UpcomingCells(std::string_view text, size_t pos, bool english) {
  UpcomingText out;
  while (pos < text.size() && out.count < UpcomingText::kMaxChars) {
    const char c = text[pos];
    if (c == '\0' || IsLineEnd(c)) break;
    if (IsSkipped(c, english)) {
      ++pos;
      continue;
    }
    out.chars[static_cast<size_t>(out.count++)] = CharCodeAt(text, pos);
    pos += CellLength(text, pos, english);
  }
  return out;
}

// Everything the layout reads besides the request's values.
struct LayoutSettings {
  bool vertical = false, english = false, kinsokuOff = false;
  std::string_view noLineStart, noLineEnd;
  int originX = 1, originY = 1;  // the first cell's corner in the half-cell
};

struct PlacedCell {
  int64_t x = 0, y = 0;
  std::string_view bytes;
};

// Where each cell of the text goes.
std::vector<PlacedCell> PlaceCells(std::string_view text, const TextSpriteLayout& l,
                                   const LayoutSettings& s) {
  std::vector<PlacedCell> cells;
  const int lines = s.vertical ? l.columns : l.lines;
  int64_t column = 0, line = 0;
  bool wrapped = false;  // the line just wrapped by itself
  auto penX = [&] {
    return s.vertical ? s.originX + (int64_t{l.columns} - line - 1) * l.stepX
                      : s.originX + column * l.stepX;
  };
  auto penY = [&] {
    return s.vertical ? s.originY + column * l.stepY : s.originY + line * l.stepY;
  };
  size_t pos = 0;
  while (pos < text.size() && line < lines) {
    const char c = text[pos];
    if (c == '\0') break;
    if (IsLineEnd(c)) {
      ++pos;
      if (!wrapped) {
        ++line;
        column = 0;
      }
      wrapped = false;
      continue;
    }
    if (IsSkipped(c, s.english)) {
      ++pos;
      continue;
    }
    const size_t length = CellLength(text, pos, s.english);
    cells.push_back({penX(), penY(), text.substr(pos, length)});
    pos += length;
    ++column;
    wrapped = false;
    const int64_t m =
        s.kinsokuOff ? 0
                     : KinsokuRun(UpcomingCells(text, pos, s.english), s.noLineStart, s.noLineEnd);
    const bool overflow =
        s.vertical ? s.originY + int64_t{l.stepY} * (int64_t{l.lines} - 1) < penY() + m * l.stepY
                   : s.originX + int64_t{l.stepX} * (int64_t{l.columns} - 1) < penX() + m * l.stepX;
    if (overflow) {
      ++line;
      column = 0;
      wrapped = true;
    }
  }
  return cells;
}

// The shadow offset of a glyph pixel, when the shadow is on.
struct ShadowOffset {
  bool on = false;
  int dx = 0, dy = 0;
};

ShadowOffset OffsetOf(GlyphShadow shadow) {
  switch (shadow.form) {
    case ShadowForm::Offset:
      return {true, shadow.dx, shadow.dy};
    case ShadowForm::RightNeighbour:
      return {true, 1, 0};
    default:
      return {};
  }
}

// The cell's size before it is checked against the picture limits.
void MeasureCell(const TextSpriteLayout& l, GlyphShadow shadow, int64_t& width, int64_t& height) {
  width = int64_t{l.columns} * l.stepX;
  if (l.stepX < l.fontWidth) width += int64_t{l.fontWidth} - l.stepX;
  height = int64_t{l.lines} * l.stepY;
  if (l.stepY < l.fontHeight) height += int64_t{l.fontHeight} - l.stepY;
  if (shadow.form == ShadowForm::RightNeighbour) width += 1;
  if (shadow.form == ShadowForm::Offset) {
    width += std::llabs(int64_t{shadow.dx});
    height += std::llabs(int64_t{shadow.dy});
  }
  width += 2;
  height += 2;
}

// A glyph placed in the half-cell with its coverage.
struct PlacedGlyph {
  int64_t x = 0, y = 0;
  const GlyphCoverage* coverage = nullptr;
};

// Calls f(x, y, c) for every pixel of the glyph with coverage above 0.
template <typename F>
void ForEachInk(const PlacedGlyph& g, F&& f) {
  const GlyphCoverage& cov = *g.coverage;
  for (int py = 0; py < cov.height; ++py)
    for (int px = 0; px < cov.width; ++px)
      if (const uint8_t c = cov.At(px, py); c != 0) f(g.x + px, g.y + py, c);
}

// The pixel at (x, y) of the half-cell, or null outside it.
uint8_t* PixelAt(Surface& s, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) return nullptr;
  return s.Row(static_cast<int>(y)) + 3 * x;
}

void Fill(Surface& s, int32_t colour) {
  const uint8_t b = colour & 0xFF, g = (colour >> 8) & 0xFF, r = (colour >> 16) & 0xFF;
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* p = s.Row(y);
    for (int x = 0; x < s.Width(); ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}

void DarkenMask(Surface& mask, int64_t x, int64_t y, uint8_t c) {
  if (uint8_t* p = PixelAt(mask, x, y)) {
    const auto v = static_cast<uint8_t>(255 - c);
    for (int i = 0; i < 3; ++i) p[i] = std::min(p[i], v);
  }
}

void DrawMask(Surface& mask, const std::vector<PlacedGlyph>& glyphs, ShadowOffset shadow) {
  Fill(mask, 0xFFFFFF);
  for (const PlacedGlyph& g : glyphs)
    ForEachInk(g, [&](int64_t x, int64_t y, uint8_t c) {
      DarkenMask(mask, x, y, c);
      if (shadow.on) DarkenMask(mask, x + shadow.dx, y + shadow.dy, c);
    });
}

void DrawColour(Surface& image, const std::vector<PlacedGlyph>& glyphs, ShadowOffset shadow,
                int32_t colour) {
  Fill(image, colour);
  if (shadow.on)
    for (const PlacedGlyph& g : glyphs)
      ForEachInk(g, [&](int64_t x, int64_t y, uint8_t) {
        if (uint8_t* p = PixelAt(image, x + shadow.dx, y + shadow.dy)) p[0] = p[1] = p[2] = 0;
      });
  const uint8_t k[3] = {static_cast<uint8_t>(colour & 0xFF),
                        static_cast<uint8_t>((colour >> 8) & 0xFF),
                        static_cast<uint8_t>((colour >> 16) & 0xFF)};
  for (const PlacedGlyph& g : glyphs)
    ForEachInk(g, [&](int64_t x, int64_t y, uint8_t c) {
      uint8_t* p = PixelAt(image, x, y);
      if (!p || (p[0] != 0 && p[1] != 0 && p[2] != 0)) return;
      for (int i = 0; i < 3; ++i) p[i] = kProducts[c][k[i]];
    });
}

// The face: spfont's when it is set, else the window's current one.
std::string_view FaceOf(const Engine& e) {
  return e.graphics.stringFont.set ? e.graphics.stringFont.face : e.text.currentFace;
}

// The cells' coverages, each different cell smoothed once.
std::vector<PlacedGlyph> Rasterise(Engine& e, const std::vector<PlacedCell>& cells,
                                   const TextSpriteLayout& l, bool vertical,
                                   std::vector<GlyphCoverage>& store) {
  GlyphCache& cache = TextOwnersOf(e).glyphs;
  const CellFont font{FaceOf(e), l.fontWidth, l.fontHeight, vertical};
  std::unordered_map<uint32_t, size_t> index;
  for (const PlacedCell& cell : cells) {
    const auto first = static_cast<uint8_t>(cell.bytes[0]);
    const auto second = static_cast<uint8_t>(cell.bytes.size() > 1 ? cell.bytes[1] : 0);
    const uint32_t key = static_cast<uint32_t>(cell.bytes.size()) << 16 | first << 8 | second;
    if (index.try_emplace(key, store.size()).second)
      store.push_back(cache.Coverage(font, l.bold, cell.bytes));
  }
  std::vector<PlacedGlyph> glyphs;
  for (const PlacedCell& cell : cells) {
    const auto first = static_cast<uint8_t>(cell.bytes[0]);
    const auto second = static_cast<uint8_t>(cell.bytes.size() > 1 ? cell.bytes[1] : 0);
    const uint32_t key = static_cast<uint32_t>(cell.bytes.size()) << 16 | first << 8 | second;
    const GlyphCoverage& cov = store[index.at(key)];
    if (cov.width > 0 && cov.height > 0) glyphs.push_back({cell.x, cell.y, &cov});
  }
  return glyphs;
}

// Builds the picture into the record (already reset and set up); nothing
// when the size is not positive or too large.
void DrawTextPicture(Engine& e, SpriteImage& record, const TextSpriteRequest& r,
                     const std::vector<int32_t>& colours) {
  const TextSpriteLayout& l = r.layout;
  const TextState& t = e.text;
  const GraphicsState& g = e.graphics;
  const GlyphShadow shadow = ShadowOf(l.shadow, g.shadeSet, g.shadeX, g.shadeY);
  int64_t cellWidth = 0, height = 0;
  MeasureCell(l, shadow, cellWidth, height);
  const auto count = static_cast<int64_t>(colours.size());
  if (cellWidth < 1 || height < 1 || height > INT_MAX || cellWidth > INT_MAX / 2 ||
      count > INT_MAX / (2 * cellWidth))
    return;
  const int w = static_cast<int>(cellWidth), h = static_cast<int>(height);
  Surface image, mask;
  if (!CreateSurface(record.surface, w * 2 * static_cast<int>(count), h, 24) ||
      !CreateSurface(image, w, h, 24) || !CreateSurface(mask, w, h, 24))
    return;

  LayoutSettings s;
  s.vertical = t.pen.vertical != 0;
  s.english = t.englishMode != 0;
  s.kinsokuOff = t.kinsokuOff != 0;
  s.noLineStart = t.noLineStart;
  s.noLineEnd = t.noLineEnd;
  if (shadow.form == ShadowForm::Offset) {
    s.originX = Saturate(1 + (shadow.dx < 0 ? -int64_t{shadow.dx} : 0));
    s.originY = Saturate(1 + (shadow.dy < 0 ? -int64_t{shadow.dy} : 0));
  }
  std::vector<GlyphCoverage> store;
  const std::vector<PlacedGlyph> glyphs =
      Rasterise(e, PlaceCells(r.text, l, s), l, s.vertical, store);
  const ShadowOffset offset = OffsetOf(shadow);
  DrawMask(mask, glyphs, offset);
  for (int k = 0; k < static_cast<int>(count); ++k) {
    DrawColour(image, glyphs, offset, colours[static_cast<size_t>(k)]);
    CopyHalfCell(image, record.surface, 2 * k * w);
    CopyHalfCell(mask, record.surface, 2 * k * w + w);
  }
}

// Command arguments.

int SpriteNumber(Engine& e) {
  const int32_t n = EvalNumber(e);
  if (n < 0 || n >= kSpriteCount)
    Fail(e, "エラー", "スプライト番号%sが範囲外です。", {std::to_string(n)});
  return n;
}

int NextNumber(Engine& e) {
  ExpectComma(e);
  return EvalNumber(e);
}

// n, text, x, y: the start of every form.
TextSpriteRequest ReadHead(Engine& e, bool visible) {
  TextSpriteRequest r;
  r.visible = visible;
  r.number = SpriteNumber(e);
  ExpectComma(e);
  r.text = EvalString(e);
  r.x = NextNumber(e);
  r.y = NextNumber(e);
  return r;
}

// The glyph size and advances W, H, W + pitch x, H + pitch y.
void ReadGlyphSize(Engine& e, TextSpriteLayout& l) {
  l.fontWidth = NextNumber(e);
  l.fontHeight = NextNumber(e);
  l.stepX = Saturate(int64_t{l.fontWidth} + NextNumber(e));
  l.stepY = Saturate(int64_t{l.fontHeight} + NextNumber(e));
}

// The trailing colours, each ", #rrggbb" (or a string holding one).
void ReadColours(Engine& e, TextSpriteRequest& r) {
  while (SkipBlanks(e) == ',') {
    ExpectComma(e);
    r.colours.push_back(ReadColor(e));
  }
}

TextSpriteLayout WindowLayout(const Engine& e) {
  const TextWindow& w = e.text.window;
  return {w.charsPerLine, w.lineCount, w.fontWidth, w.fontHeight,
          w.stepX,        w.stepY,     w.bold != 0, w.shadow != 0};
}

// strsp: every layout value given.
void StrSprite(Engine& e, bool visible) {
  TextSpriteRequest r = ReadHead(e, visible);
  r.layout.columns = NextNumber(e);
  r.layout.lines = NextNumber(e);
  ReadGlyphSize(e, r.layout);
  r.layout.bold = NextNumber(e) != 0;
  r.layout.shadow = NextNumber(e) != 0;
  ReadColours(e, r);
  LoadTextSprite(e, r);
}

// logsp: the window's layout values.
void LogSprite(Engine& e, bool visible) {
  TextSpriteRequest r = ReadHead(e, visible);
  r.layout = WindowLayout(e);
  ReadColours(e, r);
  LoadTextSprite(e, r);
}

// logsp2: the glyph size and advances given, the rest the window's.
void LogSprite2(Engine& e, bool visible) {
  TextSpriteRequest r = ReadHead(e, visible);
  r.layout = WindowLayout(e);
  ReadGlyphSize(e, r.layout);
  ReadColours(e, r);
  LoadTextSprite(e, r);
}

void cmd_strsp(Engine& e) {
  StrSprite(e, true);
}
void cmd_strsph(Engine& e) {
  StrSprite(e, false);
}
void cmd_logsp(Engine& e) {
  LogSprite(e, true);
}
void cmd_logsph(Engine& e) {
  LogSprite(e, false);
}
void cmd_logsp2(Engine& e) {
  LogSprite2(e, true);
}
void cmd_logsph2(Engine& e) {
  LogSprite2(e, false);
}

constexpr CommandRow kRows[] = {
    {"strsp", Avail::RunOnly, cmd_strsp},   {"strsph", Avail::RunOnly, cmd_strsph},
    {"logsp", Avail::RunOnly, cmd_logsp},   {"logsph", Avail::RunOnly, cmd_logsph},
    {"logsp2", Avail::RunOnly, cmd_logsp2}, {"logsph2", Avail::RunOnly, cmd_logsph2},
};

}  // namespace

void LoadTextSprite(Engine& e, const TextSpriteRequest& r) {
  Sprite& s = e.graphics.sprites[static_cast<size_t>(r.number)];
  MarkSpriteDirty(e, r.number);
  s.tag = kTextSpriteTag;
  s.x = r.x;
  s.y = r.y;
  s.visible = r.visible ? 1 : 0;
  SpriteImage& image = s.image;
  image.Reset();
  const std::vector<int32_t> colours =
      r.colours.empty() ? std::vector<int32_t>{0xFFFFFF} : r.colours;
  image.transMode = kTransAlpha;
  image.cellCount = static_cast<int32_t>(colours.size());
  image.cell = 0;
  image.cellDuration = kTextSpriteCellDuration;
  image.animMode = 3;
  image.animClock = e.platform.NowMs();
  image.alpha = 255;
  DrawTextPicture(e, image, r, colours);
  MarkSpriteDirty(e, r.number);
}

std::span<const CommandRow> TextSpriteCommandRows() {
  return kRows;
}

}  // namespace vrt
