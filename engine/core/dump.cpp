/*
 * Turns Shift-JIS bytes into a quoted UTF-8 string for the dump, escaping quotes, backslashes and
 * control bytes.
 */
#include "core/dump.h"

#include <cstdio>

#include "platform/encoding.h"

namespace vrt {

std::string DumpQuote(std::string_view sjis) {
  std::string out = "\"";
  auto escapeByte = [&](unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    out += buf;
  };
  std::string utf8;
  for (size_t i = 0; i < sjis.size();) {
    unsigned char c = static_cast<unsigned char>(sjis[i]);
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c == 0x7F) escapeByte(c);
    else if (c < 0x80) out += static_cast<char>(c);
    else {
      // A lead byte takes the next byte as its pair; a lead byte at the very end, or any other
      // high byte, is converted alone.
      size_t n = (IsSjisLead(c) && i + 1 < sjis.size()) ? 2 : 1;
      if (SjisToUtf8Strict(sjis.substr(i, n), utf8)) {
        out += utf8;
      } else {
        // When strict conversion fails, every byte of the unit is written as \xNN, so no byte is
        // lost.
        for (size_t k = 0; k < n; ++k) escapeByte(static_cast<unsigned char>(sjis[i + k]));
      }
      i += n;
      continue;
    }
    ++i;
  }
  return out + "\"";
}

}  // namespace vrt
