// The script subsystem's part of the engine's roof functions: its commands,
// its owners, its resets and its state-dump lines.
#include <algorithm>

#include "core/commands.h"
#include "core/dump.h"
#include "core/engine.h"
#include "core/script_place.h"
#include "script/command_rows.h"
#include "script/script.h"
#include "script/script_owners.h"

namespace vrt {

void AddScriptCommands(CommandTable& table) {
  table.Add(ControlCommands());
  table.Add(VariableCommands());
  table.Add(FileCommands());
  table.Add(SystemCommands());
}

std::unique_ptr<SubsystemOwners> MakeScriptOwners() { return std::make_unique<ScriptOwners>(); }

// Aliases, arrays and limits are all replaced by their defaults.
void ResetScriptCycle(Engine& e) { e.script.defs = ScriptDefinitions{}; }

void ClearLocalVariables(Engine& e) {
  ScriptVariables& v = e.script.vars;
  // Only variables below the global border are cleared, capped at kVarCount. A border of 0 clears
  // none, and the others keep their values across games.
  for (int i = 0; i < v.globalBorder && i < kVarCount; ++i) {
    v.numVars[i] = 0;
    v.strVars[i].clear();
  }
}

void ResetScriptSession(Engine& e) {
  e.script.session = ScriptSession{};
  ClearLocalVariables(e);
}

void DumpScriptState(Engine& e, std::string& out) {
  const ScriptState& s = e.script;
  // Only nonzero numbers, non-empty strings and nonzero array elements are written.
  if (s.program.scriptLength > 0) {
    FileLine fl = OffsetToFileLine(s.program, s.scriptPos);
    out += "pos " + ScriptFileName(e, fl.file) + " " + std::to_string(fl.line) + "\n";
  }
  for (int n = 0; n < kVarCount; ++n)
    if (s.vars.numVars[n] != 0)
      out += "%" + std::to_string(n) + " " + std::to_string(s.vars.numVars[n]) + "\n";
  for (int n = 0; n < kVarCount; ++n)
    if (!s.vars.strVars[n].empty())
      out += "$" + std::to_string(n) + " " + DumpQuote(s.vars.strVars[n]) + "\n";
  for (const ScriptArray& a : s.defs.arrays) {
    for (size_t i = 0; i < a.elements.size(); ++i) {
      if (a.elements[i] == 0) continue;
      // Subscripts from the row-major index.
      std::vector<int32_t> sub(a.maxIndex.size());
      // The inverse of ArrayElement: for maxIndex {2,3} and i = 6, the last dimension gives 6 % 4
      // = 2 with 1 left over, and the first gives 1, so the element prints as [1][2].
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
  // Only the depth is written, not the slots.
  out += "stack " + std::to_string(s.session.callDepth) + "\n";
}

}  // namespace vrt
