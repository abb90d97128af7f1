// The input part of a save: the wait cursors (their tags, an empty one for
// the default picture, and where they stand) and the btndef picture's tag.
#include <string>

#include "core/engine.h"
#include "graphics/image_load.h"
#include "input/input.h"
#include "storage/save_items.h"
#include "storage/save_stream.h"

namespace vrt {
namespace {

constexpr size_t kMaxTag = 255;
constexpr const char* kDefaultCursorTags[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};

}  // namespace

void SerializeInput(Engine& e, SaveStream& s, SaveGroup group) {
  InputState& in = e.input;
  switch (group) {
    case SaveGroup::RightClick:
      // The right-click switch (rmode) is on; it is kept by the menus.
      s.Put(1);
      break;
    case SaveGroup::CursorTags:
      for (int n = 0; n < 2; ++n) {
        WaitCursor& c = in.cursors[n];
        std::string tag = c.tag == kDefaultCursorTags[n] ? std::string() : c.tag;
        s.Str(tag, kMaxTag);
        if (s.Reading()) c.tag = tag.empty() ? kDefaultCursorTags[n] : tag;
      }
      break;
    case SaveGroup::CursorPlaces:
      for (WaitCursor& c : in.cursors) s.Flag(c.absolute);
      for (WaitCursor& c : in.cursors) s.Int(c.dx);
      for (WaitCursor& c : in.cursors) s.Int(c.dy);
      break;
    case SaveGroup::ButtonImage:
      s.Str(e.buttons.imageName, kMaxTag);
      break;
    default:
      break;
  }
}

void RestoreInputAfterLoad(Engine& e) {
  for (int n = 0; n < 2; ++n) {
    WaitCursor& c = e.input.cursors[n];
    c.image = SpriteImage{};
    const bool standard = c.tag == kDefaultCursorTags[n];
    // A game without the default cursor files gets a small stand-in.
    e.graphics.placeholderImages = standard;
    LoadImageJpegMode(e, c.image, c.tag);
    e.graphics.placeholderImages = false;
  }
  ButtonState& b = e.buttons;
  b.image = SpriteImage{};
  if (!b.imageName.empty()) LoadImageJpegMode(e, b.image, b.imageName);
}

}  // namespace vrt
