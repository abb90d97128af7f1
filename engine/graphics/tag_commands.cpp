// Commands that set how image tags are built: the default transparency mode,
// the font of text images and the shade distance of text shadows.
#include "graphics/tag_commands.h"

#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/surface.h"
#include "script/readers.h"

namespace vrt {
namespace {

void SetDefaultTransMode(Engine& e, int mode) {
  e.graphics.defaultTransMode = mode;
}
void SetStringImageFont(Engine& e, const StringImageFont& font) {
  e.graphics.stringFont = font;
}
void ClearStringImageFont(Engine& e) {
  e.graphics.stringFont = StringImageFont{};
}

void SetShadeDistance(Engine& e, int x, int y) {
  e.graphics.shadeSet = true;
  e.graphics.shadeX = x;
  e.graphics.shadeY = y;
}

// transmode leftup|copy|alpha. Any other word makes the line an unknown
// command.
void cmd_transmode(Engine& e) {
  const std::string word = ReadToken(e);
  int mode = 0;
  if (word == "leftup")
    mode = kTransLeftUp;
  else if (word == "copy")
    mode = kTransCopy;
  else if (word == "alpha")
    mode = kTransAlpha;
  else
    Fail(e, "構文エラー", "不正な命令\"%s\"です。", {"transmode"});
  SetDefaultTransMode(e, mode);
}

// spfont face [, W, H, pitch x, pitch y, bold, shadow] | clear. With the face
// alone the sizes, bold and shadow are the text window's.
void cmd_spfont(Engine& e) {
  const char first = SkipBlanks(e);
  if (first == 'c' || first == 'C') {
    if (ReadToken(e) != "clear") Fail(e, "エラー", "spfontの引数は、文字列もしくはclearです。");
    ClearStringImageFont(e);
    return;
  }
  StringImageFont font;
  font.set = true;
  font.face = EvalString(e);
  if (SkipBlanks(e) == ',') {
    ExpectComma(e);
    font.width = EvalNumber(e);
    ExpectComma(e);
    font.height = EvalNumber(e);
    ExpectComma(e);
    font.stepX = font.width + EvalNumber(e);
    ExpectComma(e);
    font.stepY = font.height + EvalNumber(e);
    ExpectComma(e);
    font.bold = EvalNumber(e);
    ExpectComma(e);
    font.shadow = EvalNumber(e);
  } else {
    const TextWindow& window = e.text.window;
    font.width = window.fontWidth;
    font.height = window.fontHeight;
    font.stepX = window.stepX;
    font.stepY = window.stepY;
    font.bold = window.bold;
    font.shadow = window.shadow;
  }
  SetStringImageFont(e, font);
}

// shadedistance x, y
void cmd_shadedistance(Engine& e) {
  const int x = EvalNumber(e);
  ExpectComma(e);
  const int y = EvalNumber(e);
  SetShadeDistance(e, x, y);
}

constexpr CommandRow kRows[] = {
    {"transmode", Avail::DefineOnly, cmd_transmode},
    {"spfont", Avail::Both, cmd_spfont},
    {"shadedistance", Avail::Both, cmd_shadedistance},
};

}  // namespace

void AddImageTagCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
