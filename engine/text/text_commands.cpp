// The text subsystem's commands, in the order of the text window's commands.
#include <algorithm>
#include <optional>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "graphics/image_load.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "platform/encoding.h"
#include "script/readers.h"
#include "text/text.h"
#include "text/log_commands.h"
#include "text/text_log.h"
#include "text/text_owners.h"
#include "text/text_sprite.h"
#include "text/text_window.h"

namespace vrt {
namespace {

// The window's colour or image, as setwindow and setwindow2 take it: a
// "#rrggbb" colour or an image tag.
struct WindowLook {
  // True means the tag is used and the colour is ignored.
  bool image = false;
  int32_t colour = 0;
  std::string tag;
};

WindowLook ReadWindowLook(Engine& e) {
  WindowLook look;
  // A '#' written directly in the script is read as a colour literal.
  if (SkipBlanks(e) == '#') {
    look.colour = ReadColor(e);
    return look;
  }
  std::string s = EvalString(e);
  if (!s.empty() && s[0] == '#') {
    // A colour held in a string.
    const std::optional<int32_t> v = ParseHexColour(std::string_view(s).substr(1));
    if (!v)
      Fail(e, "構文エラー",
           "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
    look.colour = *v;
    return look;
  }
  // Any other string, an empty one included, is taken as an image tag.
  look.image = true;
  look.tag = std::move(s);
  return look;
}

void ApplyWindowLook(Engine& e, const WindowLook& look) {
  TextWindow& w = e.text.window;
  // A colour drops any earlier picture and its name, so the window is drawn in the plain colour.
  if (!look.image) {
    w.windowColour = look.colour;
    w.windowImageName.clear();
    w.windowImage = SpriteImage{};
    return;
  }
  // A colour of -1 goes with image mode.
  w.windowColour = -1;
  w.windowImageName = look.tag;
  LoadImageJpegMode(e, w.windowImage, look.tag);
  // The window's far corner comes from the picture's size. For example, windowLeft 10 with a
  // picture 600 wide gives windowRight 609.
  w.windowRight = w.windowLeft + w.windowImage.VisibleCellWidth() - 1;
  w.windowBottom = w.windowTop + w.windowImage.surface.Height() - 1;
}

struct WindowSettings {
  TextWindow geometry;
  WindowLook look;
};

// Arguments in order: text origin, characters per line, lines, font size, the two gaps, speed,
// bold, shadow, look, then the window's corner(s).
WindowSettings ReadSetWindow(Engine& e) {
  WindowSettings s;
  TextWindow& w = s.geometry;
  auto next = [&e] {
    ExpectComma(e);
    return EvalNumber(e);
  };
  w.textLeft = EvalNumber(e);
  w.textTop = next();
  w.charsPerLine = next();
  w.lineCount = next();
  w.fontWidth = next();
  w.fontHeight = next();
  // The pitch is the font size plus the gap. Font width 24 with a gap of 2 gives stepX 26.
  w.stepX = w.fontWidth + next();
  w.stepY = w.fontHeight + next();
  w.textSpeed = next();
  w.bold = next();
  w.shadow = next();
  ExpectComma(e);
  s.look = ReadWindowLook(e);
  w.windowLeft = next();
  w.windowTop = next();
  // With an image the right and bottom edges are not read, because ApplyWindowLook derives them
  // from the picture's size.
  if (!s.look.image) {
    w.windowRight = next();
    w.windowBottom = next();
  }
  return s;
}

void SetWindow(Engine& e, const WindowSettings& s, bool keepLog) {
  // Negative counts are rejected before anything on screen or in the log changes.
  if (s.geometry.charsPerLine < 0 || s.geometry.lineCount < 0)
    Fail(e, "エラー", "setwindowの縦横文字数指定が間違っています。");
  TextState& t = e.text;
  // The window is hidden and the page cleared while the old geometry is still in place.
  HideTextWindow(e, true);
  ClearTextPage(e);
  if (!keepLog) ClearLog(e);
  TextWindow& w = t.window;
  // The whole TextWindow is replaced, so any field the command does not read takes the value of a
  // fresh TextWindow.
  w = s.geometry;
  ApplyWindowLook(e, s.look);
  // Geometry can move the window anywhere, so the whole screen is marked and shown.
  MarkScreenDirty(e);
  ShowDirty(e);
}

void cmd_setwindow(Engine& e) {
  const WindowSettings s = ReadSetWindow(e);
  // setwindow empties the log; setwindow3 below is the same but keeps the logged pages.
  SetWindow(e, s, false);
}

void cmd_setwindow3(Engine& e) {
  const WindowSettings s = ReadSetWindow(e);
  SetWindow(e, s, true);
}

void cmd_setwindow2(Engine& e) {
  const WindowLook look = ReadWindowLook(e);
  ApplyWindowLook(e, look);
  // Only a visible window is redrawn: hiding and showing it again draws the new look. A hidden
  // window just keeps the look for its next showing.
  if (e.text.windowShown != 0) {
    HideTextWindow(e, true);
    ShowTextWindow(e);
  }
}

void cmd_textspeed(Engine& e) {
  const int speed = EvalNumber(e);
  e.text.window.textSpeed = speed;
}

void cmd_textspeeddefault(Engine& e) {
  e.text.window.textSpeed = TextSpeedDefault(e);
}

void cmd_defaultspeed(Engine& e) {
  // All three values are read before any is stored, so a syntax error leaves the old defaults.
  int v[3];
  v[0] = EvalNumber(e);
  for (int i = 1; i < 3; ++i) {
    ExpectComma(e);
    v[i] = EvalNumber(e);
  }
  std::copy(v, v + 3, e.text.defaultSpeed.begin());
}

void cmd_settextspeed(Engine& e) {
  const int low = EvalNumber(e);
  ExpectComma(e);
  const int high = EvalNumber(e);
  // The bounds are stored as given, with no check of their order.
  e.text.speedDialogMin = low;
  e.text.speedDialogMax = high;
}

void cmd_font(Engine& e) {
  std::string face = EvalString(e);
  e.text.requestedFace = std::move(face);
}

void cmd_defaultfont(Engine& e) {
  std::string face = EvalString(e);
  e.text.defaultFace = std::move(face);
}

// dllfont library: the library whose Font export draws text images of type 3.
void cmd_dllfont(Engine& e) {
  std::string library = EvalString(e);
  e.text.glyphLibrary = std::move(library);
}

// mojitype n: the glyph style of text images without a type of their own.
void cmd_mojitype(Engine& e) {
  const int type = EvalNumber(e);
  e.text.mojiType = type;
}

void cmd_textcolor(Engine& e) {
  const int32_t c = ReadColor(e);
  SetTextColour(e, c);
}

void cmd_setcolor(Engine& e) {
  const int n = EvalNumber(e);
  ExpectComma(e);
  const int32_t c = ReadColor(e);
  // The range check comes after the colour is read, so the argument list is fully parsed before
  // the error.
  if (n < 0 || n > 255) Fail(e, "エラー", "setcolorの番号は0-255です");
  e.text.colourTable[static_cast<size_t>(n)] = c;
}

void cmd_linkcolor(Engine& e) {
  const int32_t normal = ReadColor(e);
  ExpectComma(e);
  const int32_t hover = ReadColor(e);
  e.text.linkColour = normal;
  e.text.linkHoverColour = hover;
}

void cmd_zenkakko(Engine& e) {
  e.text.zenkakko = 1;
}

struct RubySize {
  // -1 for width and height means no size was given.
  int width = -1, height = -1;
  bool hasFace = false;
  std::string face;
};

RubySize ReadRubySize(Engine& e) {
  RubySize r;
  // No arguments at the end of a line, at the end of the text, or before ':' or ';' leaves width
  // and height at -1 and no face.
  if (SkipBlanks(e) == '\n' || Peek(e) == '\0' || Peek(e) == ':' || Peek(e) == ';') return r;
  r.width = EvalNumber(e);
  ExpectComma(e);
  r.height = EvalNumber(e);
  // The face name is an optional third argument.
  if (SkipBlanks(e) == ',') {
    ExpectComma(e);
    r.face = EvalString(e);
    r.hasFace = true;
  }
  // Face names of 256 bytes or more are refused.
  if (r.face.size() >= 256) Fail(e, "エラー", "ルビフォント名が長すぎます。");
  return r;
}

void ApplyRubySize(Engine& e, const RubySize& r) {
  e.text.rubyWidth = r.width;
  e.text.rubyHeight = r.height;
  // Width and height are always overwritten, so a bare rubyon sets them back to -1. The face is
  // kept unless one was given.
  if (r.hasFace) e.text.rubyFace = r.face;
}

void cmd_rubyon(Engine& e) {
  const RubySize r = ReadRubySize(e);
  ApplyRubySize(e, r);
  e.text.rubyOn = 1;
}

void cmd_rubyon2(Engine& e) {
  const RubySize r = ReadRubySize(e);
  ApplyRubySize(e, r);
  // rubyon2 sets the where-used switch, so the log viewer leaves ruby room only on pages
  // containing '('.
  e.text.rubyOnlyWhereUsed = 1;
}

void cmd_rubyoff(Engine& e) {
  // Clears both ruby switches, whichever command set them.
  e.text.rubyOn = e.text.rubyOnlyWhereUsed = 0;
}

void cmd_indent(Engine& e) {
  const int n = EvalNumber(e);
  e.text.indentCells = n;
}

void cmd_locate(Engine& e) {
  const int column = EvalNumber(e);
  ExpectComma(e);
  const int line = EvalNumber(e);
  e.text.pen.column = column;
  e.text.pen.line = line;
}

void cmd_puttext(Engine& e) {
  const std::string text = EvalString(e);
  PrintText(e, text);
}

void cmd_br(Engine& e) {
  NewLine(e, true);
}

void cmd_textclear(Engine& e) {
  // The page goes into the log before it is cleared.
  CommitPage(e);
  ClearTextPage(e);
}

void cmd_textcommit(Engine& e) {
  CommitPage(e);
}

// The window chips follow the window: shown or hidden with it.
void SetWindowChips(Engine& e, int visible) {
  // Every listed chip sprite is set, duplicates included.
  for (int n : e.text.windowChips) SetSpriteVisible(e, n, visible);
}

void cmd_textoff(Engine& e) {
  // Chips and window are changed first, then shown in one screen update.
  SetWindowChips(e, 0);
  HideTextWindow(e, true);
  ShowDirty(e);
}

void cmd_texton(Engine& e) {
  SetWindowChips(e, 1);
  ShowTextWindow(e);
  ShowDirty(e);
}

void SetTextHidden(Engine& e, int hidden) {
  e.text.windowHiddenBySprite = hidden;
  ShowWindowChange(e);
}

void cmd_texthide(Engine& e) {
  SetTextHidden(e, 1);
}

void cmd_textshow(Engine& e) {
  SetTextHidden(e, 0);
}

void cmd_textmode(Engine& e) {
  const int n = EvalNumber(e);
  // The window is hidden before the mode value is stored.
  HideTextWindow(e, true);
  e.text.textModeAllowed = n;
}

void cmd_erasetextwindow(Engine& e) {
  const int n = EvalNumber(e);
  e.text.eraseWindowMode = n;
  // Mode 2 also keeps the window over pictures; any other value clears that. For example, 1 gives
  // eraseWindowMode 1 and keepWindowOnPictures 0.
  e.text.keepWindowOnPictures = n == 2 ? 1 : 0;
}

void cmd_windowchip(Engine& e) {
  const int n = EvalNumber(e);
  // Each call appends one chip, without a duplicate check.
  e.text.windowChips.push_back(n);
}

void cmd_noteraseman(Engine& e) {
  e.text.noEraseMan = 1;
}

void cmd_mode_alba(Engine& e) {
  e.text.modeAlba = 1;
}

void cmd_mode_corra(Engine& e) {
  e.text.modeCorra = 1;
}

void cmd_tateyoko(Engine& e) {
  const int n = EvalNumber(e);
  TextPen& p = e.text.pen;
  p.verticalPending = n;
  if (p.column == 0 && p.line == 0) p.vertical = n;
}

void cmd_english(Engine& e) {
  e.text.englishMode = 1;
}

void cmd_clickstr(Engine& e) {
  std::string chars = EvalString(e);
  ExpectComma(e);
  const int lines = EvalNumber(e);
  e.text.clickChars = std::move(chars);
  e.text.clickLinesBeforeEnd = lines;
}

void cmd_clickskippage(Engine& e) {
  e.text.clickSkipPage = 1;
}

void cmd_linepage(Engine& e) {
  e.text.linePageMode = 1;
}

void cmd_linepage2(Engine& e) {
  const int lines = EvalNumber(e);
  e.text.linePage2Mode = 1;
  // linepage2 and clickstr store into the same line count, so whichever runs last wins.
  e.text.clickLinesBeforeEnd = lines;
}

void cmd_pagetag(Engine& e) {
  e.text.pageTagMode = 1;
}

void cmd_kinsoku(Engine& e) {
  const std::string word = EvalString(e);
  // Only the exact words "on" and "off" are accepted.
  if (word == "on") e.text.kinsokuOff = 0;
  else if (word == "off") e.text.kinsokuOff = 1;
  else Fail(e, "エラー", "kinsoku命令にはonかoffを指定してください。");
}

void cmd_setkinsoku(Engine& e) {
  std::string start = EvalString(e);
  ExpectComma(e);
  std::string end = EvalString(e);
  // setkinsoku replaces both character lists; addkinsoku below appends to them.
  e.text.noLineStart = std::move(start);
  e.text.noLineEnd = std::move(end);
}

void cmd_addkinsoku(Engine& e) {
  const std::string start = EvalString(e);
  ExpectComma(e);
  const std::string end = EvalString(e);
  e.text.noLineStart += start;
  e.text.noLineEnd += end;
}

// Two numeric variables, or the command's own message.
void ReadTwoNumVars(Engine& e, std::string_view message, int& a, int& b) {
  // Each of the two arguments must start with '%'. Either failing stops with the same message.
  if (SkipBlanks(e) != '%') Fail(e, "エラー", message);
  a = ReadNumVarNumber(e);
  ExpectComma(e);
  if (SkipBlanks(e) != '%') Fail(e, "エラー", message);
  b = ReadNumVarNumber(e);
}

// The pixel position of a cell of the pen's page.
void CellPosition(const Engine& e, int column, int line, int& x, int& y) {
  const TextWindow& w = e.text.window;
  // Horizontal text steps right by column and down by line.
  if (e.text.pen.vertical == 0) {
    x = w.textLeft + column * w.stepX;
    y = w.textTop + line * w.stepY;
  } else {
    x = w.textLeft + (w.charsPerLine - line - 1) * w.stepX;
    y = w.textTop + column * w.stepY;
  }
}

void cmd_getcursorpos(Engine& e) {
  int a, b;
  ReadTwoNumVars(e, "getcurposの第１，２引数は数字変数です。", a, b);
  int x, y;
  CellPosition(e, e.text.pen.column, e.text.pen.line, x, y);
  SetNumVar(e, a, x);
  SetNumVar(e, b, y);
}

void cmd_getcursorpos2(Engine& e) {
  int a, b;
  ReadTwoNumVars(e, "getcurpos2の第１，２引数は数字変数です。", a, b);
  int x, y;
  // Reports the cell of the last glyph drawn rather than the pen's cell.
  CellPosition(e, e.text.pen.lastGlyphColumn, e.text.pen.lastGlyphLine, x, y);
  SetNumVar(e, a, x);
  SetNumVar(e, b, y);
}

void cmd_getnextline(Engine& e) {
  int a, b;
  ReadTwoNumVars(e, "getnextlineの第１，２引数は数字変数です。", a, b);
  const TextWindow& w = e.text.window;
  SetNumVar(e, a, w.textLeft);
  SetNumVar(e, b, w.textTop + (e.text.pen.line + 1) * w.stepY);
}

void MarkNumberArea(Engine& e, const NumberSlot& s) {
  // Slots at x -1 mark no area.
  if (s.x == -1) return;
  // The marked width is three times the slot's width. A width of 16 marks 48 pixels.
  MarkDirty(e, s.x, s.y, s.x + 3 * s.width, s.y + s.height);
}

void MarkBarArea(Engine& e, const BarSlot& s) {
  if (s.x == -1) return;
  MarkDirty(e, s.x, s.y, s.x + s.width, s.y + s.height);
}

// prnum slot, value, x, y, w, h, colour. Slots outside 0..99 are ignored.
void cmd_prnum(Engine& e) {
  NumberSlot s;
  const int slot = EvalNumber(e);
  ExpectComma(e);
  s.value = EvalNumber(e);
  ExpectComma(e);
  s.x = EvalNumber(e);
  ExpectComma(e);
  s.y = EvalNumber(e);
  ExpectComma(e);
  s.width = EvalNumber(e);
  ExpectComma(e);
  s.height = EvalNumber(e);
  ExpectComma(e);
  s.colour = ReadColor(e);
  // All arguments are read before the slot check, so an out-of-range slot is skipped after a
  // complete parse.
  if (slot < 0 || slot >= kDisplaySlots) return;
  NumberSlot& old = e.text.numbers[static_cast<size_t>(slot)];
  // The old area is marked before the overwrite and the new one after, so the old number is erased
  // and the new one drawn.
  MarkNumberArea(e, old);
  old = s;
  MarkNumberArea(e, old);
}

void cmd_prnumclear(Engine& e) {
  for (NumberSlot& s : e.text.numbers) {
    MarkNumberArea(e, s);
    // Each slot's area is marked before the slot is reset to a fresh NumberSlot.
    s = NumberSlot{};
  }
}

// bar slot, value, x, y, w, h, maximum, colour. Slots outside 0..99 are
// ignored.
void cmd_bar(Engine& e) {
  BarSlot s;
  const int slot = EvalNumber(e);
  ExpectComma(e);
  s.value = EvalNumber(e);
  ExpectComma(e);
  s.x = EvalNumber(e);
  ExpectComma(e);
  s.y = EvalNumber(e);
  ExpectComma(e);
  s.width = EvalNumber(e);
  ExpectComma(e);
  s.height = EvalNumber(e);
  ExpectComma(e);
  s.maximum = EvalNumber(e);
  ExpectComma(e);
  s.colour = ReadColor(e);
  if (slot < 0 || slot >= kDisplaySlots) return;
  BarSlot& old = e.text.bars[static_cast<size_t>(slot)];
  // As with prnum, both the old and the new bar areas are marked.
  MarkBarArea(e, old);
  old = s;
  MarkBarArea(e, old);
}

void cmd_barclear(Engine& e) {
  for (BarSlot& s : e.text.bars) {
    MarkBarArea(e, s);
    s = BarSlot{};
  }
}

// "font" and "setfont" share one handler.
constexpr CommandRow kRows[] = {
    {"setwindow", Avail::RunOnly, cmd_setwindow},
    {"setwindow2", Avail::RunOnly, cmd_setwindow2},
    {"setwindow3", Avail::RunOnly, cmd_setwindow3},
    {"textspeed", Avail::RunOnly, cmd_textspeed},
    {"textspeeddefault", Avail::RunOnly, cmd_textspeeddefault},
    {"defaultspeed", Avail::DefineOnly, cmd_defaultspeed},
    {"settextspeed", Avail::DefineOnly, cmd_settextspeed},
    {"font", Avail::RunOnly, cmd_font},
    {"setfont", Avail::RunOnly, cmd_font},
    {"defaultfont", Avail::DefineOnly, cmd_defaultfont},
    {"dllfont", Avail::DefineOnly, cmd_dllfont},
    {"mojitype", Avail::Both, cmd_mojitype},
    {"textcolor", Avail::Both, cmd_textcolor},
    {"setcolor", Avail::Both, cmd_setcolor},
    {"linkcolor", Avail::Both, cmd_linkcolor},
    {"zenkakko", Avail::DefineOnly, cmd_zenkakko},
    {"rubyon", Avail::Both, cmd_rubyon},
    {"rubyon2", Avail::Both, cmd_rubyon2},
    {"rubyoff", Avail::Both, cmd_rubyoff},
    {"indent", Avail::RunOnly, cmd_indent},
    {"locate", Avail::RunOnly, cmd_locate},
    {"puttext", Avail::RunOnly, cmd_puttext},
    {"br", Avail::RunOnly, cmd_br},
    {"textclear", Avail::RunOnly, cmd_textclear},
    {"textcommit", Avail::RunOnly, cmd_textcommit},
    {"textoff", Avail::RunOnly, cmd_textoff},
    {"texton", Avail::RunOnly, cmd_texton},
    {"texthide", Avail::RunOnly, cmd_texthide},
    {"textshow", Avail::RunOnly, cmd_textshow},
    {"textmode", Avail::RunOnly, cmd_textmode},
    {"erasetextwindow", Avail::RunOnly, cmd_erasetextwindow},
    {"windowchip", Avail::DefineOnly, cmd_windowchip},
    {"noteraseman", Avail::DefineOnly, cmd_noteraseman},
    {"tateyoko", Avail::RunOnly, cmd_tateyoko},
    {"mode_alba", Avail::DefineOnly, cmd_mode_alba},
    {"mode_corra", Avail::DefineOnly, cmd_mode_corra},
    {"english", Avail::DefineOnly, cmd_english},
    {"clickstr", Avail::DefineOnly, cmd_clickstr},
    {"clickskippage", Avail::DefineOnly, cmd_clickskippage},
    {"linepage", Avail::DefineOnly, cmd_linepage},
    {"linepage2", Avail::DefineOnly, cmd_linepage2},
    {"pagetag", Avail::DefineOnly, cmd_pagetag},
    {"kinsoku", Avail::RunOnly, cmd_kinsoku},
    {"setkinsoku", Avail::DefineOnly, cmd_setkinsoku},
    {"addkinsoku", Avail::DefineOnly, cmd_addkinsoku},
    {"getcursorpos", Avail::RunOnly, cmd_getcursorpos},
    {"getcursorpos2", Avail::RunOnly, cmd_getcursorpos2},
    {"getnextline", Avail::RunOnly, cmd_getnextline},
    {"prnum", Avail::RunOnly, cmd_prnum},
    {"prnumclear", Avail::RunOnly, cmd_prnumclear},
    {"bar", Avail::RunOnly, cmd_bar},
    {"barclear", Avail::RunOnly, cmd_barclear},
};

}  // namespace

void AddTextCommands(CommandTable& table) {
  // Adds the window commands, then the text sprite commands, then the log's commands.
  table.Add(kRows);
  table.Add(TextSpriteCommandRows());
  table.Add(LogCommandRows());
}

std::unique_ptr<SubsystemOwners> MakeTextOwners(Engine& e) {
  return std::make_unique<TextOwners>(e.fonts);
}

void InitTextState(Engine& e) {
  TextState& t = e.text;
  // The default face and the kinsoku lists are held in Shift JIS, so the literals are converted
  // from UTF-8 once here.
  t.defaultFace = t.requestedFace = t.currentFace = Utf8ToSjis("ＭＳ ゴシック");
  t.noLineStart = Utf8ToSjis("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』");
  t.noLineEnd = Utf8ToSjis("（［｛「『");
}

}  // namespace vrt
