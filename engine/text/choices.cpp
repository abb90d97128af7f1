#include "text/choices.h"

#include <algorithm>

#include "core/engine.h"
#include "core/pump.h"
#include "graphics/compose.h"
#include "graphics/screen.h"
#include "input/keys.h"
#include "input/waits.h"
#include "sound/sound.h"
#include "storage/persistent.h"
#include "text/lookback.h"
#include "text/text_log.h"
#include "text/text_owners.h"
#include "text/text_window.h"

namespace vrt {
namespace {

// A choice sound; an empty name plays nothing.
void PlayChoiceSound(Engine& e, const std::string& sjisFile) {
  if (!sjisFile.empty()) PlaySystemSound(e, sjisFile, false);
}

constexpr uint32_t kVkUp = 38;
constexpr uint32_t kVkDown = 40;
// Held arrow keys step through the list at most this often.
constexpr uint32_t kKeyRepeatMs = 125;
// The longest a pass sleeps without a message (held keys are polled).
constexpr uint32_t kIdleMs = 30;

// The message the last pass handled was a press of this key.
bool PressedNow(const Engine& e, bool handled, uint32_t vk) {
  const InputState& in = e.input;
  return handled && (in.lastMessage == msg::kKeyDown || in.lastMessage == msg::kSysKeyDown) &&
         in.lastKey == vk;
}

bool ReleasedNow(const Engine& e, bool handled, uint32_t vk) {
  const InputState& in = e.input;
  return handled && (in.lastMessage == msg::kKeyUp || in.lastMessage == msg::kSysKeyUp) &&
         in.lastKey == vk;
}

// An arrow key that moves through the list: a fresh press steps at once,
// a key kept down steps again every kKeyRepeatMs.
class ArrowKey {
 public:
  explicit ArrowKey(uint32_t vk) : vk_(vk) {}

  bool Step(Engine& e, bool handled) {
    if (ReleasedNow(e, handled, vk_)) released_ = true;
    const bool pressed = PressedNow(e, handled, vk_);
    const uint32_t now = e.platform.NowMs();
    const bool fresh = pressed && released_;
    const bool repeat = (pressed || KeyDown(e, vk_)) && (!stepped_ || now - last_ >= kKeyRepeatMs);
    if (!fresh && !repeat) return false;
    released_ = false;
    stepped_ = true;
    last_ = now;
    return true;
  }

 private:
  uint32_t vk_;
  bool released_ = true;
  bool stepped_ = false;
  uint32_t last_ = 0;
};

// Where one choice lies: the pen it starts from, the lines it covers
// (pixel rows top to bottom, inclusive) and the pixels it changes.
struct Placed {
  int column = 0, line = 0;
  int top = 0, bottom = 0;
  PixelRect area = kNoRect;
};

class ChoiceLoop {
 public:
  ChoiceLoop(Engine& e, const std::vector<std::string>& texts, int column, int line,
             ChoiceMode mode, const ChoiceLook& look)
      : e_(e), texts_(texts), mode_(mode), look_(look), column_(column), line_(line) {}

  int Run();

 private:
  int PixelX(int column) const {
    return column < 0 ? -column : look_.layout.textLeft + column * look_.layout.stepX;
  }
  int PixelY(int line) const {
    return line < 0 ? -line : look_.layout.textTop + line * look_.layout.stepY;
  }
  TextCanvas Canvas() {
    TextCanvas c{&e_.graphics.composition.surface, nullptr, nullptr};
    if (look_.intoPage) {
      c.layer = &e_.text.layer;
      c.alpha = &e_.text.alpha;
    }
    return c;
  }
  StringResult Paint(size_t k, int32_t colour) {
    return DrawString(TextOwnersOf(e_).glyphs, texts_[k], placed_[k].column, placed_[k].line,
                      colour, look_.layout, Canvas());
  }
  void DrawAll();
  void Redraw(int k, int32_t colour);
  void RestoreBackground(const PixelRect& r);
  int ChoiceAt(int x, int y) const;
  void Hover(int k);
  void MovePointerTo(int k);
  void PostPointerMove();
  bool RightClickEnds();

  Engine& e_;
  const std::vector<std::string>& texts_;
  ChoiceMode mode_;
  const ChoiceLook& look_;
  int column_, line_;
  std::vector<Placed> placed_;
  int left_ = 0, right_ = 0;  // the band the mouse must be in, inclusive
  int hovered_ = -1;
};

void ChoiceLoop::DrawAll() {
  const int count = static_cast<int>(texts_.size());
  placed_.assign(texts_.size(), Placed{});
  int line = line_, largest = 0;
  PixelRect all = kNoRect;
  for (int k = 0; k < count; ++k) {
    Placed& p = placed_[static_cast<size_t>(k)];
    p.column = column_;
    p.line = line;
    const StringResult r = Paint(static_cast<size_t>(k), look_.offColour);
    p.top = PixelY(line);
    p.bottom = PixelY(r.line) - 1;
    p.area = r.touched;
    all = RectUnion(all, r.touched);
    largest = std::max(largest, r.largestColumn);
    line = r.line;
  }
  left_ = PixelX(column_);
  right_ = left_ + (largest - std::max(column_, 0)) * look_.layout.stepX - 1;
  if (!IsEmptyRect(all)) ShowComposed(e_, all);
}

void ChoiceLoop::RestoreBackground(const PixelRect& r) {
  if (mode_ == ChoiceMode::Text) {
    ComposeRect(e_, &r);
    return;
  }
  const Surface* clean = look_.layout.cleanScreen;
  Surface& back = e_.graphics.composition.surface;
  if (clean == nullptr || !clean->loaded || clean->Width() != back.Width() ||
      clean->Height() != back.Height())
    return;
  const int x1 = std::max(r.x1, 0), x2 = std::min(r.x2, back.Width() - 1);
  const int y1 = std::max(r.y1, 0), y2 = std::min(r.y2, back.Height() - 1);
  if (x1 > x2) return;
  for (int y = y1; y <= y2; ++y)
    std::copy_n(clean->Row(y) + 3 * static_cast<ptrdiff_t>(x1),
                3 * static_cast<ptrdiff_t>(x2 - x1 + 1),
                back.Row(y) + 3 * static_cast<ptrdiff_t>(x1));
}

// A choice in another colour. Glyphs that went into the page's text layer
// are redrawn there and the area recomposed from it, so the picture is the
// same as if the choice had been drawn in that colour first; glyphs drawn
// only into the picture get their background back first.
void ChoiceLoop::Redraw(int k, int32_t colour) {
  Placed& p = placed_[static_cast<size_t>(k)];
  const bool layered = look_.intoPage && look_.layout.mojiType == 0;
  if (!layered && !IsEmptyRect(p.area)) RestoreBackground(p.area);
  const StringResult r = Paint(static_cast<size_t>(k), colour);
  p.area = RectUnion(p.area, r.touched);
  if (IsEmptyRect(p.area)) return;
  if (layered) ComposeRect(e_, &p.area);
  ShowComposed(e_, p.area);
}

int ChoiceLoop::ChoiceAt(int x, int y) const {
  if (x < left_ || x > right_) return -1;
  for (size_t k = 0; k < placed_.size(); ++k)
    if (y >= placed_[k].top && y <= placed_[k].bottom) return static_cast<int>(k);
  return -1;
}

void ChoiceLoop::Hover(int k) {
  if (k == hovered_) return;
  if (k >= 0) PlayChoiceSound(e_, look_.sounds.hover);
  if (hovered_ >= 0) Redraw(hovered_, look_.offColour);
  hovered_ = k;
  if (k >= 0) Redraw(k, look_.onColour);
}

void ChoiceLoop::PostPointerMove() {
  int x = 0, y = 0;
  e_.platform.PointerPosition(x, y);
  e_.platform.PostMessage(Message{msg::kMouseMove, 0, x, y});
}

// The pointer to the left edge of the choice's first line, which hovers the
// choice at once (input still queued comes after it).
void ChoiceLoop::MovePointerTo(int k) {
  const Placed& p = placed_[static_cast<size_t>(k)];
  const int x = PixelX(p.column) + 1, y = p.top;
  e_.platform.WarpPointer(x, y);
  Hover(k);
  e_.platform.PostMessage(Message{msg::kMouseMove, 0, x, y});
}

// A right click or Esc: true when the list ends with -1.
bool ChoiceLoop::RightClickEnds() {
  InputState& in = e_.input;
  while (KeyDown(e_, vk::kEscape) && !WaitMustEnd(e_)) WaitPass(e_);
  in.rightClicked = false;
  if (mode_ == ChoiceMode::Menu) {
    // The menu's cancel sound plays here once sound output exists.
    return true;
  }
  Hover(-1);
  // The right-click action (menu, window hiding, log viewer or the rgosub
  // subroutine) runs here once it exists; a subroutine it enters, a load or
  // a reset will end the list with -1.
  if (WaitMustEnd(e_)) return true;
  if (e_.text.modeCorra == 0) PostPointerMove();
  return false;
}

int ChoiceLoop::Run() {
  InputState& in = e_.input;
  SaveGlobals(e_);
  PlayChoiceSound(e_, look_.sounds.open);
  DrawAll();
  e_.platform.RemoveMessages(msg::kLButtonUp);
  e_.platform.RemoveMessages(msg::kChar);
  in.clicked = false;
  in.rightClicked = false;
  in.wheelDelta = 0;
  if (e_.text.modeCorra == 0) PostPointerMove();
  const int count = static_cast<int>(texts_.size());
  ArrowKey up(kVkUp), down(kVkDown);
  e_.platform.WaitingForPlayer();
  while (!WaitMustEnd(e_)) {
    const bool handled = WaitPass(e_, kIdleMs) != 0;
    if (up.Step(e_, handled)) MovePointerTo(hovered_ <= 0 ? count - 1 : hovered_ - 1);
    if (down.Step(e_, handled))
      MovePointerTo(hovered_ < 0 || hovered_ >= count - 1 ? 0 : hovered_ + 1);
    if (handled && in.lastMessage == msg::kMouseMove) Hover(ChoiceAt(in.lastParam, in.mouseY));
    if (in.clicked) {
      in.clicked = false;
      if (hovered_ >= 0) {
        PlayChoiceSound(e_, look_.sounds.decide);
        const int chosen = hovered_;
        Hover(-1);
        return chosen;
      }
    }
    // A wheel turned up opens the text log viewer over the list (text
    // mode); the list then waits for the player again.
    if (in.wheelDelta > 0 && mode_ == ChoiceMode::Text && Lookback(e_) != 0) {
      e_.platform.WaitingForPlayer();
    }
    in.wheelDelta = 0;
    const bool esc = KeyDown(e_, vk::kEscape) || PressedNow(e_, handled, vk::kEscape);
    if ((in.rightClicked || esc) && RightClickEnds()) return -1;
  }
  return -1;
}

PixelRect WindowClip(const Engine& e) {
  const TextWindow& w = e.text.window;
  return {std::max(w.windowLeft, 0), std::max(w.windowTop, 0),
          std::min(w.windowRight, e.host.screenWidth - 1),
          std::min(w.windowBottom, e.host.screenHeight - 1)};
}

}  // namespace

ChoiceLook TextChoiceLook(Engine& e) {
  const TextState& t = e.text;
  const TextWindow& w = t.window;
  ChoiceLook look;
  StringLayout& l = look.layout;
  l.textLeft = w.textLeft;
  l.textTop = w.textTop;
  l.stepX = w.stepX;
  l.stepY = w.stepY;
  l.charsPerLine = w.charsPerLine;
  // The string painter lays out across, so the glyphs stand upright.
  l.font = CellFont{t.currentFace, w.fontWidth, w.fontHeight, false};
  l.bold = w.bold != 0;
  l.shadow = ShadowOf(w.shadow != 0, e.graphics.shadeSet, e.graphics.shadeX, e.graphics.shadeY);
  l.clip = WindowClip(e);
  l.wrap = true;
  l.kinsokuOff = t.kinsokuOff != 0;
  l.noLineStart = t.noLineStart;
  l.noLineEnd = t.noLineEnd;
  l.mojiType = t.mojiType;
  look.onColour = e.choices.colours.on;
  look.offColour = e.choices.colours.off;
  look.sounds = e.choices.sounds;
  look.intoPage = true;
  return look;
}

int ChooseFromList(Engine& e, const std::vector<std::string>& texts, int column, int line,
                   ChoiceMode mode, const ChoiceLook& look) {
  if (texts.empty()) return -1;
  return ChoiceLoop(e, texts, column, line, mode, look).Run();
}

int ChooseFromList(Engine& e, const std::vector<std::string>& texts) {
  ShowTextWindow(e);
  const ChoiceLook look = TextChoiceLook(e);
  return ChooseFromList(e, texts, e.text.pen.column, e.text.pen.line, ChoiceMode::Text, look);
}

void FinishChoice(Engine& e) {
  CommitPage(e);
  ClearTextPage(e);
}

void ResetChoiceCycle(Engine& e) {
  e.choices.colours = ChoiceColours{};
  e.choices.sounds = ChoiceSounds{};
}

}  // namespace vrt
