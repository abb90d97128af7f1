// The image tag: the text every image command names its picture by.
//
//   [<filters>] [:letter [argument] [/cells[,timing,animation mode]] ;] file
//   [<filters>] :s [/W,H,P[,T];] #rrggbb... text
//   ... >width,height,#rrggbb...      (a filled rectangle)
//   *n                                (a layer plug-in's sprite)
//
// This file reads a tag into a plain description and does every part of
// building an image record that is not a file: the record's settings from
// the tag, the rectangle form, the filters and the composition of an image
// with its mask file. Text images are in text_image.h.
//
// The builder that uses them runs, in this order: StartImageBuild (reuse,
// reset, layer form, settings); then by the form: BuildRectangle,
// BuildTextImage, or the file part (the file log, the file, and for the
// letter m the mask built as an image of its own and ComposeMask); the load
// check; ApplyFilters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/surface.h"

namespace vrt {

struct Engine;

// The colour-filter prefix "<b n rgb R,G,B>".
struct TagFilters {
  std::optional<int32_t> brightness;
  bool colour = false;
  int32_t red = 0, green = 0, blue = 0;
};

// The mode section ":letter ... ;".
struct TagMode {
  bool given = false;                    // the tag has a mode section (the animation clock starts)
  char letter = 0;                       // the letter as written
  int32_t transMode = -1;                // -1: the default transparency mode
  int32_t keyR = 0, keyG = 0, keyB = 0;  // letter '#'
  bool keyNumberGiven = false;           // letter '!'
  int32_t keyNumber = 0;
  bool mask = false;  // letter 'm'
  std::string maskName;
  bool cellsGiven = false;  // "/" n
  int32_t cellCount = 1;
  int32_t cellDuration = 0;  // ms, kNoAnimation or kDurationList
  std::vector<int32_t> cellDurations;
  int32_t animMode = 0;
};

// ">" width "," height "," one to 32 colours.
struct TagRectangle {
  int32_t width = 0, height = 0;
  std::vector<int32_t> colours;  // 0xRRGGBB
};

// ":s" [ "/" W "," H "," P [ "," T ] ";" ] colours, text.
struct TagTextImage {
  bool sized = false;
  int32_t width = 0, height = 0, pitch = 0;
  bool typeGiven = false;
  int32_t type = 0;
  std::vector<int32_t> colours;  // 1 to 11, 0xRRGGBB
  bool fromVariable = false;     // "$" n: the content of string variable n
  int32_t variable = 0;
  std::string text;  // Shift-JIS, when not from a variable
};

enum class TagForm : uint8_t { File, Layer, Rectangle, Text };

struct ImageTag {
  TagForm form = TagForm::File;
  TagFilters filters;
  TagMode mode;
  std::string filePart;  // the text after the mode section (the file name, or the rectangle)
  TagRectangle rectangle;
  TagTextImage textImage;
};

// Reads a tag (Shift-JIS; it ends at the first NUL byte). Reports every
// malformed tag through the error box.
ImageTag ParseImageTag(Engine& e, std::string_view tag);

// The steps before the file part. When the record already holds exactly
// this tag only its current cell is rewound and false is returned. Otherwise
// the tag is read, the record reset and named after the tag, its mode set to
// the default transparency mode, then to the tag's settings (mode, key,
// cells, timing, animation clock); the layer form becomes a 1 x 1 picture in
// mode 0. `out` receives the description; true is returned.
bool StartImageBuild(Engine& e, SpriteImage& record, std::string_view tag, ImageTag& out);

// The rectangle form: a new 24-bit picture of width x height, the record's
// name cleared, strips of width / colours pixels filled from the left with
// each colour in turn (columns left over stay black). The record stays
// empty when the size is not positive or too large.
void BuildRectangle(SpriteImage& record, const TagRectangle& rectangle);

// The mask file of the letter m: the picture and its mask side by side in a
// picture twice as wide, which the record becomes, in mode 1 (alpha).
// Reports a record of more than one cell. A record or mask without a
// picture leaves the record as it is.
void ComposeMask(Engine& e, SpriteImage& record, const SpriteImage& mask);

// The brightness filter, then the colour filter, over the first cell's
// visible part (each row, x from 0 to the visible cell width - 1): each
// channel c becomes min(255, c x n / 255) for the brightness n, and min(255,
// c x F / 255) with the filter's own value F for each channel. Reports a
// picture that is not full colour.
void ApplyFilters(Engine& e, SpriteImage& record, const TagFilters& filters);

}  // namespace vrt
