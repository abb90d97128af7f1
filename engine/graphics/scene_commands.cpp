// The scene commands for the background and the three standing images, and
// the scene geometry they use: bg, ld, cl, tal, humanpos, underline,
// bgalia, repaint and humanorder. Those that change the picture end with
// effect arguments and show the change through them.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "graphics/graphics.h"
#include "graphics/image_load.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/transition.h"
#include "script/readers.h"
#include "text/text_window.h"

namespace vrt {
namespace {

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The argument of bg: a colour (with the name to record) or an image tag.
struct BackgroundArg {
  std::optional<int32_t> colour;  // 0xRRGGBB
  std::string tag;
  std::string name;
};

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The script bytes from `from` to the reading position, without the blanks
// the readers skipped after them.
std::string Written(const Engine& e, int from) {
  std::string s = e.script.program.scriptText.substr(
      static_cast<size_t>(from), static_cast<size_t>(e.script.scriptPos - from));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A background named by text: black, white (any case), #RRGGBB, else an
// image tag.
BackgroundArg ArgOfText(const std::string& text) {
  BackgroundArg a;
  const std::string lower = AsciiLower(text);
  if (lower == "black" || lower == "white") {
    a.colour = lower == "black" ? 0x000000 : 0xFFFFFF;
    a.name = lower == "black" ? "#000000" : "#FFFFFF";
    return a;
  }
  a.name = text;
  if (text.size() > 1 && text[0] == '#')
    a.colour = ParseHexColour(std::string_view(text).substr(1));
  if (!a.colour) a.tag = text;
  return a;
}

BackgroundArg ReadBackgroundArg(Engine& e) {
  BackgroundArg a;
  const char c = SkipBlanks(e);
  const int from = e.script.scriptPos;
  if (c == '#') {
    a.colour = ReadColor(e);
    a.name = Written(e, from);
    return a;
  }
  if (IsLetter(c)) {
    const std::string word = ReadToken(e);
    if (word == "black" || word == "white") {
      a.colour = word == "black" ? 0x000000 : 0xFFFFFF;
      a.name = Written(e, from);
      return a;
    }
    e.script.scriptPos = from;  // a string expression after all
  }
  return ArgOfText(EvalString(e));
}

void FillColour(Surface& s, int32_t rgb) {
  const uint8_t pixel[3] = {static_cast<uint8_t>(rgb & 0xFF),
                            static_cast<uint8_t>((rgb >> 8) & 0xFF),
                            static_cast<uint8_t>((rgb >> 16) & 0xFF)};
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* row = s.Row(y);
    for (int x = 0; x < s.Width(); ++x) std::copy(pixel, pixel + 3, row + 3 * x);
  }
}

// The background as a picture: the tag's image in copy mode, centred on
// black when it is not a 24-bit picture of the screen's size.
void LoadBackgroundImage(Engine& e, const std::string& tag) {
  GraphicsState& g = e.graphics;
  const int w = e.host.screenWidth, h = e.host.screenHeight;
  LoadImageJpegMode(e, g.background, tag);
  g.background.transMode = kTransCopy;
  SpriteImage& bg = g.background;
  const int vw = bg.VisibleCellWidth(), vh = bg.surface.Height();
  if (vw == w && vh == h && bg.surface.Width() == w && bg.surface.BitCount() == 24) return;
  SpriteImage centred;
  CreateSurface(centred.surface, w, h, 24);
  if (bg.Loaded()) BlitSprite(bg, centred.surface, nullptr, w / 2 - vw / 2, h / 2 - vh / 2, w, h);
  centred.tag = bg.tag;
  g.background = std::move(centred);
}

// The background's picture and name.
void SetBackgroundPicture(Engine& e, const BackgroundArg& a) {
  GraphicsState& g = e.graphics;
  if (a.colour) {
    const SceneSettings& s = g.scene;
    const bool area = s.bgOffsetX != -1 && s.bgAreaWidth > 0 && s.bgAreaHeight > 0;
    g.background = SpriteImage{};
    CreateSurface(g.background.surface, area ? s.bgAreaWidth : e.host.screenWidth,
                  area ? s.bgAreaHeight : e.host.screenHeight, 24);
    FillColour(g.background.surface, *a.colour);
  } else {
    LoadBackgroundImage(e, a.tag);
  }
  g.backgroundName = a.name;
}

void SetBackground(Engine& e, const BackgroundArg& a) {
  GraphicsState& g = e.graphics;
  HideTextWindow(e);
  SetBackgroundPicture(e, a);
  for (StandingImage& s : g.standing) {
    s.tag.clear();
    s.image = SpriteImage{};
  }
  MarkDirty(e, 0, 0, e.host.screenWidth, e.host.screenHeight);
}

// bg colour | black | white | string expr, effect arguments
void cmd_bg(Engine& e) {
  const BackgroundArg arg = ReadBackgroundArg(e);
  ExpectComma(e);
  const EffectArgs effect = ReadEffectArgs(e);
  SetBackground(e, arg);
  PrintCommand(e, effect);
}

// The slot of a letter l, c, r (any case): 0, 1, 2; -1 for anything else.
int SlotOf(const std::string& letter) {
  if (letter == "l") return 0;
  if (letter == "c") return 1;
  if (letter == "r") return 2;
  return -1;
}

void MarkStandingDirty(Engine& e, const StandingImage& s) {
  if (!s.image.Loaded()) return;
  MarkDirty(e, s.x, s.y, Clamp32(int64_t{s.x} + s.image.VisibleCellWidth() + 1),
            Clamp32(int64_t{s.y} + s.image.surface.Height() + 1));
}

// The standing-image commands take the text window down first unless
// erasetextwindow 2 keeps it.
void WindowDownForPictures(Engine& e) {
  if (e.text.keepWindowOnPictures == 0) HideTextWindow(e);
}

void LoadStanding(Engine& e, int slot, const std::string& tag) {
  if (slot < 0) return;
  WindowDownForPictures(e);
  GraphicsState& g = e.graphics;
  StandingImage& s = g.standing[slot];
  MarkStandingDirty(e, s);
  LoadImageJpegMode(e, s.image, tag);
  s.tag = tag;
  s.x = Clamp32(int64_t{g.scene.humanX[slot]} - s.image.VisibleCellWidth() / 2);
  s.y = Clamp32(int64_t{g.scene.humanBaseline} - s.image.surface.Height());
  MarkStandingDirty(e, s);
}

// ld l|c|r, tag, effect arguments
void cmd_ld(Engine& e) {
  const int slot = SlotOf(ReadToken(e));
  ExpectComma(e);
  const std::string tag = EvalString(e);
  ExpectComma(e);
  const EffectArgs effect = ReadEffectArgs(e);
  LoadStanding(e, slot, tag);
  PrintCommand(e, effect);
}

// cl l|c|r|a, effect arguments
void cmd_cl(Engine& e) {
  const std::string letter = ReadToken(e);
  ExpectComma(e);
  const EffectArgs effect = ReadEffectArgs(e);
  const int slot = SlotOf(letter);
  if (slot >= 0 || letter == "a") {
    WindowDownForPictures(e);
    for (int i = 0; i < 3; ++i) {
      if (slot >= 0 && i != slot) continue;
      StandingImage& s = e.graphics.standing[i];
      MarkStandingDirty(e, s);
      s.tag.clear();
      s.image = SpriteImage{};
    }
  }
  PrintCommand(e, effect);
}

// tal l|c|r, alpha, effect arguments
void cmd_tal(Engine& e) {
  const int slot = SlotOf(ReadToken(e));
  ExpectComma(e);
  const int32_t alpha = EvalNumber(e);
  ExpectComma(e);
  const EffectArgs effect = ReadEffectArgs(e);
  if (slot >= 0) {
    WindowDownForPictures(e);
    StandingImage& s = e.graphics.standing[slot];
    s.image.alpha = std::clamp(alpha, 0, 255);
    MarkStandingDirty(e, s);
  }
  PrintCommand(e, effect);
}

// humanpos left x, centre x, right x
void cmd_humanpos(Engine& e) {
  int32_t x[3];
  x[0] = EvalNumber(e);
  ExpectComma(e);
  x[1] = EvalNumber(e);
  ExpectComma(e);
  x[2] = EvalNumber(e);
  std::copy(x, x + 3, e.graphics.scene.humanX);
}

// underline y
void cmd_underline(Engine& e) {
  const int32_t y = EvalNumber(e);
  e.graphics.scene.humanBaseline = y;
}

// bgalia x, y, width, height
void cmd_bgalia(Engine& e) {
  int32_t v[4];
  for (int i = 0; i < 4; ++i) {
    if (i > 0) ExpectComma(e);
    v[i] = EvalNumber(e);
  }
  SceneSettings& s = e.graphics.scene;
  s.bgOffsetX = v[0];
  s.bgOffsetY = v[1];
  s.bgAreaWidth = v[2];
  s.bgAreaHeight = v[3];
}

// repaint: the whole screen composed and shown at once.
void cmd_repaint(Engine& e) {
  MarkScreenDirty(e);
  ShowDirty(e);
}

// humanorder order, effect arguments
void cmd_humanorder(Engine& e) {
  std::string order = EvalString(e);
  ExpectComma(e);
  const EffectArgs effect = ReadEffectArgs(e);
  if (order.size() > 11) order.resize(11);
  e.graphics.scene.humanOrder = order;
  MarkScreenDirty(e);
  PrintCommand(e, effect);
}

constexpr CommandRow kRows[] = {
    {"bg", Avail::RunOnly, cmd_bg},
    {"ld", Avail::RunOnly, cmd_ld},
    {"cl", Avail::RunOnly, cmd_cl},
    {"tal", Avail::RunOnly, cmd_tal},
    {"humanpos", Avail::Both, cmd_humanpos},
    {"underline", Avail::Both, cmd_underline},
    {"bgalia", Avail::DefineOnly, cmd_bgalia},
    {"repaint", Avail::RunOnly, cmd_repaint},
    {"humanorder", Avail::RunOnly, cmd_humanorder},
};

}  // namespace

void SetBackgroundByName(Engine& e, const std::string& name) {
  SetBackgroundPicture(e, ArgOfText(name));
  // The name stays as recorded ("black" written as a word, say).
  e.graphics.backgroundName = name;
}

void AddSceneCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
