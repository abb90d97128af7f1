// The display segment of a text statement.
#include <algorithm>

#include "core/engine.h"
#include "platform/encoding.h"
#include "script/readers.h"

namespace vrt {

std::string PrepareDisplayLine(Engine& e) {
  ScriptState& s = e.script;
  const TextState& text = e.text;
  const bool pageTag = text.pageTagMode != 0;
  const char* t = s.program.scriptText.data();
  int& pos = s.scriptPos;
  std::string out;
  bool verbatim = false;
  for (;;) {
    unsigned char c = static_cast<unsigned char>(t[pos]);
    if (c == '\0') break;
    if (c == '\n') {
      if (!pageTag) break;
      // Under pagetag a line of the page ends with full-width spaces up to
      // the next whole line of the window, and the page goes on.
      const size_t line = 2 * static_cast<size_t>(std::max(text.window.charsPerLine, 1));
      while (out.size() % line != 0) out += "\x81\x40";
      ++pos;
      continue;
    }
    if (IsSjisLead(c)) {
      out += t[pos++];
      if (t[pos] != '\0') out += t[pos++];
      continue;
    }
    if (c == '{') verbatim = true;
    else if (c == '}') verbatim = false;
    if (!verbatim) {
      if ((s.defs.textgosubOn || pageTag) && (c == '@' || c == '\\')) {
        out += t[pos++];
        break;
      }
      if (c == '$') {
        out += EvalString(e);
        continue;
      }
      if ((c == '%' || c == '?') && !(pos >= 2 && t[pos - 2] == '!')) {
        int64_t v = ReadNumTerm(e);
        if (v < 0) out += "\x81\x7C";  // full-width minus
        std::string digits = std::to_string(v < 0 ? -v : v);
        for (char d : digits) {
          out += '\x82';
          out += static_cast<char>(0x4F + (d - '0'));
        }
        continue;
      }
    }
    out += t[pos++];
  }
  if (text.linePageMode != 0) {
    out += '\\';
  } else if (text.linePage2Mode != 0) {
    out += text.pen.line < text.window.lineCount - text.clickLinesBeforeEnd ? '@' : '\\';
  }
  return out;
}

}  // namespace vrt
