#include "host/interpreter.h"

#include "core/commands.h"
#include "core/debug.h"
#include "core/engine.h"
#include "core/errors.h"
#include "host/host.h"
#include "host/save_game.h"
#include "input/traps.h"
#include "platform/encoding.h"
#include "script/call_stack.h"
#include "script/readers.h"
#include "script/script_files.h"
#include "sound/sound.h"
#include "storage/name_log.h"
#include "storage/persistent.h"
#include "text/text_log.h"
#include "text/text_window.h"

namespace vrt {
namespace {

// How many statements run between two platform heartbeats.
constexpr unsigned kHeartbeatEvery = 4096;

// The text window's page holds no text yet.
bool PageEmpty(const Engine& e) {
  return e.text.pen.column == 0 && e.text.pen.line == 0;
}

// A save point where display text begins: on a page that holds no text
// yet, whether or not save points are on (the state is written at once,
// since the text then changes what is shown).
void TextSavePoint(Engine& e) {
  if (!PageEmpty(e)) return;
  TakeSavePoint(e);
  WriteSavePoint(e);
}

// Calls the pre-text subroutine: the current statement is shown after it
// returns.
void CallPretext(Engine& e) {
  PushCall(e, e.script.scriptPos, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, e.script.defs.pretextLabel);
  e.script.session.pretextDone = true;
}

// A '[' at the start of a text statement while the pre-text subroutine is
// registered: the tag text becomes the current tag string and the
// subroutine reads it with gettag.
void RunTag(Engine& e) {
  ScriptState& s = e.script;
  const char* t = s.program.scriptText.data();
  if (e.storage.savePointsOn) TakeSavePoint(e);
  ClearPendingPage(e);
  if (t[s.scriptPos + 1] == '[') ++s.scriptPos;
  int end = s.scriptPos + 1;
  // A two-byte character may have ']' as its second byte.
  while (t[end] != ']' && t[end] != '\0')
    end += (IsSjisLead(static_cast<unsigned char>(t[end])) && t[end + 1] != '\0') ? 2 : 1;
  s.session.tagString.assign(t + s.scriptPos + 1, t + end);
  SetTag(e, s.session.tagString);
  CallPretext(e);
}

// A half-width line ('>' in English mode): the bytes up to the end of the
// line or a wait, padded to whole two-byte cells.
void RunHalfWidthLine(Engine& e, bool definePass) {
  if (definePass) Fail(e, "定義ブロックエラー", "*defineブロックには、表示文はおけません。");
  ScriptState& s = e.script;
  const char* t = s.program.scriptText.data();
  int pos = s.scriptPos + 1;
  std::string line;
  while (t[pos] != '\n' && t[pos] != '\r' && t[pos] != '\0' && t[pos] != '@' && t[pos] != '\\')
    line += t[pos++];
  if (line.size() % 2 != 0) line += ' ';
  if (t[pos] == '@' || t[pos] == '\\') line += t[pos++];
  TextSavePoint(e);
  s.scriptPos = pos;
  ClearPendingPage(e);
  PrintText(e, line);
}

void RunDisplayText(Engine& e, bool definePass) {
  ScriptState& s = e.script;
  if (!s.session.pretextDone && s.defs.pretextOn) {
    int pos = s.scriptPos;
    const std::string& t = s.program.scriptText;
    bool lineStart = pos == 0 || t[pos - 1] == '\n' || t[pos - 1] == '\r';
    if (lineStart) {
      if (!definePass && e.storage.savePointsOn && PageEmpty(e)) TakeSavePoint(e);
      s.session.tagString.clear();
      CallPretext(e);
      return;
    }
  }
  if (definePass) Fail(e, "定義ブロックエラー", "*defineブロックには、表示文はおけません。");
  s.session.pretextDone = false;
  TextSavePoint(e);
  ClearPendingPage(e);
  std::string segment = PrepareDisplayLine(e);
  PrintText(e, segment);
}

void RunStatement(Engine& e, bool definePass) {
  ScriptState& s = e.script;
  const char c = s.program.scriptText[s.scriptPos];
  switch (c) {
    case '\0':
      Fail(e, "スクリプトエラー", "ファイルの終端に達しました。");
    case '\t':
    case '\n':
    case ' ':
    case ':':
    case '~':
      ++s.scriptPos;
      return;
    case '*':
      LogAdd(e.storage.labelLog, ReadLabelRef(e));
      return;
    case ';': {
      const char* t = s.program.scriptText.data();
      while (t[s.scriptPos] != '\n' && t[s.scriptPos] != '\0') ++s.scriptPos;
      return;
    }
    default:
      break;
  }
  if (c == '[' && s.defs.pretextOn) {
    RunTag(e);
    return;
  }
  if (c == '\x81' && s.program.scriptText[s.scriptPos + 1] == '\x79' && e.text.zenkakko != 0 &&
      s.defs.pretextOn) {
    // 【name】 stands for [[name]]: the brackets are rewritten in the text.
    std::string& t = s.program.scriptText;
    t[s.scriptPos] = t[s.scriptPos + 1] = '[';
    size_t i = static_cast<size_t>(s.scriptPos) + 2;
    while (i + 1 < t.size() && t[i] != '\0' && t[i] != '\n') {
      if (t[i] == '\x81' && t[i + 1] == '\x7A') {
        t[i] = t[i + 1] = ']';
        break;
      }
      i += IsSjisLead(static_cast<unsigned char>(t[i])) ? 2 : 1;
    }
    RunTag(e);
    return;
  }
  if ((c == '>' || c == '[') && e.text.englishMode != 0) {
    RunHalfWidthLine(e, definePass);
    return;
  }
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  if (!letter) {
    RunDisplayText(e, definePass);
    return;
  }
  ReadToken(e, e.script.reader.token);
  // A save point before every command while they are on; while they are
  // off, the last one is written down before the command can change the
  // state it holds.
  if (e.storage.savePointsOn)
    TakeSavePoint(e);
  else
    WriteSavePoint(e);
  DispatchCommand(e, e.script.reader.token, definePass);
  if (e.host.debugWindowOpen && e.platform.DebugStepChecked())
    e.platform.MessageBox("ステップ実行", "ステップ実行中", BoxButtons::Ok, BoxIcon::None, false);
}

}  // namespace

void ResetFromScript(Engine& e) {
  ResetSession(e);
  e.host.heartbeatCounter = kHeartbeatEvery - 1;
}

void RunInterpreter(Engine& e, bool definePass) {
  HostState& h = e.host;
  h.definePass = definePass;
  if (definePass) {
    GotoLabel(e, "define");
    e.input.clickTrapLabel.clear();
    h.definePassDone = false;
  }
  SkipBlanks(e);
  while (h.stopRequest == 0) {
    if (h.resetRequest) {
      ResetSession(e);
      h.resetRequest = 0;
    }
    CheckTraps(e);
    if (e.storage.readMarksOn) {
      // Skipping only what was read before stops at a statement never run.
      const int pos = e.script.scriptPos;
      e.storage.statementRead = IsRead(e, pos);
      if (e.input.skipMode && e.input.readSkipOnly && !e.storage.statementRead)
        e.input.skipMode = false;
      MarkRead(e, pos);
    }
    if (++h.heartbeatCounter >= kHeartbeatEvery) {
      h.heartbeatCounter = 0;
      e.platform.Heartbeat();
    }
    RunStatement(e, definePass);
    if ((definePass && h.definePassDone) || h.quitting) return;
  }
}

void DispatchCommand(Engine& e, std::string_view name, bool definePass) {
  ScriptState& s = e.script;
  ++e.host.commandsRun;
  if (e.host.debugWindowOpen)
    TraceCommand(e, name);
  else if (e.host.debugLogOn)
    DebugLogCommand(e, name);

  std::string_view builtin = name;
  if (!name.empty() && name[0] == '_') {
    builtin = name.substr(1);
  } else if (!s.defs.userCommandIndex.empty() && s.defs.userCommandIndex.count(name)) {
    std::string label(name);
    PushCall(e, s.scriptPos, "defsub文のせいでスタックが溢れました。");
    GotoLabel(e, label);
    return;
  }
  if (CommandHandler handler = e.commands.Find(builtin, definePass)) {
    handler(e);
    return;
  }
  // A word that names no command in either section may be a voice.
  if (!e.commands.Find(builtin, !definePass) && RunVoiceCommand(e, name)) return;
  Fail(e, "構文エラー", "不正な命令\"%s\"です。", {name});
}

}  // namespace vrt
