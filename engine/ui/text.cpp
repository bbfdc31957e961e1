// UI text: cached layout, hit tests and glyph quads rastered at the drawn size.
#include "engine/ui/text.h"

#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace sprout::engine {

// Keeps one cached layout of the text and answers glyph lookups, hit tests and drawing from it.
// Setters only store values; the next layout() call compares them with the key of the cached
// result and lays out again if something differs. The preferred sizes bypass that cache, since
// they measure with altered settings. Drawing takes positions from the layout but rasters each
// glyph at its size on screen.
std::shared_ptr<Font> Text::font() const { return font_ ? font_ : Font::default_font(); }

// Settings are compared one by one, so a field added to TextSettings must be added here too, or
// changing it would leave the old layout in use.
bool Text::key_matches(const Font* font, const Rect& rect) const {
  const TextSettings& a = key_.settings;
  const TextSettings& b = settings_;
  return have_layout_ && key_.font == font && key_.rect == rect && key_.text == text_ && a.font_size == b.font_size &&
         a.font_style == b.font_style && a.line_spacing == b.line_spacing && a.alignment == b.alignment &&
         a.horizontal_overflow == b.horizontal_overflow && a.vertical_overflow == b.vertical_overflow &&
         a.rich_text == b.rich_text;
}

const TextLayout& Text::layout() {
  std::shared_ptr<Font> f = font();
  RectTransform* rt = rect_transform();
  Rect rect = rt ? rt->rect() : Rect{};
  if (key_matches(f.get(), rect)) return layout_;
  layout_ = f ? layout_text(*f, text_, settings_, rect) : TextLayout{};
  key_ = Key{text_, f.get(), settings_, rect};
  have_layout_ = true;
  return layout_;
}

// The pointer leads into the cached layout and is good only until a later layout() call recomputes
// it.
const GlyphBox* Text::glyph_at_index(int index) {
  for (const auto& g : layout().glyphs) {
    if (g.index == index) return &g;
  }
  return nullptr;
}

int Text::character_index_at(glm::vec2 p) {
  for (const auto& g : layout().glyphs) {
    // The far edges are excluded, so a point shared by two touching cells belongs to one: with
    // cells 0..10 and 10..20, x = 10 hits the second.
    if (p.x >= g.box.x && p.x < g.box.x_max() && p.y >= g.box.y && p.y < g.box.y_max()) return g.index;
  }
  return -1;
}

int Text::character_index_at_screen(glm::vec2 screen) {
  RectTransform* rt = rect_transform();
  if (!rt) return -1;
  Canvas* c = canvas();
  glm::vec2 local;
  if (!RectTransformUtility::screen_point_to_local_point_in_rectangle(*rt, screen, c ? c->event_camera() : nullptr, &local))
    return -1;
  return character_index_at(local);
}

float Text::preferred_width() {
  std::shared_ptr<Font> f = font();
  if (!f) return 0;
  TextSettings s = settings_;
  s.horizontal_overflow = HorizontalWrapMode::Overflow;
  s.vertical_overflow = VerticalWrapMode::Overflow;
  return layout_text(*f, text_, s, Rect{}).width;
}

float Text::preferred_height() {
  std::shared_ptr<Font> f = font();
  RectTransform* rt = rect_transform();
  if (!f) return 0;
  TextSettings s = settings_;
  s.vertical_overflow = VerticalWrapMode::Overflow;
  Rect r = rt ? rt->rect() : Rect{};
  // The width stays, so lines wrap as they do on screen.
  r.height = 0;
  return layout_text(*f, text_, s, r).height;
}

void Text::populate(std::vector<UIQuad>& out, float pixels_per_unit) {
  std::shared_ptr<Font> f = font();
  if (!f) return;
  const TextLayout& l = layout();
  // Raster at the size the text is drawn, so scaled canvases stay sharp.
  float ppu = pixels_per_unit > 0.01f ? pixels_per_unit : 1.0f;
  if (std::fabs(ppu - 1.0f) < 0.01f) ppu = 1.0f;
  Color base = color();
  for (const auto& g : l.glyphs) {
    if (g.is_quad || g.code == ' ' || g.code == '\t') continue;
    int raster_size = std::max(1, static_cast<int>(std::lround(static_cast<float>(g.pixel_size) * ppu)));
    const GlyphInfo& info = f->glyph(g.code, raster_size, g.bold, g.italic);
    if (!info.texture) continue;
    UIQuad q;
    // Bitmap pixels are divided by ppu to return to layout units: at ppu 2 a size of 14 is
    // rastered at 28, and a bitmap 20 pixels wide covers 10 units.
    q.rect = Rect{g.box.x + static_cast<float>(info.bearing_x) / ppu,
                  g.baseline + static_cast<float>(info.bearing_y - info.height) / ppu,
                  static_cast<float>(info.width) / ppu, static_cast<float>(info.height) / ppu};
    // A markup colour replaces the base colour but its alpha is multiplied by the base alpha, so
    // fading the element fades coloured runs as well.
    q.color = g.has_color ? Color(g.color.r, g.color.g, g.color.b, g.color.a * base.a) : base;
    q.texture = info.texture;
    out.push_back(std::move(q));
  }
}

}  // namespace sprout::engine
