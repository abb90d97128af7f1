// The debug window's trace and the debug log file.
#include "host/engine.h"
#include "host/errors.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "script/script_files.h"
#include "storage/file_names.h"

namespace vrt {
namespace {

constexpr size_t kDebugTextKeep = 999;

void AppendDebugLog(Engine& e, std::string_view bytes) {
  // A log that cannot be written is skipped silently.
  storage::AppendToFile(e.files.PathForWrite("debuglog.txt"), bytes);
  e.files.Invalidate();
}

// "N.txt line:L 命令:name\r\n> " and the current line up to its LF.
std::string CommandTrace(Engine& e, std::string_view name) {
  const ScriptState& s = e.script;
  FileLine fl = OffsetToFileLine(e, s.scriptPos);
  std::string text = Format("%d.txt line:%d 命令:%s\r\n> ",
                            {std::to_string(fl.file), std::to_string(fl.line), name});
  int begin = s.scriptPos;
  while (begin > 0 && s.scriptText[begin - 1] != '\n') --begin;
  int end = s.scriptPos;
  while (end < s.scriptLength && s.scriptText[end] != '\n') ++end;
  if (end < s.scriptLength) ++end;  // the LF itself
  text.append(s.scriptText, begin, end - begin);
  return text;
}

}  // namespace

bool TracingOn(const Engine& e) { return e.host.debugWindowOpen; }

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

}  // namespace vrt
