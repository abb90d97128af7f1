#include "input/dialogs.h"

#include <array>
#include <optional>

#include "core/engine.h"
#include "core/errors.h"
#include "core/pump.h"
#include "input/text_field.h"
#include "platform/encoding.h"
#include "script/readers.h"

namespace vrt {
namespace {

constexpr size_t kMaxResultBytes = 255;
constexpr const char* kTextTitle = "文字列入力";
constexpr const char* kNumberTitle = "数値入力";

// The dialog's optional sizes in points: dialog width, height, edit width,
// height.
using DialogSizes = std::array<int32_t, 4>;

int StrVarFirst(Engine& e, std::string_view message) {
  if (SkipBlanks(e) != '$') Fail(e, "構文エラー", message);
  return ReadStrVarNumber(e);
}

int NumVarFirst(Engine& e, std::string_view message) {
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", message);
  return ReadNumVarNumber(e);
}

DialogSizes ReadOptionalSizes(Engine& e) {
  DialogSizes sizes{};
  if (SkipBlanks(e) != ',') return sizes;
  for (int32_t& size : sizes) {
    ExpectComma(e);
    size = EvalNumber(e);
  }
  return sizes;
}

TextDialog MakeDialog(const char* title, std::string_view promptSjis, std::string_view initialSjis,
                      const DialogSizes& sizes) {
  TextDialog d;
  d.title = title;
  d.prompt = SjisToUtf8(promptSjis);
  d.initial = SjisToUtf8(initialSjis);
  d.dialogWidth = sizes[0];
  d.dialogHeight = sizes[1];
  d.editWidth = sizes[2];
  d.editHeight = sizes[3];
  // Closing gives back the default text; with none there is nothing to
  // give, so the dialog cannot be closed.
  d.closable = !initialSjis.empty();
  return d;
}

// Runs the dialog until a text passes `problem`; each refusal is shown in a
// box titled boxTitle. Closing gives the initial text. Shift-JIS result.
template <typename Problem>
std::string RunDialog(Engine& e, const TextDialog& d, const char* boxTitle, Problem problem) {
  DialogAccept accept = [&](const std::string& utf8) {
    std::string_view why = problem(Utf8ToSjis(utf8));
    if (why.empty()) return true;
    ScriptMessageBox(e, Utf8ToSjis(boxTitle), Utf8ToSjis(why), BoxButtons::Ok, BoxIcon::None);
    return false;
  };
  std::optional<std::string> text = e.platform.InputDialog(d, accept);
  return Utf8ToSjis(text ? *text : d.initial);
}

void StoreText(Engine& e, int var, std::string text) {
  if (text.size() > kMaxResultBytes) text.resize(kMaxResultBytes);
  e.script.vars.strVars[var] = std::move(text);
}

void InputText(Engine& e, int var, std::string_view prompt, std::string_view initial,
               int32_t maxBytes, bool fullWidthOnly, const DialogSizes& sizes) {
  TextDialog d = MakeDialog(kTextTitle, prompt, initial, sizes);
  StoreText(e, var, RunDialog(e, d, kTextTitle, [&](const std::string& sjis) {
              return TextInputProblem(sjis, maxBytes, fullWidthOnly);
            }));
}

void InputNumber(Engine& e, int var, const DialogSizes& sizes) {
  TextDialog d = MakeDialog(kNumberTitle, "", "", sizes);
  std::string text = RunDialog(e, d, kNumberTitle,
                               [](const std::string& sjis) { return NumberInputProblem(sjis); });
  SetNumVar(e, var, AtoiBytes(text));
}

// The arguments input and inputstr end with (maxBytes, fullWidthOnly and
// the optional sizes), then the dialog.
void ReadLimitsAndInputText(Engine& e, int var, std::string_view prompt,
                            std::string_view initial) {
  ExpectComma(e);
  const int32_t maxBytes = EvalNumber(e);
  ExpectComma(e);
  const int32_t fullWidthOnly = EvalNumber(e);
  const DialogSizes sizes = ReadOptionalSizes(e);
  InputText(e, var, prompt, initial, maxBytes, fullWidthOnly != 0, sizes);
}

// input $v, prompt, default, maxBytes, fullWidthOnly [, four sizes]
void cmd_input(Engine& e) {
  const int v = StrVarFirst(e, "inputの第一引数は文字変数です。");
  ExpectComma(e);
  const std::string prompt = EvalString(e);
  ExpectComma(e);
  const std::string initial = EvalString(e);
  ReadLimitsAndInputText(e, v, prompt, initial);
}

// inputstr $v, prompt, maxBytes, fullWidthOnly [, four sizes]
void cmd_inputstr(Engine& e) {
  const int v = StrVarFirst(e, "inputstrの第一引数は文字変数です。");
  ExpectComma(e);
  const std::string prompt = EvalString(e);
  ReadLimitsAndInputText(e, v, prompt, "");
}

// inputnum %v [, four sizes]
void cmd_inputnum(Engine& e) {
  int v = NumVarFirst(e, "inputnumの第一引数は数字変数です。");
  DialogSizes sizes = ReadOptionalSizes(e);
  InputNumber(e, v, sizes);
}

// textfield $v, x1, y1, x2, y2, fontWidth, fontHeight, fullWidthOnly
void cmd_textfield(Engine& e) {
  TextFieldArgs a;
  a.var = StrVarFirst(e, "textfield命令の第一引数は文字列変数です");
  for (int32_t* n : {&a.x1, &a.y1, &a.x2, &a.y2, &a.fontWidth, &a.fontHeight}) {
    ExpectComma(e);
    *n = EvalNumber(e);
  }
  ExpectComma(e);
  a.fullWidthOnly = EvalNumber(e) != 0;
  RunTextField(e, a);
}

void cmd_minimizewindow(Engine& e) {
  e.platform.MinimizeMainWindow();
}

constexpr CommandRow kRows[] = {
    {"minimizewindow", Avail::Both, cmd_minimizewindow},
    {"input", Avail::Both, cmd_input},
    {"inputstr", Avail::Both, cmd_inputstr},
    {"inputnum", Avail::Both, cmd_inputnum},
    {"textfield", Avail::Both, cmd_textfield},
};

}  // namespace

std::span<const CommandRow> DialogCommands() {
  return kRows;
}

bool AllFullWidth(std::string_view sjis) {
  for (size_t i = 0; i < sjis.size(); i += 2) {
    if (!IsSjisLead(static_cast<unsigned char>(sjis[i]))) return false;
  }
  return true;
}

std::string_view TextInputProblem(std::string_view sjis, int maxBytes, bool fullWidthOnly) {
  if (sjis.empty()) return "文字列を入力してください。";
  if (static_cast<int64_t>(sjis.size()) > maxBytes) return "文字列が長すぎます。";
  if (fullWidthOnly && !AllFullWidth(sjis)) return "全て全角文字で入力してください。";
  return {};
}

// Digits with an optional leading '-'; an empty field counts as 0.
std::string_view NumberInputProblem(std::string_view sjis) {
  if (!sjis.empty() && sjis.front() == '-') sjis.remove_prefix(1);
  for (char c : sjis) {
    if (c < '0' || c > '9') return "数値を入力してください。";
  }
  return {};
}

void EditFieldText(std::string& sjis, std::string& pendingLead, unsigned char byte) {
  // A trail byte is 0x40 or above; anything else drops the waiting lead.
  if (!pendingLead.empty() && byte < 0x40) pendingLead.clear();
  if (!pendingLead.empty()) {
    sjis += pendingLead;
    sjis += static_cast<char>(byte);
    pendingLead.clear();
    return;
  }
  if (byte == 8) {
    // The last character: walk from the start, a lead byte takes two.
    size_t last = 0;
    for (size_t i = 0; i < sjis.size();
         i += IsSjisLead(static_cast<unsigned char>(sjis[i])) ? 2 : 1) {
      last = i;
    }
    sjis.resize(sjis.empty() ? 0 : last);
    return;
  }
  if (IsSjisLead(byte)) {
    pendingLead.assign(1, static_cast<char>(byte));
    return;
  }
  if (byte >= 0x20 && byte != 0x7F) sjis += static_cast<char>(byte);
}

}  // namespace vrt
