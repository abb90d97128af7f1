// Screen commands that change how the whole scene is drawn: the colour
// effects (monocro, nega) and the background's name (getbgname).
#include <optional>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "graphics/graphics.h"
#include "graphics/scene.h"
#include "script/readers.h"

namespace vrt {
namespace {

// monocro "#rrggbb" | string with a colour | off
void cmd_monocro(Engine& e) {
  std::optional<int32_t> colour;
  const char c = SkipBlanks(e);
  if (c == '#') {
    colour = ReadColor(e);
  } else if (c == 'o' || c == 'O') {
    const std::string word = ReadToken(e);
    if (word != "off")
      Fail(e, "構文エラー",
           "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。");
  } else {
    const std::string text = EvalString(e);
    if (text != "off") {
      colour = text.size() > 1 && text[0] == '#' ? ParseHexColour(std::string_view(text).substr(1))
                                                 : std::nullopt;
      if (!colour)
        Fail(e, "構文エラー",
             "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
    }
  }
  SceneSettings& s = e.graphics.scene;
  s.monochrome = colour.has_value();
  if (colour) {
    s.monoR = (*colour >> 16) & 0xFF;
    s.monoG = (*colour >> 8) & 0xFF;
    s.monoB = *colour & 0xFF;
  }
  MarkScreenDirty(e);
}

// nega n: 0 off, 1 inverted before the monochrome filter, 2 after it.
void cmd_nega(Engine& e) {
  const int32_t mode = EvalNumber(e);
  e.graphics.scene.negative = mode;
  MarkScreenDirty(e);
}

// getbgname $s
void cmd_getbgname(Engine& e) {
  if (SkipBlanks(e) != '$') Fail(e, "構文エラー", "getbgnameの第一引数は文字変数です。");
  const int n = ReadStrVarNumber(e);
  e.script.vars.strVars[static_cast<size_t>(n)] = e.graphics.backgroundName;
}

constexpr CommandRow kRows[] = {
    {"getbgname", Avail::DefineOnly, cmd_getbgname},
    {"monocro", Avail::RunOnly, cmd_monocro},
    {"nega", Avail::RunOnly, cmd_nega},
};

}  // namespace

void AddScreenCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
