// The system's text output on FreeType and fontconfig. Games name the faces
// of the system they were written for ("ＭＳ ゴシック"); a face of that family
// is used when one is installed, otherwise the installed Japanese face of the
// same kind (IPAGothic for gothic faces, IPAMincho for mincho), never
// fontconfig's best match for an unknown name, which is a Latin face without
// kana. The vertical forms of characters come from the face's own
// substitutions for vertical text, applied through HarfBuzz.
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>

#include "platform/encoding.h"

namespace vrt {
namespace {

// Fonts larger than this (pixels of cell height or character width) are not
// drawn: one glyph bitmap would take many megabytes.
constexpr int kMaxFontPixels = 4096;
// Face sizes kept before the cache is emptied.
constexpr size_t kMaxSizes = 64;

// A reference full-width character: its advance is twice the requested
// average width. 水 is in every Japanese face.
constexpr FT_ULong kFullWidthReference = 0x6C34;
constexpr FcChar32 kHiraganaA = 0x3042;

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct LibraryDeleter {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceDeleter {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;
struct HbFontDeleter {
  void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
struct HbBufferDeleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// An installed font file chosen for a name.
struct FaceChoice {
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  std::string family;  // its first family name, UTF-8
};

std::string PatternString(FcPattern* p, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

int PatternInt(FcPattern* p, const char* object, int fallback) {
  int value = fallback;
  FcPatternGetInteger(p, object, 0, &value);
  return value;
}

FaceChoice ChoiceOf(FcPattern* p) {
  FaceChoice c;
  c.file = PatternString(p, FC_FILE);
  c.index = PatternInt(p, FC_INDEX, 0);
  c.weight = PatternInt(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
  c.family = PatternString(p, FC_FAMILY);
  return c;
}

// How well an installed style fits the request: upright before italic, then
// the weight nearest to the one asked for.
int StyleDistance(FcPattern* p, bool bold) {
  const int want = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  const int slant = PatternInt(p, FC_SLANT, FC_SLANT_ROMAN);
  return (slant != FC_SLANT_ROMAN ? 10000 : 0) +
         std::abs(PatternInt(p, FC_WEIGHT, FC_WEIGHT_REGULAR) - want);
}

// The installed face whose family is `family` (fontconfig compares family
// names without regard to case and blanks), in the style nearest the
// request. No substitution: a family that is not installed finds nothing.
std::optional<FaceChoice> InstalledFamily(const std::string& family, bool bold) {
  if (family.empty()) return std::nullopt;
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_FAMILY, nullptr));
  FontSetPtr fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts || fonts->nfont == 0) return std::nullopt;
  FcPattern* best = nullptr;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* candidate = fonts->fonts[i];
    if (PatternString(candidate, FC_FILE).empty()) continue;
    // Ties keep the first by file name, so the choice does not depend on the
    // order of fontconfig's cache.
    if (!best || StyleDistance(candidate, bold) < StyleDistance(best, bold) ||
        (StyleDistance(candidate, bold) == StyleDistance(best, bold) &&
         PatternString(candidate, FC_FILE) < PatternString(best, FC_FILE))) {
      best = candidate;
    }
  }
  if (!best) return std::nullopt;
  return ChoiceOf(best);
}

// Any installed face with kana of the generic kind ("sans-serif" or
// "serif"), for a system without the IPA faces.
std::optional<FaceChoice> AnyJapaneseFace(const char* generic, bool bold) {
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match || result != FcResultMatch) return std::nullopt;
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &chars) != FcResultMatch ||
      !FcCharSetHasChar(chars, kHiraganaA)) {
    return std::nullopt;
  }
  FaceChoice c = ChoiceOf(match.get());
  if (c.file.empty()) return std::nullopt;
  return c;
}

// Mincho faces are the serif kind; every other name (gothic faces and the
// unknown) takes the gothic face, the usual face of game text.
bool IsMinchoName(const std::string& utf8) {
  return utf8.find("明朝") != std::string::npos ||
         AsciiLowerAll(utf8).find("mincho") != std::string::npos;
}

std::optional<FaceChoice> ChooseFace(const std::string& utf8Name, bool bold) {
  if (auto own = InstalledFamily(utf8Name, bold)) return own;
  const bool mincho = IsMinchoName(utf8Name);
  if (auto ipa = InstalledFamily(mincho ? "IPAMincho" : "IPAGothic", bold)) return ipa;
  return AnyJapaneseFace(mincho ? "serif" : "sans-serif", bold);
}

// The first character of a UTF-8 text (one converted Shift-JIS character).
std::optional<char32_t> FirstCodePoint(const std::string& utf8) {
  if (utf8.empty()) return std::nullopt;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  if (s[0] < 0x80) return s[0];
  int extra = s[0] >= 0xF0 ? 3 : s[0] >= 0xE0 ? 2 : s[0] >= 0xC0 ? 1 : -1;
  if (extra < 0 || n < static_cast<size_t>(extra) + 1) return std::nullopt;
  char32_t cp = s[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (s[i] & 0x3F);
  return cp;
}

// The Unicode character of one Shift-JIS character; nothing for a lone lead
// byte, a pair that has no character, or a control byte.
std::optional<char32_t> CharacterOf(std::string_view sjis) {
  if (sjis.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(sjis[0]);
  const size_t length = IsSjisLead(lead) ? 2 : 1;
  if (sjis.size() < length || lead < 0x20) return std::nullopt;
  std::string utf8;
  if (!SjisToUtf8Strict(sjis.substr(0, length), utf8)) return std::nullopt;
  return FirstCodePoint(utf8);
}

// The family name a face shows to Japanese users: its name tagged "ja",
// else its first one.
std::string JapaneseFamilyName(FcPattern* p) {
  std::string first = PatternString(p, FC_FAMILY);
  for (int i = 0;; ++i) {
    FcChar8* family = nullptr;
    FcChar8* lang = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, i, &family) != FcResultMatch) break;
    if (FcPatternGetString(p, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(lang)) == "ja") {
      return reinterpret_cast<const char*>(family);
    }
  }
  return first;
}

}  // namespace

std::vector<std::string> InstalledJapaneseFixedFamilies(size_t maxCount) {
  std::vector<std::string> names;
  if (!FcInit()) return names;
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, nullptr));
  FontSetPtr fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts) return names;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* face = fonts->fonts[i];
    // Japanese fixed-pitch faces are dual-width: full-width characters
    // take two half-width cells.
    const int spacing = PatternInt(face, FC_SPACING, FC_PROPORTIONAL);
    if (spacing != FC_MONO && spacing != FC_DUAL) continue;
    std::string name = JapaneseFamilyName(face);
    if (!name.empty()) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (names.size() > maxCount) names.resize(maxCount);
  return names;
}

struct FontRasterizer::Impl {
  std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library;
  bool fontconfigReady = false;

  struct Resolved {
    FT_Face face = nullptr;  // null: no face could be found or opened
    bool syntheticBold = false;
    std::string family;
  };
  // Shift-JIS name and weight -> the face used.
  std::map<std::pair<std::string, bool>, Resolved> names;
  // font file and index -> the open face.
  std::map<std::pair<std::string, int>, FacePtr> faces;

  // One face at one cell size.
  struct SizedFace {
    FT_Size size = nullptr;
    int ascent = 0;  // pixels from the cell's top to the baseline
  };
  std::map<std::tuple<FT_Face, int, int>, SizedFace> sizes;

  // The shaping fonts that find vertical forms, one per open face (each
  // holds a reference to its face), and the one buffer they shape in.
  std::map<FT_Face, std::unique_ptr<hb_font_t, HbFontDeleter>> shapers;
  std::unique_ptr<hb_buffer_t, HbBufferDeleter> shapeBuffer;

  bool started = false;

  // FreeType and fontconfig are started on first use: an engine that never
  // draws text never reads the font configuration.
  void Start() {
    if (started) return;
    started = true;
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) == 0) library.reset(raw);
    fontconfigReady = FcInit() != 0;
  }

  FT_Face Open(const FaceChoice& choice) {
    auto key = std::make_pair(choice.file, choice.index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.get();
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library.get(), choice.file.c_str(), choice.index, &face) != 0)
      face = nullptr;
    return faces.emplace(key, FacePtr(face)).first->second.get();
  }

  const Resolved& Resolve(const std::string& sjisFace, bool bold) {
    auto key = std::make_pair(sjisFace, bold);
    auto it = names.find(key);
    if (it != names.end()) return it->second;
    Start();
    Resolved r;
    std::optional<FaceChoice> choice;
    if (fontconfigReady) choice = ChooseFace(SjisToUtf8(sjisFace), bold);
    if (choice) {
      r.face = Open(*choice);
      r.family = choice->family;
      r.syntheticBold = bold && choice->weight < FC_WEIGHT_DEMIBOLD;
    }
    return names.emplace(key, r).first->second;
  }

  // The face scaled so that ascent + descent fill `height` pixels and a
  // full-width character advances `fullWidth` (0: the face's own
  // proportions). The face's hhea ascent and descent are used, not the
  // Windows metrics of its OS/2 table: in the Japanese faces they add up to
  // one em, as the cell of the faces the games were written for does.
  const SizedFace* Sized(FT_Face face, int height, int fullWidth) {
    auto key = std::make_tuple(face, height, fullWidth);
    auto it = sizes.find(key);
    if (it != sizes.end()) return &it->second;
    if (sizes.size() >= kMaxSizes) DropSizes();
    FT_Size size = nullptr;
    if (FT_New_Size(face, &size) != 0) return nullptr;
    FT_Activate_Size(size);
    const long em = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    long cell = static_cast<long>(face->ascender) - face->descender;
    if (cell <= 0) cell = em;
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.height = static_cast<FT_Long>(int64_t{height} * 64 * em / cell);
    if (fullWidth > 0) {
      long reference = em;
      if (FT_Load_Char(face, kFullWidthReference, FT_LOAD_NO_SCALE) == 0 &&
          face->glyph->advance.x > 0)
        reference = face->glyph->advance.x;
      request.width = static_cast<FT_Long>(int64_t{fullWidth} * 64 * em / reference);
    }
    if (request.height <= 0 || FT_Request_Size(face, &request) != 0) {
      FT_Done_Size(size);
      return nullptr;
    }
    SizedFace sized;
    sized.size = size;
    sized.ascent = static_cast<int>((FT_MulFix(face->ascender, size->metrics.y_scale) + 32) >> 6);
    return &sizes.emplace(key, sized).first->second;
  }

  // The glyph a face shows for the character in a vertical line: its
  // vertical substitution ('vert', 'vrt2') where it has one, else `nominal`.
  FT_UInt VerticalForm(FT_Face face, char32_t character, FT_UInt nominal) {
    auto it = shapers.find(face);
    if (it == shapers.end())
      it = shapers.emplace(face, hb_ft_font_create_referenced(face)).first;
    if (!shapeBuffer) shapeBuffer.reset(hb_buffer_create());
    hb_buffer_t* buffer = shapeBuffer.get();
    hb_buffer_clear_contents(buffer);
    const uint32_t text = character;
    hb_buffer_add_utf32(buffer, &text, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    // Japanese text: the faces file their vertical forms under the kana and
    // han scripts, and punctuation has no script of its own.
    hb_buffer_set_script(buffer, HB_SCRIPT_KATAKANA);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_feature_t features[2];
    hb_feature_from_string("vert", -1, &features[0]);
    hb_feature_from_string("vrt2", -1, &features[1]);
    hb_shape(it->second.get(), buffer, features, 2);
    unsigned int count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    return count == 1 && info[0].codepoint != 0 ? info[0].codepoint : nominal;
  }

  void DropSizes() {
    for (auto& [key, sized] : sizes) FT_Done_Size(sized.size);
    sizes.clear();
  }

  ~Impl() { DropSizes(); }
};

FontRasterizer::FontRasterizer() : impl_(std::make_unique<Impl>()) {}
FontRasterizer::~FontRasterizer() = default;

std::string FontRasterizer::FaceFor(std::string_view sjisFace) {
  return impl_->Resolve(std::string(sjisFace), false).family;
}

namespace {

// Copies a rendered glyph bitmap into the canvas, keeping the larger value.
void MaxInto(const FT_Bitmap& bitmap, int left, int top, CoverageCanvas canvas) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int y = top + static_cast<int>(row);
    if (y < 0 || y >= canvas.height) continue;
    const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    uint8_t* dst = canvas.pixels.data() + static_cast<size_t>(y) * canvas.width;
    const int from = std::max(0, -left);
    const int to = std::min(static_cast<int>(bitmap.width), canvas.width - left);
    for (int col = from; col < to; ++col) dst[left + col] = std::max(dst[left + col], src[col]);
  }
}

// The same, the bitmap turned a quarter clockwise about the cell: the pixel
// at (u, v) of the upright cell (u along the baseline from the cell's
// origin, v down from the cell's top) lands at (right - 1 - v, top + u),
// where `right` is the canvas column just right of the turned cell and
// `top` its first row.
void MaxIntoTurned(const FT_Bitmap& bitmap, int left, int top, int cellRight, int cellTop,
                   CoverageCanvas canvas) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int x = cellRight - 1 - (top + static_cast<int>(row));
    if (x < 0 || x >= canvas.width) continue;
    const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      const int y = cellTop + left + static_cast<int>(col);
      if (y < 0 || y >= canvas.height) continue;
      uint8_t& dst = canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
      dst = std::max(dst, src[col]);
    }
  }
}

// Loads and renders one glyph of the face at the active size, widened
// sideways when the face has no bold of its own. False when there is no
// gray bitmap to copy.
bool RenderInto(FT_Face face, FT_UInt index, bool syntheticBold, int& advance) {
  advance = 0;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  advance = static_cast<int>((slot->linearHoriAdvance + 0x8000) >> 16);
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (syntheticBold) {
    // Weight 700 from a face without a bold style: the strokes are widened
    // sideways, as the system's simulated bold does, so the cell keeps its
    // height.
    const FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
    FT_Outline_EmboldenXY(&slot->outline, strength, 0);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  return slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
}

}  // namespace

int FontRasterizer::Draw(const GlyphFont& font, std::string_view sjisChar, CoverageCanvas canvas,
                         int x, int y) {
  const int width = std::abs(font.width);
  if (font.height <= 0 || font.height > kMaxFontPixels || width > kMaxFontPixels) return 0;
  if (canvas.width < 0 || canvas.height < 0 ||
      canvas.pixels.size() < static_cast<size_t>(canvas.width) * canvas.height)
    return 0;
  const std::optional<char32_t> character = CharacterOf(sjisChar);
  if (!character) return 0;
  Impl& impl = *impl_;
  const Impl::Resolved& resolved = impl.Resolve(font.face, font.bold);
  if (!resolved.face) return 0;
  FT_Face face = resolved.face;
  const FT_UInt nominal = FT_Get_Char_Index(face, *character);
  if (nominal == 0) return 0;
  if (font.vertical) return DrawVertical(font, sjisChar, *character, nominal, canvas, x, y);

  const Impl::SizedFace* sized = impl.Sized(face, font.height, 2 * width);
  if (!sized) return 0;
  FT_Activate_Size(sized->size);
  int advance = 0;
  if (RenderInto(face, nominal, resolved.syntheticBold, advance))
    MaxInto(face->glyph->bitmap, x + face->glyph->bitmap_left,
            y + sized->ascent - face->glyph->bitmap_top, canvas);
  return advance;
}

// The '@' face turned a quarter clockwise. The system draws such a line
// from its origin downward, with the top of each character cell (the
// ascent side) to the right: the turned cell reaches `height` pixels to
// the left of the origin. Here (x, y) is the turned cell's top-left corner,
// so the system's origin is (x + height, y).
// - A two-byte character is stored turned a quarter counter-clockwise in
//   the '@' face, so it comes out upright, its em square filling the cell:
//   `height` pixels across (the '@' face's ascent + descent) and one
//   full-width advance (2 x width) along the line. It is drawn here as the
//   upright face scaled to that box (ascent + descent = 2 x width, a
//   full-width advance of `height`), in its vertical form.
// - A one-byte character is the ordinary glyph turned clockwise: its
//   baseline runs down the column `ascent` pixels left of the origin, the
//   letters' tops pointing right.
int FontRasterizer::DrawVertical(const GlyphFont& font, std::string_view sjisChar,
                                 char32_t character, uint32_t nominal, CoverageCanvas canvas,
                                 int x, int y) {
  Impl& impl = *impl_;
  const Impl::Resolved& resolved = impl.Resolve(font.face, font.bold);
  FT_Face face = resolved.face;
  // The width 0 (the face's own proportions) is a square em here.
  const int along = font.width != 0 ? std::abs(font.width) : (font.height + 1) / 2;
  const bool upright = IsSjisLead(static_cast<unsigned char>(sjisChar[0]));
  int advance = 0;
  if (upright) {
    const Impl::SizedFace* sized = impl.Sized(face, 2 * along, font.height);
    if (!sized) return 0;
    FT_Activate_Size(sized->size);
    const FT_UInt index = impl.VerticalForm(face, character, nominal);
    if (RenderInto(face, index, resolved.syntheticBold, advance))
      MaxInto(face->glyph->bitmap, x + face->glyph->bitmap_left,
              y + sized->ascent - face->glyph->bitmap_top, canvas);
    return 2 * along;
  }
  const Impl::SizedFace* sized = impl.Sized(face, font.height, 2 * along);
  if (!sized) return 0;
  FT_Activate_Size(sized->size);
  if (RenderInto(face, nominal, resolved.syntheticBold, advance))
    MaxIntoTurned(face->glyph->bitmap, face->glyph->bitmap_left,
                  sized->ascent - face->glyph->bitmap_top, x + font.height, y, canvas);
  return advance;
}

}  // namespace vrt
