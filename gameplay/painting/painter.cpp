// Painter: initialisation, the eraser switch, strokes, stamps and the canvas operations.
#include "gameplay/painting/painter.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/blit.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"

namespace sprout::gameplay {

using engine::Color;
using engine::ShaderProperty;

// Lets a pointer paint into render textures, which materials or a RawImage then show. Init must
// succeed first: it checks the materials, creates the canvases that were not supplied, sets the
// blend factors and gives the canvas its first content. Drawing then takes a position through
// position_uv and uv_to_canvas and draws from the stroke's previous point into the texture it is
// given. Stamps and the canvas operations fall back on the painter's own canvas, rt_.
void Painter::start() {
  if (isAutoInit) Init();
}

// Call this before Init, which creates the canvas at this size. The minimum of 1 keeps the
// divisions by width and height in position_uv valid.
void Painter::set_canvas_size(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void Painter::set_sourceTex(std::shared_ptr<engine::Texture> texture) {
  source_tex_ = std::move(texture);
  // The overlay material takes the source picture when there is one. If no material is set yet,
  // the picture is just stored and Init binds it.
  if (canvasMat2) {
    canvasMat2->set_texture(ShaderProperty::SourceTex, source_tex_);
  } else if (canvasMat) {
    canvasMat->set_texture(ShaderProperty::SourceTex, source_tex_);
  }
}

void Painter::set_renderTexture(std::shared_ptr<engine::RenderTexture> rt) {
  rt_ = std::move(rt);
  if (canvasMat) canvasMat->set_texture(ShaderProperty::RenderTex, rt_);
}

void Painter::set_renderTexture2(std::shared_ptr<engine::RenderTexture> rt) {
  rt2_ = std::move(rt);
  if (canvasMat2) canvasMat2->set_texture(ShaderProperty::RenderTex, rt2_);
}

PenRow Painter::pen_row() const { return pen_row_for(line_mode(), paintType == PaintType::None); }

void Painter::set_isErase(bool on) {
  if (on == eraser_) return;
  eraser_ = on;
  // Before Init the flag is merely stored; the pen's blend factors change only when the painter is
  // running.
  if (inited_ && penMat) apply_pen_state(*penMat, eraser_, pen_row());
}

std::shared_ptr<engine::RenderTexture> Painter::make_canvas() const {
  auto rt = engine::RenderTexture::create(width_, height_, "Painter canvas");
  rt->set_filter_mode(engine::FilterMode::Bilinear);
  return rt;
}

void Painter::Init() {
  if (inited_) return;
  // Returns with inited_ still false, so a script can set the materials and call Init again.
  if (!penMat || !canvasMat) {
    engine::Log::error("Pen And CanvasMat is Null.");
    return;
  }
  // The material's colour is taken only when its shader has one; otherwise canvas_color_ keeps its
  // value.
  if (canvasMat->property_kind(ShaderProperty::Color) == engine::PropertyKind::Vector) {
    canvas_color_ = canvasMat->get_color(ShaderProperty::Color);
  }
  if (paintType == PaintType::ScribbleOverlay) {
    // Without the overlay material there is nothing to reveal into: stay uninitialised, so
    // that isInited tells the script and strokes do nothing.
    if (!canvasMat2) {
      engine::Log::error("canvasMat2 is Null.");
      return;
    }
    inited_ = true;
    if (!rt_) rt_ = make_canvas();
    canvasMat->set_main_texture(rt_);
    // A texture supplied beforehand keeps its picture; only a new one is cleared, so that the
    // overlay starts out empty.
    if (!rt2_) {
      rt2_ = make_canvas();
      rt2_->clear(Color::clear());
    }
    canvasMat2->set_texture(ShaderProperty::SourceTex, source_tex_);
    canvasMat2->set_texture(ShaderProperty::RenderTex, rt2_);
    penMat->set_float(ShaderProperty::BlendSrc, kBlendSrcAlpha);
    penMat->set_float(ShaderProperty::BlendDst, kBlendOneMinusSrcAlpha);
    // One and Zero make the overlay material's output replace what lies beneath instead of mixing
    // with it.
    canvasMat2->set_float(ShaderProperty::BlendSrc, kBlendOne);
    canvasMat2->set_float(ShaderProperty::BlendDst, kBlendZero);
  } else {
    inited_ = true;
    if (!rt_) rt_ = make_canvas();
    if (paintType == PaintType::Scribble) {
      canvasMat->set_texture(ShaderProperty::SourceTex, source_tex_);
      canvasMat->set_texture(ShaderProperty::RenderTex, rt_);
    } else {
      canvasMat->set_main_texture(rt_);
    }
    // Comes after the mode is known, since the pen row follows from paintType and the eraser flag.
    apply_pen_state(*penMat, eraser_, pen_row());
  }
  if (isUGUI) {
    if (auto* image = game_object().get_component<engine::RawImage>()) image->set_texture(rt_);
  }
  if (isShowSource) {
    ShowTexture(source_tex_.get());
  } else {
    // Uses canvas_color_ and the eraser flag, so it must come after the colour has been read
    // above.
    ResetCanvas();
  }
}

bool Painter::position_uv(glm::vec3 position, engine::Camera* camera, bool pos_is_uv, glm::vec2& uv) const {
  glm::vec3 local = position;
  // pos_is_uv skips only the camera step; the position is then taken as a point local to this
  // object and still converted below.
  if (!pos_is_uv) {
    if (camera == nullptr) return false;
    local = transform().inverse_transform_point(camera->screen_to_world_point(position));
  }
  if (!isUGUI) {
    uv = sprite_local_to_uv({local.x, local.y}, width_, height_);
    return true;
  }
  glm::vec2 pivot(0.5f);
  // The cast is valid only because is_rect has been checked. Other transforms use the centre as
  // pivot.
  if (transform().is_rect()) pivot = static_cast<const engine::RectTransform&>(transform()).pivot();
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  // UI units are pixels counted from the pivot: with width 200 and pivot 0.5, local x = 50 gives u
  // = (50 + 100) / 200 = 0.75.
  uv = {(local.x + pivot.x * w) / w, (local.y + pivot.y * h) / h};
  return true;
}

void Painter::Drawing(glm::vec3 position, engine::Camera* camera, engine::RenderTexture* rt, bool drawOutside,
                      bool posIsUV) {
  if (!inited_) return;
  if (rt == nullptr) {
    engine::Log::error("Painter>>> Drawing without a render texture; nothing drawn");
    return;
  }
  glm::vec2 uv;
  if (!position_uv(position, camera, posIsUV, uv)) {
    engine::Log::error("Painter>>> Drawing without a camera; nothing drawn");
    return;
  }
  // Pixels are worked out from the painter's size, not rt's, so rt needs that same size for
  // strokes to land under the pointer.
  const glm::vec2 p = uv_to_canvas(uv, width_, height_);
  // Runs after the checks, so a refused call does not move the stroke's previous point.
  const glm::vec2 from = stroke_.advance(p);
  if (paintType == PaintType::DrawColorfulLine) {
    // The palette advances only while Drawing is called, and before the colour is handed to the
    // pen below.
    stroke_.cycle.step(pen_color_, paintColorful, static_cast<float>(engine::time().delta_time), colorChangeRate);
  }
  // Other modes leave the material's own colour alone.
  if (line_mode()) penMat->set_color(ShaderProperty::Color, pen_color_);

  SegmentPen pen;
  pen.material = penMat.get();
  pen.brush = penMat->texture_ptr(ShaderProperty::MainTex);
  pen.brush_scale = brushScale;
  pen.lerp_damp = drawLerpDamp;
  pen.color = pen_color_;
  pen.vector = useVectorGraphic;
  pen.draw_outside = drawOutside;
  pen.canvas = {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)};
  draw_segment(*rt, from, p, pen);
}

void Painter::ClickDraw(glm::vec3 position, engine::Camera* camera, engine::Texture* pen, float penScale,
                        engine::Material* material, engine::RenderTexture* rt, bool posIsUV) {
  if (camera == nullptr) camera = engine::Camera::main();
  const engine::Texture* brush = pen ? pen : (penMat ? penMat->texture_ptr(ShaderProperty::MainTex) : nullptr);
  engine::Material* mat = material ? material : penMat.get();
  engine::RenderTexture* target = rt ? rt : rt_.get();
  if (brush == nullptr || mat == nullptr || target == nullptr) return;
  glm::vec2 uv;
  // A centre outside the canvas draws nothing, while a stamp centred just inside may still hang
  // over the edge.
  if (!position_uv(position, camera, posIsUV, uv) || !uv_inside(uv)) return;
  if (penMat) penMat->set_color(ShaderProperty::Color, pen_color_);
  // Uses the target's own size, so a stamp lands correctly in a texture of another size than the
  // painter's canvas.
  const glm::vec2 c = uv_to_canvas(uv, target->width(), target->height());
  const float sw = static_cast<float>(brush->width()) * penScale, sh = static_cast<float>(brush->height()) * penScale;
  // Centred on the point: a 64 pixel brush at scale 0.5 is 32 wide, so at x = 100 it starts at 84.
  draw_stamp(*target, {c.x - sw / 2.0f, c.y - sh / 2.0f, sw, sh}, *brush, *mat);
}

void Painter::DrawRT2OtherRT(engine::RenderTexture* rt, engine::RenderTexture* other, engine::Material* material) {
  engine::Material* mat = material ? material : penMat.get();
  if (rt == nullptr || other == nullptr || mat == nullptr) return;
  // Drawn in a projection of the source's size, the source covers the whole target.
  draw_stamp(*other, {0.0f, 0.0f, static_cast<float>(other->width()), static_cast<float>(other->height())}, *rt, *mat);
}

void Painter::ResetCanvas(engine::RenderTexture* rt) {
  engine::RenderTexture* target = rt ? rt : rt_.get();
  // Line modes clear to transparent black unless the eraser is on, which needs an opaque canvas to
  // rub away.
  if (target != nullptr) target->clear(reset_color(canvas_color_, eraser_, line_mode()));
}

void Painter::ClearCanvas(engine::RenderTexture* rt) {
  engine::RenderTexture* target = rt ? rt : rt_.get();
  if (target != nullptr) target->clear(Color::clear());
}

void Painter::ShowTexture(const engine::Texture* texture) {
  if (rt_ && texture) engine::blit(texture, *rt_);
}

void Painter::ShowScribbleComplete() {
  // Line modes have no picture to complete, so the call is ignored there, as it is before a canvas
  // exists.
  if (!line_mode() && rt_) show_scribble_complete(*rt_, canvas_color_, eraser_, source_tex_.get());
}

}  // namespace sprout::gameplay
