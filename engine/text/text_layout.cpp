/*
 * Maps the window's cell grid to pixels for display text: pen corners, fit against the screen and
 * window, and line breaks from the kinsoku run ahead. A RubySpan is used in the order Measure,
 * Begin, Slash, End around drawing its base. The surplus that Measure finds is what the other
 * three split before and after the base.
 */
#include "text/text_layout.h"

#include "core/engine.h"
#include "platform/encoding.h"
#include "text/kinsoku.h"

namespace vrt {
namespace {

// Cells from i up to the stop byte, as the ruby layout counts them: a
// two-byte character, a one-byte pair, or a lone space or tab each count one.
int CountCells(std::string_view t, size_t i, char stop) {
  int n = 0;
  while (i < t.size() && t[i] != stop) {
    const auto c = static_cast<unsigned char>(t[i]);
    // Any other one-byte character takes the next byte with it, so "ab" counts as one cell.
    i += IsSjisLead(c) ? 2 : (c == ' ' || c == '\t' ? 1 : 2);
    ++n;
  }
  return n;
}

}  // namespace

int RubyWidth(const TextState& t) {
  return t.rubyWidth == -1 ? t.window.fontWidth / 2 : t.rubyWidth;
}

int RubyHeight(const TextState& t) {
  return t.rubyHeight == -1 ? t.window.fontHeight / 2 : t.rubyHeight;
}

void PenPixel(const TextState& t, int column, int line, bool vertical, bool rubyRoom, int& x,
              int& y) {
  const TextWindow& w = t.window;
  if (!vertical) {
    x = w.textLeft + column * w.stepX;
    y = w.textTop + line * w.stepY;
    if (rubyRoom) {
      y += w.stepY - w.fontHeight;
      if (t.rubyOnlyWhereUsed != 0) y += RubyHeight(t);
    }
  } else {
    x = w.textLeft + (w.charsPerLine - line - 1) * w.stepX;
    y = w.textTop + column * w.stepY;
    if (rubyRoom) x += w.fontWidth - w.stepX;
  }
}

bool GlyphFits(const Engine& e, int x, int y) {
  const TextWindow& w = e.text.window;
  const int sw = e.host.screenWidth, sh = e.host.screenHeight;
  return x >= 0 && y >= 0 && x + w.fontWidth < sw && y + w.fontHeight < sh &&
         x >= w.windowLeft && y >= w.windowTop && x + w.fontWidth < w.windowRight &&
         y + w.fontHeight < w.windowBottom;
}

bool LineOverflows(const TextState& t, std::string_view text, size_t next, bool english,
                   bool vertical, int x, int y) {
  const TextWindow& w = t.window;
  const UpcomingText upcoming = ScanUpcoming(text, next, english);
  // Nothing more is drawn on this page before a wait: a page wait clears
  // it, and after a final click wait the end of the text breaks the line.
  if (upcoming.waitFirst && upcoming.count == 0) return false;
  const int m = t.kinsokuOff != 0 ? 0 : KinsokuRun(upcoming, t.noLineStart, t.noLineEnd);
  // With textLeft 0, stepX 20 and charsPerLine 10, the last cell is at 180; a pen at 160 with a
  // run of 2 reaches 200 and breaks.
  return !vertical ? w.textLeft + w.stepX * (w.charsPerLine - 1) < x + m * w.stepX
                   : w.textTop + w.stepY * (w.lineCount - 1) < y + m * w.stepY;
}

bool RubySpan::Measure(const TextState& t, std::string_view text, size_t i, bool vertical,
                       int penX, int penY, int column) {
  const TextWindow& w = t.window;
  const int b = CountCells(text, i, '/');
  const size_t slash = text.find('/', i);
  const int r = slash == std::string_view::npos ? 0 : CountCells(text, slash + 1, ')');
  surplus = 0;
  this->text.clear();
  if (!vertical) {
    // Ruby of 5 x 12 = 60 exceeds a base of 2 x 26 = 52; the surplus is then taken against the
    // glyphs, 60 - 2 x 24 = 12.
    if (r * RubyWidth(t) > b * w.stepX) surplus = r * RubyWidth(t) - b * w.fontWidth;
    return penX + surplus + b * w.stepX > w.textLeft + w.charsPerLine * w.stepX && column > 0;
  }
  if (r * RubyHeight(t) > b * w.fontHeight) surplus = r * RubyHeight(t) - b * w.fontHeight;
  return penY + surplus + b * w.stepY > w.textTop + w.lineCount * w.stepY && column > 0;
}

void RubySpan::Begin(bool vertical, int& penX, int& penY) {
  x = penX;
  y = penY;
  (vertical ? penY : penX) += surplus / 2;
}

void RubySpan::Slash(bool vertical, int penX, int penY) {
  const int base = !vertical ? penX - x : penY - y;
  // Anchored at 100 with surplus 12 and the pen at 158, the base is 58 and available is 12 + 58 -
  // 6 = 64.
  available = surplus + base - surplus / 2;
}

int RubySpan::End(const TextState& t, bool vertical, int& penX, int& penY) const {
  (vertical ? penY : penX) += surplus - surplus / 2;
  const int step = !vertical ? t.window.stepX : t.window.stepY;
  return step > 0 ? surplus / step : 0;
}

}  // namespace vrt
