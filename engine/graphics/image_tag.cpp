#include "graphics/image_tag.h"

#include <algorithm>
#include <array>

#include "core/engine.h"
#include "core/errors.h"
#include "core/state/script_state.h"
#include "graphics/products.h"

namespace vrt {
namespace {

[[noreturn]] void TagError(Engine& e) {
  Fail(e, "タグエラー", "タグの指定がおかしいです。");
}

[[noreturn]] void ColourError(Engine& e) {
  Fail(e, "構文エラー",
       "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
}

[[noreturn]] void RectangleError(Engine& e) {
  Fail(e, "エラー", "グラフィックファイルのタグ指定*が間違っています。");
}

constexpr int kMaxRectangleColours = 32;
constexpr int kMaxTextColours = 11;

// Reads a tag byte by byte; past the end it sees NUL and stays there, so no
// reader runs beyond the text.
class TagCursor {
 public:
  explicit TagCursor(std::string_view text) : text_(text) {}

  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  char Next() {
    const char c = Peek();
    if (pos_ < text_.size()) ++pos_;
    return c;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  std::string_view Rest() const { return text_.substr(pos_); }

  // Decimal digits, with an optional sign when `sign`; reading stops at the
  // first byte that is not a digit (no digits: 0). Wraps at 32 bits.
  int32_t Number(bool sign = false) {
    bool negative = false;
    if (sign && (Peek() == '-' || Peek() == '+')) negative = Next() == '-';
    uint32_t value = 0;
    while (Peek() >= '0' && Peek() <= '9') value = value * 10 + static_cast<uint32_t>(Next() - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
  }

  // Six hexadecimal digits rrggbb; false (nothing consumed) when any of the
  // six bytes is not one.
  bool Hex6(int32_t& out) {
    int32_t value = 0;
    for (size_t i = 0; i < 6; ++i) {
      const int digit = HexDigit(pos_ + i < text_.size() ? text_[pos_ + i] : '\0');
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    pos_ += 6;
    out = value;
    return true;
  }

 private:
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "#rrggbb" at the cursor (the '#' already checked).
int32_t ReadHashColour(Engine& e, TagCursor& c) {
  c.Next();
  int32_t colour = 0;
  if (!c.Hex6(colour)) ColourError(e);
  return colour;
}

// "<" items ">": b n, rgb R,G,B; spaces and commas between items.
void ParseFilters(Engine& e, TagCursor& c, TagFilters& filters) {
  c.Next();  // '<'
  for (;;) {
    const char item = c.Next();
    if (item == ' ' || item == ',') continue;
    if (item == '>') return;
    if (Lower(item) == 'b') {
      filters.brightness = c.Number();
    } else if (Lower(item) == 'r') {
      if (Lower(c.Next()) != 'g' || Lower(c.Next()) != 'b') TagError(e);
      filters.red = c.Number();
      if (c.Next() != ',') TagError(e);
      filters.green = c.Number();
      if (c.Next() != ',') TagError(e);
      filters.blue = c.Number();
      filters.colour = true;
    } else {
      TagError(e);  // any other byte, the end of the tag included
    }
  }
}

// Skips to the ';' that ends the mode section and past it; a section that
// never reaches one is a malformed tag.
void SkipPastSemicolon(Engine& e, TagCursor& c) {
  while (c.Peek() != ';') {
    if (c.AtEnd()) TagError(e);
    c.Next();
  }
  c.Next();
}

// "<" d1 d2 ... dn ">": exactly `cells` numbers, each pair separated by one
// byte that is not a digit.
void ParseDurationList(Engine& e, TagCursor& c, TagMode& mode) {
  c.Next();  // '<'
  for (;;) {
    mode.cellDurations.push_back(c.Number());
    const char after = c.Next();
    if (after == '>') break;
    if (after == '\0' || static_cast<int64_t>(mode.cellDurations.size()) >= mode.cellCount)
      TagError(e);
  }
  if (static_cast<int64_t>(mode.cellDurations.size()) != mode.cellCount) TagError(e);
  mode.cellDuration = kDurationList;
}

// After the letter: skipped bytes, then "/" n and either ";" or "," timing
// "," animation mode, up to the ";".
void ParseAnimation(Engine& e, TagCursor& c, TagMode& mode) {
  while (c.Peek() != '/' && c.Peek() != ';') {
    if (c.AtEnd()) TagError(e);
    c.Next();
  }
  if (c.Next() == ';') return;
  mode.cellsGiven = true;
  mode.cellCount = c.Number();
  // A picture has at least one cell.
  if (mode.cellCount < 1) TagError(e);
  const char after = c.Next();
  if (after == ';') {
    mode.cellDuration = kNoAnimation;
    mode.animMode = 3;
    return;
  }
  if (after != ',') TagError(e);
  if (c.Peek() == '<')
    ParseDurationList(e, c, mode);
  else
    mode.cellDuration = c.Number();
  if (c.Next() != ',') TagError(e);
  mode.animMode = c.Number();
  if (mode.animMode == 3) mode.cellDuration = kNoAnimation;
  SkipPastSemicolon(e, c);
}

// After ":s": the optional sizes, the colours and the text.
void ParseTextImage(Engine& e, TagCursor& c, TagTextImage& text) {
  if (c.Peek() == '/') {
    c.Next();
    text.sized = true;
    text.width = c.Number(true);
    if (c.Next() != ',') TagError(e);
    text.height = c.Number(true);
    if (c.Next() != ',') TagError(e);
    text.pitch = c.Number(true);
    if (c.Peek() == ',') {
      c.Next();
      text.typeGiven = true;
      text.type = c.Number(true);
    }
    SkipPastSemicolon(e, c);
  }
  // A twelfth colour is the start of the text.
  while (text.colours.size() < kMaxTextColours && c.Peek() == '#')
    text.colours.push_back(ReadHashColour(e, c));
  if (text.colours.empty()) Fail(e, "エラー", "画像タグ:sの次は色指定#rrggbbです。");
  if (c.Peek() == '$') {
    c.Next();
    text.fromVariable = true;
    text.variable = c.Number(true);
    if (text.variable < 0 || text.variable >= kVarCount)
      Fail(e, "エラー", "文字列変数番号が範囲外です。");
    return;
  }
  text.text = std::string(c.Rest());
}

// ":" letter [argument] and the animation part; the text image's own
// grammar after "s".
void ParseModeSection(Engine& e, TagCursor& c, ImageTag& tag) {
  TagMode& mode = tag.mode;
  c.Next();  // ':'
  while (c.Peek() == ' ' || c.Peek() == '\t') c.Next();
  if (c.AtEnd()) TagError(e);
  mode.given = true;
  mode.letter = c.Next();
  switch (mode.letter) {
    case 'l':
      mode.transMode = kTransLeftUp;
      break;
    case 'a':
      mode.transMode = kTransAlpha;
      break;
    case 'c':
      mode.transMode = kTransCopy;
      break;
    case 'r':
      mode.transMode = kTransRightUp;
      break;
    case '#': {
      int32_t key = 0;
      if (!c.Hex6(key)) ColourError(e);
      mode.transMode = kTransKey;
      mode.keyR = (key >> 16) & 0xFF;
      mode.keyG = (key >> 8) & 0xFF;
      mode.keyB = key & 0xFF;
      break;
    }
    case '!':
      mode.transMode = kTransKey;
      mode.keyNumberGiven = true;
      mode.keyNumber = c.Number();
      break;
    case 'm':
      // For now the picture is opaque; the mask makes it an alpha picture.
      mode.transMode = kTransCopy;
      mode.mask = true;
      while (c.Peek() != '/' && c.Peek() != ';' && !c.AtEnd()) mode.maskName += c.Next();
      break;
    case 's':
      tag.form = TagForm::Text;
      ParseTextImage(e, c, tag.textImage);
      return;
    default:
      break;  // any other byte: the default mode
  }
  ParseAnimation(e, c, mode);
}

// ">" width "," height "," then "#rrggbb" colours back to back.
void ParseRectangle(Engine& e, std::string_view filePart, TagRectangle& rect) {
  TagCursor c(filePart);
  c.Next();  // '>'
  rect.width = c.Number();
  if (c.Next() != ',') RectangleError(e);
  rect.height = c.Number();
  if (c.Next() != ',') RectangleError(e);
  do {
    if (c.Peek() != '#') RectangleError(e);
    if (rect.colours.size() == kMaxRectangleColours)
      Fail(e, "エラー", "矩形塗りつぶしの数は32個までです");
    rect.colours.push_back(ReadHashColour(e, c));
  } while (!c.AtEnd());
}

void ApplyMode(Engine& e, SpriteImage& record, const TagMode& mode) {
  if (mode.transMode >= 0) record.transMode = mode.transMode;
  if (mode.letter == '#') {
    record.keyR = mode.keyR;
    record.keyG = mode.keyG;
    record.keyB = mode.keyB;
  }
  if (mode.keyNumberGiven) record.keyNumber = mode.keyNumber;
  if (!mode.given) return;
  record.animClock = e.platform.NowMs();
  if (!mode.cellsGiven) return;
  record.cellCount = mode.cellCount;
  record.cellDuration = mode.cellDuration;
  record.cellDurations = mode.cellDurations;
  record.animMode = mode.animMode;
}

// Pixels of any depth read as blue, green, red.
using Bgr = std::array<uint8_t, 3>;

Bgr PaletteColour(const Surface& s, unsigned index) {
  const size_t at = static_cast<size_t>(index) * 4;
  if (at + 2 >= s.palette.size()) return {0, 0, 0};
  return {s.palette[at], s.palette[at + 1], s.palette[at + 2]};
}

Bgr PixelAt(const Surface& s, int x, int y) {
  const uint8_t* row = s.Row(y);
  switch (s.BitCount()) {
    case 1:
      return PaletteColour(s, (row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
      return PaletteColour(s, (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
    case 8:
      return PaletteColour(s, row[x]);
    case 16: {
      const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
      auto five = [](unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
      return {five(v & 0x1F), five((v >> 5) & 0x1F), five((v >> 10) & 0x1F)};
    }
    case 24:
      return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    case 32:
      return {row[4 * x], row[4 * x + 1], row[4 * x + 2]};
    default:
      return {0, 0, 0};
  }
}

// Copies columns 0..width-1 of `from` (any depth) into the 24-bit `to` at
// (toX, 0), inside both pictures.
void CopyColumns(const Surface& from, int width, Surface& to, int toX) {
  const int columns = std::min({width, from.Width(), to.Width() - toX});
  const int rows = std::min(from.Height(), to.Height());
  for (int y = 0; y < rows; ++y) {
    uint8_t* dst = to.Row(y) + 3 * static_cast<ptrdiff_t>(toX);
    for (int x = 0; x < columns; ++x) {
      const Bgr p = PixelAt(from, x, y);
      std::copy(p.begin(), p.end(), dst + 3 * x);
    }
  }
}

bool FullColour(const Surface& s) {
  return s.BitCount() == 24 || s.BitCount() == 32;
}

// Each of the first three bytes of every pixel of the first cell's visible
// part through `table` (one row of the multiply table per channel).
void FilterPixels(SpriteImage& record, const std::array<const std::array<uint8_t, 256>*, 3>& rows) {
  Surface& s = record.surface;
  const int bytes = s.BitCount() / 8;
  const int width = std::min(record.VisibleCellWidth(), s.Width());
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* p = s.Row(y);
    for (int x = 0; x < width; ++x, p += bytes) {
      p[0] = (*rows[0])[p[0]];
      p[1] = (*rows[1])[p[1]];
      p[2] = (*rows[2])[p[2]];
    }
  }
}

// The multiply table's row for a filter value; values above 255 make c x n /
// 255 exceed 255 for bright pixels, which is capped.
std::array<uint8_t, 256> FilterRow(int32_t n) {
  std::array<uint8_t, 256> row{};
  for (int c = 0; c < 256; ++c) {
    if (n >= 0 && n <= 255) {
      row[c] = kProducts[c][n];
    } else {
      const int64_t v = int64_t{c} * n / 255;
      row[c] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
    }
  }
  return row;
}

}  // namespace

ImageTag ParseImageTag(Engine& e, std::string_view text) {
  ImageTag tag;
  text = text.substr(0, text.find('\0'));
  TagCursor c(text);
  if (c.Peek() == '*') {
    tag.form = TagForm::Layer;
    return tag;
  }
  if (c.Peek() == '<') ParseFilters(e, c, tag.filters);
  if (c.Peek() == ':') {
    ParseModeSection(e, c, tag);
    if (tag.form == TagForm::Text) return tag;
  }
  tag.filePart = std::string(c.Rest());
  if (!tag.filePart.empty() && tag.filePart[0] == '>') {
    tag.form = TagForm::Rectangle;
    ParseRectangle(e, tag.filePart, tag.rectangle);
  }
  return tag;
}

bool StartImageBuild(Engine& e, SpriteImage& record, std::string_view text, ImageTag& out) {
  if (record.tag == text) {
    record.cell = 0;
    return false;
  }
  out = ParseImageTag(e, text);
  record.Reset();
  record.tag = std::string(text);
  record.transMode = e.graphics.defaultTransMode;
  if (out.form == TagForm::Layer) {
    CreateSurface(record.surface, 1, 1, 24);
    record.transMode = kTransLeftUp;
    return true;
  }
  ApplyMode(e, record, out.mode);
  return true;
}

void BuildRectangle(SpriteImage& record, const TagRectangle& rect) {
  record.tag.clear();
  if (rect.colours.empty() || !CreateSurface(record.surface, rect.width, rect.height, 24)) return;
  Surface& s = record.surface;
  const int strip = rect.width / static_cast<int>(rect.colours.size());
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* row = s.Row(y);
    for (size_t k = 0; k < rect.colours.size(); ++k) {
      const int32_t colour = rect.colours[k];
      for (int x = static_cast<int>(k) * strip; x < static_cast<int>(k + 1) * strip; ++x) {
        row[3 * x] = static_cast<uint8_t>(colour & 0xFF);
        row[3 * x + 1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
        row[3 * x + 2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
      }
    }
  }
}

void ComposeMask(Engine& e, SpriteImage& record, const SpriteImage& mask) {
  if (record.cellCount > 1)
    Fail(e, "エラー", "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
  if (!record.Loaded() || !mask.Loaded()) return;
  const int width = record.VisibleCellWidth();
  Surface work;
  if (!CreateSurface(work, 2 * width, record.surface.Height(), 24)) return;
  CopyColumns(record.surface, width, work, 0);
  CopyColumns(mask.surface, mask.VisibleCellWidth(), work, width);
  record.surface = std::move(work);
  record.transMode = kTransAlpha;
}

void ApplyFilters(Engine& e, SpriteImage& record, const TagFilters& filters) {
  if (!filters.brightness && !filters.colour) return;
  if (!record.Loaded()) return;
  if (!FullColour(record.surface))
    Fail(e, "エラー", "フルカラー画像以外ではフィルタはかけられません");
  if (filters.brightness) {
    const auto row = FilterRow(*filters.brightness);
    FilterPixels(record, {&row, &row, &row});
  }
  if (filters.colour) {
    const auto blue = FilterRow(filters.blue), green = FilterRow(filters.green),
               red = FilterRow(filters.red);
    FilterPixels(record, {&blue, &green, &red});
  }
}

}  // namespace vrt
