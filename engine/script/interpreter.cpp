/*
 * Runs the script one statement at a time: RunInterpreter loops, RunStatement picks the kind of
 * statement from its first byte, and DispatchCommand sends a command word to a user subroutine or
 * a built-in handler. All of them advance the shared position scriptPos in the script text. Text
 * can first go through the pre-text subroutine: CallPretext pushes the current position and sets
 * pretextDone, so the same statement, reached again on return, is displayed rather than calling
 * the subroutine once more.
 */
#include "script/interpreter.h"

#include "host/engine.h"
#include "host/errors.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "script/commands.h"
#include "script/readers.h"
#include "script/script_files.h"
#include "storage/name_log.h"

namespace vrt {
namespace {

// How many statements run between two platform heartbeats.
constexpr unsigned kHeartbeatEvery = 4096;

// Calls the pre-text subroutine: the current statement is shown after it
// returns.
void CallPretext(Engine& e) {
  PushCall(e, e.script.scriptPos, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, e.script.pretextLabel);
  e.script.pretextDone = true;
}

// A '[' at the start of a text statement while the pre-text subroutine is
// registered: the tag text becomes the current tag string and the
// subroutine reads it with gettag.
void RunTag(Engine& e) {
  ScriptState& s = e.script;
  const char* t = s.scriptText.data();
  // In "[[" the second bracket opens the tag, so the tag text starts after it.
  if (t[s.scriptPos + 1] == '[') ++s.scriptPos;
  int end = s.scriptPos + 1;
  // A two-byte character may have ']' as its second byte.
  while (t[end] != ']' && t[end] != '\0')
    end += (IsSjisLead(static_cast<unsigned char>(t[end])) && t[end + 1] != '\0') ? 2 : 1;
  // Both brackets are left out; with no ']' the tag runs to the end of the script. scriptPos is
  // not moved, so the pushed return position is the bracket itself.
  s.tagString.assign(t + s.scriptPos + 1, t + end);
  CallPretext(e);
}

// The segment goes to the text display, which this build does not have yet.
[[noreturn]] void ShowSegment(Engine& e, const std::string& /*segment*/) {
  Fail(e, "エラー", "表示文を表示する機能がまだありません。");
}

void RunDisplayText(Engine& e, bool definePass) {
  ScriptState& s = e.script;
  if (!s.pretextDone && s.pretextOn) {
    int pos = s.scriptPos;
    bool lineStart = pos == 0 || s.scriptText[pos - 1] == '\n' || s.scriptText[pos - 1] == '\r';
    // Only text starting a line calls the subroutine; text continuing a line after another
    // statement is shown directly.
    if (lineStart) {
      s.tagString.clear();
      CallPretext(e);
      return;
    }
  }
  if (definePass) Fail(e, "定義ブロックエラー", "*defineブロックには、表示文はおけません。");
  // Cleared so that the next line of text calls the subroutine again.
  s.pretextDone = false;
  std::string segment = PrepareDisplayLine(e);
  ShowSegment(e, segment);
}

void RunStatement(Engine& e, bool definePass) {
  ScriptState& s = e.script;
  const char c = s.scriptText[s.scriptPos];
  switch (c) {
    case '\0':
      Fail(e, "スクリプトエラー", "ファイルの終端に達しました。");
    case '\t':
    case '\n':
    case ' ':
    case ':':
    case '~':
      // Separators are skipped one byte each, one statement per byte.
      ++s.scriptPos;
      return;
    case '*':
      LogAdd(e.storage.labelLog, ReadLabelRef(e));
      return;
    case ';': {
      const char* t = s.scriptText.data();
      while (t[s.scriptPos] != '\n' && t[s.scriptPos] != '\0') ++s.scriptPos;
      return;
    }
    default:
      break;
  }
  if (c == '[' && s.pretextOn) {
    RunTag(e);
    return;
  }
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  if (!letter) {
    RunDisplayText(e, definePass);
    return;
  }
  s.commandStart = s.scriptPos;
  ReadToken(e, e.token);
  DispatchCommand(e, e.token, definePass);
  // The step-run box waits after each command while stepping is checked in the debug window.
  if (e.host.debugWindowOpen && e.platform.DebugStepChecked())
    e.platform.MessageBox("ステップ実行", "ステップ実行中", BoxButtons::Ok, BoxIcon::None, false);
}

}  // namespace

bool IsScriptOffset(const Engine& e, int64_t offset) {
  return offset >= 0 && offset < static_cast<int64_t>(e.script.scriptText.size());
}

void PushCall(Engine& e, int32_t value, std::string_view overflowMessage) {
  ScriptState& s = e.script;
  // Fails once all kCallStackSlots are used; the message names the statement that overflowed.
  if (s.callDepth >= kCallStackSlots) Fail(e, "スタックエラー", overflowMessage);
  s.callStack[s.callDepth++] = value;
}

void RunInterpreter(Engine& e, bool definePass) {
  ScriptState& s = e.script;
  s.definePass = definePass;
  if (definePass) {
    GotoLabel(e, "define");
    s.definePassDone = false;
  }
  SkipBlanks(e);
  while (e.host.stopRequest == 0) {
    if (e.host.resetRequest) {
      ResetSession(e);
      e.host.resetRequest = 0;
    }
    // The counter lives in the engine, so heartbeats keep their spacing across calls: statements
    // 4096, 8192 and so on.
    if (++e.heartbeatCounter >= kHeartbeatEvery) {
      e.heartbeatCounter = 0;
      e.platform.Heartbeat();
    }
    RunStatement(e, definePass);
    // A define pass ends when a command sets definePassDone; a normal run goes on until a stop or
    // quit request.
    if ((definePass && s.definePassDone) || e.host.quitting) return;
  }
}

void DispatchCommand(Engine& e, std::string_view name, bool definePass) {
  ScriptState& s = e.script;
  ++e.commandsRun;
  // A pending reset replaces the next command: the session is reset and that command does not run.
  if (s.pendingReset) {
    s.pendingReset = false;
    ResetSession(e);
    return;
  }
  if (e.host.debugWindowOpen) TraceCommand(e, name);
  else if (e.host.debugLogOn) DebugLogCommand(e, name);

  std::string_view builtin = name;
  // A leading underscore reaches the built-in even when a user command has the same name.
  if (!name.empty() && name[0] == '_') {
    builtin = name.substr(1);
  } else if (!s.userCommandIndex.empty() && s.userCommandIndex.count(name)) {
    std::string label(name);
    // The return position is just after the command name, so the subroutine can read the arguments
    // from there.
    PushCall(e, s.scriptPos, "defsub文のせいでスタックが溢れました。");
    GotoLabel(e, label);
    return;
  }
  if (CommandHandler h = e.commands.Find(builtin, definePass)) {
    h(e);
    return;
  }
  Fail(e, "構文エラー", "不正な命令\"%s\"です。", {name});
}

std::string PrepareDisplayLine(Engine& e) {
  ScriptState& s = e.script;
  const char* t = s.scriptText.data();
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
      if (s.textgosubOn && (c == '@' || c == '\\')) {
        out += t[pos++];
        break;
      }
      if (c == '$') {
        out += EvalString(e);
        continue;
      }
      // A '%' or '?' two bytes after '!' is copied as it is. Otherwise -12 becomes the full-width
      // minus, then 0x82 0x50 and 0x82 0x51.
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
