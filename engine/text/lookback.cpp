// The text log viewer: the layout of a logged page (as display text is laid
// out, in one colour), the buttons in their image and sprite forms, and the
// viewer's wait for the player.
#include "text/lookback.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/engine.h"
#include "core/pump.h"
#include "graphics/compose.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/transition.h"
#include "input/keys.h"
#include "input/waits.h"
#include "sound/sound.h"
#include "platform/encoding.h"
#include "text/display_glyphs.h"
#include "text/glyph_render.h"
#include "text/text_layout.h"
#include "text/text_log.h"
#include "text/text_window.h"

namespace vrt {
namespace {

constexpr uint32_t kVkPageUp = 33, kVkPageDown = 34, kVkUp = 38, kVkDown = 40;
// Arrow and page keys held down turn at most one page this often.
constexpr uint32_t kKeyRepeatMs = 125;
// A pass of the viewer's loop without a message blocks at most this long
// (a message ends it at once).
constexpr uint32_t kIdleMs = 30;

bool IsLead(char c) {
  return IsSjisLead(static_cast<unsigned char>(c));
}

// The bytes that keep their meaning in display text, so that a one-byte
// character before one takes its cell alone (as PrintText splits cells).
bool IsCode(char c, bool english) {
  if (c == '@' || c == '\\' || c == '_' || c == '\t' || c == '\n' || c == '\r') return true;
  if (english) return false;
  return c == ' ' || c == '!' || c == '#' || c == '&' || c == '(' || c == '/' || c == ')' ||
         c == '<' || c == '>' || c == '{';
}

bool Contains(const PixelRect& r, int x, int y) {
  return !IsEmptyRect(r) && x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

PixelRect ClipToScreen(const Engine& e, PixelRect r) {
  r.x1 = std::max(r.x1, 0);
  r.y1 = std::max(r.y1, 0);
  r.x2 = std::min(r.x2, e.host.screenWidth - 1);
  r.y2 = std::min(r.y2, e.host.screenHeight - 1);
  return r;
}

// Lays out one logged page in the message window as PrintText lays out
// display text (origin, steps, font, direction, ruby room and ruby, the
// kinsoku wrap at the line end), every glyph in one colour. A line feed or
// '\' starts a new line, except right after the line wrapped by itself
// (the log holds a line feed there when an indent followed the wrap). What
// does not fit the window is left out.
class PagePainter {
 public:
  PagePainter(Engine& e, std::string_view text, int32_t colour) : e_(e), t_(text), colour_(colour) {
    const TextState& t = e.text;
    english_ = t.englishMode != 0;
    vertical_ = t.pen.vertical != 0;
    rubyRoom_ = t.rubyOn != 0 || (t.rubyOnlyWhereUsed != 0 && text.find('(') != text.npos);
  }

  PixelRect Run();

 private:
  int Lines() const {
    const TextWindow& w = e_.text.window;
    return vertical_ ? w.charsPerLine : w.lineCount;
  }
  void PlacePen();
  void NewLine();
  void DrawCell(std::string_view cell);
  void BreakLine();
  void RubyStart();
  void RubySlash();
  void RubyEnd();

  Engine& e_;
  std::string_view t_;
  int32_t colour_;
  bool english_ = false, vertical_ = false, rubyRoom_ = false;
  size_t i_ = 0;
  int column_ = 0, line_ = 0;
  int x_ = 0, y_ = 0;
  bool wrapped_ = false;  // the line just wrapped by itself
  bool full_ = false;     // the window has no further line
  int ruby_ = 0;          // 0 outside, 1 in the base, 2 in the ruby text
  RubySpan span_;
  PixelRect touched_ = kNoRect;
};

void PagePainter::PlacePen() {
  PenPixel(e_.text, column_, line_, vertical_, rubyRoom_, x_, y_);
}

void PagePainter::NewLine() {
  ++line_;
  column_ = 0;
  if (line_ >= Lines()) full_ = true;
  PlacePen();
}

void PagePainter::DrawCell(std::string_view cell) {
  wrapped_ = false;
  if (ruby_ == 2) {
    span_.text.append(cell);
    return;
  }
  if (GlyphFits(e_, x_, y_)) touched_ = RectUnion(touched_, RenderDisplayGlyph(e_, cell, x_, y_, colour_));
  const TextWindow& w = e_.text.window;
  if (!vertical_)
    x_ += w.stepX;
  else
    y_ += w.stepY;
  ++column_;
  BreakLine();
}

void PagePainter::BreakLine() {
  if (!LineOverflows(e_.text, t_, i_, english_, vertical_, x_, y_)) return;
  NewLine();
  wrapped_ = true;
}

void PagePainter::RubyStart() {
  wrapped_ = false;
  if (span_.Measure(e_.text, t_, i_, vertical_, x_, y_, column_)) NewLine();
  span_.Begin(vertical_, x_, y_);
  ruby_ = 1;
}

void PagePainter::RubySlash() {
  wrapped_ = false;
  span_.Slash(vertical_, x_, y_);
  ruby_ = 2;
}

void PagePainter::RubyEnd() {
  wrapped_ = false;
  column_ += span_.End(e_.text, vertical_, x_, y_);
  touched_ = RectUnion(touched_, RenderDisplayRuby(e_, span_.text, span_.x, span_.y, colour_,
                                                   span_.available));
  ruby_ = 0;
  span_.text.clear();
}

PixelRect PagePainter::Run() {
  PlacePen();
  full_ = Lines() <= 0;
  while (i_ < t_.size() && !full_) {
    const char c = t_[i_];
    if (IsLead(c)) {
      const std::string_view cell = t_.substr(i_, 2);
      i_ += cell.size();
      DrawCell(cell);
      continue;
    }
    if (c == '\n' || c == '\\') {
      ++i_;
      if (!wrapped_) NewLine();
      wrapped_ = false;
      continue;
    }
    if (c == '\t' || c == '\r' || (c == ' ' && !english_)) {
      ++i_;
      continue;
    }
    if (!english_) {
      if (c == '(') {
        ++i_;
        RubyStart();
        continue;
      }
      if (c == '/' && ruby_ == 1) {
        ++i_;
        RubySlash();
        continue;
      }
      if (c == ')' && ruby_ != 0) {
        ++i_;
        RubyEnd();
        continue;
      }
    }
    size_t bytes = std::min<size_t>(2, t_.size() - i_);
    if (bytes == 2 && (IsLead(t_[i_ + 1]) || IsCode(t_[i_ + 1], english_))) bytes = 1;
    const std::string_view cell = t_.substr(i_, bytes);
    i_ += cell.size();
    DrawCell(cell);
  }
  return touched_;
}

// The direction a key turns the pages: +1 older, -1 newer, 0 none.
int KeyDirection(uint32_t key) {
  if (key == kVkUp || key == kVkPageUp) return 1;
  if (key == kVkDown || key == kVkPageDown) return -1;
  return 0;
}

// The viewer's loop over the player's input.
class ViewerLoop {
 public:
  ViewerLoop(Engine& e, LookbackView& view) : e_(e), view_(view) {}
  void Run();

 private:
  // A page turn in the direction, when that page exists.
  void Turn(int direction);
  // The message just handled; true when it ends the viewer.
  bool Handle();
  void RepeatHeldKey();
  uint32_t IdleMs();

  Engine& e_;
  LookbackView& view_;
  int mouseX_ = -1, mouseY_ = -1;
  uint32_t heldKey_ = 0;  // the arrow or page key that turned the last page
  uint32_t turnedAt_ = 0;
};

void ViewerLoop::Turn(int direction) {
  const int next = view_.Index() + direction;
  if (next < 1 || next > PageCount(e_)) return;
  if (!e_.text.lookback.sound.empty()) PlaySystemSound(e_, e_.text.lookback.sound, false);
  view_.ShowPage(next);
  view_.Hover(mouseX_, mouseY_);
}

bool ViewerLoop::Handle() {
  InputState& in = e_.input;
  switch (in.lastMessage) {
    case msg::kMouseMove:
      mouseX_ = in.lastParam;
      mouseY_ = in.mouseY;
      view_.Hover(mouseX_, mouseY_);
      break;
    case msg::kMouseWheel:
      Turn(in.wheelDelta > 0 ? 1 : -1);
      in.wheelDelta = 0;
      break;
    case msg::kKeyDown:
      if (in.lastKey == vk::kEscape) {
        while (KeyDown(e_, vk::kEscape) && !WaitMustEnd(e_)) WaitPass(e_);
        return true;
      }
      if (const int d = KeyDirection(in.lastKey)) {
        const uint32_t now = e_.platform.NowMs();
        if (heldKey_ != in.lastKey || now - turnedAt_ >= kKeyRepeatMs) {
          heldKey_ = in.lastKey;
          turnedAt_ = now;
          Turn(d);
        }
      }
      break;
    case msg::kKeyUp:
      if (in.lastKey == heldKey_) heldKey_ = 0;
      break;
    default:
      break;
  }
  if (in.rightClicked) return true;
  if (in.clicked) {
    in.clicked = false;
    if (view_.Direction() == 0) return true;
    Turn(view_.Direction());
  }
  return false;
}

// With a key held, the pass ends in time for its next page turn.
uint32_t ViewerLoop::IdleMs() {
  if (heldKey_ == 0) return kIdleMs;
  const uint32_t since = e_.platform.NowMs() - turnedAt_;
  return since >= kKeyRepeatMs ? 1 : std::clamp(kKeyRepeatMs - since, 1u, kIdleMs);
}

void ViewerLoop::RepeatHeldKey() {
  if (heldKey_ == 0) return;
  if (!KeyDown(e_, heldKey_)) {
    heldKey_ = 0;
    return;
  }
  const uint32_t now = e_.platform.NowMs();
  if (now - turnedAt_ < kKeyRepeatMs) return;
  turnedAt_ = now;
  Turn(KeyDirection(heldKey_));
}

void ViewerLoop::Run() {
  InputState& in = e_.input;
  e_.platform.RemoveMessages(msg::kLButtonUp);
  e_.platform.RemoveMessages(msg::kChar);
  in.clicked = false;
  in.rightClicked = false;
  in.wheelDelta = 0;
  if (e_.text.modeCorra == 0) {
    int x = 0, y = 0;
    e_.platform.PointerPosition(x, y);
    e_.platform.PostMessage(Message{msg::kMouseMove, 0, x, y});
  }
  for (;;) {
    if (WaitMustEnd(e_)) return;
    if (WaitPass(e_, IdleMs()) != 0) {
      if (Handle()) return;
    } else {
      // Nothing is pending: the viewer waits for the player.
      e_.platform.WaitingForPlayer();
    }
    RepeatHeldKey();
  }
}

}  // namespace

LookbackView::LookbackView(Engine& e) : e_(e), wasShown_(e.text.windowShown != 0) {
  EnsureDisplayImages(e);
  TextState& t = e.text;
  std::swap(t.layer, pageLayer_);
  std::swap(t.alpha, pageAlpha_);
  layerSwapped_ = true;
  const int w = e.host.screenWidth, h = e.host.screenHeight;
  CreateSurface(t.layer, w, h, 24);
  t.alpha.assign(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), 0);
}

LookbackView::~LookbackView() {
  RestoreLayer();
}

void LookbackView::RestoreLayer() {
  if (!layerSwapped_) return;
  TextState& t = e_.text;
  std::swap(t.layer, pageLayer_);
  std::swap(t.alpha, pageAlpha_);
  layerSwapped_ = false;
  t.windowShown = wasShown_ ? 1 : 0;
  t.lookback.index = 0;
}

void LookbackView::ClearLayer() {
  TextState& t = e_.text;
  std::fill(t.layer.pixels.begin(), t.layer.pixels.end(), uint8_t{0});
  std::fill(t.alpha.begin(), t.alpha.end(), uint8_t{0});
}

void LookbackView::SetButtonSprite(int n, bool shown, int cell) {
  if (n < 0 || static_cast<size_t>(n) >= e_.graphics.sprites.size()) return;
  Sprite& s = e_.graphics.sprites[static_cast<size_t>(n)];
  if (!s.image.Loaded()) return;
  const int visible = shown ? 1 : 0;
  if (s.visible == visible && (!shown || s.image.cell == cell)) return;
  MarkSpriteDirty(e_, n);
  s.visible = visible;
  if (shown) s.image.cell = cell;
  MarkSpriteDirty(e_, n);
}

// Sprite mode: the upper sprite shown while an older page exists, the
// lower one while a newer one does; cell 1 when hovered.
void LookbackView::UpdateSprites() {
  const LookbackSettings& l = e_.text.lookback;
  SetButtonSprite(l.upperSprite, index_ < PageCount(e_), direction_ == 1 ? 1 : 0);
  SetButtonSprite(l.lowerSprite, index_ > 1, direction_ == -1 ? 1 : 0);
}

// Where a button is (an empty rectangle when it has no picture): image mode
// at the window's top-right or bottom-right corner in the size of the
// normal picture, sprite mode the sprite's cell.
PixelRect LookbackView::ButtonRect(bool upper) const {
  const LookbackSettings& l = e_.text.lookback;
  if (l.spriteMode) {
    const int n = upper ? l.upperSprite : l.lowerSprite;
    if (n < 0 || static_cast<size_t>(n) >= e_.graphics.sprites.size()) return kNoRect;
    const Sprite& s = e_.graphics.sprites[static_cast<size_t>(n)];
    if (!s.image.Loaded()) return kNoRect;
    return {s.x, s.y, s.x + s.image.VisibleCellWidth() - 1, s.y + s.image.surface.Height() - 1};
  }
  const SpriteImage& im = l.buttons[upper ? 1 : 3];
  if (!im.Loaded()) return kNoRect;
  const TextWindow& w = e_.text.window;
  const int width = im.VisibleCellWidth(), height = im.surface.Height();
  const int x = w.windowRight - width;
  const int y = upper ? w.windowTop : w.windowBottom - height;
  return {x, y, x + width - 1, y + height - 1};
}

void LookbackView::SaveCorner(Corner& c) {
  c.saved.clear();
  const PixelRect r = ClipToScreen(e_, c.rect);
  if (IsEmptyRect(r)) return;
  const Surface& s = e_.graphics.composition.surface;
  const size_t rowBytes = 3 * static_cast<size_t>(r.x2 - r.x1 + 1);
  for (int y = r.y1; y <= r.y2; ++y) {
    const uint8_t* row = s.Row(y) + 3 * static_cast<ptrdiff_t>(r.x1);
    c.saved.insert(c.saved.end(), row, row + rowBytes);
  }
}

void LookbackView::RestoreCorner(const Corner& c) {
  const PixelRect r = ClipToScreen(e_, c.rect);
  if (IsEmptyRect(r) || c.saved.empty()) return;
  Surface& s = e_.graphics.composition.surface;
  const size_t rowBytes = 3 * static_cast<size_t>(r.x2 - r.x1 + 1);
  const uint8_t* from = c.saved.data();
  for (int y = r.y1; y <= r.y2; ++y, from += rowBytes)
    std::memcpy(s.Row(y) + 3 * static_cast<ptrdiff_t>(r.x1), from, rowBytes);
}

// Image mode: the corners behind the buttons are saved (after a new page)
// or put back (on a hover change), then the buttons that apply are drawn.
// Returns the rectangle that changed.
PixelRect LookbackView::DrawImageButtons(bool save) {
  LookbackSettings& l = e_.text.lookback;
  Surface& back = e_.graphics.composition.surface;
  const int sw = e_.host.screenWidth, sh = e_.host.screenHeight;
  PixelRect changed = kNoRect;
  auto draw = [&](Corner& c, bool applies, SpriteImage& hovered, SpriteImage& normal, bool hover) {
    if (IsEmptyRect(c.rect)) return;
    if (save)
      SaveCorner(c);
    else
      RestoreCorner(c);
    changed = RectUnion(changed, ClipToScreen(e_, c.rect));
    if (!applies) return;
    SpriteImage& im = hover && hovered.Loaded() ? hovered : normal;
    BlitSprite(im, back, nullptr, c.rect.x1, c.rect.y1, sw, sh);
  };
  draw(upper_, index_ < PageCount(e_), l.buttons[0], l.buttons[1], direction_ == 1);
  draw(lower_, index_ > 1, l.buttons[2], l.buttons[3], direction_ == -1);
  return changed;
}

void LookbackView::ShowPage(int index) {
  TextState& t = e_.text;
  index_ = index;
  t.lookback.index = index;
  t.windowShown = 1;
  const bool spriteMode = t.lookback.spriteMode;
  upper_.rect = ButtonRect(true);
  lower_.rect = ButtonRect(false);
  if (index_ >= PageCount(e_) && direction_ == 1) direction_ = 0;
  if (index_ <= 1 && direction_ == -1) direction_ = 0;
  if (spriteMode) UpdateSprites();
  ClearLayer();
  const TextWindow& w = t.window;
  MarkDirty(e_, w.windowLeft, w.windowTop, w.windowRight + 2, w.windowBottom + 2);
  const DirtyRect d = e_.graphics.dirty;
  e_.graphics.dirty = DirtyRect{};
  const PixelRect composed{d.x1, d.y1, d.x2, d.y2};
  ComposeRect(e_, &composed);
  const std::string text = GetPage(e_, index_);
  PixelRect shown = RectUnion(composed, PagePainter(e_, text, t.lookback.colour).Run());
  if (!spriteMode) shown = RectUnion(shown, DrawImageButtons(true));
  shown = ClipToScreen(e_, shown);
  if (shown_) {
    ShowComposed(e_, shown);
    return;
  }
  shown_ = true;
  const EffectEntry fx = e_.graphics.effects.window;
  ShowRect(e_, fx.type, fx.duration, fx.image, &shown);
  // Effect 0 leaves a change pending; the viewer's page must be seen.
  if (fx.type == 0) ShowComposed(e_, shown);
}

void LookbackView::Hover(int x, int y) {
  int d = 0;
  if (index_ < PageCount(e_) && Contains(upper_.rect, x, y))
    d = 1;
  else if (index_ > 1 && Contains(lower_.rect, x, y))
    d = -1;
  if (d == direction_) return;
  direction_ = d;
  if (e_.text.lookback.spriteMode) {
    UpdateSprites();
    ShowDirty(e_);
    return;
  }
  const PixelRect changed = DrawImageButtons(false);
  if (!IsEmptyRect(changed)) ShowComposed(e_, changed);
}

void LookbackView::Close() {
  TextState& t = e_.text;
  const EffectEntry fx = e_.graphics.effects.window;
  if (t.eraseWindowMode != 0) HideTextWindow(e_);
  const LookbackSettings& l = t.lookback;
  if (l.spriteMode) {
    SetButtonSprite(l.upperSprite, false, 0);
    SetButtonSprite(l.lowerSprite, false, 0);
  }
  RestoreLayer();
  MarkScreenDirty(e_);
  ShowDirtyWithEffect(e_, fx);
  if (fx.type == 0) ShowDirty(e_);
}

int Lookback(Engine& e) {
  if (PageCount(e) == 0) {
    // The menu's refusal sound (the fifth menuselectvoice sound) plays here
    // once sound output exists.
    return 0;
  }
  LookbackView view(e);
  view.ShowPage(1);
  ViewerLoop(e, view).Run();
  if (!WaitMustEnd(e)) view.Close();
  InputState& in = e.input;
  in.clicked = false;
  in.rightClicked = false;
  in.wheelDelta = 0;
  return 1;
}

}  // namespace vrt
