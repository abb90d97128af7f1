// Where display text goes in the message window: the pen's pixel position,
// the cells a glyph may take, the line break before a run that would
// overflow the line, and the room a ruby span takes. The printer and the
// log viewer both lay text out with these, so the viewer shows a page where
// the window showed it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/state/text_state.h"

namespace vrt {

struct Engine;

// Ruby glyph size: the set size, or half the window's font.
int RubyWidth(const TextState& t);
int RubyHeight(const TextState& t);

// The top-left pixel of the cell at (column, line). With ruby room, a
// horizontal line's glyphs sit at the bottom of the line step (lower still
// when ruby is kept only where used) and a vertical line's at its right.
void PenPixel(const TextState& t, int column, int line, bool vertical, bool rubyRoom, int& x,
              int& y);

// A glyph at (x, y) lies inside the screen and the window's rectangle.
bool GlyphFits(const Engine& e, int x, int y);

// After a glyph, with the pen at (x, y): the characters from text[next] on
// (with the kinsoku run that must stay together) no longer fit the line. A
// wait before any further character never breaks.
bool LineOverflows(const TextState& t, std::string_view text, size_t next, bool english,
                   bool vertical, int x, int y);

// One ruby span "(base/ruby)" as it is laid out: the ruby is centred over
// the base, and a ruby wider than its base widens the base's room by the
// surplus, half before the base and half after it.
struct RubySpan {
  int x = 0, y = 0;    // where the span begins; the ruby is drawn from here
  int surplus = 0;     // the ruby's extent beyond the base's glyphs
  int available = 0;   // room for the ruby text
  std::string text;    // the ruby text gathered so far

  // Measures the span whose base begins at text[i] (just after '('). True
  // when the span does not fit the rest of the line from the pen (x, y) at
  // `column` > 0, so the caller moves to the next line first.
  bool Measure(const TextState& t, std::string_view text, size_t i, bool vertical, int x, int y,
               int column);
  // Anchors the span at the pen and moves the pen by half the surplus.
  void Begin(bool vertical, int& x, int& y);
  // At '/': the base is drawn; the room for the ruby follows from it.
  void Slash(bool vertical, int x, int y);
  // At ')': moves the pen by the rest of the surplus and returns the
  // columns the surplus takes.
  int End(const TextState& t, bool vertical, int& x, int& y) const;
};

}  // namespace vrt
