// Painting on one core, against cairo (pixman underneath) doing the same work:
//   dabs      a 32x32 soft round brush stamped into a 512x512 canvas (cairo: a colour through an
//             A8 mask surface); target at least 1.5x cairo
//   segments  thick strokes, width 32, length 40, round caps (cairo: cairo_stroke); target at
//             least 2x cairo
//   frame     one finger scribbling on a 1280x720 painter: one stroke segment into the canvas
//             and the revealed picture composed over the screen; target at most 4 ms
// Prints the figures and one bench-result line per comparison.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/support/bench_result.h"
#include "engine/render/immediate_draw.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "gameplay/painting/paint_stroke.h"

namespace sprout {
namespace {

using engine::Color32;

constexpr int kCanvas = 512, kBrush = 32;

// Measures from the pixel's centre to the brush's centre at (16, 16), so the spot is symmetric.
// Alpha is 1 out to radius 10 and falls in a straight line to 0 at radius 16: pixel (0, 16) lies
// 15.51 away, giving 0.082, stored as 21 of 255. Both brushes are built from this function, so the
// two sides stamp the same coverage.
double brush_alpha(int x, int y) {
  const double d = std::hypot(x + 0.5 - kBrush / 2.0, y + 0.5 - kBrush / 2.0);
  return std::clamp((kBrush / 2.0 - d) / 6.0, 0.0, 1.0);  // soft over the outer 6 pixels
}

// The texels are white with the coverage in alpha, so the stroke's colour comes from the pen
// material alone.
std::shared_ptr<engine::Texture> our_brush() {
  auto t = engine::Texture::create(kBrush, kBrush);
  for (int y = 0; y < kBrush; ++y)
    for (int x = 0; x < kBrush; ++x)
      t->mutable_image().set_pixel(x, y, {255, 255, 255, static_cast<std::uint8_t>(std::lround(brush_alpha(x, y) * 255))});
  t->set_wrap_mode(engine::WrapMode::Clamp);
  return t;
}

// The caller owns the returned surface and must destroy it. Rows are addressed by cairo's stride,
// which may be wider than the 32 bytes of a row.
cairo_surface_t* cairo_brush() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, kBrush, kBrush);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < kBrush; ++y)
    for (int x = 0; x < kBrush; ++x) data[y * stride + x] = static_cast<unsigned char>(std::lround(brush_alpha(x, y) * 255));
  // Needed after writing the pixels directly, or cairo may go on using what it had cached for the
  // surface.
  cairo_surface_mark_dirty(s);
  return s;
}

// Operations per second: the best of three rounds of `n` calls of op(i).
double rate(int n, const std::function<void(int)>& op) {
  // An untimed tenth of the calls warms caches and lazy set-up before the clock starts.
  for (int i = 0; i < n / 10; ++i) op(i);
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) op(i);
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // The shortest round counts, as the one least disturbed by other work on the machine.
    best = std::min(best, spent.count());
  }
  return n / best;
}

// Positions that wander over the canvas, partly off its edges as fingers do.
float wander_x(int i) { return static_cast<float>((i * 37) % (kCanvas + 40) - 20); }
// The range is -20 to 531. Neither 37 nor 53 shares a factor with 552, so each coordinate takes
// all 552 values before it repeats. As a dab's corner, -20 leaves 12 of its 32 pixels on the
// canvas, and 512 or more leaves none.
float wander_y(int i) { return static_cast<float>((i * 53) % (kCanvas + 40) - 20); }

// Sets up ordinary "over" blending; painter_frame replaces the destination factor afterwards.
engine::Material pen_material(std::shared_ptr<engine::Texture> brush) {
  engine::Material pen("Sprout/Painter/Pen");
  pen.set_main_texture(std::move(brush));
  pen.set_color(engine::ShaderProperty::Color, {0.9f, 0.2f, 0.1f, 1.0f});
  pen.set_float(engine::ShaderProperty::FactorA, 1.0f);
  pen.set_float(engine::ShaderProperty::BlendSrc, gameplay::kBlendSrcAlpha);
  pen.set_float(engine::ShaderProperty::BlendDst, gameplay::kBlendOneMinusSrcAlpha);
  return pen;
}

// Both figures are rates, so a ratio above 1 means ours is faster. The verdict uses the unrounded
// ratio: 1.496 against a target of 1.5 prints as 1.50x and still says MISSED.
void report(const char* name, double ours, double peer, const char* unit, double target) {
  std::printf("painting/%s  sprout %10.0f %s  cairo %10.0f %s  ratio %.2fx  target >= %.1fx: %s\n", name, ours, unit,
              peer, unit, ours / peer, target, ours / peer >= target ? "met" : "MISSED");
  bench::print_result({std::string("painting ") + name + " vs cairo", bench::figure(ours, unit),
                       bench::figure(peer, unit), ours / peer, "1", "1"});
}

void dabs() {
  auto canvas = engine::RenderTexture::create(kCanvas, kCanvas);
  auto brush = our_brush();
  engine::Material pen = pen_material(brush);
  const double ours = rate(200000, [&](int i) {
    gameplay::draw_stamp(*canvas, {wander_x(i), wander_y(i), kBrush, kBrush}, *brush, pen);
  });
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvas, kCanvas);
  cairo_t* cr = cairo_create(target);
  cairo_surface_t* mask = cairo_brush();
  cairo_set_source_rgba(cr, 0.9, 0.2, 0.1, 1.0);
  // The source colour set above stays in the context, so each call pays only for the masking, at
  // the same positions as our dabs.
  const double peer = rate(200000, [&](int i) { cairo_mask_surface(cr, mask, wander_x(i), wander_y(i)); });
  cairo_surface_destroy(mask);
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  report("brush dabs 32x32 into 512x512", ours, peer, "dabs/s", 1.5);
}

void segments() {
  auto canvas = engine::RenderTexture::create(kCanvas, kCanvas);
  engine::Material pen = pen_material(our_brush());
  gameplay::SegmentPen s;
  // A plain pointer to the local material, which therefore has to outlive every draw_segment call
  // that uses this pen.
  s.material = &pen;
  s.brush = pen.texture_ptr(engine::ShaderProperty::MainTex);
  s.canvas = {0, 0, kCanvas, kCanvas};
  s.color = {0.9f, 0.2f, 0.1f, 1.0f};
  auto from = [](int i) { return glm::vec2(wander_x(i), wander_y(i)); };
  auto to = [](int i) {
    // Turns the stroke by 0.7 radians each call, so the timing covers many directions and not just
    // axis-aligned ones. Call 1 runs from (17, 33) to about (47.6, 58.8), 40 pixels long.
    const float a = static_cast<float>(i) * 0.7f;
    return glm::vec2(wander_x(i) + 40.0f * std::cos(a), wander_y(i) + 40.0f * std::sin(a));
  };
  const double ours = rate(20000, [&](int i) { gameplay::draw_segment(*canvas, from(i), to(i), s); });
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvas, kCanvas);
  cairo_t* cr = cairo_create(target);
  cairo_set_source_rgba(cr, 0.9, 0.2, 0.1, 1.0);
  cairo_set_line_width(cr, 32.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double peer = rate(20000, [&](int i) {
    glm::vec2 a = from(i), b = to(i);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    // cairo_stroke also clears the path; otherwise every call would stroke all the earlier
    // segments again.
    cairo_stroke(cr);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  report("thick segments w32 l40 round caps", ours, peer, "segments/s", 2.0);
}

void painter_frame() {
  constexpr int kW = 1280, kH = 720;
  auto canvas = engine::RenderTexture::create(kW, kH);
  auto screen = engine::RenderTexture::create(kW, kH);
  auto picture = engine::Texture::create(kW, kH, {40, 160, 90, 255});
  engine::Material pen = pen_material(our_brush());
  // With a destination factor of one, what is already on the canvas is kept in full and the new
  // stroke is added to it.
  pen.set_float(engine::ShaderProperty::BlendDst, gameplay::kBlendOne);
  engine::Material reveal("Sprout/Painter/Scribble");
  reveal.set_texture(engine::ShaderProperty::SourceTex, picture);
  reveal.set_texture(engine::ShaderProperty::RenderTex, canvas);
  gameplay::SegmentPen s;
  s.material = &pen;
  s.brush = pen.texture_ptr(engine::ShaderProperty::MainTex);
  s.canvas = {0, 0, kW, kH};
  // Each segment ends where the next call's begins, so the calls draw one continuous line. Sixty
  // steps of 0.1 radian nearly close the ellipse. The canvas is not cleared between calls or
  // rounds, so later rounds paint over the same path.
  const double fps = rate(60, [&](int i) {
    const float t = static_cast<float>(i) * 0.1f;
    gameplay::draw_segment(*canvas, {640 + 400 * std::cos(t), 360 + 250 * std::sin(t)},
                           {640 + 400 * std::cos(t + 0.1f), 360 + 250 * std::sin(t + 0.1f)}, s);
    // Only the screen starts afresh each frame; the strokes live on in the canvas.
    screen->clear({0, 0, 0, 1});
    engine::ImmediateDraw gl(*screen);
    gl.draw_texture({0, 0, kW, kH}, *canvas, &reveal);
  });
  // Turns the rate into time per frame: 250 frames per second is exactly the 4 ms limit.
  const double ms = 1e3 / fps;
  std::printf("painting/painter frame 1280x720, one finger  %.2f ms/frame  target <= 4 ms: %s\n", ms,
              ms <= 4.0 ? "met" : "MISSED");
  bench::print_result({"painting painter frame 1280x720 one finger", bench::figure(ms, "ms", 2), "-", -1, "1", "-"});
}

}  // namespace
}  // namespace sprout

// A missed target shows only in the printed lines; the exit status is 0 either way.
int main() {
  sprout::dabs();
  sprout::segments();
  sprout::painter_frame();
  return 0;
}
