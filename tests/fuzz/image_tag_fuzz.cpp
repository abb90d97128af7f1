// Fuzz target: the input is an image tag as a script hands it to an image
// command, after one byte that chooses the settings text images read (the
// shadow, the shade distance, bold, the default glyph type, spfont). The tag
// is read and every part of the build that needs no file runs: the record's
// settings, the rectangle form, the text image, the mask composition and the
// filters on a picture made here. Every tag must end in a built record or in
// the error box (ScriptError); any other exception, a crash or a sanitizer
// report is a fault.
//
// Built with -fsanitize=fuzzer as vrt_image_tag_fuzz, and linked with
// replay_main.cpp as vrt_image_tag_fuzz_replay, which runs a corpus through it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/engine.h"
#include "core/errors.h"
#include "core/script_place.h"
#include "graphics/image_tag.h"
#include "graphics/text_image.h"
#include "platform/platform.h"

namespace {

// Sizes above these would only make the run slow (a glyph of 1,000 pixels
// costs milliseconds, a picture of 100 megabytes more); the code that builds
// them is the same as for small ones.
constexpr int kMaxGlyphPixels = 48;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 18;

struct Fixture {
  std::unique_ptr<vrt::Platform> platform = vrt::MakeHeadlessPlatform(vrt::PlatformOptions{});
  vrt::Engine engine{*platform};
  Fixture() {
    // An error box names the script position: give it a script.
    vrt::ScriptProgram& p = engine.script.program;
    p.scriptText = std::string("\n") + std::string(64, '\0');
    p.scriptLength = 1;
    vrt::BuildLineIndex(p);
  }
};

void Configure(vrt::Engine& e, uint8_t bits) {
  e.text.window.shadow = bits & 1;
  e.graphics.shadeSet = (bits & 2) != 0;
  e.graphics.shadeX = (bits & 4) ? -2 : 3;
  e.graphics.shadeY = (bits & 4) ? 1 : -1;
  e.text.window.bold = (bits >> 3) & 1;
  e.text.mojiType = (bits >> 4) & 3;
  e.graphics.stringFont = vrt::StringImageFont{};
  if (bits & 0x40) e.graphics.stringFont = {true, "IPAMincho", 14, 16, 15, 18, 1, 1};
  e.script.vars.strVars[1] = "\x82\xa0 a\tb\x82";
}

bool SmallText(const vrt::Engine& e, const vrt::TagTextImage& t) {
  const int w = t.sized ? t.width : e.text.window.fontWidth, h = t.sized ? t.height : e.text.window.fontHeight;
  return std::abs(w) <= kMaxGlyphPixels && std::abs(h) <= kMaxGlyphPixels &&
         std::abs(t.pitch) <= 4 * kMaxGlyphPixels;
}

// A picture for the filters and the mask: 24-bit unless the tag's first
// byte asks for a palette one.
void GivePicture(vrt::SpriteImage& record, int bits) {
  if (record.Loaded()) return;
  vrt::CreateSurface(record.surface, 16, 4, bits);
  for (size_t i = 0; i < record.surface.pixels.size(); ++i)
    record.surface.pixels[i] = static_cast<uint8_t>(i * 37);
}

void Build(vrt::Engine& e, std::string_view tag, uint8_t bits) {
  vrt::SpriteImage record;
  vrt::ImageTag parsed;
  if (!vrt::StartImageBuild(e, record, tag, parsed)) return;
  switch (parsed.form) {
    case vrt::TagForm::Rectangle:
      if (int64_t{parsed.rectangle.width} * parsed.rectangle.height <= kMaxPicturePixels)
        vrt::BuildRectangle(record, parsed.rectangle);
      break;
    case vrt::TagForm::Text:
      if (SmallText(e, parsed.textImage)) vrt::BuildTextImage(e, record, parsed.textImage);
      break;
    case vrt::TagForm::File:
      GivePicture(record, 24);
      if (parsed.mode.mask) {
        vrt::SpriteImage mask;
        GivePicture(mask, (bits & 0x80) ? 8 : 24);
        vrt::ComposeMask(e, record, mask);
      }
      break;
    case vrt::TagForm::Layer:
      break;
  }
  GivePicture(record, (bits & 0x80) ? 8 : 24);
  vrt::ApplyFilters(e, record, parsed.filters);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Fixture fixture;
  Configure(fixture.engine, data[0]);
  try {
    Build(fixture.engine, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
          data[0]);
  } catch (const vrt::ScriptError&) {
  }
  return 0;
}
