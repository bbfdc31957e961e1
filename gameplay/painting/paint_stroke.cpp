// Segments are drawn as the painters have always drawn them: a vector segment is a triangle
// strip of two round caps (the strip also joins them) and a band quad; a stamp segment places
// the brush texture at even steps from the first point, leaving the last point to the next
// segment.
#include "gameplay/painting/paint_stroke.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/blit.h"
#include "engine/render/immediate_draw.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"

namespace sprout::gameplay {

using engine::Color;
using engine::Material;
using engine::Rect;
using engine::ShaderProperty;

// Turns pointer positions into canvas pixels, keeps the state of a running stroke and draws its
// segments. A painter calls StrokeState::advance for the segment's first point, fills a SegmentPen
// and hands both ends to draw_segment, which chooses between geometry and stamps. Blend settings
// and clear colours for the modes are worked out here too, so both painters treat a mode alike.
glm::vec2 uv_to_canvas(glm::vec2 uv, int width, int height) {
  return {uv.x * static_cast<float>(width), static_cast<float>(height) - uv.y * static_cast<float>(height)};
}

// For a picture 200 pixels wide, local x = 0 gives u = (0 + 100) / 200 = 0.5, and x = -1 gives 0.
// Sizes must not be zero.
glm::vec2 sprite_local_to_uv(glm::vec2 local, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return {(100.0f * local.x + w / 2.0f) / w, (100.0f * local.y + h / 2.0f) / h};
}

bool uv_inside(glm::vec2 uv) { return uv.x >= 0.0f && uv.x < 1.0f && uv.y >= 0.0f && uv.y < 1.0f; }

// Rectangles that merely touch along an edge do not count as overlapping.
bool rects_overlap(const Rect& a, const Rect& b) {
  return a.x_max() > b.x && a.x < b.x_max() && a.y < b.y_max() && a.y_max() > b.y;
}

void apply_pen_state(Material& pen, bool eraser, PenRow row) {
  pen.set_float(ShaderProperty::Cutoff, 0.0f);
  if (eraser) {
    pen.set_float(ShaderProperty::BlendSrc, kBlendZero);
    // With a source factor of zero the pen adds no colour and the canvas keeps 1 - alpha of
    // itself: a pen alpha of 0.25 leaves 75 percent.
    pen.set_float(ShaderProperty::BlendDst, kBlendOneMinusSrcAlpha);
    if (row == PenRow::Line) pen.set_float(ShaderProperty::FactorA, 0.0f);
    return;
  }
  pen.set_float(ShaderProperty::BlendSrc, kBlendSrcAlpha);
  switch (row) {
    case PenRow::Line:
      pen.set_float(ShaderProperty::BlendDst, kBlendOneMinusSrcAlpha);
      pen.set_float(ShaderProperty::FactorA, 1.0f);
      break;
    case PenRow::Plain:
      pen.set_float(ShaderProperty::BlendDst, kBlendSrcAlpha);
      break;
    case PenRow::Scribble:
      // The canvas keeps its full value and the pen is added to it, so overlapping strokes build
      // up.
      pen.set_float(ShaderProperty::BlendDst, kBlendOne);
      break;
  }
}

PenRow pen_row_for(bool line_mode, bool plain_mode) {
  if (line_mode) return PenRow::Line;
  return plain_mode ? PenRow::Plain : PenRow::Scribble;
}

Color reset_color(Color canvas, bool eraser, bool line_mode) {
  if (eraser) return {canvas.r, canvas.g, canvas.b, 1.0f};
  if (line_mode) return Color::clear();
  return {canvas.r, canvas.g, canvas.b, 0.0f};
}

void show_scribble_complete(engine::RenderTexture& canvas, Color canvas_color, bool eraser,
                            const engine::Texture* source) {
  if (eraser) {
    canvas.clear({canvas_color.r, canvas_color.g, canvas_color.b, 0.0f});
  } else if (source) {
    engine::blit(source, canvas);
  }
}

glm::vec2 StrokeState::advance(glm::vec2 p) {
  if (!drawing) {
    drawing = true;
    // On the first call both ends are the same point, a zero length that draw_segment skips, so a
    // stroke shows from its second point on.
    prev = p;
  }
  const glm::vec2 from = prev;
  prev = p;
  return from;
}

void ColorCycle::step(Color& pen, const std::vector<Color>& palette, float dt, float rate) {
  if (palette.size() < 2) return;
  // The palette is passed in anew for each step and may have shrunk, so an index out of range
  // starts over.
  if (index < 0 || index >= static_cast<int>(palette.size())) index = 0;
  // The clamp stops a long frame from overshooting the goal. With dt 0.1 and rate 2 the pen moves
  // 20 percent of the remaining way.
  const float t = std::clamp(dt * rate, 0.0f, 1.0f);
  const Color goal = palette[static_cast<std::size_t>(index)];
  pen = pen + (goal - pen) * t;
  time += dt * rate;
  // The goal changes after about 1 / rate seconds of drawing, so rate 2 gives half a second.
  if (time > 1.0f) {
    time = 0.0f;
    index = (index + 1) % static_cast<int>(palette.size());
  }
}

namespace {

void vector_segment(engine::ImmediateDraw& gl, glm::vec2 a, glm::vec2 b, float w, const SegmentPen& pen) {
  constexpr float kStep = 0.2f;
  gl.set_pass(*pen.material);
  gl.begin(engine::PrimitiveMode::TriangleStrip);
  gl.color(pen.color);
  gl.tex_coord(0.5f, 0.5f);
  for (float t = -kStep; t < 6.28318f; t += kStep) {
    const glm::vec2 d0(std::sin(t), std::cos(t)), d1(std::sin(t + kStep), std::cos(t + kStep));
    // Both caps are built in one strip by alternating the centres, with w as their radius.
    for (glm::vec2 c : {a, b}) {
      gl.vertex(c.x, c.y);
      gl.vertex(c.x + w * d0.x, c.y + w * d0.y);
      gl.vertex(c.x + w * d1.x, c.y + w * d1.y);
    }
  }
  gl.end();
  // Needs a and b to differ, which draw_segment has checked. For a = (0, 0), b = (10, 0) and w =
  // 3, n is (0, 3) and the band is 6 high.
  const glm::vec2 d = glm::normalize(b - a);
  const glm::vec2 n = w * glm::vec2(-d.y, d.x);
  gl.begin(engine::PrimitiveMode::Quads);
  for (glm::vec2 p : {a + n, a - n, b - n, b + n}) gl.vertex(p.x, p.y);
  gl.end();
}

}  // namespace

int draw_segment(engine::RenderTexture& target, glm::vec2 from, glm::vec2 to, const SegmentPen& pen) {
  if (pen.material == nullptr) return 0;
  const float distance = glm::length(to - from);
  // Written as a negation so that NaN is refused along with zero.
  if (!(distance > 0.0f) || !std::isfinite(distance)) return 0;
  if (pen.vector) {
    const float w = pen.brush ? pen.brush_scale * static_cast<float>(pen.brush->width()) * 0.5f : pen.brush_scale;
    if (!(w > 0.0f)) return 0;
    if (!pen.draw_outside && !rects_overlap({to.x - w, to.y - w, w, w}, pen.canvas)) return 0;
    engine::ImmediateDraw gl(target);
    vector_segment(gl, from, to, w, pen);
    return 1;
  }
  if (pen.brush == nullptr) return 0;
  const float sw = pen.brush_scale * static_cast<float>(pen.brush->width());
  const float sh = pen.brush_scale * static_cast<float>(pen.brush->height());
  if (!(sw > 0.0f) || !(sh > 0.0f)) return 0;
  float spacing = std::max(std::min(sw, sh) * pen.lerp_damp, kMinStampSpacing);
  // Widens the steps on long segments so the stamps still span them: 8192 pixels over 2048 stamps
  // gives at least 4 pixels each.
  spacing = std::max(spacing, distance / static_cast<float>(kMaxStampsPerSegment));
  engine::ImmediateDraw gl(target);
  int drawn = 0;
  for (int i = 0; i < kMaxStampsPerSegment; ++i) {
    const float s = static_cast<float>(i) * spacing;
    // The first stamp is exempt, so a segment shorter than the spacing still gets one at its
    // start.
    if (i > 0 && s >= distance) break;
    const glm::vec2 c = from + (s / distance) * (to - from);
    const Rect r{c.x - sw / 2.0f, c.y - sh / 2.0f, sw, sh};
    // Goes on instead of stopping, since a later stamp may enter the canvas.
    if (!pen.draw_outside && !rects_overlap(r, pen.canvas)) continue;
    gl.draw_texture(r, *pen.brush, pen.material);
    ++drawn;
  }
  return drawn;
}

bool draw_stamp(engine::RenderTexture& target, const Rect& rect, const engine::Texture& texture,
                const Material& material) {
  engine::ImmediateDraw gl(target);
  return gl.draw_texture(rect, texture, &material);
}

}  // namespace sprout::gameplay
