/*
 * Keeps the button table of the wait commands and runs the button wait that answers them. Entries
 * come in four kinds, told apart by kind and sourceOrText: image buttons cut from the btndef
 * picture, sprite and extended buttons whose negative kind encodes a sprite number, and
 * custom-choice buttons whose negative sourceOrText encodes a choice index. ButtonWait builds a
 * ButtonLoop: Prepare puts sprites, text marks and choices into their off look, and Turn runs one
 * WaitPass, then checks modes, keys and clicks. Hovering goes through SetButtonHover, which turns
 * the old entry off, turns the new one on and runs the hover actions. A result of 1 or more is a
 * button or mark number, 0 a click on nothing or an ended skip, and negatives stand for keys, the
 * wheel, the right button, the timeout or leaving the area.
 */
#include "input/buttons.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/pump.h"
#include "core/state/button_state.h"
#include "graphics/image_load.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/sprite_actions.h"
#include "input/keys.h"
#include "input/waits.h"
#include "platform/encoding.h"
#include "script/call_stack.h"
#include "sound/sound.h"
#include "script/script_files.h"
#include "text/glyph_render.h"
#include "text/text_log.h"
#include "text/text_owners.h"
#include "text/text_window.h"

namespace vrt {
namespace {

// Windows virtual-key codes of the keys the button wait returns.
namespace key {
// F1 to F12 are kF1 + 0 through kF1 + 11, as the function-key loop of KeyReturns counts them.
constexpr uint32_t kTab = 9, kPageUp = 33, kPageDown = 34, kLeft = 37, kUp = 38, kRight = 39,
                   kDown = 40, kInsert = 45, kC = 'C', kX = 'X', kZ = 'Z', kF1 = 112;
}  // namespace key

// Keyboard navigation and key repeats step at most this often.
constexpr uint32_t kKeyStepMs = 125;
// A pass of the wait without a message blocks at most this long (a message
// or the window's 30 ms timer ends it sooner), so an idle wait costs next
// to nothing; a held key is looked at in passes of kPassMs.
constexpr uint32_t kIdleMs = 30;
constexpr uint32_t kPassMs = 5;
// The global variables are saved once this long after a wait began.
constexpr uint32_t kGlobalSaveMs = 1000;

// Numbers outside 0..kSpriteCount-1 go to Fail before the array is indexed.
Sprite& SpriteAt(Engine& e, int n) {
  if (n < 0 || n >= kSpriteCount)
    Fail(e, "エラー", "スプライト番号%sが範囲外です。", {std::to_string(n)});
  return e.graphics.sprites[static_cast<size_t>(n)];
}

// Kinds below 0 encode sprites: above kExtendedButtonKind they are sprite buttons, at or below it
// extended ones; kinds of 0 or more are image or choice buttons.
bool IsSpriteKind(const ButtonEntry& b) {
  return b.kind < 0 && b.kind > kExtendedButtonKind;
}
bool IsExtendedKind(const ButtonEntry& b) {
  return b.kind <= kExtendedButtonKind;
}
// Choice buttons carry -1 - choice in sourceOrText, while image buttons keep a source x of 0 or
// more there.
bool IsChoiceButton(const ButtonEntry& b) {
  return b.kind >= 0 && b.sourceOrText < 0;
}
// Undoes the encoding: SpriteEntry stores kSpriteButtonKind - sprite, so sprite 3 becomes that
// kind and comes back as 3; extended kinds count down from kExtendedButtonKind the same way.
int SpriteOf(const ButtonEntry& b) {
  return IsExtendedKind(b) ? kExtendedButtonKind - b.kind : kSpriteButtonKind - b.kind;
}

// A sum of two coordinates kept within int.
int32_t Clamped(int64_t v) {
  // Example: x of INT32_MAX - 5 and width 10 give a right edge of INT32_MAX, not a wrapped
  // negative.
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

ButtonEntry Entry(int number, int x, int y, int width, int height) {
  ButtonEntry b;
  b.number = number;
  b.x = x;
  b.y = y;
  b.width = width;
  b.height = height;
  // Right and bottom are inclusive: x 10 and width 20 give right 29; a width of 0 gives right x -
  // 1, a rectangle that Contains never matches.
  b.right = Clamped(int64_t{x} + width - 1);
  b.bottom = Clamped(int64_t{y} + height - 1);
  return b;
}

// A colour of the picture as 0xBBGGRR bytes; palette pictures give the
// entry's colour. x, y from the top-left.
uint32_t PixelAt(const Surface& s, int x, int y) {
  const uint8_t* row = s.Row(y);
  // 24-bit rows hold blue, green and red for each pixel, and the value keeps that order starting
  // from its low byte.
  if (s.BitCount() == 24) return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
  if (s.BitCount() == 8) {
    // Palette entries take four bytes each; an index past the palette, or any other depth, reads
    // as 0.
    const size_t i = 4u * row[x];
    if (i + 2 < s.palette.size())
      return s.palette[i] | s.palette[i + 1] << 8 | s.palette[i + 2] << 16;
  }
  return 0;
}

// Whether the pixel (px, py) of the current cell is transparent, by the
// image's transparency mode.
bool TransparentPixel(const SpriteImage& im, int px, int py) {
  const Surface& s = im.surface;
  // A picture that is unloaded or of another depth has no transparent pixels, so its whole
  // rectangle hits.
  if (!im.Loaded() || (s.BitCount() != 24 && s.BitCount() != 8)) return false;
  const int cells = std::max(1, im.cellCount);
  const int cellWidth = s.Width() / cells;
  const int cell = std::clamp(im.cell, 0, cells - 1);
  // The cells split the width evenly: 300 pixels in 3 cells put px of cell 2 at column 200 + px.
  const int x = cell * cellWidth + px;
  // Points outside the picture count as transparent, so they never hit.
  if (py < 0 || py >= s.Height() || px < 0 || x >= s.Width()) return true;
  switch (im.transMode) {
    case kTransAlpha: {
      // Alpha pictures keep a mask beside the visible cell, VisibleCellWidth to the right; a low
      // byte of 255 there is transparent.
      const int mx = x + im.VisibleCellWidth();
      return mx < s.Width() && (PixelAt(s, mx, py) & 0xFF) == 255;
    }
    case kTransLeftUp:
      // The picture's own top-left pixel gives the colour, not the cell's; kTransRightUp takes the
      // top-right pixel of the picture.
      return PixelAt(s, x, py) == PixelAt(s, 0, 0);
    case kTransRightUp:
      return PixelAt(s, x, py) == PixelAt(s, s.Width() - 1, 0);
    case kTransKey:
      // 8-bit pictures compare the palette index; 24-bit ones build the key in PixelAt's byte
      // order.
      if (s.BitCount() == 8) return s.Row(py)[x] == im.keyNumber;
      return PixelAt(s, x, py) == static_cast<uint32_t>(im.keyB | im.keyG << 8 | im.keyR << 16);
    default:
      return false;
  }
}

bool Contains(const ButtonEntry& b, int x, int y) {
  return x >= b.x && x <= b.right && y >= b.y && y <= b.bottom;
}

PixelRect RectOf(const ButtonEntry& b) {
  return PixelRect{b.x, b.y, b.right, b.bottom};
}

}  // namespace

// --- The table -----------------------------------------------------------------

void ResetButtons(Engine& e) {
  ButtonState& b = e.buttons;
  // Choices, text actions, lastWaitMs and lastTextButton are kept here; only ResetButtonSession
  // clears those too.
  b.table.clear();
  b.image.Reset();
  b.imageName.clear();
  b.defaultAction.clear();
  b.maskNumber = -1;
  b.hoverReturnMin = b.hoverReturnMax = -1;
  b.areaLimit = 0;
  b.pressMode = 0;
  b.escCursorX = b.escCursorY = 0;
  b.escMovesCursor = false;
  b.transparentHit = false;
  b.spaceIsClick = false;
  // A negative timeout turns the timeout off, and a maskNumber of -1 lets every number of 0 or
  // more hit.
  b.timeoutMs = -1;
  b.timeoutWaitsVoice = false;
  b.textButtonsOn = true;
  // The key switches the script sets while it runs go with the table;
  // those of the definition section (usewheel, useescspc, ctrlalt) stay.
  KeyEnables& k = e.input.keys;
  k.cursor = k.enter = k.tab = k.function = k.page = k.pageUp = k.zxc = k.insert = k.skipOff =
      false;
}

void ResetButtonSession(Engine& e) {
  e.buttons = ButtonState{};
}

void DefineButtons(Engine& e, std::string_view tag) {
  ResetButtons(e);
  // With no tag the settings are still reset but there is no picture, so image buttons draw
  // nothing, since ShowImageButton needs it loaded.
  if (tag.empty()) return;
  LoadImageJpegMode(e, e.buttons.image, tag);
  // The picture is copied as it is, whatever its transparency.
  SpriteImage& im = e.buttons.image;
  im.transMode = kTransCopy;
  im.cellCount = 1;
  im.cell = 0;
  im.alpha = -1;
  e.buttons.imageName = std::string(tag);
}

void ForgetButtons(Engine& e) {
  // Unlike ResetButtons, this keeps the settings and key switches; btnwait calls it after a button
  // result.
  e.buttons.table.clear();
  e.buttons.image.Reset();
  e.buttons.imageName.clear();
}

void AddButton(Engine& e, const ButtonEntry& entry) {
  // A table that already holds kMaxButtons entries goes to Fail instead of growing.
  if (e.buttons.table.size() >= kMaxButtons)
    Fail(e, "エラー", "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？");
  e.buttons.table.push_back(entry);
}

void AddImageButton(Engine& e, int number, int x, int y, int width, int height, int sourceX,
                    int sourceY) {
  ButtonEntry b = Entry(number, x, y, width, height);
  // Source y goes into kind and source x into sourceOrText; raising negatives to 0 keeps the entry
  // from reading as a sprite or choice kind.
  b.kind = std::max(0, sourceY);
  b.sourceOrText = std::max(0, sourceX);
  AddButton(e, b);
}

namespace {

ButtonEntry SpriteEntry(Engine& e, int sprite, int number) {
  const Sprite& s = SpriteAt(e, sprite);
  // The rectangle is the sprite's position and visible cell size at the moment the button is
  // added; an unloaded sprite gives a 0 by 0 rectangle that nothing hits.
  ButtonEntry b = Entry(number, s.x, s.y, s.image.Loaded() ? s.image.VisibleCellWidth() : 0,
                        s.image.Loaded() ? s.image.surface.Height() : 0);
  b.kind = kSpriteButtonKind - sprite;
  return b;
}

}  // namespace

void AddSpriteButton(Engine& e, int sprite, int number, SpriteButtonRule rule) {
  const Sprite& s = SpriteAt(e, sprite);
  // SeveralCells and Exists quietly add nothing for a sprite that fails their test.
  if (rule == SpriteButtonRule::SeveralCells && (!s.image.Loaded() || s.image.cellCount <= 1))
    return;
  if (rule == SpriteButtonRule::Exists && !s.image.Loaded()) return;
  ButtonEntry b = SpriteEntry(e, sprite, number);
  // ReplaceNumber overwrites the first entry with this number in place, so it keeps its table
  // position and its rank in HitButton; with no such entry it appends.
  if (rule == SpriteButtonRule::ReplaceNumber) {
    auto& t = e.buttons.table;
    auto same =
        std::find_if(t.begin(), t.end(), [&](const ButtonEntry& x) { return x.number == number; });
    if (same != t.end()) {
      *same = b;
      return;
    }
  }
  AddButton(e, b);
}

void AddExtendedButton(Engine& e, int sprite, int number, std::string_view action, bool cellCheck) {
  const Sprite& s = SpriteAt(e, sprite);
  if (cellCheck && (!s.image.Loaded() || s.image.cellCount < 2)) return;
  ButtonEntry b = SpriteEntry(e, sprite, number);
  // The kind is encoded again below kExtendedButtonKind, which marks the entry as one with hover
  // actions.
  b.kind = kExtendedButtonKind - sprite;
  b.action = std::string(action);
  AddButton(e, b);
}

void AddChoiceButton(Engine& e, int choice, int number, int x, int y) {
  const ButtonState& bs = e.buttons;
  const TextWindow& w = e.text.window;
  // An unknown choice counts as 0 bytes and gives an empty rectangle.
  const size_t bytes = choice >= 0 && static_cast<size_t>(choice) < bs.choiceTexts.size()
                           ? bs.choiceTexts[static_cast<size_t>(choice)].size()
                           : 0;
  const int64_t length = static_cast<int64_t>(bytes);
  const bool vertical = e.text.pen.vertical != 0;
  // Two bytes make a cell: a 10-byte text with stepX 24 is 120 wide and one line high; vertical
  // text swaps the axes.
  const int width = vertical ? w.stepX : Clamped(length * w.stepX / 2);
  const int height = vertical ? Clamped(length * w.stepY / 2) : w.stepY;
  ButtonEntry b = Entry(number, x, y, width, height);
  // Choice 0 is stored as -1 and choice 2 as -3; ShowChoiceButton turns it back into the index.
  b.sourceOrText = -1 - std::max(0, choice);
  AddButton(e, b);
}

void MoveButtonsAway(Engine& e, int number) {
  for (ButtonEntry& b : e.buttons.table)
    if (b.number == number) {
      // y stays as it is; the right edge follows, so Contains sees the moved rectangle.
      b.x = 999;
      b.right = Clamped(int64_t{b.x} + b.width - 1);
    }
}

void CancelButtons(Engine& e, int n) {
  auto& t = e.buttons.table;
  // A negative n drops nothing; an n above the size empties the table.
  const size_t drop = std::min(t.size(), static_cast<size_t>(std::max(0, n)));
  t.resize(t.size() - drop);
}

void SetTextButtonAction(Engine& e, int number, std::string_view action) {
  for (TextButtonAction& a : e.buttons.textActions)
    if (a.number == number) {
      a.action = std::string(action);
      return;
    }
  e.buttons.textActions.push_back(TextButtonAction{number, std::string(action)});
}

// --- Hit tests -------------------------------------------------------------------

int HitButton(Engine& e, int x, int y) {
  const ButtonState& bs = e.buttons;
  // Searches from the last entry added downward, so later entries win where they overlap; the
  // result is a table index, not a button number.
  for (int i = static_cast<int>(bs.table.size()) - 1; i >= 0; --i) {
    const ButtonEntry& b = bs.table[static_cast<size_t>(i)];
    if (b.number <= bs.maskNumber || !Contains(b, x, y)) continue;
    // Only sprite-based kinds are tested for transparency, at the point measured from the entry's
    // corner.
    if (bs.transparentHit && b.kind < 0) {
      const Sprite& s = e.graphics.sprites[static_cast<size_t>(SpriteOf(b))];
      if (TransparentPixel(s.image, x - b.x, y - b.y)) continue;
    }
    return i;
  }
  return -1;
}

int HitTextButton(const Engine& e, int x, int y) {
  const TextWindow& w = e.text.window;
  const auto& marks = e.text.marks;
  // Marks are tried in order and the first match wins; the result is a mark index.
  for (size_t i = 0; i < marks.size(); ++i) {
    const TextButtonMark& m = marks[i];
    if (m.number <= e.buttons.maskNumber) continue;
    // The mark's start cell to its end (inclusive) on one line; a wrapped one also
    // covers the rest of its first line and the next line up to its end.
    const int top = m.startY, bottom = m.startY + w.stepY - 1;
    // A mark wraps when it ends to the left of where it starts.
    const bool wraps = m.endX < m.startX;
    if (!wraps) {
      if (y >= top && y <= bottom && x >= m.startX && x <= m.endX) return static_cast<int>(i);
      continue;
    }
    // Example: textLeft 20 with 20 cells of stepX 24 puts the line's end at 500, which is itself
    // excluded.
    const int lineEnd = w.textLeft + w.charsPerLine * w.stepX;
    if (y >= top && y <= bottom && x >= m.startX && x < lineEnd) return static_cast<int>(i);
    if (y > bottom && y <= bottom + w.stepY && x >= w.textLeft && x <= m.endX)
      return static_cast<int>(i);
  }
  return -1;
}

// --- blt ---------------------------------------------------------------------------

void BltButtonImage(Engine& e, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
  const Surface& src = e.buttons.image.surface;
  Frame& f = e.graphics.window;
  // Draws nothing without a picture, with any size of 0 or less, or with an empty window frame.
  if (!src.loaded || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || f.width <= 0) return;
  if (src.BitCount() != 24 && src.BitCount() != 8) return;
  // The destination is clipped to the frame in 64-bit arithmetic, so dx + dw cannot overflow.
  const int x1 = static_cast<int>(std::max<int64_t>(0, dx));
  const int x2 = static_cast<int>(std::min<int64_t>(f.width, int64_t{dx} + dw));
  const int y1 = static_cast<int>(std::max<int64_t>(0, dy));
  const int y2 = static_cast<int>(std::min<int64_t>(f.height, int64_t{dy} + dh));
  if (x1 >= x2 || y1 >= y2) return;
  for (int y = y1; y < y2; ++y) {
    // Each destination pixel takes the source pixel at its scaled offset, rounded down: with dh
    // 100 and sh 50, row dy + 10 reads sy + 5.
    const int64_t srcY = sy + (int64_t{y} - dy) * sh / dh;
    // The frame's rows run bottom-up, three bytes to a pixel.
    uint8_t* to = f.pixels.data() + static_cast<size_t>(f.height - 1 - y) * f.Stride();
    for (int x = x1; x < x2; ++x) {
      const int64_t srcX = sx + (int64_t{x} - dx) * sw / dw;
      uint32_t c = 0;  // outside the picture: black
      if (srcX >= 0 && srcX < src.Width() && srcY >= 0 && srcY < src.Height())
        c = PixelAt(src, static_cast<int>(srcX), static_cast<int>(srcY));
      to[3 * x] = static_cast<uint8_t>(c);
      to[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      to[3 * x + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
  // Only the clipped rectangle is handed to the platform to show.
  e.platform.PresentChanged(f, FrameRect{x1, y1, x2 - x1, y2 - y1});
}

// --- The wait ---------------------------------------------------------------------

namespace {

using Hover = ButtonHover;

void SetSpriteCell(Engine& e, int sprite, int cell) {
  SpriteImage& im = e.graphics.sprites[static_cast<size_t>(sprite)].image;
  // Cells outside the image's range are clamped, and a cell that does not change marks nothing
  // dirty.
  const int c = std::clamp(cell, 0, std::max(0, im.cellCount - 1));
  if (im.cell == c) return;
  im.cell = c;
  MarkSpriteDirty(e, sprite);
}

// The button's rectangle of the button image, copied into the screen copy
// and the window.
void ShowImageButton(Engine& e, const ButtonEntry& b) {
  SpriteImage& copy = e.graphics.screenCopy;
  if (!e.buttons.image.Loaded() || !copy.Loaded()) return;
  const PixelRect r = RectOf(b);
  // Offsetting by the source point puts the source rectangle's corner at the button's corner; only
  // r is copied.
  BlitSprite(e.buttons.image, copy.surface, &r, Clamped(int64_t{b.x} - b.sourceOrText),
             Clamped(int64_t{b.y} - b.kind), e.host.screenWidth, e.host.screenHeight);
  PaintWindow(e, r);
}

// Draws the text's cells (two bytes, or up to two one-byte characters, a
// cell) in the window's font into the screen copy from (x, y), stepping
// stepX; after `firstLineCells` cells the rest goes to the window's left
// edge one line down. Returns the rectangle drawn.
PixelRect DrawCells(Engine& e, std::string_view text, int x, int y, int firstLineCells,
                    int32_t colour, bool shadowOn) {
  const TextState& t = e.text;
  const TextWindow& w = t.window;
  Surface& back = e.graphics.screenCopy.surface;
  if (!back.loaded) return kNoRect;
  const CellFont font{t.currentFace, w.fontWidth, w.fontHeight, false};
  const GlyphShadow shadow = ShadowOf(shadowOn && w.shadow != 0, e.graphics.shadeSet,
                                      e.graphics.shadeX, e.graphics.shadeY);
  const TextCanvas canvas{&back};
  PixelRect drawn = kNoRect;
  int cells = 0;
  for (size_t i = 0; i < text.size();) {
    // A byte of 0x80 or more with another byte after it starts a two-byte cell.
    size_t n = (static_cast<uint8_t>(text[i]) >= 0x80 && i + 1 < text.size()) ? 2 : 1;
    const bool oneByte = n == 1;
    // Two one-byte characters share a cell: "abc" is drawn as "ab" and then "c".
    if (oneByte && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) < 0x80) n = 2;
    // Wraps only once, on reaching firstLineCells; every later cell stays on the second line.
    if (cells == firstLineCells) {
      x = w.textLeft;
      y += w.stepY;
    }
    const std::string_view cell = text.substr(i, n);
    drawn = RectUnion(drawn, RenderGlyph(TextOwnersOf(e).glyphs, font, cell, x, y, colour,
                                         w.bold != 0, shadow, canvas));
    x += w.stepX;
    ++cells;
    i += n;
  }
  return drawn;
}

// The part of the screen a text button's cells cover (one or two lines).
PixelRect TextButtonRect(const Engine& e, const TextButtonMark& m) {
  const TextWindow& w = e.text.window;
  // A wrapped mark covers the full text width of both lines.
  if (m.endX >= m.startX) return PixelRect{m.startX, m.startY, m.endX, m.startY + w.stepY - 1};
  return PixelRect{w.textLeft, m.startY, w.textLeft + w.charsPerLine * w.stepX - 1,
                   m.startY + 2 * w.stepY - 1};
}

// A text button in a colour over the page as composed (hovered), or the
// page as composed again (off: the text drew it in linkColour).
void ShowTextButton(Engine& e, int index, bool on) {
  const TextButtonMark& m = e.text.marks[static_cast<size_t>(index)];
  const PixelRect r = TextButtonRect(e, m);
  // The composed page is shown first, so the off state is the linkColour text the page already
  // holds.
  ShowComposed(e, r);
  if (!on) return;
  const TextWindow& w = e.text.window;
  const int lineEnd = w.textLeft + w.charsPerLine * w.stepX;
  // The cells left on the first line, at least 1: lineEnd 500, startX 404 and stepX 24 give 4.
  const int firstLine = std::max(1, (lineEnd - m.startX) / std::max(1, w.stepX));
  const PixelRect drawn =
      DrawCells(e, m.text, m.startX, m.startY, firstLine, e.text.linkHoverColour, false);
  if (!IsEmptyRect(drawn)) PaintWindow(e, drawn);
}

}  // namespace

void EraseChosenTextButton(Engine& e) {
  // lastTextButton is set when a click on a text button ends a wait.
  const int i = e.buttons.lastTextButton;
  if (i >= 0 && static_cast<size_t>(i) < e.text.marks.size()) ShowTextButton(e, i, false);
}

void ShowChoiceButton(Engine& e, const ButtonEntry& b, bool on) {
  const ButtonState& bs = e.buttons;
  const size_t choice = static_cast<size_t>(-1 - b.sourceOrText);
  if (choice >= bs.choiceTexts.size()) return;
  ShowComposed(e, RectOf(b));
  // Passing 1 << 30 as the first-line count keeps the text on one line.
  const PixelRect drawn = DrawCells(e, bs.choiceTexts[choice], b.x, b.y, 1 << 30,
                                    on ? e.choices.colours.on : e.choices.colours.off, true);
  if (!IsEmptyRect(drawn)) PaintWindow(e, drawn);
}

namespace {

void TurnOff(Engine& e, const Hover& h) {
  const ButtonState& bs = e.buttons;
  // A hovered text mark takes precedence over any table entry.
  if (h.text >= 0) {
    if (static_cast<size_t>(h.text) < e.text.marks.size()) ShowTextButton(e, h.text, false);
    return;
  }
  if (h.button < 0 || static_cast<size_t>(h.button) >= bs.table.size()) return;
  const ButtonEntry& b = bs.table[static_cast<size_t>(h.button)];
  if (b.kind < 0) {
    // Sprite kinds go back to cell 0, and extended ones also stay visible.
    SetSpriteCell(e, SpriteOf(b), 0);
    if (IsExtendedKind(b)) SetSpriteVisible(e, SpriteOf(b), 1);
  } else if (IsChoiceButton(b)) {
    ShowChoiceButton(e, b, false);
  } else {
    // Image buttons turn off by showing the composed page over their rectangle.
    ShowComposed(e, RectOf(b));
  }
}

void TurnOn(Engine& e, const Hover& h) {
  const ButtonState& bs = e.buttons;
  if (h.text >= 0) {
    ShowTextButton(e, h.text, true);
    const int number = e.text.marks[static_cast<size_t>(h.text)].number;
    // The default action runs first, then the action of each entry whose number matches the
    // mark's.
    RunAction(e, bs.defaultAction);
    for (const TextButtonAction& a : bs.textActions)
      if (a.number == number) RunAction(e, a.action);
    return;
  }
  if (h.button < 0) return;
  const ButtonEntry& b = bs.table[static_cast<size_t>(h.button)];
  if (IsSpriteKind(b)) {
    SetSpriteCell(e, SpriteOf(b), 1);
  } else if (IsExtendedKind(b)) {
    const int sprite = SpriteOf(b);
    // A single-cell extended sprite keeps its cell; the sprite is shown either way.
    if (e.graphics.sprites[static_cast<size_t>(sprite)].image.cellCount > 1)
      SetSpriteCell(e, sprite, 1);
    SetSpriteVisible(e, sprite, 1);
    RunAction(e, bs.defaultAction);
    RunAction(e, b.action);
  } else if (IsChoiceButton(b)) {
    ShowChoiceButton(e, b, true);
  } else {
    ShowImageButton(e, b);
  }
}

bool AnyHoverAction(const ButtonState& bs) {
  if (!bs.textActions.empty()) return true;
  // Decides whether the default action runs at a wait's start and when the hover leaves a button
  // for nothing.
  return std::any_of(bs.table.begin(), bs.table.end(), IsExtendedKind);
}

}  // namespace

void SetButtonHover(Engine& e, ButtonHover& current, const ButtonHover& h) {
  // An unchanged hover does nothing, so pointer moves inside one button do not run its actions
  // again.
  if (h == current) return;
  const ButtonState& bs = e.buttons;
  const Hover old = current;
  current = h;
  TurnOff(e, old);
  const bool oldExtended = old.button >= 0 && static_cast<size_t>(old.button) < bs.table.size() &&
                           IsExtendedKind(bs.table[static_cast<size_t>(old.button)]);
  // Leaving an extended or text button for nothing runs the default action once; moving straight
  // to another such button gets it from TurnOn instead.
  if (h.None() && (oldExtended || old.text >= 0) && AnyHoverAction(bs))
    RunAction(e, bs.defaultAction);
  TurnOn(e, h);
  ShowDirty(e);
}

void MoveButtonHover(Engine& e, ButtonHover& current, int x, int y) {
  Hover h;
  // Text marks are tested first; the table is tried only when no mark matches or textbtnoff turned
  // the marks off.
  if (e.buttons.textButtonsOn) h.text = HitTextButton(e, x, y);
  if (h.text < 0) h.button = HitButton(e, x, y);
  SetButtonHover(e, current, h);
}

namespace {

// Holds one wait's state: the hover, when the wait started, the skip and auto modes at that time,
// and the key timing; Prepare runs once, then Turn runs until it returns a result.
class ButtonLoop {
 public:
  ButtonLoop(Engine& e, ButtonWaitMode mode) : e_(e), in_(e.input), bs_(e.buttons), mode_(mode) {}

  // Preparation; a result when the wait ends before it began.
  std::optional<int32_t> Prepare();
  // One turn of the loop; a result when the wait ends.
  std::optional<int32_t> Turn();

 private:
  int64_t AutoModeMs() const;
  std::optional<int32_t> ModeChecks();
  std::optional<int32_t> MouseMoved(int x, int y);
  std::optional<int32_t> KeyReturns(uint32_t pressed, uint32_t released);
  std::optional<int32_t> ClickReturns();
  void Navigate(uint32_t pressed);
  void SetHover(const Hover& h) { SetButtonHover(e_, hover_, h); }
  void SetSpriteCell(int sprite, int cell) { vrt::SetSpriteCell(e_, sprite, cell); }
  bool HoldKey(uint32_t code);
  bool Pressed(uint32_t code, uint32_t pressed) { return pressed == code || KeyDown(e_, code); }
  uint32_t Elapsed() { return e_.platform.NowMs() - start_; }

  Engine& e_;
  InputState& in_;
  ButtonState& bs_;
  ButtonWaitMode mode_;
  uint32_t start_ = 0;
  Hover hover_;
  bool skipAtStart_ = false, autoAtStart_ = false;
  bool globalsSaved_ = false;
  bool returnSeenUp_ = false;
  uint32_t lastNavigation_ = 0;
  bool navigated_ = false;
};

std::optional<int32_t> ButtonLoop::Prepare() {
  const bool keepsWindow = e_.text.buttonKeepsWindow != 0;
  // Normal waits hide the text window unless buttonKeepsWindow is set by btnnowindowerase.
  if (!keepsWindow && mode_ == ButtonWaitMode::Normal) HideTextWindow(e_);
  if (mode_ == ButtonWaitMode::Text) {
    // In Text mode a click already queued ends skip and auto mode; the other modes end skip mode
    // only.
    if (e_.platform.TakeQueuedMessage(msg::kLButtonUp) ||
        e_.platform.TakeQueuedMessage(msg::kRButtonUp))
      in_.skipMode = in_.autoMode = false;
  } else {
    in_.skipMode = false;
  }
  // Queued releases and characters are dropped, so only input made during the wait answers it.
  e_.platform.RemoveMessages(msg::kLButtonUp);
  e_.platform.RemoveMessages(msg::kRButtonUp);
  e_.platform.RemoveMessages(msg::kChar);
  in_.clicked = in_.rightClicked = false;
  // Sprite-based buttons start shown, at cell 0.
  for (const ButtonEntry& b : bs_.table)
    if (b.kind < 0) {
      SetSpriteVisible(e_, SpriteOf(b), 1);
      SetSpriteCell(SpriteOf(b), 0);
    }
  // The page's text buttons in linkColour (the page as composed has them
  // so; one an earlier wait left hovered is shown as composed again).
  if (bs_.textButtonsOn)
    for (size_t i = 0; i < e_.text.marks.size(); ++i)
      ShowTextButton(e_, static_cast<int>(i), false);
  if (AnyHoverAction(bs_)) RunAction(e_, bs_.defaultAction);
  ShowDirty(e_);
  for (const ButtonEntry& b : bs_.table)
    if (IsChoiceButton(b)) ShowChoiceButton(e_, b, false);
  // A Text wait in skip mode without auto-click, or with the skip key held, returns 0 before the
  // clock starts.
  if (mode_ == ButtonWaitMode::Text && ((in_.skipMode && in_.autoClickMs == 0) || SkipKeyHeld(e_)))
    return 0;
  start_ = e_.platform.NowMs();
  returnSeenUp_ = !KeyDown(e_, vk::kReturn);
  skipAtStart_ = in_.skipMode;
  autoAtStart_ = in_.autoMode;
  // With modeCorra 0, the pointer's current place sets the first hover, and a pointer outside the
  // area ends the wait at once with -4.
  if (e_.text.modeCorra == 0) {
    int x = 0, y = 0;
    e_.platform.PointerPosition(x, y);
    if (auto r = MouseMoved(x, y)) return r;
  }
  return std::nullopt;
}

// Auto mode's time for this wait (a negative setting counts per character
// of the last text piece).
int64_t ButtonLoop::AutoModeMs() const {
  // A negative setting counts per character: -50 with 12 characters gives 600 ms.
  return in_.autoModeMs >= 0 ? in_.autoModeMs
                             : -static_cast<int64_t>(in_.autoModeMs) * in_.pieceChars;
}

std::optional<int32_t> ButtonLoop::ModeChecks() {
  // With skipOff set, turning skip mode on or off during the wait returns -60, and doing the same
  // with auto mode returns -61.
  if (in_.keys.skipOff) {
    if (in_.skipMode != skipAtStart_) return -60;
    if (in_.autoMode != autoAtStart_) return -61;
  }
  if (mode_ == ButtonWaitMode::Text) {
    if ((in_.skipMode && in_.autoClickMs == 0) || SkipKeyHeld(e_)) return 0;
    // Auto mode ends the wait only once no voice is playing.
    if (in_.autoMode && Elapsed() >= AutoModeMs() && !VoicePlaying(e_)) return 0;
    if (in_.autoClickMs != 0 && Elapsed() >= static_cast<uint32_t>(in_.autoClickMs)) return 0;
  }
  // A quit or reset request ends the wait with 0 in any mode.
  if (in_.quitRequested || in_.resetRequested) return 0;
  if (!globalsSaved_ && Elapsed() >= kGlobalSaveMs) {
    // The global variables are saved here once saving exists.
    globalsSaved_ = true;
  }
  // The timeout counts as past only when more time than the setting has elapsed; btntime2 holds it
  // off while the voice plays.
  if (bs_.timeoutMs >= 0 && Elapsed() > static_cast<uint32_t>(bs_.timeoutMs) &&
      !(bs_.timeoutWaitsVoice && VoicePlaying(e_))) {
    bs_.lastWaitMs = bs_.timeoutMs;
    // -2 is the wheel-up result when wheel results are on, so the timeout returns -5 then.
    return in_.keys.wheel ? -5 : -2;
  }
  return std::nullopt;
}

std::optional<int32_t> ButtonLoop::Turn() {
  if (auto r = ModeChecks()) return r;
  // The pass ends in time for whatever ends the wait on the clock.
  int64_t left = kIdleMs;
  // Example: a timeout of 100 with 95 ms gone leaves 6, so the pass blocks at most 6 ms; the clamp
  // keeps the wait between 1 and kIdleMs.
  if (bs_.timeoutMs >= 0) left = std::min<int64_t>(left, int64_t{bs_.timeoutMs} + 1 - Elapsed());
  if (mode_ == ButtonWaitMode::Text) {
    if (in_.autoMode) left = std::min<int64_t>(left, AutoModeMs() - Elapsed());
    if (in_.autoClickMs != 0) left = std::min<int64_t>(left, int64_t{in_.autoClickMs} - Elapsed());
  }
  const auto idle = static_cast<uint32_t>(std::clamp<int64_t>(left, 1, kIdleMs));
  const int handled = WaitPass(e_, idle);
  // WindowProc sets clicked for Space; without spclclk that click is taken back here.
  if (handled && in_.lastMessage == msg::kChar && in_.lastParam == vk::kSpace && !bs_.spaceIsClick)
    in_.clicked = false;
  if (handled && in_.lastMessage == msg::kMouseMove)
    if (auto r = MouseMoved(in_.lastParam, in_.mouseY)) return r;
  // The key of a key message just handled: a press counts even when the
  // key was released again before this turn looked at it.
  const bool keyDown = in_.lastMessage == msg::kKeyDown || in_.lastMessage == msg::kSysKeyDown;
  const bool keyUp = in_.lastMessage == msg::kKeyUp || in_.lastMessage == msg::kSysKeyUp;
  // pressed and released hold the key of this pass's key message, and 0 otherwise.
  const uint32_t pressed = handled && keyDown ? in_.lastKey : 0;
  const uint32_t released = handled && keyUp ? in_.lastKey : 0;
  // Up and Down move the pointer only while they are not key results.
  if (!in_.keys.cursor) Navigate(pressed);
  if (auto r = KeyReturns(pressed, released)) return r;
  if (auto r = ClickReturns()) return r;
  return std::nullopt;
}

std::optional<int32_t> ButtonLoop::MouseMoved(int x, int y) {
  const int32_t limit = bs_.areaLimit;
  // Example: an areaLimit of 400 ends the wait at y 390, and one of -400 ends it at y 401.
  if ((limit < 0 && y > -int64_t{limit}) || (limit > 0 && y < limit)) {
    SetHover(Hover{});
    // Unless buttonKeepsWindow is set, the whole composed screen is shown again before returning.
    if (e_.text.buttonKeepsWindow == 0)
      ShowComposed(e_, PixelRect{0, 0, e_.host.screenWidth - 1, e_.host.screenHeight - 1});
    return -4;
  }
  MoveButtonHover(e_, hover_, x, y);
  return std::nullopt;
}

// Up and Down held move the pointer to the previous or next button (those
// at x <= 0 or y <= 0 are passed over), one step per kKeyStepMs.
void ButtonLoop::Navigate(uint32_t pressed) {
  const bool up = Pressed(key::kUp, pressed), down = Pressed(key::kDown, pressed);
  if (!up && !down) {
    navigated_ = false;
    return;
  }
  const uint32_t now = e_.platform.NowMs();
  // A key held without a new press steps at most once per kKeyStepMs; a fresh press steps at once.
  if (pressed == 0 && navigated_ && now - lastNavigation_ < kKeyStepMs) return;
  const int count = static_cast<int>(bs_.table.size());
  if (count == 0) return;
  // From no hover (-1), Down goes to entry 0 and Up goes to the last entry.
  int i = hover_.button;
  for (int step = 0; step < count; ++step) {
    i = up ? (i <= 0 ? count - 1 : i - 1) : (i + 1) % count;
    const ButtonEntry& b = bs_.table[static_cast<size_t>(i)];
    if (b.x <= 0 || b.y <= 0) continue;
    // The pointer goes to the centre of the button, or with transbtn to its first opaque pixel
    // found row by row.
    int x = Clamped(int64_t{b.x} + b.width / 2), y = Clamped(int64_t{b.y} + b.height / 2);
    if (bs_.transparentHit && b.kind < 0) {
      const SpriteImage& im = e_.graphics.sprites[static_cast<size_t>(SpriteOf(b))].image;
      bool found = false;
      for (int py = 0; py < b.height && !found; ++py)
        for (int px = 0; px < b.width && !found; ++px)
          if (!TransparentPixel(im, px, py)) {
            x = b.x + px;
            y = b.y + py;
            found = true;
          }
    }
    e_.platform.WarpPointer(x, y);
    // The hover follows at once, without waiting for a move message.
    MouseMoved(x, y);
    break;
  }
  navigated_ = true;
  lastNavigation_ = now;
}

// The key stays until it is released or kKeyStepMs passed; the characters
// it typed are dropped. Always true, for use in conditions.
bool ButtonLoop::HoldKey(uint32_t code) {
  const uint32_t since = e_.platform.NowMs();
  // Each pass also serves messages, so the window keeps running while the key is held.
  while (KeyDown(e_, code) && e_.platform.NowMs() - since < kKeyStepMs && !WaitMustEnd(e_))
    WaitPass(e_, kPassMs);
  e_.platform.RemoveMessages(msg::kChar);
  return true;
}

std::optional<int32_t> ButtonLoop::KeyReturns(uint32_t pressed, uint32_t released) {
  const KeyEnables& k = in_.keys;
  // Shift+C is checked first, so it never gives the -53 result.
  if (KeyDown(e_, vk::kShift) && Pressed(key::kC, pressed)) {
    // The page being written goes to the clipboard; the wait goes on.
    e_.platform.SetClipboardText(SjisToUtf8(GetPage(e_, 0)) + "\n");
    HoldKey(key::kC);
    return std::nullopt;
  }
  struct KeyReturn {
    bool enabled;
    uint32_t code;
    int32_t result;
  };
  // PageUp answers with either page switch on, PageDown only with page.
  const KeyReturn keys[] = {
      {k.page || k.pageUp, key::kPageUp, -12},
      {k.page, key::kPageDown, -13},
      {k.insert, key::kInsert, -50},
      {k.zxc, key::kZ, -51},
      {k.zxc, key::kX, -52},
      {k.zxc, key::kC, -53},
      {k.tab, key::kTab, -20},
      {k.cursor, key::kUp, -40},
      {k.cursor, key::kRight, -41},
      {k.cursor, key::kDown, -42},
      {k.cursor, key::kLeft, -43},
  };
  // The first enabled entry in table order wins.
  for (const KeyReturn& r : keys)
    if (r.enabled && Pressed(r.code, pressed) && HoldKey(r.code)) return r.result;
  if (k.function)
    for (uint32_t f = 0; f < 12; ++f)
      if (Pressed(key::kF1 + f, pressed) && HoldKey(key::kF1 + f))
        return -21 - static_cast<int32_t>(f);
  // Return counts once it was seen up in this wait: a Return still held
  // from before the wait began does not answer it.
  if (released == vk::kReturn) returnSeenUp_ = true;
  if (k.enter && returnSeenUp_ && Pressed(vk::kReturn, pressed) && HoldKey(vk::kReturn)) return -19;
  if (k.escSpace) {
    // Space and Escape answer on release, not on press.
    if (released == vk::kSpace && !bs_.spaceIsClick) return -11;
    if (released == vk::kEscape) {
      if (!bs_.escMovesCursor || hover_.None()) return -10;
      e_.platform.WarpPointer(bs_.escCursorX, bs_.escCursorY);
      if (auto r = MouseMoved(bs_.escCursorX, bs_.escCursorY)) return r;
    }
  }
  return std::nullopt;
}

std::optional<int32_t> ButtonLoop::ClickReturns() {
  // Checked before the click: with btn0down, a left button held over nothing ends the wait with 0.
  if (bs_.pressMode != 0 && in_.leftButtonDown) {
    if (bs_.pressMode != kPressOverNothing)
      in_.clicked = true;
    else if (hover_.None())
      return 0;
  }
  if (in_.clicked) {
    in_.clicked = false;
    // lastWaitMs takes the elapsed time only when a click ends the wait.
    bs_.lastWaitMs = static_cast<int32_t>(Elapsed());
    if (hover_.text >= 0) {
      bs_.lastTextButton = hover_.text;
      // Returns the mark's number; lastTextButton keeps its index for erasetextbtn.
      return e_.text.marks[static_cast<size_t>(hover_.text)].number;
    }
    if (hover_.button >= 0) return bs_.table[static_cast<size_t>(hover_.button)].number;
    // A click over nothing returns 0.
    return 0;
  }
  // A click beats the wheel, which beats the right button: wheel up gives -2 and down -3, and the
  // delta is used up.
  if (in_.keys.wheel && in_.wheelDelta != 0) {
    const int32_t delta = in_.wheelDelta;
    in_.wheelDelta = 0;
    return delta > 0 ? -2 : -3;
  }
  if (in_.rightClicked) {
    in_.rightClicked = false;
    return -1;
  }
  // Checked on every turn, so hovering such a button ends the wait without a click.
  if (bs_.hoverReturnMin > 0 && hover_.button >= 0) {
    const int32_t n = bs_.table[static_cast<size_t>(hover_.button)].number;
    if (n >= bs_.hoverReturnMin && n <= bs_.hoverReturnMax) return n;
  }
  return std::nullopt;
}

}  // namespace

int32_t ButtonWait(Engine& e, ButtonWaitMode mode) {
  ButtonLoop loop(e, mode);
  if (auto r = loop.Prepare()) return *r;
  // Tells the platform whether time alone can end this wait.
  if (e.buttons.timeoutMs >= 0 ||
      (mode == ButtonWaitMode::Text && (e.input.autoMode || e.input.autoClickMs != 0)))
    e.platform.WaitingForPlayerOrTime();
  else
    e.platform.WaitingForPlayer();
  // The hovered entry stays as it is drawn when the wait returns (a text
  // button until erasetextbtn, the others until they are drawn again).
  for (;;)
    if (auto r = loop.Turn()) return *r;
}

// --- Custom choices ------------------------------------------------------------------

void StartCustomChoices(Engine& e, std::vector<std::string> texts,
                        std::vector<std::string> labels) {
  ButtonState& bs = e.buttons;
  bs.choiceTexts.clear();
  bs.choiceLabels.clear();
  for (size_t i = 0; i < texts.size(); ++i) {
    // An empty text is dropped along with its label: "A", "", "B" become choices 0 and 1.
    if (texts[i].empty()) continue;
    if (bs.choiceTexts.size() >= kMaxCustomChoices) Fail(e, "エラー", "選択肢が多すぎます。");
    bs.choiceTexts.push_back(std::move(texts[i]));
    // A text without a label gets an empty label.
    bs.choiceLabels.push_back(i < labels.size() ? std::move(labels[i]) : std::string());
  }
  MarkScreenDirty(e);
  ShowDirty(e);
  GotoLabel(e, "customsel");
}

void GotoCustomChoice(Engine& e, int n) {
  const ButtonState& bs = e.buttons;
  if (n < 0 || static_cast<size_t>(n) >= bs.choiceLabels.size())
    Fail(e, "エラー", "選択肢の番号%sが範囲外です。", {std::to_string(n)});
  const std::string label = bs.choiceLabels[static_cast<size_t>(n)];
  CommitPage(e);
  ClearTextPage(e);
  GotoLabel(e, label);
}

bool NextIsCustomChoice(Engine& e) {
  const ScriptSession& s = e.script.session;
  if (s.callDepth <= 0) return false;
  // The return address of the innermost call, checked as a script offset before any text is read
  // from it.
  const int32_t offset = s.callStack[static_cast<size_t>(s.callDepth - 1)];
  if (!IsScriptOffset(e, offset)) return false;
  const std::string& text = e.script.program.scriptText;
  size_t i = static_cast<size_t>(offset);
  for (;;) {
    // Blanks, newlines and colons are skipped; a ';' starts a comment that runs to the end of its
    // line, after which skipping goes on.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                               text[i] == '\n' || text[i] == ':'))
      ++i;
    if (i >= text.size() || text[i] != ';') break;
    while (i < text.size() && text[i] != '\n') ++i;
  }
  std::string name;
  // The command name is lowercased and stops at the first other character, so "CSel" matches and
  // "cselbtn" does not.
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
  return name == "csel";
}

void DumpButtonState(const Engine& e, std::string& out) {
  const ButtonState& bs = e.buttons;
  // Lines appear only for a non-empty table or choice list.
  if (!bs.table.empty())
    out +=
        "buttons " + std::to_string(bs.table.size()) + " " + std::to_string(bs.lastWaitMs) + "\n";
  if (!bs.choiceTexts.empty()) out += "csel " + std::to_string(bs.choiceTexts.size()) + "\n";
}

}  // namespace vrt
