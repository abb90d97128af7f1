// The script part of a save: the local variables, the call stack, every
// array element and whether a text subroutine call is pending; and where
// the interpreter stood, as a line and a statement number, so that a save
// still loads after edits that do not move the lines before it.
#include <algorithm>
#include <string>

#include "core/engine.h"
#include "script/script.h"
#include "storage/save_items.h"
#include "storage/save_stream.h"

namespace vrt {

void SerializeScript(Engine& e, SaveStream& s, SaveGroup group) {
  ScriptState& sc = e.script;
  switch (group) {
    case SaveGroup::Variables: {
      ScriptVariables& v = sc.vars;
      const int border = std::clamp(v.globalBorder, 0, kVarCount);
      for (int i = 0; i < border; ++i) {
        s.Int(v.numVars[static_cast<size_t>(i)]);
        s.Str(v.strVars[static_cast<size_t>(i)], kMaxStringBytes);
      }
      ScriptSession& ss = sc.session;
      int32_t depth = ss.callDepth;
      s.Int(depth);
      if (depth < 0 || depth > kCallStackSlots) {
        s.MarkDamaged();
        depth = 0;
      }
      ss.callDepth = depth;
      for (int i = 0; i < depth; ++i) s.Int(ss.callStack[static_cast<size_t>(i)]);
      break;
    }
    case SaveGroup::Arrays:
      for (ScriptArray& a : sc.defs.arrays)
        for (int32_t& x : a.elements) s.Int(x);
      break;
    case SaveGroup::TextCallPending:
      s.Flag(sc.session.textWaitPending);
      break;
    default:
      break;
  }
}

SavePlace PlaceOfOffset(const Engine& e, int offset) {
  const ScriptProgram& prog = e.script.program;
  const int end = std::clamp(offset, 0, prog.scriptLength);
  // The line feeds before the place, found in the index of line ends.
  const auto lf = std::lower_bound(prog.lineEnds.begin(), prog.lineEnds.end(), end);
  SavePlace p;
  p.line = static_cast<int32_t>(lf - prog.lineEnds.begin());
  const int lineStart = p.line == 0 ? 0 : *(lf - 1) + 1;
  for (int i = lineStart; i < end; ++i)
    if (prog.scriptText[static_cast<size_t>(i)] == ':') ++p.statement;
  return p;
}

std::optional<int> OffsetOfPlace(const Engine& e, const SavePlace& p) {
  const ScriptProgram& prog = e.script.program;
  const std::string& t = prog.scriptText;
  if (p.line < 0 || p.statement < 0 || static_cast<size_t>(p.line) > prog.lineEnds.size())
    return std::nullopt;
  int pos = p.line == 0 ? 0 : prog.lineEnds[static_cast<size_t>(p.line) - 1] + 1;
  if (pos >= prog.scriptLength) return std::nullopt;
  for (int32_t n = 0; n < p.statement; ++n) {
    while (pos < prog.scriptLength && t[static_cast<size_t>(pos)] != ':' &&
           t[static_cast<size_t>(pos)] != '\n')
      ++pos;
    if (pos >= prog.scriptLength || t[static_cast<size_t>(pos)] == '\n') return std::nullopt;
    ++pos;
  }
  // The files are joined with a line feed after each: a place among the
  // line feeds after the last text is past the end of the script.
  int last = prog.scriptLength - 1;
  while (last >= 0 &&
         (t[static_cast<size_t>(last)] == '\n' || t[static_cast<size_t>(last)] == '\r'))
    --last;
  if (pos > last) return std::nullopt;
  return pos;
}

}  // namespace vrt
