// The effect commands: print, the effect table and the transition
// settings.
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "graphics/graphics.h"
#include "graphics/transition.h"
#include "script/readers.h"

namespace vrt {
namespace {

// The type, then the duration unless the type is 1, then the image only for
// the mask wipes 15 and 18.
EffectEntry ReadEffectEntry(Engine& e) {
  EffectEntry entry;
  entry.type = EvalNumber(e);
  if (entry.type == 1) return entry;
  ExpectComma(e);
  entry.duration = EvalNumber(e);
  if (entry.type == 15 || entry.type == 18) {
    ExpectComma(e);
    entry.image = EvalString(e);
  }
  return entry;
}

// print effect arguments
void cmd_print(Engine& e) {
  const EffectArgs args = ReadEffectArgs(e);
  PrintCommand(e, args);
}

// effect n, type [, duration [, image]]
void cmd_effect(Engine& e) {
  const int32_t n = EvalNumber(e);
  if (n < 2 || n > 255) Fail(e, "パラメータエラー", "effect命令の第一パラメータは2～255です。");
  ExpectComma(e);
  const EffectEntry entry = ReadEffectEntry(e);
  e.graphics.effects.table[static_cast<size_t>(n)] = entry;
}

void cmd_seteffectspeed(Engine& e) {
  const int32_t speed = EvalNumber(e);
  e.graphics.effects.speed = speed;
}

// geteffectspeed %v
void cmd_geteffectspeed(Engine& e) {
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", "geteffectspeedの第一引数は数字変数です。");
  const int n = ReadNumVarNumber(e);
  SetNumVar(e, n, e.graphics.effects.speed);
}

void cmd_effectcut(Engine& e) {
  e.graphics.effects.cut = true;
}

void cmd_effectskip(Engine& e) {
  const int32_t on = EvalNumber(e);
  e.graphics.effects.skip = on != 0;
}

void cmd_effectblank(Engine& e) {
  const int32_t ms = EvalNumber(e);
  e.graphics.effects.blank = ms;
}

// windoweffect type [, duration [, image]]
void cmd_windoweffect(Engine& e) {
  const EffectEntry entry = ReadEffectEntry(e);
  e.graphics.effects.window = entry;
}

constexpr CommandRow kRows[] = {
    {"print", Avail::RunOnly, cmd_print},
    {"effect", Avail::DefineOnly, cmd_effect},
    {"seteffectspeed", Avail::Both, cmd_seteffectspeed},
    {"geteffectspeed", Avail::Both, cmd_geteffectspeed},
    {"effectcut", Avail::DefineOnly, cmd_effectcut},
    {"effectskip", Avail::Both, cmd_effectskip},
    {"effectblank", Avail::DefineOnly, cmd_effectblank},
    {"windoweffect", Avail::Both, cmd_windoweffect},
};

}  // namespace

void AddEffectCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
