// The debug window's trace and the debug log file.
#include "core/debug.h"

#include "core/engine.h"
#include "core/errors.h"
#include "core/script_place.h"
#include "platform/encoding.h"

namespace vrt {
namespace {

constexpr size_t kDebugTextKeep = 999;

// The log stays open while it is written to (opening it for every line made
// a traced run crawl); every line is flushed, so a crash loses nothing. A log
// that cannot be written is skipped silently.
void AppendDebugLog(Engine& e, std::string_view bytes) {
  if (!e.debugLog.is_open()) {
    e.debugLog.clear();
    e.debugLog.open(e.files.PathForWrite("debuglog.txt"), std::ios::binary | std::ios::app);
    e.files.Invalidate();
    if (!e.debugLog.is_open()) return;
  }
  e.debugLog.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  e.debugLog.flush();
}

// "N.txt line:L 命令:name\r\n> " and the current line up to its LF.
std::string CommandTrace(Engine& e, std::string_view name) {
  const ScriptProgram& p = e.script.program;
  const int pos = e.script.scriptPos;
  FileLine fl = OffsetToFileLine(p, pos);
  std::string file = fl.file < 0 ? p.compiledName : std::to_string(fl.file) + ".txt";
  std::string text = Format("%s line:%d 命令:%s\r\n> ", {file, std::to_string(fl.line), name});
  LineBounds line = LineAround(p, pos);
  text.append(p.scriptText, line.begin, line.end - line.begin);
  return text;
}

}  // namespace

void OpenDebugWindow(Engine& e) {
  if (e.platform.DebugWindowOpen()) return;
  int left = 0, top = 0;
  e.platform.MainWindowPosition(left, top);
  e.platform.OpenDebugWindow(left, top + e.host.screenHeight + 40);
  e.host.debugText.clear();
  e.host.debugWindowOpen = e.platform.DebugWindowOpen();
}

void TraceCommand(Engine& e, std::string_view name) {
  e.host.debugText = CommandTrace(e, name);
  e.platform.SetDebugText(SjisToUtf8(e.host.debugText));
  if (e.host.debugLogOn) AppendDebugLog(e, e.host.debugText + "\r\n");
}

void DebugLogCommand(Engine& e, std::string_view name) {
  AppendDebugLog(e, CommandTrace(e, name) + "\r\n");
}

void TraceAccess(Engine& e, std::string_view line) {
  std::string& text = e.host.debugText;
  if (text.size() > kDebugTextKeep) text.resize(kDebugTextKeep);
  text += "\r\n";
  text += line;
  e.platform.SetDebugText(SjisToUtf8(text));
  // The log is a text-mode file on the system the games come from: line
  // ends are CR LF there.
  if (e.host.debugLogOn) AppendDebugLog(e, std::string(line) + "\r\n");
}

void CloseDebugLog(Engine& e) { e.debugLog.close(); }

}  // namespace vrt
