// The text subsystem's part of the engine state: the message window, the
// pen, colours and fonts, the line-breaking tables, the display switches,
// the page's text layer, text-button marks, number and bar displays and the
// page of the text log being written. Plain data only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/surface.h"

namespace vrt {

// The message window's geometry and style (setwindow).
struct TextWindow {
  int textLeft = 21, textTop = 16;      // pixel position of the top-left cell
  int charsPerLine = 23;                // cells per line; columns when vertical
  int lineCount = 16;                   // lines; cells per column when vertical
  int fontWidth = 26, fontHeight = 26;  // glyph cell; a full-width character is fontWidth wide
  int stepX = 26, stepY = 28;           // fontWidth + pitch x, fontHeight + pitch y
  int textSpeed = 20;                   // ms per character; -1: the menu's speed
  int bold = 1, shadow = 1;
  int32_t windowColour = 0x999999;      // 0xRRGGBB; -1: the window is an image
  std::string windowImageName;          // image tag of the window image
  SpriteImage windowImage;
  // The window rectangle, inclusive screen pixels; right and bottom are set
  // to the screen size at reset.
  int windowLeft = 0, windowTop = 0, windowRight = 640, windowBottom = 480;
};

// The pen walking through the window cell by cell.
struct TextPen {
  int column = 0;  // cell within the line (horizontal) or within the column (vertical)
  int line = 0;    // line, or column counted from the right when vertical
  int lastGlyphLine = 0, lastGlyphColumn = 0;
  int vertical = 0;         // current writing direction
  int verticalPending = 0;  // tateyoko: current from the top of the next page
  int waitKind = 0;         // 0 none, 1 click wait, 2 page wait
  int pageHeld = 0;         // show the rest of the page without waiting at '@'
};

// One '<' … '>' span of the page.
struct TextButtonMark {
  int number = 0;
  int startX = 0, startY = 0, endX = 0;
  std::string text;  // up to 255 bytes
};

inline constexpr int kMaxTextButtonMarks = 100;
inline constexpr int kDisplaySlots = 100;

struct NumberSlot {
  int value = 0, x = -1, y = 0, width = 0, height = 0;  // x -1: empty
  int32_t colour = 0;
};
struct BarSlot {
  int value = 0, x = -1, y = 0, width = 0, height = 0, maximum = 0;  // x -1: empty
  int32_t colour = 0;
};

// The text log: the page being written and the committed pages with their
// name tags.
struct TextLogPage {
  std::string current;     // Shift-JIS, at most kLogPageBytes
  std::string currentTag;  // at most 255 bytes
  bool tagSet = false;
  bool committed = false;
  std::vector<std::string> pages;  // committed, oldest first
  std::vector<std::string> tags;
  int maxPages = 16;  // maxkaisoupage
};
inline constexpr size_t kLogPageBytes = 5000;

// The log viewer's settings (definition section) and the page it shows.
struct LookbackSettings {
  int32_t colour = 0xFFFF40;  // lookbackcolor: every glyph of a logged page
  std::string sound;          // lookbackvoice: played on each page turn
  // lookbackbutton: upper hovered, upper, lower hovered, lower.
  std::array<std::string, 4> buttonTags;
  std::array<SpriteImage, 4> buttons;
  // lookbacksp: two sprites act as the buttons (cell 1 hovered).
  bool spriteMode = false;
  int upperSprite = 0, lowerSprite = 0;
  int index = 0;  // the page shown (1 the newest); 0 while the viewer is closed
};

struct TextState {
  TextWindow window;
  TextPen pen;
  int colourR = 255, colourG = 255, colourB = 255;  // text colour
  std::array<int32_t, 256> colourTable{};           // setcolor, for '&'
  int32_t linkColour = 0xFFFF00, linkHoverColour = 0x88FFFF;

  std::string defaultFace;  // Shift-JIS; set at engine construction
  std::string requestedFace;
  std::string currentFace;
  int mojiType = 0;          // glyph style of text images and DrawString
  std::string glyphLibrary;  // dllfont: the library whose Font export draws type-3 glyphs

  // Line breaking: two-byte characters that may not begin or end a line.
  std::string noLineStart, noLineEnd;  // set at engine construction
  int kinsokuOff = 0;
  std::string clickChars;  // clickstr: wait after each of these
  int clickLinesBeforeEnd = 0;

  // Display switches.
  int englishMode = 0;
  int rubyOn = 0, rubyOnlyWhereUsed = 0;
  int rubyWidth = -1, rubyHeight = -1;  // -1: half the font size
  std::string rubyFace;                 // empty: the current face
  int indentCells = 0;
  int linePageMode = 0, linePage2Mode = 0, linePage2Lines = 0;
  int pageTagMode = 0;
  int clickSkipPage = 0;
  int textModeAllowed = 1;
  int windowShown = 0;
  int windowHiddenBySprite = 0;
  // The right-click menu's "hide the window" is in effect.
  int windowHiddenByMenu = 0;
  int eraseWindowMode = 1;
  int keepWindowOnPictures = 0;
  int pageMode = 0;
  std::vector<int> windowChips;
  int zenkakko = 0;
  int noEraseMan = 0, modeAlba = 0, modeCorra = 0, buttonKeepsWindow = 0;

  // The menu's text speeds (slow, normal, fast) and the one chosen.
  std::array<int, 3> defaultSpeed{40, 10, 0};
  int speedIndex = 1;
  int speedDialogMin = 0, speedDialogMax = 0;  // settextspeed (0, 0: not set)
  // A custom menu has a "textspeed" entry (textspeeddefault then takes the
  // slow speed).
  bool customMenuTextSpeed = false;

  // The page's text: colours and coverage, screen size, cleared by a page
  // clear. alpha is one byte per screen pixel, rows top-down.
  Surface layer;
  std::vector<uint8_t> alpha;
  std::vector<TextButtonMark> marks;
  int textButtonStart = 1, nextTextButton = 1;

  std::array<NumberSlot, kDisplaySlots> numbers{};
  std::array<BarSlot, kDisplaySlots> bars{};

  int logOn = 1;
  TextLogPage log;
  LookbackSettings lookback;
};

}  // namespace vrt
