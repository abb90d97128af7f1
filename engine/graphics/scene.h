// The scene: the sprite records, the standing images and the background,
// and the one pending dirty rectangle. (What the host calls for them is in
// graphics/graphics.h.)
#pragma once

#include <cstdint>

namespace vrt {

struct Engine;
struct Surface;
struct SpriteImage;
class CommandTable;

// Every byte of the picture 0.
void FillBlack(Surface& s);

// Widens the dirty rectangle to hold (x1, y1)-(x2, y2) (inclusive): an
// empty rectangle is replaced, another becomes the union; the result is
// then limited to the screen.
void MarkDirty(Engine& e, int x1, int y1, int x2, int y2);
void MarkScreenDirty(Engine& e);
// A sprite's box (one pixel wider and taller than its cell), or the whole
// screen for a layer sprite ("*n").
void MarkSpriteDirty(Engine& e, int n);
// A rotating sprite's box: the circle its scaled cell can turn in.
void MarkSprite2Dirty(Engine& e, int n);

// A loaded sprite's visible flag, with its box marked before and after; an
// unloaded or out-of-range sprite is left alone.
void SetSpriteVisible(Engine& e, int n, int visible);

// One step of the cell animations: every visible sprite with a tag and
// every standing image (loaded or not, a tag is enough) whose current cell
// is due moves on by its animation mode and is marked dirty. True when
// anything changed; the caller then shows the dirty rectangle.
bool AnimateSprites(Engine& e);
// Moves a record to its next cell when its cell has been shown long
// enough, by the record's animation mode; true when it is to be redrawn.
bool AdvanceCell(SpriteImage& image, uint32_t now);

// The sprite commands.
void AddSpriteCommands(CommandTable& table);

}  // namespace vrt
