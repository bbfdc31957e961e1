// The stroke machinery both painters share: canvas coordinates, the pen's blend settings, the
// colour cycling of the palette mode, and the drawing of one stroke segment or one stamp into
// a render texture.
//
// Canvas pixel space: origin top-left, y down, one unit per pixel. A UV (u, v) with v up lands
// on (u * width, height - v * height). Sprite-local units are 100 pixels per world unit with
// the picture centred on the object.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/color.h"
#include "engine/render/rect.h"

namespace sprout::engine {
class Material;
class RenderTexture;
class Texture;
}  // namespace sprout::engine

namespace sprout::gameplay {

// The blend-factor numbers the pen and canvas materials hold in "_BlendSrc" / "_BlendDst".
inline constexpr float kBlendZero = 0.0f;
inline constexpr float kBlendOne = 1.0f;
inline constexpr float kBlendSrcAlpha = 5.0f;
inline constexpr float kBlendOneMinusSrcAlpha = 10.0f;

glm::vec2 uv_to_canvas(glm::vec2 uv, int width, int height);
// A point in sprite-local units (the picture centred, 100 pixels per unit) to its UV.
glm::vec2 sprite_local_to_uv(glm::vec2 local, int width, int height);
// Inside the unit UV square: 0 <= u < 1 and 0 <= v < 1.
bool uv_inside(glm::vec2 uv);
// Strict overlap of two rectangles.
bool rects_overlap(const engine::Rect& a, const engine::Rect& b);

// Which row of the pen table a painter mode takes.
enum class PenRow { Scribble, Line, Plain };

// The row a mode takes: line modes, the plain mode, or the scribble modes.
PenRow pen_row_for(bool line_mode, bool plain_mode);

// Sets the pen material up for the eraser or the pen in a mode: "_Cutoff" 0, then the blend
// factors (and "_FactorA" for line modes).
void apply_pen_state(engine::Material& pen, bool eraser, PenRow row);

// The palette mode's colour: moves the pen colour towards palette[index] and advances the
// index as drawing time passes. A palette of fewer than two colours leaves the pen colour.
struct ColorCycle {
  int index = 1;
  float time = 0.0f;
  void step(engine::Color& pen, const std::vector<engine::Color>& palette, float dt, float rate);
};

// The colour ResetCanvas clears to: the canvas colour, opaque for the eraser (everything
// painted, to be rubbed away), transparent otherwise, and transparent black in line modes.
engine::Color reset_color(engine::Color canvas, bool eraser, bool line_mode);

// ShowScribbleComplete on a canvas: the eraser clears it to the canvas colour, transparent;
// the pen copies the source picture in (when there is one).
void show_scribble_complete(engine::RenderTexture& canvas, engine::Color canvas_color, bool eraser,
                            const engine::Texture* source);

// How one stroke segment is drawn.
struct SegmentPen {
  const engine::Material* material = nullptr;  // the pen material (required)
  const engine::Texture* brush = nullptr;      // the pen texture; null: a brush of scale pixels
  float brush_scale = 1.0f;
  float lerp_damp = 0.02f;  // stamp spacing as a fraction of the brush's smaller side
  engine::Color color = engine::Color::white();
  bool vector = true;        // geometry (caps and band) instead of stamps
  bool draw_outside = false; // skip the culling against the canvas rectangle
  engine::Rect canvas;       // (0, 0, canvas width, canvas height)
};

// Stamps never come closer than this many pixels, and one segment draws at most this many,
// so a zero spacing or a long jump with a tiny brush cannot stall a frame.
inline constexpr float kMinStampSpacing = 0.5f;
inline constexpr int kMaxStampsPerSegment = 2048;

// A stroke in progress: the previous point and the palette state.
struct StrokeState {
  ColorCycle cycle;
  glm::vec2 prev{0.0f};
  bool drawing = false;
  // Starts a stroke at `p` when none is in progress; returns the segment's first point and
  // makes `p` the previous point.
  glm::vec2 advance(glm::vec2 p);
};

// Draws the segment from `from` to `to` (canvas pixels) into `target`. Returns the number of
// pieces drawn (stamps, or 1 for a vector segment), 0 when nothing was.
int draw_segment(engine::RenderTexture& target, glm::vec2 from, glm::vec2 to, const SegmentPen& pen);

// Draws `texture` into `rect` (pixels of `target`) with `material` (its main texture set to
// `texture` for this draw).
bool draw_stamp(engine::RenderTexture& target, const engine::Rect& rect, const engine::Texture& texture,
                const engine::Material& material);

}  // namespace sprout::gameplay
