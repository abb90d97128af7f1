// The text choice commands: select, selgosub, selnum, selectcolor and
// selectvoice. Each reads its arguments, then makes one call into the
// choice list.
#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "script/call_stack.h"
#include "script/readers.h"
#include "script/script_files.h"
#include "text/choices.h"

namespace vrt {
namespace {

// The choices: "text, *label, text, *label, ..." or, without labels, "text,
// text, ...". A choice with an empty text is left out with its label. After
// a comma the list may go on on the next line.
ChoiceList ReadChoices(Engine& e, bool withLabels) {
  ChoiceList list;
  for (;;) {
    std::string text = EvalString(e);
    std::string label;
    if (withLabels) {
      ExpectComma(e);
      label = ReadLabelRef(e);
    }
    if (!text.empty()) {
      if (list.texts.size() >= kMaxChoices) Fail(e, "エラー", "選択肢が多すぎます。");
      list.texts.push_back(std::move(text));
      if (withLabels) list.labels.push_back(std::move(label));
    }
    if (SkipBlanks(e) != ',') break;
    ExpectComma(e);
    SkipWhite(e);
  }
  if (list.texts.empty()) Fail(e, "エラー", "選択肢がありません。");
  return list;
}

void cmd_select(Engine& e) {
  const ChoiceList list = ReadChoices(e, true);
  const int k = ChooseFromList(e, list.texts);
  if (k < 0) return;
  FinishChoice(e);
  GotoLabel(e, list.labels[static_cast<size_t>(k)]);
}

void cmd_selgosub(Engine& e) {
  const ChoiceList list = ReadChoices(e, true);
  const int k = ChooseFromList(e, list.texts);
  if (k < 0) return;
  FinishChoice(e);
  PushCall(e, e.script.scriptPos, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, list.labels[static_cast<size_t>(k)]);
}

void cmd_selnum(Engine& e) {
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", "selnumの第一引数は数値変数です。");
  const int v = ReadNumVarNumber(e);
  ExpectComma(e);
  const ChoiceList list = ReadChoices(e, false);
  const int k = ChooseFromList(e, list.texts);
  if (k < 0) return;
  FinishChoice(e);
  SetNumVar(e, v, k);
}

void cmd_selectcolor(Engine& e) {
  const int32_t on = ReadColor(e);
  ExpectComma(e);
  const int32_t off = ReadColor(e);
  e.choices.colours = ChoiceColours{on, off};
}

void cmd_selectvoice(Engine& e) {
  ChoiceSounds sounds;
  sounds.open = EvalString(e);
  ExpectComma(e);
  sounds.hover = EvalString(e);
  ExpectComma(e);
  sounds.decide = EvalString(e);
  e.choices.sounds = std::move(sounds);
}

constexpr CommandRow kRows[] = {
    {"select", Avail::RunOnly, cmd_select},
    {"selgosub", Avail::RunOnly, cmd_selgosub},
    {"selnum", Avail::RunOnly, cmd_selnum},
    {"selectcolor", Avail::DefineOnly, cmd_selectcolor},
    {"selectvoice", Avail::DefineOnly, cmd_selectvoice},
};

}  // namespace

void AddChoiceCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
