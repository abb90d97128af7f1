// Text sprites (strsp, logsp and their kin): a sprite made a picture of a
// text laid out as the message window lays out display text, one cell per
// colour, each cell the text in its colour on the left and the mask common
// to all cells on the right (mode 1, alpha).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/commands.h"

namespace vrt {

struct Engine;

// The layout values a text sprite is drawn with in place of the window's.
struct TextSpriteLayout {
  int columns = 0;  // cells per line (horizontal), columns (vertical)
  int lines = 0;    // lines (horizontal), cells per column (vertical)
  int fontWidth = 0, fontHeight = 0;
  int stepX = 0, stepY = 0;  // the advances from cell to cell and line to line
  bool bold = false, shadow = false;
};

struct TextSpriteRequest {
  int number = 0;    // sprite 0-999, already checked
  std::string text;  // Shift-JIS
  int x = 0, y = 0;
  bool visible = true;
  TextSpriteLayout layout;
  std::vector<int32_t> colours;  // 0xRRGGBB, one cell each; empty: one white cell
};

// Makes the sprite the text picture: tag "bklg", the position and
// visibility given, the picture rebuilt (see text_sprite.cpp for the
// layout and the pixels), the old and the new area marked dirty.
void LoadTextSprite(Engine& e, const TextSpriteRequest& request);

// The rows of strsp, strsph, logsp, logsph, logsp2 and logsph2.
std::span<const CommandRow> TextSpriteCommandRows();

}  // namespace vrt
