// Control-flow commands: jumps, subroutines, counted loops, conditional
// lines, line skips, and the registration of the subroutines the engine
// itself calls. All of them share the one call stack of the script state:
// a subroutine frame is one slot (the return offset, >= 0), a loop frame four
// (variable, limit, step, -(offset after the for statement)), so the sign of
// the top slot tells the two apart.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "core/errors.h"
#include "core/script_place.h"
#include "core/commands.h"
#include "script/command_rows.h"
#include "script/call_stack.h"
#include "script/readers.h"
#include "script/script_files.h"
#include "text/text_window.h"

namespace vrt {
namespace {

constexpr int kLoopFrameSlots = 4;
// A for loop needs four free slots.
constexpr int kForDepthLimit = kCallStackSlots - kLoopFrameSlots;

const char* Text(const Engine& e) { return e.script.program.scriptText.data(); }

int32_t TopSlot(const Engine& e) { return e.script.session.callStack[e.script.session.callDepth - 1]; }

// The loop goes on unless the variable has passed the limit in the direction
// of the step; a step of 0 never ends it.
bool LoopGoesOn(int32_t value, int32_t limit, int32_t step) {
  return !((value > limit && step > 0) || (value < limit && step < 0));
}

// Whether a whole loop frame is on top. Besides the sign test, the frame must
// fit in the stack and name a real variable: a mixture of noreturn and loops
// can leave half a frame behind, which must not be read as one.
bool LoopFrameOnTop(const Engine& e) {
  const ScriptState& s = e.script;
  if (s.session.callDepth < kLoopFrameSlots || TopSlot(e) > 0) return false;
  int32_t var = s.session.callStack[s.session.callDepth - kLoopFrameSlots];
  return var >= 0 && var < kVarCount;
}

// Skips statements (each ends at ':' or LF) until one whose first identifier
// is `next`, and leaves scriptPos after that word. Nesting is not counted:
// the first `next` ends the skip, as scripts written for this engine expect.
void SkipToNext(Engine& e, std::string_view missingNextUtf8) {
  const char* t = Text(e);
  int& pos = e.script.scriptPos;
  for (;;) {
    ReadToken(e, e.script.reader.token);
    if (e.script.reader.token == "next") return;
    while (t[pos] != ':' && t[pos] != '\n' && t[pos] != '\0') ++pos;
    if (t[pos] == '\0') Fail(e, "構文エラー", missingNextUtf8);
    ++pos;
  }
}

// Moves past the next LF, or to the NUL at the end of the text.
void SkipRestOfLine(Engine& e) {
  const char* t = Text(e);
  int& pos = e.script.scriptPos;
  while (t[pos] != '\n' && t[pos] != '\0') ++pos;
  if (t[pos] == '\n') ++pos;
}

[[noreturn]] void SkipOutOfScript(Engine& e) {
  Fail(e, "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。");
}

[[noreturn]] void ForFormatError(Engine& e) {
  Fail(e, "構文エラー", "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。");
}

// `n` lines down: the first LF ends the current line.
void SkipLinesDown(Engine& e, int64_t n) {
  const char* t = Text(e);
  int& pos = e.script.scriptPos;
  for (int64_t k = 0; k < n; ++k) {
    while (t[pos] != '\n') {
      if (t[pos] == '\0') SkipOutOfScript(e);
      ++pos;
    }
    ++pos;
  }
}

// `n` lines up. The current line is the one holding scriptPos (at an LF,
// the line that LF ends); the position lands on the LF before the target
// line, which the interpreter steps over, or at offset 0 for the first line.
void SkipLinesUp(Engine& e, int64_t n) {
  const ScriptProgram& p = e.script.program;
  int64_t target = LfCountBefore(p, e.script.scriptPos) - n;
  if (target < 0) SkipOutOfScript(e);
  e.script.scriptPos = target == 0 ? 0 : p.lineEnds[target - 1];
}

// The right-button subroutine interrupted a click wait (`waitRestore`);
// showing the wait's byte again ("@" or "\") re-enters that wait. Showing
// text belongs to the text display, which this build does not have yet, so
// this ends like any display text does until it exists.
[[noreturn]] void ReenterClickWait(Engine& e) {
  e.script.session.waitRestore = false;
  Fail(e, "エラー", "表示文を表示する機能がまだありません。");
}

void cmd_goto(Engine& e) {
  std::string label = ReadLabelRef(e);
  GotoLabel(e, label);
}

void cmd_gosub(Engine& e) {
  if (e.script.session.callDepth >= kCallStackSlots)
    Fail(e, "スタックエラー", "gosub文のせいでスタックが溢れました。");
  std::string label = ReadLabelRef(e);
  PushCall(e, e.script.scriptPos, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, label);
}

// return [label]: with a label the frame is dropped and the label replaces
// the return offset.
void cmd_return(Engine& e) {
  ScriptState& s = e.script;
  if (s.session.callDepth == 0) Fail(e, "スタックエラー", "returnとgosub文が正しく対応していません。");
  char c = SkipBlanks(e);
  if (c != '\n' && c != ':' && c != ';') {
    std::string label = ReadLabelRef(e);
    --s.session.callDepth;
    GotoLabel(e, label);
    return;
  }
  int32_t offset = s.session.callStack[--s.session.callDepth];
  if (offset < 0)
    Fail(e, "スタックエラー",
         "おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないようにしてください。");
  if (!IsScriptOffset(e, offset))
    Fail(e, "スタックエラー", "returnとgosub文が正しく対応していません。");
  s.scriptPos = offset;
  if (s.session.waitRestore) ReenterClickWait(e);
}

void cmd_noreturn(Engine& e) {
  ScriptState& s = e.script;
  if (s.session.callDepth == 0) Fail(e, "スタックエラー", "noreturnとgosub文が正しく対応していません。");
  --s.session.callDepth;
}

// for %var = start to limit [step step]
void cmd_for(Engine& e) {
  ScriptState& s = e.script;
  if (s.session.callDepth > kForDepthLimit)
    Fail(e, "スタックエラー", "for文のせいでスタックが溢れました。");
  if (SkipBlanks(e) != '%') ForFormatError(e);
  int var = ReadNumVarNumber(e);
  if (SkipBlanks(e) != '=') ForFormatError(e);
  ++s.scriptPos;
  // The start value is stored before the limit is read: a limit that names
  // the variable sees its new value.
  SetNumVar(e, var, EvalNumber(e));
  if (ReadToken(e) != "to") ForFormatError(e);
  int32_t limit = EvalNumber(e);
  int32_t step = 1;
  if (SkipBlanks(e) == 's') {
    if (ReadToken(e) != "step") ForFormatError(e);
    step = EvalNumber(e);
  }
  if (!LoopGoesOn(s.vars.numVars[var], limit, step)) {
    SkipToNext(e, "for文に対応するnext文が見つかりません。");
    return;
  }
  for (int32_t slot : {int32_t{var}, limit, step, -s.scriptPos}) s.session.callStack[s.session.callDepth++] = slot;
}

void cmd_next(Engine& e) {
  ScriptState& s = e.script;
  if (!LoopFrameOnTop(e)) Fail(e, "スタックエラー", "next文とfor文が正しく対応していません。");
  const int32_t* frame = &s.session.callStack[s.session.callDepth - kLoopFrameSlots];
  int var = frame[0];
  int32_t limit = frame[1], step = frame[2];
  int64_t body = -static_cast<int64_t>(frame[3]);
  // 32-bit wrapping, as the variables are plain int32.
  uint32_t stepped = static_cast<uint32_t>(s.vars.numVars[var]) + static_cast<uint32_t>(step);
  SetNumVar(e, var, static_cast<int32_t>(stepped));
  if (!IsScriptOffset(e, body)) Fail(e, "スタックエラー", "next文とfor文が正しく対応していません。");
  if (LoopGoesOn(s.vars.numVars[var], limit, step)) s.scriptPos = static_cast<int>(body);
  else s.session.callDepth -= kLoopFrameSlots;
}

// break [*label]: leaves the innermost loop by a jump, or after its next.
void cmd_break(Engine& e) {
  ScriptState& s = e.script;
  if (!LoopFrameOnTop(e)) Fail(e, "スタックエラー", "break文とfor文が正しく対応していません。");
  if (SkipBlanks(e) == '*') {
    std::string label = ReadLabelRef(e);
    s.session.callDepth -= kLoopFrameSlots;
    GotoLabel(e, label);
    return;
  }
  SkipToNext(e, "break文に対応するnext文が見つかりません。");
  s.session.callDepth -= kLoopFrameSlots;
}

void cmd_if(Engine& e) {
  if (!EvalCondition(e, false)) SkipRestOfLine(e);
}

void cmd_notif(Engine& e) {
  if (!EvalCondition(e, true)) SkipRestOfLine(e);
}

void cmd_skip(Engine& e) {
  int64_t n = EvalNumber(e);
  if (n > 0) SkipLinesDown(e, n);
  else if (n < 0) SkipLinesUp(e, -n);
}

void cmd_jumpf(Engine& e) {
  const char* t = Text(e);
  int& pos = e.script.scriptPos;
  while (t[pos] != '~') {
    if (t[pos] == '\0') Fail(e, "エラー", "jumpf命令が~を見つけられませんでした。");
    ++pos;
  }
  ++pos;
}

void cmd_jumpb(Engine& e) {
  const char* t = Text(e);
  int& pos = e.script.scriptPos;
  while (t[pos] != '~') {
    if (pos == 0) Fail(e, "エラー", "jumpb命令が~を見つけられませんでした。");
    --pos;
  }
  ++pos;
}

// tablegoto n, label0, label1, ...: the labels before the chosen one are read
// only to pass them; a list too short ends in the label reader's error.
void cmd_tablegoto(Engine& e) {
  int32_t n = EvalNumber(e);
  ExpectComma(e);
  for (int32_t k = 0; k < n; ++k) {
    ReadLabelRef(e);
    ExpectComma(e);
  }
  std::string label = ReadLabelRef(e);
  GotoLabel(e, label);
}

// defsub name: the dispatcher then calls the label of that name.
void cmd_defsub(Engine& e) {
  ScriptState& s = e.script;
  std::string name = ReadToken(e);
  if (!name.empty() && name[0] == '_')
    Fail(e, "エラー", "defsubサブルーチンの一文字目に_は使えません。");
  s.defs.userCommandIndex.emplace(name, static_cast<int>(s.defs.userCommands.size()));
  s.defs.userCommands.push_back(std::move(name));
}

void cmd_pretextgosub(Engine& e) {
  e.script.defs.pretextLabel = ReadLabelRef(e);
  e.script.defs.pretextOn = true;
}

void cmd_textgosub(Engine& e) {
  e.script.defs.textgosubLabel = ReadLabelRef(e);
  e.script.defs.textgosubOn = true;
}

// rgosub selects right-button mode 2: the button calls the subroutine.
void cmd_rgosub(Engine& e) {
  e.script.defs.rgosubLabel = ReadLabelRef(e);
  e.script.defs.rightClickMode = 2;
}

void cmd_loadgosub(Engine& e) {
  e.script.defs.loadgosubLabel = ReadLabelRef(e);
  e.script.defs.loadgosubOn = true;
}

// texec / texec2 end the click wait that called the textgosub subroutine:
// a line break after a click wait that ended its line; after a page wait a
// new page now (texec) or before the next text (texec2).
void cmd_texec(Engine& e) { FinishTextSubroutineWait(e, false); }

void cmd_texec2(Engine& e) { FinishTextSubroutineWait(e, true); }

constexpr CommandRow kRows[] = {
    {"goto",         Avail::Both,       cmd_goto},
    {"gosub",        Avail::Both,       cmd_gosub},
    {"return",       Avail::Both,       cmd_return},
    {"noreturn",     Avail::Both,       cmd_noreturn},
    {"for",          Avail::Both,       cmd_for},
    {"next",         Avail::Both,       cmd_next},
    {"break",        Avail::Both,       cmd_break},
    {"if",           Avail::Both,       cmd_if},
    {"notif",        Avail::Both,       cmd_notif},
    {"skip",         Avail::Both,       cmd_skip},
    {"jumpf",        Avail::Both,       cmd_jumpf},
    {"jumpb",        Avail::Both,       cmd_jumpb},
    {"tablegoto",    Avail::Both,       cmd_tablegoto},
    {"rgosub",       Avail::DefineOnly, cmd_rgosub},
    {"textgosub",    Avail::DefineOnly, cmd_textgosub},
    {"pretextgosub", Avail::DefineOnly, cmd_pretextgosub},
    {"loadgosub",    Avail::DefineOnly, cmd_loadgosub},
    {"texec",        Avail::Both,       cmd_texec},
    {"texec2",       Avail::Both,       cmd_texec2},
    {"defsub",       Avail::DefineOnly, cmd_defsub},
};

}  // namespace

std::span<const CommandRow> ControlCommands() { return kRows; }

}  // namespace vrt
