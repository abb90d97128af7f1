// The display segment of a text statement.
#include "core/engine.h"
#include "platform/encoding.h"
#include "script/readers.h"

namespace vrt {

std::string PrepareDisplayLine(Engine& e) {
  ScriptState& s = e.script;
  const char* t = s.program.scriptText.data();
  int& pos = s.scriptPos;
  std::string out;
  bool verbatim = false;
  for (;;) {
    unsigned char c = static_cast<unsigned char>(t[pos]);
    if (c == '\0' || c == '\n') break;
    if (IsSjisLead(c)) {
      out += t[pos++];
      if (t[pos] != '\0') out += t[pos++];
      continue;
    }
    if (c == '{') verbatim = true;
    else if (c == '}') verbatim = false;
    if (!verbatim) {
      if (s.defs.textgosubOn && (c == '@' || c == '\\')) {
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
  return out;
}

}  // namespace vrt
