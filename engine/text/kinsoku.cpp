#include "text/kinsoku.h"

#include <algorithm>

#include "platform/encoding.h"

namespace vrt {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The position after the digits that start at `pos`.
size_t SkipDigits(std::string_view text, size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

// The position after the first `close` at or after `pos`, walking whole
// characters (a second byte may look like the closing byte); npos when
// there is none.
size_t After(std::string_view text, size_t pos, char close) {
  while (pos < text.size()) {
    if (text[pos] == close) return pos + 1;
    size_t length = 1;
    CharCodeAt(text, pos, &length);
    pos += length;
  }
  return std::string_view::npos;
}

// The position after the in-line code at `pos` of display text outside
// English mode; `pos` itself when the byte there starts no code.
size_t AfterCode(std::string_view text, size_t pos) {
  const char c = text[pos];
  const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
  switch (c) {
    case ' ':
    case '_':
    case '(':
    case ')':
    case '>':
      return pos + 1;
    case '!':
      if (next == 'w' || next == 'd') return SkipDigits(text, pos + 2);
      if (next == 's') {
        if (pos + 2 < text.size() && text[pos + 2] == 'd') return pos + 3;
        return SkipDigits(text, pos + 2);
      }
      return pos;
    case '#':
      return std::min(text.size(), pos + 7);
    case '&':
    case '<':
      return SkipDigits(text, pos + 1);
    case '{':
      return After(text, pos + 1, '}');
    case '/':
      // Ruby text up to its ')'; without one it is a line continuation.
      return After(text, pos + 1, ')');
    default:
      return pos;
  }
}

}  // namespace

uint16_t CharCodeAt(std::string_view text, size_t pos, size_t* length) {
  if (pos >= text.size()) {
    if (length) *length = 0;
    return 0;
  }
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (IsSjisLead(lead) && pos + 1 < text.size()) {
    if (length) *length = 2;
    return static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(text[pos + 1]));
  }
  if (length) *length = 1;
  return lead;
}

bool InTable(std::string_view table, uint16_t code) {
  for (size_t pos = 0; pos < table.size();) {
    size_t length = 1;
    if (CharCodeAt(table, pos, &length) == code) return true;
    pos += length;
  }
  return false;
}

bool InTable(std::string_view table, std::string_view character) {
  return !character.empty() && InTable(table, CharCodeAt(character, 0));
}

UpcomingText ScanUpcoming(std::string_view text, size_t pos, bool englishMode) {
  UpcomingText out;
  auto add = [&out](uint16_t code) { out.chars[static_cast<size_t>(out.count++)] = code; };
  while (pos < text.size() && out.count < UpcomingText::kMaxChars) {
    const char c = text[pos];
    if (c == '\0' || c == '\n' || c == '\r') break;
    if (c == '@' || c == '\\') {
      if (out.count == 0) out.waitFirst = true;
      if (c == '\\') break;
      ++pos;
      continue;
    }
    if (c == '\t') {
      ++pos;
      continue;
    }
    if (englishMode) {
      // '_' before a wait makes the wait a printable character.
      const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
      if (c == '_' && (next == '@' || next == '\\')) {
        add(static_cast<uint8_t>(next));
        pos += 2;
        continue;
      }
    } else if (const size_t after = AfterCode(text, pos); after != pos) {
      if (after == std::string_view::npos) break;
      pos = after;
      continue;
    }
    size_t length = 1;
    add(CharCodeAt(text, pos, &length));
    pos += length;
  }
  return out;
}

int KinsokuRun(const UpcomingText& upcoming, std::string_view noLineStart,
               std::string_view noLineEnd) {
  int m = 0;
  while (upcoming.count - m >= 2) {
    const auto at = static_cast<size_t>(m);
    if (!InTable(noLineEnd, upcoming.chars[at]) && !InTable(noLineStart, upcoming.chars[at + 1]))
      break;
    ++m;
  }
  return m;
}

}  // namespace vrt
