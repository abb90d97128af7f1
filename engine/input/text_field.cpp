#include "input/text_field.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/pump.h"
#include "graphics/screen.h"
#include "input/dialogs.h"
#include "input/waits.h"
#include "platform/encoding.h"
#include "text/text_owners.h"

namespace vrt {
namespace {

constexpr unsigned char kBackspace = 8, kTab = 9, kReturn = 13, kEscape = 27;
constexpr size_t kMaxResultBytes = 255;
// Pixels between the field's left edge and its text.
constexpr int kMargin = 2;

enum class FieldEnd { None, Return, Tab, Escape, Click };

class Field {
 public:
  Field(Engine& e, const TextFieldArgs& a)
      : e_(e), args_(a), face_(Utf8ToSjis("ＭＳ ゴシック")), text_(e.script.vars.strVars[a.var]) {
    clip_ = PixelRect{std::max(a.x1, 0), std::max(a.y1, 0), std::min(a.x2, e.host.screenWidth - 1),
                      std::min(a.y2, e.host.screenHeight - 1)};
  }

  const std::string& Text() const { return text_; }

  // The field's part of a message: characters and clicks. True when the
  // message was the field's (the window procedure does not see it).
  bool Take(const Message& m, FieldEnd& end) {
    if (m.id == msg::kLButtonUp) {
      end = FieldEnd::Click;
      return false;  // the click is the window's as well
    }
    if (m.id != msg::kChar) return m.id == msg::kKeyDown || m.id == msg::kKeyUp;
    const auto byte = static_cast<unsigned char>(m.wParam);
    if (byte == kReturn)
      end = FieldEnd::Return;
    else if (byte == kTab)
      end = FieldEnd::Tab;
    else if (byte == kEscape)
      Escape(end);
    else
      Type(byte);
    return true;
  }

  void Draw();

  // Shows what lies under the field again.
  void Remove() {
    if (!IsEmpty()) PaintWindow(e_, clip_);
  }

 private:
  Engine& e_;
  TextFieldArgs args_;
  std::string face_;
  std::string text_;
  std::string pendingLead_;
  PixelRect clip_;

  bool IsEmpty() const { return clip_.x2 < clip_.x1 || clip_.y2 < clip_.y1; }

  // Esc empties a field that holds text, and ends an empty one.
  void Escape(FieldEnd& end) {
    if (text_.empty()) {
      end = FieldEnd::Escape;
      return;
    }
    text_.clear();
    pendingLead_.clear();
    Draw();
  }

  void Type(unsigned char byte) {
    EditFieldText(text_, pendingLead_, byte);
    if (pendingLead_.empty() || byte == kBackspace) Draw();
  }

  void DrawCaret(Surface& box, int x, int y) const;
};

// White field, black text, and a caret after the text; the text scrolls
// left when the caret would leave the field.
void Field::Draw() {
  if (IsEmpty()) return;
  const int w = clip_.x2 - clip_.x1 + 1, h = clip_.y2 - clip_.y1 + 1;
  Surface box;
  if (!CreateSurface(box, w, h, 24)) return;
  std::memset(box.pixels.data(), 0xFF, box.pixels.size());

  const int fieldWidth = args_.x2 - args_.x1 + 1, fieldHeight = args_.y2 - args_.y1 + 1;
  int textWidth = 0;
  for (size_t i = 0; i < text_.size();
       i += IsSjisLead(static_cast<unsigned char>(text_[i])) ? 2 : 1) {
    textWidth +=
        IsSjisLead(static_cast<unsigned char>(text_[i])) ? 2 * args_.fontWidth : args_.fontWidth;
  }
  const int scroll = std::max(0, textWidth - (fieldWidth - 2 * kMargin - 1));
  // The field's own origin in the box (the field may reach off the screen).
  const int originX = args_.x1 - clip_.x1, originY = args_.y1 - clip_.y1;
  const int top = originY + std::max(0, (fieldHeight - args_.fontHeight) / 2);
  int x = originX + kMargin - scroll;

  GlyphCache& cache = TextOwnersOf(e_).glyphs;
  const CellFont font{face_, 2 * args_.fontWidth, args_.fontHeight, false};
  const TextCanvas canvas{&box};
  for (size_t i = 0; i < text_.size();) {
    const size_t n =
        IsSjisLead(static_cast<unsigned char>(text_[i])) && i + 1 < text_.size() ? 2 : 1;
    RenderGlyph(cache, font, std::string_view(text_).substr(i, n), x, top, 0x000000, false,
                GlyphShadow{}, canvas);
    x += n == 2 ? 2 * args_.fontWidth : args_.fontWidth;
    i += n;
  }
  DrawCaret(box, x, top);

  Surface& work = e_.graphics.work.surface;
  for (int row = 0; row < h; ++row) {
    std::memcpy(work.Row(clip_.y1 + row) + 3 * clip_.x1, box.Row(row), size_t(3) * w);
  }
  PaintWindowFrom(e_, work, clip_);
}

void Field::DrawCaret(Surface& box, int x, int y) const {
  if (x < 0 || x >= box.Width()) return;
  for (int row = std::max(y, 0); row < std::min(y + args_.fontHeight, box.Height()); ++row) {
    std::memset(box.Row(row) + 3 * x, 0, 3);
  }
}

// One pass of the field's loop: a message goes to the field first (as to
// a focused edit control) and to the window procedure when the field does
// not take it; with none, a millisecond's sleep. An empty queue counts as
// the engine waiting for the player.
FieldEnd Pass(Engine& e, Field& field) {
  FieldEnd end = FieldEnd::None;
  Message m;
  if (e.platform.PeekMessage(m)) {
    if (!field.Take(m, end) && e.hooks.windowProc) e.hooks.windowProc(e, m);
  } else {
    e.platform.WaitingForPlayer();
    e.platform.SleepMs(1);
  }
  AnimateTick(e);
  return end;
}

}  // namespace

void RunTextField(Engine& e, const TextFieldArgs& args) {
  EnsureDisplayImages(e);
  Field field(e, args);
  field.Draw();
  e.platform.WaitingForPlayer();
  FieldEnd end = FieldEnd::None;
  while (!WaitMustEnd(e)) {
    end = Pass(e, field);
    if (end == FieldEnd::None) continue;
    if (!args.fullWidthOnly || AllFullWidth(field.Text())) break;
    ScriptMessageBox(e, Utf8ToSjis("文字列入力"), Utf8ToSjis("全て全角文字で入力してください。"),
                     BoxButtons::Ok, BoxIcon::None);
    end = FieldEnd::None;
  }
  std::string text = field.Text();
  if (text.size() > kMaxResultBytes) text.resize(kMaxResultBytes);
  e.script.vars.strVars[args.var] = std::move(text);
  e.input.returnValue = end == FieldEnd::Tab ? 1 : 0;
  field.Remove();
  // The Return or click that ended the field is not a click for what follows.
  e.input.clicked = false;
}

}  // namespace vrt
