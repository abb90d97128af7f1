// The graphics part of a save: what the scene shows, by the names and tags
// it was built from, and the scene settings. After a load the pictures are
// built again from those names.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "graphics/image_load.h"
#include "graphics/scene.h"
#include "storage/save_items.h"
#include "storage/save_stream.h"

namespace vrt {
namespace {

// Names and tags are kept to the 255 bytes their owners take.
constexpr size_t kMaxTag = 255;

// A sprite's picture, its cell and its transparency value. Reading leaves
// the picture empty, with the cell and value for the rebuild to apply.
void SerializePicture(SaveStream& s, SpriteImage& image, int32_t& cell, int32_t& alpha) {
  cell = image.cell;
  alpha = image.alpha;
  s.Int(cell);
  s.Int(alpha);
  if (s.Reading()) {
    image = SpriteImage{};
    image.cell = cell;
    image.alpha = alpha;
  }
}

void SerializeScene(Engine& e, SaveStream& s) {
  GraphicsState& g = e.graphics;
  s.Str(g.backgroundName, kMaxTag);
  for (StandingImage& st : g.standing) s.Str(st.tag, kMaxTag);
  for (StandingImage& st : g.standing) s.Int(st.x);
  for (StandingImage& st : g.standing) s.Int(st.y);
  int32_t cells[3], alphas[3];
  for (int i = 0; i < 3; ++i) {
    cells[i] = g.standing[i].image.cell;
    s.Int(cells[i]);
  }
  for (int i = 0; i < 3; ++i) {
    alphas[i] = g.standing[i].image.alpha;
    s.Int(alphas[i]);
  }
  if (s.Reading()) {
    for (int i = 0; i < 3; ++i) {
      g.standing[i].image = SpriteImage{};
      g.standing[i].image.cell = cells[i];
      g.standing[i].image.alpha = alphas[i];
    }
  }
  for (Sprite& sp : g.sprites) {
    // A sprite that shows the text log is not saved.
    std::string tag = sp.tag == "bklg" ? std::string() : sp.tag;
    s.Str(tag, kMaxTag);
    if (s.Reading()) sp.tag = tag;
    s.Int(sp.x);
    s.Int(sp.y);
    s.Int(sp.visible);
    int32_t cell = 0, alpha = 0;
    SerializePicture(s, sp.image, cell, alpha);
  }
}

void SerializeRotating(Engine& e, SaveStream& s) {
  for (RotatingSprite& r : e.graphics.rotating) {
    s.Str(r.tag, kMaxTag);
    s.Int(r.cx);
    s.Int(r.cy);
    s.Int(r.xScale);
    s.Int(r.yScale);
    s.Int(r.rotation);
    s.Int(r.visible);
    int32_t alpha = r.image.alpha;
    s.Int(alpha);
    s.Int(r.op);
    if (s.Reading()) {
      r.image = SpriteImage{};
      r.image.alpha = alpha;
    }
  }
}

// Builds the saved pictures again from their tags, each distinct tag once
// (sprites often share a picture), and puts back the cell and transparency
// value each had.
class Rebuilder {
 public:
  explicit Rebuilder(Engine& e) : e_(e) {}

  void Rebuild(SpriteImage& image, const std::string& tag) {
    const int32_t cell = image.cell, alpha = image.alpha;
    image = SpriteImage{};
    if (tag.empty()) return;
    auto it = built_.find(tag);
    if (it == built_.end()) {
      SpriteImage fresh;
      LoadImageJpegMode(e_, fresh, tag);
      it = built_.emplace(tag, std::move(fresh)).first;
    }
    image = it->second;
    image.cell = std::clamp(cell, 0, std::max(image.cellCount - 1, 0));
    image.alpha = alpha;
  }

 private:
  Engine& e_;
  std::unordered_map<std::string, SpriteImage> built_;
};

}  // namespace

void SerializeGraphics(Engine& e, SaveStream& s, SaveGroup group) {
  GraphicsState& g = e.graphics;
  SceneSettings& sc = g.scene;
  switch (group) {
    case SaveGroup::WindowEffect:
      s.Int(g.effects.window.type);
      s.Int(g.effects.window.duration);
      s.Str(g.effects.window.image, kMaxTag);
      break;
    case SaveGroup::Scene:
      SerializeScene(e, s);
      break;
    case SaveGroup::Filters: {
      bool mono = sc.monochrome;
      s.Flag(mono);
      sc.monochrome = mono;
      s.Int(sc.monoB);
      s.Int(sc.monoG);
      s.Int(sc.monoR);
      s.Int(sc.negative);
      break;
    }
    case SaveGroup::AllHidden:
      s.Flag(sc.allSpritesHidden);
      break;
    case SaveGroup::EffectSpeed:
      s.Int(g.effects.speed);
      break;
    case SaveGroup::RotatingSprites:
      SerializeRotating(e, s);
      break;
    case SaveGroup::HiddenAgain:
      s.Flag(sc.allSpritesHidden);
      s.Flag(sc.allRotatingHidden);
      break;
    case SaveGroup::EffectSkip: {
      bool fixed = !g.effects.skip;
      s.Flag(fixed);
      g.effects.skip = !fixed;
      break;
    }
    case SaveGroup::StandingPlaces:
      for (int32_t& x : sc.humanX) s.Int(x);
      s.Int(sc.humanBaseline);
      break;
    default:
      break;
  }
}

void RestoreGraphicsAfterLoad(Engine& e, const Surface* savedScreen) {
  GraphicsState& g = e.graphics;
  const std::string name = g.backgroundName;
  if (name == "*bgcpy") {
    g.background = SpriteImage{};
    if (savedScreen != nullptr && savedScreen->loaded) {
      g.background.surface = *savedScreen;
    } else {
      CreateSurface(g.background.surface, e.host.screenWidth, e.host.screenHeight, 24);
      FillBlack(g.background.surface);
    }
  } else {
    SetBackgroundByName(e, name);
  }
  g.backgroundName = name;
  Rebuilder pictures(e);
  for (StandingImage& st : g.standing) pictures.Rebuild(st.image, st.tag);
  for (Sprite& sp : g.sprites) pictures.Rebuild(sp.image, sp.tag);
  for (RotatingSprite& r : g.rotating) pictures.Rebuild(r.image, r.tag);
  MarkScreenDirty(e);
}

}  // namespace vrt
