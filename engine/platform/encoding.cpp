// Shift-JIS (code page 932) <-> UTF-8 through tables built once from glibc's
// iconv. Converting through lookup tables keeps the hot paths (glyph lookup,
// file names, the state dump) free of iconv calls and of its locale state.
#include "platform/encoding.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vrt {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSjisTrail(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// An iconv descriptor for code page 932 in one direction, closed on scope exit.
class Converter {
 public:
  explicit Converter(bool toUnicode) {
    for (const char* name : {"CP932", "WINDOWS-31J", "SHIFT_JIS"}) {
      cd_ = toUnicode ? iconv_open("UTF-32LE", name) : iconv_open(name, "UTF-32LE");
      if (cd_ != kInvalid) break;
    }
  }
  ~Converter() {
    if (cd_ != kInvalid) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of `in`; nothing when iconv rejects it or leaves input over.
  std::optional<std::string> Convert(std::string_view in) {
    if (cd_ == kInvalid) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string input(in);
    char out[16];
    char* inPtr = input.data();
    size_t inLeft = input.size();
    char* outPtr = out;
    size_t outLeft = sizeof(out);
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
      return std::nullopt;
    }
    return std::string(out, outPtr - out);
  }

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_ = kInvalid;
};

// One code point from iconv's UTF-32LE output, or 0 unless exactly one.
char32_t SingleCodePoint(const std::optional<std::string>& utf32) {
  if (!utf32 || utf32->size() != 4) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(utf32->data());
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<char32_t>(b[3]) << 24);
}

std::string Utf32Le(char32_t c) {
  return {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
          static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
}

struct Tables {
  // Indexed by the byte for single bytes, by (lead << 8 | trail) for pairs;
  // 0 means no mapping (byte 0x00 is handled as ASCII).
  std::array<char32_t, 0x100> single{};
  std::vector<char32_t> pair = std::vector<char32_t>(0x10000, 0);
  // Code point (BMP) -> Shift-JIS code: one byte below 0x100, else lead << 8 | trail;
  // 0 means no mapping.
  std::vector<uint16_t> reverse = std::vector<uint16_t>(0x10000, 0);
};

void BuildForward(Tables& t, Converter& toUnicode) {
  for (int b = 0; b < 0x80; ++b) t.single[b] = static_cast<char32_t>(b);
  for (int b = 0xA1; b <= 0xDF; ++b) {
    t.single[b] = SingleCodePoint(toUnicode.Convert(std::string(1, static_cast<char>(b))));
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsSjisLead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsSjisTrail(trail)) continue;
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      t.pair[lead << 8 | trail] = SingleCodePoint(toUnicode.Convert(std::string_view(bytes, 2)));
    }
  }
}

// The code iconv gives for `c`, when it is one the forward table maps back to c.
uint16_t IconvPreferredCode(const Tables& t, Converter& fromUnicode, char32_t c) {
  const auto bytes = fromUnicode.Convert(Utf32Le(c));
  if (!bytes) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
  if (bytes->size() == 1 && t.single[b[0]] == c) return b[0];
  if (bytes->size() == 2 && t.pair[b[0] << 8 | b[1]] == c) return b[0] << 8 | b[1];
  return 0;
}

void BuildReverse(Tables& t, Converter& fromUnicode) {
  auto add = [&](char32_t c, uint16_t code) {
    if (c == 0 || c >= t.reverse.size() || t.reverse[c] != 0) return;
    // Several codes for one character (NEC and IBM rows): take what iconv
    // itself writes, else the first code in byte order.
    const uint16_t preferred = c < 0x80 ? 0 : IconvPreferredCode(t, fromUnicode, c);
    t.reverse[c] = preferred != 0 ? preferred : code;
  };
  for (int b = 0; b < 0x100; ++b) add(t.single[b], static_cast<uint16_t>(b));
  for (int code = 0x8100; code < 0x10000; ++code) add(t.pair[code], static_cast<uint16_t>(code));
}

Tables BuildTables() {
  Tables t;
  Converter toUnicode(true);
  Converter fromUnicode(false);
  BuildForward(t, toUnicode);
  BuildReverse(t, fromUnicode);
  return t;
}

const Tables& GetTables() {
  static const Tables tables = BuildTables();
  return tables;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char b : bytes) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
}

// Walks a Shift-JIS text; `onBad` receives the bytes that do not convert and
// returns false to stop.
template <typename OnBad>
bool Decode(std::string_view sjis, std::string& out, OnBad onBad) {
  const Tables& t = GetTables();
  size_t i = 0;
  while (i < sjis.size()) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    char32_t c = 0;
    size_t length = 1;
    if (IsSjisLead(b) && i + 1 < sjis.size() && IsSjisTrail(sjis[i + 1])) {
      length = 2;
      c = t.pair[b << 8 | static_cast<unsigned char>(sjis[i + 1])];
    } else {
      c = t.single[b];
    }
    if (c != 0 || b == 0) {
      AppendUtf8(out, c);
    } else if (!onBad(sjis.substr(i, length))) {
      return false;
    }
    i += length;
  }
  return true;
}

// Decodes one UTF-8 character at `i`, advancing past it. A malformed
// sequence gives nothing and `i` moves past its longest valid prefix (at least
// one byte), so each broken piece becomes one replacement.
std::optional<char32_t> NextUtf8(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = 0;
  char32_t c = 0;
  // The second byte's range excludes overlong forms, surrogates and code
  // points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1, c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, c = b & 0x0F;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, c = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(s[i]);
    if (next < (k == 0 ? low : 0x80) || next > (k == 0 ? high : 0xBF)) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
    ++i;
  }
  return c;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis, BadBytes bad) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  Decode(sjis, out, [&](std::string_view bytes) {
    if (bad == BadBytes::Escape) {
      AppendEscaped(out, bytes);
    } else {
      AppendUtf8(out, kReplacement);
    }
    return true;
  });
  return out;
}

bool SjisToUtf8Strict(std::string_view sjis, std::string& out) {
  out.clear();
  return Decode(sjis, out, [](std::string_view) { return false; });
}

std::string Utf8ToSjis(std::string_view utf8) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = NextUtf8(utf8, i);
    const uint16_t code = !c ? 0 : (*c < 0x80 ? *c : (*c < 0x10000 ? t.reverse[*c] : 0));
    if (c && *c == 0) {
      out += '\0';
    } else if (code == 0) {
      out += '?';
    } else if (code < 0x100) {
      out += static_cast<char>(code);
    } else {
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    }
  }
  return out;
}

std::string AsciiLowerAll(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string FoldAsciiCase(std::string_view sjis) {
  std::string folded(sjis);
  for (size_t i = 0; i < folded.size(); ++i) {
    if (IsSjisLead(static_cast<unsigned char>(folded[i])) && i + 1 < folded.size()) {
      ++i;
      continue;
    }
    folded[i] = AsciiLower(folded[i]);
  }
  return folded;
}

bool EqualsFoldingAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FoldAsciiCase(a) == FoldAsciiCase(b);
}

}  // namespace vrt
