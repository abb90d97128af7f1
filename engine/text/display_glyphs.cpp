#include "text/display_glyphs.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/products.h"
#include "platform/encoding.h"
#include "text/text_owners.h"

namespace vrt {
namespace {

// The coverage written into the text layer and its alpha: colour x a / 255
// and a at every pixel of the box (a space writes zeros).
void WriteLayer(Engine& e, int x, int y, const GlyphCoverage& cov, int32_t colour) {
  TextState& t = e.text;
  Surface& layer = t.layer;
  if (!layer.loaded) return;
  const int w = layer.Width(), h = layer.Height();
  const auto& rb = kProducts[(colour >> 16) & 0xFF];
  const auto& gb = kProducts[(colour >> 8) & 0xFF];
  const auto& bb = kProducts[colour & 0xFF];
  for (int py = 0; py < cov.height; ++py) {
    const int sy = y + py;
    if (sy < 0 || sy >= h) continue;
    uint8_t* row = layer.Row(sy);
    uint8_t* alpha = t.alpha.data() + static_cast<size_t>(sy) * w;
    for (int px = 0; px < cov.width; ++px) {
      const int sx = x + px;
      if (sx < 0 || sx >= w) continue;
      const uint8_t a = cov.At(px, py);
      row[3 * sx] = bb[a];
      row[3 * sx + 1] = gb[a];
      row[3 * sx + 2] = rb[a];
      alpha[sx] = a;
    }
  }
}

GlyphShadow ShadowOf(const Engine& e) {
  GlyphShadow s;
  if (e.text.window.shadow == 0) return s;
  if (e.graphics.shadeSet) {
    s.form = ShadowForm::Offset;
    s.dx = e.graphics.shadeX;
    s.dy = e.graphics.shadeY;
  } else {
    s.form = ShadowForm::RightNeighbour;
  }
  return s;
}

PixelRect Blend(Engine& e, const GlyphCoverage& cov, int x, int y, int32_t colour,
                GlyphShadow shadow) {
  BlendGlyph(e.graphics.composition.surface, x, y, cov, colour, shadow);
  WriteLayer(e, x, y, cov, colour);
  PixelRect r{x, y, x + cov.width - 1, y + cov.height - 1};
  if (shadow.form == ShadowForm::RightNeighbour) r.x2 += 1;
  if (shadow.form == ShadowForm::Offset) {
    r.x1 = std::min(r.x1, r.x1 + shadow.dx);
    r.y1 = std::min(r.y1, r.y1 + shadow.dy);
    r.x2 = std::max(r.x2, r.x2 + shadow.dx);
    r.y2 = std::max(r.y2, r.y2 + shadow.dy);
  }
  return r;
}

}  // namespace

PixelRect RenderDisplayGlyph(Engine& e, std::string_view cell, int x, int y, int32_t colour) {
  const TextWindow& w = e.text.window;
  TextOwners& o = TextOwnersOf(e);
  const GlyphStyle style{e.text.currentFace, w.fontWidth, w.fontHeight, w.bold != 0};
  SmoothGlyph(e.fonts, style, cell, o.scratch, o.coverage);
  return Blend(e, o.coverage, x, y, colour, ShadowOf(e));
}

PixelRect RenderDisplayRuby(Engine& e, std::string_view ruby, int x, int y, int32_t colour,
                            int available) {
  const TextState& t = e.text;
  TextOwners& o = TextOwnersOf(e);
  const int rw = t.rubyWidth == -1 ? t.window.fontWidth / 2 : t.rubyWidth;
  const int rh = t.rubyHeight == -1 ? t.window.fontHeight / 2 : t.rubyHeight;
  const GlyphStyle style{t.rubyFace.empty() ? t.currentFace : t.rubyFace, rw, rh, true};
  int count = 0;
  for (size_t i = 0; i < ruby.size(); i += IsSjisLead(static_cast<unsigned char>(ruby[i])) ? 2 : 1)
    ++count;
  PixelRect touched{x, y, x, y};
  if (count == 0) return touched;
  const int share = 2 * available / (static_cast<int>(ruby.size()) + 1);
  int at = x;
  const int top = y - rh;
  for (size_t i = 0; i < ruby.size();) {
    const size_t n = IsSjisLead(static_cast<unsigned char>(ruby[i])) ? 2 : 1;
    SmoothGlyph(e.fonts, style, ruby.substr(i, n), o.scratch, o.coverage);
    const int cx = share > rw ? at + (share - rw) / 2 : at;
    const PixelRect r = Blend(e, o.coverage, cx, top, colour, GlyphShadow{});
    touched = {std::min(touched.x1, r.x1), std::min(touched.y1, r.y1), std::max(touched.x2, r.x2),
               std::max(touched.y2, r.y2)};
    at += share;
    i += n;
  }
  return touched;
}

}  // namespace vrt
