// The sprite commands: loading, clearing, showing and moving sprites and
// rotating sprites, their cells, the hidden ranges and the standing images'
// depth, and the queries.
//
// Sprite numbers are 0-999 (rotating sprites 0-255). A number outside is
// refused with an error box naming it, so no command can reach another
// record or memory beyond the tables.
#include <algorithm>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "graphics/image_load.h"
#include "graphics/scene.h"
#include "graphics/sprite_actions.h"
#include "script/readers.h"

namespace vrt {
namespace {

bool IsLayerTag(const std::string& tag) {
  return !tag.empty() && tag[0] == '*';
}

int SpriteNumber(Engine& e) {
  const int32_t n = EvalNumber(e);
  if (n < 0 || n >= kSpriteCount)
    Fail(e, "エラー", "スプライト番号%sが範囲外です。", {std::to_string(n)});
  return n;
}

int RotatingNumber(Engine& e) {
  const int32_t n = EvalNumber(e);
  if (n < 0 || n >= kRotatingSpriteCount)
    Fail(e, "エラー", "スプライト２番号%sが範囲外です。", {std::to_string(n)});
  return n;
}

Sprite& SpriteAt(Engine& e, int n) {
  return e.graphics.sprites[static_cast<size_t>(n)];
}
RotatingSprite& RotatingAt(Engine& e, int n) {
  return e.graphics.rotating[static_cast<size_t>(n)];
}

Sprite& LoadedSprite(Engine& e, int n) {
  Sprite& s = SpriteAt(e, n);
  if (s.tag.empty())
    Fail(e, "エラー", "定義されていないスプライト%dを使おうとしました。", {std::to_string(n)});
  return s;
}

RotatingSprite& LoadedRotating(Engine& e, int n) {
  RotatingSprite& s = RotatingAt(e, n);
  if (s.tag.empty())
    Fail(e, "エラー", "定義されていないスプライト２%dを使おうとしました。", {std::to_string(n)});
  return s;
}

// ", number" when a comma follows; the value, or nothing.
bool OptionalNumber(Engine& e, int32_t& out) {
  if (SkipBlanks(e) != ',') return false;
  ExpectComma(e);
  out = EvalNumber(e);
  return true;
}

int32_t ClampAlpha(int64_t alpha) {
  return static_cast<int32_t>(std::clamp<int64_t>(alpha, 0, 255));
}

// Rotation after a move: one turn taken off or added at most.
int32_t NormaliseOnce(int64_t rotation) {
  if (rotation >= 360)
    rotation -= 360;
  else if (rotation < 0)
    rotation += 360;
  return static_cast<int32_t>(std::clamp<int64_t>(rotation, INT32_MIN, INT32_MAX));
}

// lsp / lsph: n, tag, x, y [, alpha]; a layer tag ("*n") takes no position.
void LoadSprite(Engine& e, int32_t visible) {
  const int n = SpriteNumber(e);
  ExpectComma(e);
  const std::string tag = EvalString(e);
  Sprite& s = SpriteAt(e, n);
  MarkSpriteDirty(e, n);
  s.tag = tag;
  s.visible = visible;
  if (!IsLayerTag(tag)) {
    ExpectComma(e);
    s.x = EvalNumber(e);
    ExpectComma(e);
    s.y = EvalNumber(e);
  }
  int32_t alpha = 0;
  const bool alphaGiven = OptionalNumber(e, alpha);
  LoadImageJpegMode(e, s.image, tag);
  // Stored as given; the blends limit it to 0..255.
  if (alphaGiven) s.image.alpha = alpha;
  MarkSpriteDirty(e, n);
}

void cmd_lsp(Engine& e) {
  LoadSprite(e, 1);
}
void cmd_lsph(Engine& e) {
  LoadSprite(e, 0);
}

// lsp2 and its kin: n, tag, cx, cy, x scale, y scale, rotation [, alpha].
void LoadRotating(Engine& e, int32_t visible, int32_t op) {
  const int n = RotatingNumber(e);
  ExpectComma(e);
  const std::string tag = EvalString(e);
  int32_t values[5];
  for (int32_t& v : values) {
    ExpectComma(e);
    v = EvalNumber(e);
  }
  int32_t alpha = 255;
  OptionalNumber(e, alpha);
  RotatingSprite& s = RotatingAt(e, n);
  MarkSprite2Dirty(e, n);
  s.tag = tag;
  s.cx = values[0];
  s.cy = values[1];
  s.xScale = values[2];
  s.yScale = values[3];
  s.rotation = values[4];
  s.visible = visible;
  s.op = op;
  LoadImageJpegMode(e, s.image, tag);
  s.image.alpha = alpha;
  MarkSprite2Dirty(e, n);
}

void cmd_lsp2(Engine& e) {
  LoadRotating(e, 1, 0);
}
void cmd_lsph2(Engine& e) {
  LoadRotating(e, 0, 0);
}
void cmd_lsp2add(Engine& e) {
  LoadRotating(e, 1, 1);
}
void cmd_lsph2add(Engine& e) {
  LoadRotating(e, 0, 1);
}
void cmd_lsp2sub(Engine& e) {
  LoadRotating(e, 1, 2);
}
void cmd_lsph2sub(Engine& e) {
  LoadRotating(e, 0, 2);
}

void ClearSprite(Engine& e, int n) {
  Sprite& s = SpriteAt(e, n);
  MarkSpriteDirty(e, n);
  s.tag.clear();
  s.image = SpriteImage{};
}

// spstr action: the action string run at once; what it changes appears
// with the next display operation.
void cmd_spstr(Engine& e) {
  const std::string action = EvalString(e);
  RunAction(e, action);
}

// spreload n: sprite n built again from its tag, reading its picture anew
// (position, visibility and alpha kept); -1 does it for the message
// window's image. A sprite without a tag, a layer sprite and a text sprite
// are left alone.
void cmd_spreload(Engine& e) {
  const int32_t n = EvalNumber(e);
  if (n == -1) {
    TextWindow& w = e.text.window;
    if (w.windowImageName.empty()) return;
    w.windowImage = SpriteImage{};
    LoadImageJpegMode(e, w.windowImage, w.windowImageName);
    MarkDirty(e, w.windowLeft, w.windowTop, w.windowRight, w.windowBottom);
    return;
  }
  if (n < 0 || n >= kSpriteCount)
    Fail(e, "エラー", "スプライト番号%sが範囲外です。", {std::to_string(n)});
  Sprite& s = SpriteAt(e, n);
  // A text sprite ("bklg") keeps no file to read again.
  if (s.tag.empty() || IsLayerTag(s.tag) || s.tag == "bklg") return;
  MarkSpriteDirty(e, n);
  const int32_t alpha = s.image.alpha;
  s.image = SpriteImage{};
  LoadImageJpegMode(e, s.image, s.tag);
  s.image.alpha = alpha;
  MarkSpriteDirty(e, n);
}

// csp n; -1 clears every sprite and moves them all to (-1000, -1000).
void cmd_csp(Engine& e) {
  const int32_t n = EvalNumber(e);
  if (n == -1) {
    for (int i = 0; i < kSpriteCount; ++i) {
      ClearSprite(e, i);
      SpriteAt(e, i).x = SpriteAt(e, i).y = -1000;
    }
    return;
  }
  if (n < 0 || n >= kSpriteCount)
    Fail(e, "エラー", "スプライト番号%sが範囲外です。", {std::to_string(n)});
  ClearSprite(e, n);
}

void ClearRotating(Engine& e, int n) {
  RotatingSprite& s = RotatingAt(e, n);
  MarkSprite2Dirty(e, n);
  s.tag.clear();
  s.image = SpriteImage{};
}

void cmd_csp2(Engine& e) {
  const int32_t n = EvalNumber(e);
  if (n == -1) {
    for (int i = 0; i < kRotatingSpriteCount; ++i) {
      ClearRotating(e, i);
      RotatingAt(e, i).cx = RotatingAt(e, i).cy = -1000;
    }
    return;
  }
  if (n < 0 || n >= kRotatingSpriteCount)
    Fail(e, "エラー", "スプライト２番号%sが範囲外です。", {std::to_string(n)});
  ClearRotating(e, n);
}

// vsp n, v: only a loaded sprite changes.
void cmd_vsp(Engine& e) {
  const int n = SpriteNumber(e);
  ExpectComma(e);
  const int32_t v = EvalNumber(e);
  SetSpriteVisible(e, n, v);
}

void cmd_vsp2(Engine& e) {
  const int n = RotatingNumber(e);
  ExpectComma(e);
  const int32_t v = EvalNumber(e);
  RotatingSprite& s = RotatingAt(e, n);
  if (s.tag.empty()) return;
  MarkSprite2Dirty(e, n);
  s.visible = v;
  MarkSprite2Dirty(e, n);
}

// msp n, dx, dy [, dalpha] and amsp n, x, y [, alpha].
void MoveSprite(Engine& e, bool absolute) {
  const int n = SpriteNumber(e);
  ExpectComma(e);
  const int32_t x = EvalNumber(e);
  ExpectComma(e);
  const int32_t y = EvalNumber(e);
  int32_t alpha = 0;
  const bool alphaGiven = OptionalNumber(e, alpha);
  Sprite& s = LoadedSprite(e, n);
  MarkSpriteDirty(e, n);
  s.x = absolute ? x : static_cast<int32_t>(int64_t{s.x} + x);
  s.y = absolute ? y : static_cast<int32_t>(int64_t{s.y} + y);
  if (alphaGiven) {
    const int64_t from = s.image.alpha == -1 ? 255 : s.image.alpha;
    s.image.alpha = ClampAlpha(absolute ? alpha : from + alpha);
  }
  MarkSpriteDirty(e, n);
}

void cmd_msp(Engine& e) {
  MoveSprite(e, false);
}
void cmd_amsp(Engine& e) {
  MoveSprite(e, true);
}

// msp2 n, dcx, dcy, dxs, dys, drot [, dalpha] and amsp2 with the values.
void MoveRotating(Engine& e, bool absolute) {
  const int n = RotatingNumber(e);
  int32_t v[5];
  for (int32_t& value : v) {
    ExpectComma(e);
    value = EvalNumber(e);
  }
  int32_t alpha = 0;
  const bool alphaGiven = OptionalNumber(e, alpha);
  RotatingSprite& s = LoadedRotating(e, n);
  MarkSprite2Dirty(e, n);
  int32_t* fields[5] = {&s.cx, &s.cy, &s.xScale, &s.yScale, &s.rotation};
  for (int i = 0; i < 4; ++i)
    *fields[i] = absolute ? v[i] : static_cast<int32_t>(int64_t{*fields[i]} + v[i]);
  s.rotation = NormaliseOnce(absolute ? int64_t{v[4]} : int64_t{s.rotation} + v[4]);
  if (alphaGiven) {
    const int64_t from = s.image.alpha == -1 ? 255 : s.image.alpha;
    s.image.alpha = ClampAlpha(absolute ? alpha : from + alpha);
  }
  MarkSprite2Dirty(e, n);
}

void cmd_msp2(Engine& e) {
  MoveRotating(e, false);
}
void cmd_amsp2(Engine& e) {
  MoveRotating(e, true);
}

// cell n, c: the current cell, and the animation clock restarts. A negative
// cell is taken as 0.
void cmd_cell(Engine& e) {
  const int n = SpriteNumber(e);
  ExpectComma(e);
  const int32_t c = EvalNumber(e);
  Sprite& s = SpriteAt(e, n);
  MarkSpriteDirty(e, n);
  s.image.cell = std::max(c, 0);
  s.image.animClock = e.platform.NowMs();
  MarkSpriteDirty(e, n);
}

void cmd_sphide(Engine& e) {
  const int32_t low = EvalNumber(e);
  ExpectComma(e);
  const int32_t high = EvalNumber(e);
  e.graphics.scene.hiddenLow = low;
  e.graphics.scene.hiddenHigh = high;
  MarkScreenDirty(e);
}

void cmd_spresume(Engine& e) {
  e.graphics.scene.hiddenLow = 9999;
  e.graphics.scene.hiddenHigh = -9999;
  MarkScreenDirty(e);
}

void SetAllHidden(Engine& e, bool& flag, bool hidden) {
  flag = hidden;
  MarkScreenDirty(e);
}

void cmd_allsphide(Engine& e) {
  SetAllHidden(e, e.graphics.scene.allSpritesHidden, true);
}
void cmd_allspresume(Engine& e) {
  SetAllHidden(e, e.graphics.scene.allSpritesHidden, false);
}
void cmd_allsp2hide(Engine& e) {
  SetAllHidden(e, e.graphics.scene.allRotatingHidden, true);
}
void cmd_allsp2resume(Engine& e) {
  SetAllHidden(e, e.graphics.scene.allRotatingHidden, false);
}

void cmd_humanz(Engine& e) {
  const int32_t z = EvalNumber(e);
  if (z < 0 || z >= kSpriteCount) Fail(e, "エラー", "humanz指定が範囲外です。");
  e.graphics.scene.humanZ = z;
}

void cmd_windowback(Engine& e) {
  e.graphics.scene.windowBack = true;
}

int NumVarArg(Engine& e, std::string_view message) {
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", message);
  return ReadNumVarNumber(e);
}

// getspsize n, %w, %h [, %c]
void cmd_getspsize(Engine& e) {
  const int n = SpriteNumber(e);
  ExpectComma(e);
  const int w = NumVarArg(e, "getspsizeの第ニ引数は数字変数です。");
  ExpectComma(e);
  const int h = NumVarArg(e, "getspsizeの第三引数は数字変数です。");
  int c = -1;
  if (SkipBlanks(e) == ',') {
    ExpectComma(e);
    c = NumVarArg(e, "getspsizeの第四引数は数字変数です。");
  }
  const SpriteImage& image = SpriteAt(e, n).image;
  SetNumVar(e, w, image.VisibleCellWidth());
  SetNumVar(e, h, image.surface.Height());
  if (c >= 0) SetNumVar(e, c, image.cellCount);
}

// getspmode %v, n
void cmd_getspmode(Engine& e) {
  const int v = NumVarArg(e, "getspmodeの第一引数は数字変数です。");
  ExpectComma(e);
  const int n = SpriteNumber(e);
  SetNumVar(e, v, SpriteAt(e, n).visible);
}

constexpr CommandRow kRows[] = {
    {"lsp", Avail::RunOnly, cmd_lsp},
    {"lsph", Avail::RunOnly, cmd_lsph},
    {"lsp2", Avail::RunOnly, cmd_lsp2},
    {"lsph2", Avail::RunOnly, cmd_lsph2},
    {"lsp2add", Avail::RunOnly, cmd_lsp2add},
    {"lsph2add", Avail::RunOnly, cmd_lsph2add},
    {"lsp2sub", Avail::RunOnly, cmd_lsp2sub},
    {"lsph2sub", Avail::RunOnly, cmd_lsph2sub},
    {"csp", Avail::RunOnly, cmd_csp},
    {"csp2", Avail::RunOnly, cmd_csp2},
    {"vsp", Avail::RunOnly, cmd_vsp},
    {"vsp2", Avail::RunOnly, cmd_vsp2},
    {"msp", Avail::RunOnly, cmd_msp},
    {"amsp", Avail::RunOnly, cmd_amsp},
    {"msp2", Avail::RunOnly, cmd_msp2},
    {"amsp2", Avail::RunOnly, cmd_amsp2},
    {"cell", Avail::RunOnly, cmd_cell},
    {"sphide", Avail::RunOnly, cmd_sphide},
    {"spresume", Avail::RunOnly, cmd_spresume},
    {"allsphide", Avail::RunOnly, cmd_allsphide},
    {"allspresume", Avail::RunOnly, cmd_allspresume},
    {"allsp2hide", Avail::RunOnly, cmd_allsp2hide},
    {"allsp2resume", Avail::RunOnly, cmd_allsp2resume},
    {"humanz", Avail::DefineOnly, cmd_humanz},
    {"windowback", Avail::DefineOnly, cmd_windowback},
    {"getspsize", Avail::RunOnly, cmd_getspsize},
    {"getspmode", Avail::Both, cmd_getspmode},
    {"spreload", Avail::RunOnly, cmd_spreload},
    {"spstr", Avail::RunOnly, cmd_spstr},
};

}  // namespace

void AddSpriteCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
