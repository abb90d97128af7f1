// Commands of the debug facilities.
#include "core/commands.h"
#include "core/debug.h"
#include "core/engine.h"
#include "core/errors.h"
#include "host/roof.h"
#include "script/readers.h"

namespace vrt {
namespace {

void cmd_debuglog(Engine& e) { e.host.debugLogOn = EvalNumber(e); }

void cmd_createdebugwindow(Engine& e) { OpenDebugWindow(e); }

// chkdbg %v: 1 when the marker file "27182845" (no extension) exists.
void cmd_chkdbg(Engine& e) {
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", "chkdbgの第一引数は数字変数です。");
  int v = ReadNumVarNumber(e);
  SetNumVar(e, v, e.files.Resolve("27182845") ? 1 : 0);
}

constexpr CommandRow kRows[] = {
    {"debuglog",          Avail::Both,       cmd_debuglog},
    {"createdebugwindow", Avail::DefineOnly, cmd_createdebugwindow},
    {"chkdbg",            Avail::DefineOnly, cmd_chkdbg},
};

}  // namespace

std::span<const CommandRow> DebugCommands() { return kRows; }

}  // namespace vrt
