// The engine state as text, for the automation interface.
#include <cstdio>

#include "host/engine.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "script/script_files.h"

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
      size_t n = (IsSjisLead(c) && i + 1 < sjis.size()) ? 2 : 1;
      if (SjisToUtf8Strict(sjis.substr(i, n), utf8)) {
        out += utf8;
      } else {
        for (size_t k = 0; k < n; ++k) escapeByte(static_cast<unsigned char>(sjis[i + k]));
      }
      i += n;
      continue;
    }
    ++i;
  }
  return out + "\"";
}

std::string StateDump(Engine& e) {
  const ScriptState& s = e.script;
  std::string out;
  if (s.scriptLength > 0) {
    FileLine fl = OffsetToFileLine(e, s.scriptPos);
    out += "pos " + ScriptFileName(e, fl.file) + " " + std::to_string(fl.line) + "\n";
  }
  for (int n = 0; n < kVarCount; ++n)
    if (s.numVars[n] != 0) out += "%" + std::to_string(n) + " " + std::to_string(s.numVars[n]) + "\n";
  for (int n = 0; n < kVarCount; ++n)
    if (!s.strVars[n].empty()) out += "$" + std::to_string(n) + " " + DumpQuote(s.strVars[n]) + "\n";
  for (const ScriptArray& a : s.arrays) {
    for (size_t i = 0; i < a.elements.size(); ++i) {
      if (a.elements[i] == 0) continue;
      // Subscripts from the row-major index.
      std::vector<int32_t> sub(a.maxIndex.size());
      size_t rest = i;
      for (size_t k = a.maxIndex.size(); k-- > 0;) {
        size_t extent = static_cast<size_t>(a.maxIndex[k]) + 1;
        sub[k] = static_cast<int32_t>(rest % extent);
        rest /= extent;
      }
      out += "?" + std::to_string(a.number);
      for (int32_t v : sub) out += "[" + std::to_string(v) + "]";
      out += " " + std::to_string(a.elements[i]) + "\n";
    }
  }
  out += "stack " + std::to_string(s.callDepth) + "\n";
  return out;
}

}  // namespace vrt
