// Display text: the walk through one gathered piece of text with its control
// codes, the pen, line breaking with the kinsoku tables, ruby, text buttons,
// variable assignments, the character delay and the waits.
#include "text/text_window.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/dump.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/pump.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/transition.h"
#include "input/pointer.h"
#include "input/waits.h"
#include "platform/encoding.h"
#include "script/call_stack.h"
#include "script/readers.h"
#include "script/script_files.h"
#include "text/display_glyphs.h"
#include "text/kinsoku.h"
#include "text/text_layout.h"
#include "text/text_log.h"

namespace vrt {
namespace {

constexpr int kVariableCount = 4096;

bool IsLead(char c) {
  return IsSjisLead(static_cast<unsigned char>(c));
}

int32_t TextColour(const TextState& t) {
  return (t.colourR << 16) | (t.colourG << 8) | t.colourB;
}

PixelRect WindowRect(const Engine& e) {
  const TextWindow& w = e.text.window;
  return {std::max(w.windowLeft, 0), std::max(w.windowTop, 0),
          std::min(w.windowRight, e.host.screenWidth - 1),
          std::min(w.windowBottom, e.host.screenHeight - 1)};
}

// The text layer and its coverage at the screen's size.
void EnsureTextLayer(Engine& e) {
  TextState& t = e.text;
  const int w = e.host.screenWidth, h = e.host.screenHeight;
  if (t.layer.Width() != w || t.layer.Height() != h || !t.layer.loaded) {
    CreateSurface(t.layer, w, h, 24);
    t.alpha.assign(static_cast<size_t>(w) * h, 0);
  }
}

void ClearTextLayer(Engine& e) {
  EnsureTextLayer(e);
  std::fill(e.text.layer.pixels.begin(), e.text.layer.pixels.end(), uint8_t{0});
  std::fill(e.text.alpha.begin(), e.text.alpha.end(), uint8_t{0});
}

// Recomposes the window's rectangle (two pixels wider and taller, for the
// shadow) together with whatever else is pending, and shows it.
void RecomposeWindowArea(Engine& e) {
  const TextWindow& w = e.text.window;
  MarkDirty(e, w.windowLeft, w.windowTop, w.windowRight + 2, w.windowBottom + 2);
  ShowDirty(e);
}

// Reads decimal digits (after an optional minus) from the text.
int ReadDigits(std::string_view t, size_t& i) {
  bool negative = false;
  if (i < t.size() && t[i] == '-') {
    negative = true;
    ++i;
  }
  int64_t v = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    v = std::min<int64_t>(v * 10 + (t[i] - '0'), INT32_MAX);
    ++i;
  }
  return static_cast<int>(negative ? -v : v);
}

// The number after '!w', '!d', '!s' or '&': digits, or a numeric variable
// written %n (kept as written when the line was gathered).
int ReadCodeNumber(Engine& e, std::string_view t, size_t& i) {
  if (i < t.size() && t[i] == '%') {
    ++i;
    const int n = ReadDigits(t, i);
    if (n < 0 || n >= kVariableCount) Fail(e, "エラー", "変数番号が範囲外をさしています。");
    return e.script.vars.numVars[static_cast<size_t>(n)];
  }
  return ReadDigits(t, i);
}

// Whether a byte starts a control code of display text: the waits and '_'
// always, the others outside English mode.
bool IsCode(char c, bool english) {
  if (c == '@' || c == '\\' || c == '_' || c == '\t') return true;
  if (english) return false;
  return c == ' ' || c == '!' || c == '#' || c == '&' || c == '(' || c == '/' || c == ')' ||
         c == '<' || c == '>' || c == '{';
}

class Printer {
 public:
  Printer(Engine& e, std::string_view text) : e_(e), t_(text) {}

  void Run();

 private:
  bool English() const { return e_.text.englishMode != 0; }
  int Speed() const {
    const TextState& t = e_.text;
    return t.window.textSpeed == -1 ? t.defaultSpeed[static_cast<size_t>(t.speedIndex)]
                                    : t.window.textSpeed;
  }
  void PlacePen();
  void Flush();
  void DrawCharacter(std::string_view cell);
  void Delay(uint32_t start);
  void BreakLine();
  void AutoClickWait(std::string_view cell);
  bool ClickWaitCode();
  bool PageWaitCode();
  bool EnterSubroutine(int kind);
  void WaitHere(int waitKind);
  void RubyStart();
  void RubySlash();
  void RubyEnd();
  void ButtonStart();
  void ButtonEnd();
  void Braces();
  bool Code(char c);

  Engine& e_;
  std::string_view t_;
  size_t i_ = 0;
  bool instant_ = false;
  bool drew_ = false;           // instant mode: drawn since the last copy
  bool noDelay_ = false;        // a click ended the delay for this call
  bool justCleared_ = false;    // the page was just cleared by '\'
  bool noAutoWait_ = false;     // '_' before the next character
  bool stopped_ = false;        // a text subroutine took over
  size_t pieceStart_ = 0;       // where the text shown since the last wait begins
  bool rubyRoom_ = false;
  int x_ = 0, y_ = 0;           // the pen's pixel position
  int32_t colour_ = 0xFFFFFF;   // colour of the characters drawn now
  // Ruby: 0 outside, 1 in the base, 2 in the ruby text.
  int ruby_ = 0;
  RubySpan span_;
  // Text button between '<' and '>'.
  bool inButton_ = false;
  TextButtonMark mark_;
};

void Printer::PlacePen() {
  const TextState& t = e_.text;
  const TextPen& p = t.pen;
  PenPixel(t, p.column, p.line, p.vertical != 0, rubyRoom_, x_, y_);
}

// Instant mode: the window's rectangle reaches the screen at once.
void Printer::Flush() {
  if (!instant_ || !drew_) return;
  ShowComposed(e_, WindowRect(e_));
  drew_ = false;
}

void Printer::Delay(uint32_t start) {
  TextState& t = e_.text;
  if (instant_ || t.pen.pageHeld != 0 || noDelay_ || e_.input.skipMode) return;
  const uint32_t speed = static_cast<uint32_t>(std::max(Speed(), 0));
  while (e_.platform.NowMs() - start < speed) {
    WaitPass(e_);
    if (TakeClick(e_) || SkipKeyHeld(e_)) {
      noDelay_ = true;
      if (t.clickSkipPage != 0) t.pen.pageHeld = 1;
      break;
    }
  }
}

void Printer::DrawCharacter(std::string_view cell) {
  TextState& t = e_.text;
  if (ruby_ == 2) {
    span_.text.append(cell);
    AppendChar(e_, cell);
    return;
  }
  if (t.textModeAllowed == 0)
    Fail(e_, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
  const TextWindow& w = t.window;
  if (!GlyphFits(e_, x_, y_)) Fail(e_, "エラー！", "文字がウィンドウからはみ出ました");
  AppendChar(e_, cell);
  const uint32_t start = e_.platform.NowMs();
  const PixelRect touched = RenderDisplayGlyph(e_, cell, x_, y_, inButton_ ? t.linkColour : colour_);
  if (instant_) drew_ = true;
  else ShowComposed(e_, touched);
  Delay(start);
  t.pen.lastGlyphLine = t.pen.line;
  t.pen.lastGlyphColumn = t.pen.column;
  if (t.pen.vertical == 0) x_ += w.stepX;
  else y_ += w.stepY;
  ++t.pen.column;
  BreakLine();
  AutoClickWait(cell);
}

// Breaks the line before the next character when it, together with the
// characters the kinsoku tables keep with it, would not fit.
void Printer::BreakLine() {
  TextState& t = e_.text;
  if (!LineOverflows(t, t_, i_, English(), t.pen.vertical != 0, x_, y_)) return;
  NewLine(e_, false);
  if (t.indentCells > 0) {
    t.pen.column += t.indentCells;
    AppendLineFeed(e_);
    for (int n = 0; n < t.indentCells; ++n) AppendChar(e_, "\x81\x40");
  }
  PlacePen();
}

// After a click character (clickstr) the text waits as if '@' (or '\' in the
// last lines) followed, unless another click character or a wait follows.
void Printer::AutoClickWait(std::string_view cell) {
  TextState& t = e_.text;
  const bool afterUnderscore = noAutoWait_;
  noAutoWait_ = false;
  if (t.clickChars.empty() || cell.size() != 2 || !InTable(t.clickChars, cell)) return;
  if (afterUnderscore) return;
  if (i_ < t_.size()) {
    const char c = t_[i_];
    if (c == '@' || c == '\\') return;
    if (IsLead(c) && i_ + 1 < t_.size() && InTable(t.clickChars, t_.substr(i_, 2))) return;
  }
  if (t.pen.lastGlyphLine < t.window.lineCount - t.clickLinesBeforeEnd) ClickWaitCode();
  else PageWaitCode();
}

// A text subroutine takes over a wait: the script position goes on the
// call stack and the subroutine's label runs.
bool Printer::EnterSubroutine(int kind) {
  ScriptState& s = e_.script;
  if (!s.defs.textgosubOn) return false;
  PushCall(e_, s.scriptPos, "textgosub処理のせいでスタックが溢れました。");
  s.session.textWaitPending = true;
  s.session.textWaitKind = kind;
  const char next = s.program.scriptText[static_cast<size_t>(s.scriptPos)];
  s.session.textWaitEndedLine = next == '\n' || next == '\r' || next == '\0';
  GotoLabel(e_, s.defs.textgosubLabel);
  stopped_ = true;
  return true;
}

// The click wait of '@' (1) or a backslash (2): the cursor goes after the pen on
// its line, and auto mode counts the characters shown since the last wait.
void Printer::WaitHere(int waitKind) {
  TextState& t = e_.text;
  const int lineY = t.pen.vertical == 0 ? t.window.textTop + t.pen.line * t.window.stepY : y_;
  PlaceWaitCursor(e_, waitKind, x_, lineY);
  int chars = 0;
  for (size_t k = pieceStart_; k < i_ && k < t_.size(); ++k) {
    if (!IsLead(t_[k])) continue;
    ++chars;
    ++k;
  }
  e_.input.pieceChars = chars;
  pieceStart_ = i_;
  t.pen.waitKind = waitKind;
  ClickWait(e_);
  t.pen.waitKind = 0;
}

bool Printer::ClickWaitCode() {
  TextState& t = e_.text;
  if (t.pageMode != 0 || t.pen.pageHeld != 0 || t.textModeAllowed == 0) return true;
  Flush();
  if (EnterSubroutine(0)) return false;
  WaitHere(1);
  return true;
}

bool Printer::PageWaitCode() {
  TextState& t = e_.text;
  t.pen.vertical = t.pen.verticalPending;
  t.pen.pageHeld = 0;
  Flush();
  if (EnterSubroutine(1)) return false;
  WaitHere(2);
  CommitPage(e_);
  ClearTextPage(e_);
  PlacePen();
  justCleared_ = true;
  return true;
}

void Printer::RubyStart() {
  TextState& t = e_.text;
  AppendChar(e_, "(");
  const bool vertical = t.pen.vertical != 0;
  if (span_.Measure(t, t_, i_, vertical, x_, y_, t.pen.column)) {
    NewLine(e_, false);
    PlacePen();
  }
  span_.Begin(vertical, x_, y_);
  ruby_ = 1;
}

void Printer::RubySlash() {
  AppendChar(e_, "/");
  span_.Slash(e_.text.pen.vertical != 0, x_, y_);
  ruby_ = 2;
}

void Printer::RubyEnd() {
  TextState& t = e_.text;
  AppendChar(e_, ")");
  t.pen.column += span_.End(t, t.pen.vertical != 0, x_, y_);
  const PixelRect touched =
      RenderDisplayRuby(e_, span_.text, span_.x, span_.y, colour_, span_.available);
  if (instant_) drew_ = true;
  else ShowComposed(e_, touched);
  ruby_ = 0;
  span_.text.clear();
}

void Printer::ButtonStart() {
  TextState& t = e_.text;
  int number;
  if (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') {
    number = ReadDigits(t_, i_);
  } else {
    number = t.nextTextButton++;
  }
  mark_ = TextButtonMark{};
  mark_.number = number;
  mark_.startX = x_;
  mark_.startY = y_;
  size_t end = i_;
  while (end < t_.size() && t_[end] != '>') end += IsLead(t_[end]) ? 2 : 1;
  mark_.text.assign(t_.substr(i_, std::min<size_t>(end, t_.size()) - i_).substr(0, 255));
  inButton_ = true;
}

void Printer::ButtonEnd() {
  TextState& t = e_.text;
  const TextWindow& w = t.window;
  mark_.endX = x_ - 1;
  if (mark_.endX < w.textLeft) mark_.endX = w.textLeft + w.stepX * w.charsPerLine - 1;
  inButton_ = false;
  if (t.marks.size() < static_cast<size_t>(kMaxTextButtonMarks)) t.marks.push_back(mark_);
}

// {%n,value,$n,text,...}: variable assignments; nothing is drawn.
void Printer::Braces() {
  auto skip = [&] {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
      ++i_;
  };
  for (;;) {
    skip();
    if (i_ >= t_.size()) Fail(e_, "エラー", "表示文中の{}の指定が間違っています。");
    const char c = t_[i_];
    if (c == '}') {
      ++i_;
      return;
    }
    if (c == ',') {
      ++i_;
      continue;
    }
    if (c != '%' && c != '$') Fail(e_, "エラー", "表示文中の{}の指定が間違っています。");
    ++i_;
    if (i_ >= t_.size() || !((t_[i_] >= '0' && t_[i_] <= '9') || t_[i_] == '-'))
      Fail(e_, "エラー", "表示文中の{}の指定が間違っています。");
    const int n = ReadDigits(t_, i_);
    skip();
    if (i_ >= t_.size() || t_[i_] != ',') Fail(e_, "エラー", "表示文中の{}の指定が間違っています。");
    ++i_;
    skip();
    if (c == '%') {
      if (n < 0 || n >= kVariableCount) Fail(e_, "エラー", "変数番号が範囲外をさしています。");
      if (i_ >= t_.size() || !((t_[i_] >= '0' && t_[i_] <= '9') || t_[i_] == '-'))
        Fail(e_, "エラー", "表示文中の{}の指定が間違っています。");
      SetNumVar(e_, n, ReadDigits(t_, i_));
    } else {
      if (n < 0 || n >= kVariableCount) Fail(e_, "エラー", "文字列変数番号が範囲外です。");
      std::string value;
      while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '}') {
        if (IsLead(t_[i_]) && i_ + 1 < t_.size()) value += t_[i_++];
        value += t_[i_++];
      }
      e_.script.vars.strVars[static_cast<size_t>(n)] = std::move(value);
    }
  }
}

// Runs the control code at i_ (already known not to be a character). False
// when the text must stop here.
bool Printer::Code(char c) {
  TextState& t = e_.text;
  switch (c) {
    case '!': {
      const std::string_view rest = t_.substr(i_ + 1);
      if (rest.rfind("sd", 0) == 0) {
        i_ += 3;
        t.window.textSpeed = TextSpeedDefault(e_);
      } else if (!rest.empty() && (rest[0] == 'w' || rest[0] == 'd')) {
        i_ += 2;
        const int ms = ReadCodeNumber(e_, t_, i_);
        Flush();
        TimedWait(e_, ms, rest[0] == 'd');
      } else {
        i_ += 2;
        t.window.textSpeed = ReadCodeNumber(e_, t_, i_);
      }
      const bool wasInstant = instant_;
      instant_ = Speed() == 0;
      if (wasInstant && !instant_) {
        Flush();
      }
      return true;
    }
    case '#': {
      // A colour that is not six hex digits leaves the colour as it is.
      if (const std::optional<int32_t> v = ParseHexColour(t_.substr(i_ + 1, 6))) {
        SetTextColour(e_, *v);
        colour_ = *v;
      }
      i_ = std::min(t_.size(), i_ + 7);
      return true;
    }
    case '&': {
      ++i_;
      const int n = ReadCodeNumber(e_, t_, i_);
      const int32_t v = t.colourTable[static_cast<size_t>(std::clamp(n, 0, 255))];
      SetTextColour(e_, v);
      colour_ = v;
      return true;
    }
    case '(':
      ++i_;
      RubyStart();
      return true;
    case '/':
      ++i_;
      if (ruby_ == 1) {
        RubySlash();
        return true;
      }
      if (i_ < t_.size())
        Fail(e_, "エラー", "表示文中の、/の次は改行文字でなければなりません。");
      Flush();
      return false;
    case ')':
      ++i_;
      if (ruby_ != 0) RubyEnd();
      return true;
    case '<':
      ++i_;
      ButtonStart();
      return true;
    case '>':
      ++i_;
      if (inButton_) ButtonEnd();
      return true;
    case '{':
      ++i_;
      Braces();
      return true;
    case '@':
      ++i_;
      justCleared_ = false;
      return ClickWaitCode();
    case '\\':
      ++i_;
      return PageWaitCode();
    default:
      ++i_;
      return true;
  }
}

void Printer::Run() {
  TextState& t = e_.text;
  TextPen& p = t.pen;
  if (p.column == 0 && p.line == 0) p.vertical = p.verticalPending;
  rubyRoom_ = t.rubyOn != 0 || (t.rubyOnlyWhereUsed != 0 && t_.find('(') != std::string_view::npos);
  colour_ = TextColour(t);
  PlacePen();
  EnsureTextLayer(e_);
  if (t.windowShown == 0 && t.textModeAllowed != 0) ShowTextWindow(e_);
  instant_ = Speed() == 0;
  const bool english = English();
  while (i_ < t_.size() && !stopped_) {
    const char c = t_[i_];
    if (IsLead(c)) {
      const std::string_view cell = t_.substr(i_, 2);
      i_ += cell.size();
      justCleared_ = false;
      DrawCharacter(cell);
      continue;
    }
    if (c == '\t') {
      ++i_;
      continue;
    }
    if (c == '_') {
      const char next = i_ + 1 < t_.size() ? t_[i_ + 1] : '\0';
      if (next == '@' || next == '\\') {
        // The wait is dropped; in English mode the code becomes a character.
        i_ += 2;
        if (english) DrawCharacter(std::string(1, next) + ' ');
        continue;
      }
      if (!english) {
        ++i_;
        noAutoWait_ = true;
        continue;
      }
    }
    if (c == '@' || c == '\\') {
      if (!Code(c)) break;
      continue;
    }
    const bool dagger = c == ' ' || c == '!' || c == '#' || c == '&' || c == '(' || c == '/' ||
                        c == ')' || c == '<' || c == '>' || c == '{';
    if (!english && dagger) {
      if (c == ' ') {
        ++i_;
        continue;
      }
      if (c == ')' && ruby_ == 0) {
        // A closing parenthesis outside ruby is an ordinary character.
      } else if (c == '>' && !inButton_) {
      } else {
        if (!Code(c)) break;
        continue;
      }
    }
    // Any other byte pair is a character cell; a one-byte character takes
    // its cell alone before a two-byte one (which stays whole) and before
    // a control code (which keeps its meaning).
    size_t bytes = std::min<size_t>(2, t_.size() - i_);
    if (bytes == 2 && (IsLead(t_[i_ + 1]) || IsCode(t_[i_ + 1], english))) bytes = 1;
    const std::string_view cell = t_.substr(i_, bytes);
    i_ += cell.size();
    justCleared_ = false;
    DrawCharacter(cell);
  }
  if (stopped_) return;
  if (i_ >= t_.size() && !(t_.size() > 0 && t_.back() == '/' && ruby_ == 0 && !english)) {
    if (!justCleared_ && p.column != 0) NewLine(e_, true);
  }
  Flush();
}

}  // namespace

int TextSpeedDefault(const Engine& e) {
  return e.text.customMenuTextSpeed ? e.text.defaultSpeed[0] : -1;
}

void ResetTextSession(Engine& e) {
  TextState& t = e.text;
  t.window = TextWindow{};
  t.window.windowRight = e.host.screenWidth;
  t.window.windowBottom = e.host.screenHeight;
  t.pen = TextPen{};
  t.colourR = t.colourG = t.colourB = 255;
  t.textModeAllowed = 1;
  t.windowShown = 0;
  t.windowHiddenBySprite = 0;
  t.eraseWindowMode = 1;
  t.keepWindowOnPictures = 0;
  t.kinsokuOff = 0;
  t.marks.clear();
  t.nextTextButton = t.textButtonStart;
  t.numbers.fill(NumberSlot{});
  t.bars.fill(BarSlot{});
  ResetLogSession(e);
  ClearTextLayer(e);
}

void SetTextColour(Engine& e, int32_t colour) {
  e.text.colourR = (colour >> 16) & 0xFF;
  e.text.colourG = (colour >> 8) & 0xFF;
  e.text.colourB = colour & 0xFF;
}

void PrintText(Engine& e, std::string_view text) {
  Printer(e, text).Run();
}

void NewLine(Engine& e, bool logIt) {
  TextState& t = e.text;
  ++t.pen.line;
  t.pen.column = 0;
  const int lines = t.pen.vertical == 0 ? t.window.lineCount : t.window.charsPerLine;
  if (t.pen.line >= lines) Fail(e, "エラー", "文字が枠をはみ出してしまいました。");
  if (logIt) AppendLineFeed(e);
}

void ClearTextPage(Engine& e) {
  TextState& t = e.text;
  t.pen.column = t.pen.line = 0;
  t.marks.clear();
  t.nextTextButton = t.textButtonStart;
  t.pen.pageHeld = 0;
  ClearTextLayer(e);
  t.currentFace = t.requestedFace;
  if (t.windowShown != 0) RecomposeWindowArea(e);
}

void ShowWindowChange(Engine& e) {
  const TextWindow& w = e.text.window;
  MarkDirty(e, w.windowLeft, w.windowTop, w.windowRight + 2, w.windowBottom + 2);
  ShowDirtyWithEffect(e, e.graphics.effects.window);
}

void HideTextWindow(Engine& e, bool force) {
  TextState& t = e.text;
  if (t.windowShown == 0 || (t.eraseWindowMode == 0 && !force)) return;
  t.windowShown = 0;
  ShowWindowChange(e);
}

void ShowTextWindow(Engine& e) {
  TextState& t = e.text;
  if (t.windowShown != 0) return;
  t.windowShown = 1;
  ShowWindowChange(e);
}

void FinishTextSubroutineWait(Engine& e, bool deferClear) {
  ScriptSession& s = e.script.session;
  if (!s.textWaitPending) return;
  s.textWaitPending = false;
  TextState& t = e.text;
  if (s.textWaitKind == 0) {
    if (s.textWaitEndedLine && t.pen.column != 0) NewLine(e, true);
    return;
  }
  if (deferClear) {
    s.pageClearPending = true;
    return;
  }
  CommitPage(e);
  ClearTextPage(e);
}

void ClearPendingPage(Engine& e) {
  if (!e.script.session.pageClearPending) return;
  e.script.session.pageClearPending = false;
  CommitPage(e);
  ClearTextPage(e);
}

void DumpTextState(const Engine& e, std::string& out) {
  const TextState& t = e.text;
  const TextWindow& w = t.window;
  out += "window " + std::to_string(t.windowShown != 0 ? 1 : 0) + " " +
         std::to_string(w.windowLeft) + " " + std::to_string(w.windowTop) + " " +
         std::to_string(w.windowRight) + " " + std::to_string(w.windowBottom) + "\n";
  out += "font " + DumpQuote(t.currentFace) + " " + DumpQuote(t.requestedFace) + " " +
         std::to_string(t.pen.vertical != 0 ? 1 : 0) + "\n";
  out += "pen " + std::to_string(t.pen.column) + " " + std::to_string(t.pen.line) + "\n";
  out += "page " + DumpQuote(t.log.current) + "\n";
}

}  // namespace vrt
