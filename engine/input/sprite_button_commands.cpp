// The sprite-button set's commands: bsp, bdef, btime, bclear and bexec. Each
// reads its arguments, then makes one call into the set.
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "input/sprite_buttons.h"
#include "script/readers.h"

namespace vrt {
namespace {

// bsp n [, off, hover, click]
void cmd_bsp(Engine& e) {
  const int32_t sprite = EvalNumber(e);
  if (SkipBlanks(e) != ',') {
    AddSpriteButton(e, sprite, nullptr);
    return;
  }
  std::string actions[3];
  for (std::string& a : actions) {
    ExpectComma(e);
    a = EvalString(e);
  }
  AddSpriteButton(e, sprite, actions);
}

void cmd_bdef(Engine& e) {
  SetSpriteButtonDefault(e, EvalString(e));
}

// btime ms [, waitVoice]
void cmd_btime(Engine& e) {
  const int32_t ms = EvalNumber(e);
  int32_t waitVoice = 0;
  if (SkipBlanks(e) == ',') {
    ExpectComma(e);
    waitVoice = EvalNumber(e);
  }
  SetSpriteButtonTimeout(e, ms, waitVoice != 0);
}

void cmd_bclear(Engine& e) {
  ClearSpriteButtons(e);
}

struct ResultVar {
  bool text = false;
  int number = 0;
};

ResultVar ReadResultVar(Engine& e) {
  const char c = SkipBlanks(e);
  if (c == '$') return {true, ReadStrVarNumber(e)};
  if (c == '%') return {false, ReadNumVarNumber(e)};
  Fail(e, "構文エラー", "bexecの引数は文字変数か数値変数です。");
}

// bexec v [, v ...]: every variable takes the one result.
void cmd_bexec(Engine& e) {
  std::vector<ResultVar> vars{ReadResultVar(e)};
  while (SkipBlanks(e) == ',') {
    ExpectComma(e);
    vars.push_back(ReadResultVar(e));
  }
  const std::string result = SpriteButtonWait(e);
  for (const ResultVar& v : vars) {
    if (v.text)
      e.script.vars.strVars[static_cast<size_t>(v.number)] = result;
    else
      SetNumVar(e, v.number, SpriteButtonNumber(result));
  }
}

constexpr CommandRow kRows[] = {
    {"bsp", Avail::RunOnly, cmd_bsp},     {"bdef", Avail::RunOnly, cmd_bdef},
    {"btime", Avail::RunOnly, cmd_btime}, {"bclear", Avail::RunOnly, cmd_bclear},
    {"bexec", Avail::RunOnly, cmd_bexec},
};

}  // namespace

void AddSpriteButtonCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
