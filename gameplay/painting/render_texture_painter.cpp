// RenderTexturePainter: what Init makes and Dispose frees, strokes and stamps into its canvas.
#include "gameplay/painting/render_texture_painter.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/blit.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "gameplay/painting/painter_quad.h"

namespace sprout::gameplay {

using engine::Color;
using engine::ShaderProperty;

// Paints strokes and stamps into a canvas texture that the component makes for itself and shows on
// a quad. Init builds the canvas, its material, the quad and the pen material, with blend factors
// chosen by paint type and eraser. Drawing then turns a screen point into a canvas pixel, joins it
// to the stroke's previous point through stroke_ and draws the segment with the pen material;
// ClickDraw places a single brush image. Setters store a value and, where a live object depends on
// it, update that too. Dispose undoes Init, after which Init can run again.
void RenderTexturePainter::start() {
  if (isAutoInit) Init();
}

void RenderTexturePainter::on_destroy() {
  if (isAutoDestroy) Dispose();
}

bool RenderTexturePainter::set_paintType(int value) {
  switch (value) {
    // Only the stored type changes; materials that Init has already made keep their shader and
    // blend factors.
    case 0: case 1: case 2: case 100:
      paint_type_ = static_cast<PaintType>(value);
      return true;
    default:
      engine::Log::error("RenderTexturePainter>>> paint type " + std::to_string(value) +
                         " is not one of Scribble 0, DrawLine 1, DrawColorfulLine 2, None 100; kept " +
                         std::to_string(static_cast<int>(paint_type_)));
      return false;
  }
}

void RenderTexturePainter::set_sortingLayerName(std::string name) {
  sorting_layer_ = std::move(name);
}

void RenderTexturePainter::set_sortingOrder(int order) {
  sorting_order_ = order;
  // The order is also kept in sorting_order_, because build_quad applies it to a renderer that may
  // not exist yet.
  if (auto* r = game_object().get_component<engine::MeshRenderer>()) r->set_sorting_order(order);
}

void RenderTexturePainter::set_canvasWidth(int width) {
  // Sizes of 1 or less are ignored. Before Init the width is only stored; with a live canvas
  // build_quad replaces the texture, and the strokes on it are lost.
  if (width <= 1 || width == width_) return;
  width_ = width;
  if (rt_) build_quad();
}

void RenderTexturePainter::set_canvasHeight(int height) {
  if (height <= 1 || height == height_) return;
  height_ = height;
  if (rt_) build_quad();
}

void RenderTexturePainter::set_canvasColor(Color c) {
  canvas_color_ = c;
  if (canvas_mat_) canvas_mat_->set_color(ShaderProperty::Color, c);
}

void RenderTexturePainter::set_canvasAlpha(float a) {
  canvas_color_.a = a;
  if (canvas_mat_) canvas_mat_->set_float(ShaderProperty::Alpha, a);
}

void RenderTexturePainter::set_sourceTexture(std::shared_ptr<engine::Texture> t) {
  source_ = std::move(t);
  if (canvas_mat_) canvas_mat_->set_texture(ShaderProperty::SourceTex, source_);
}

void RenderTexturePainter::set_maskTexture(std::shared_ptr<engine::Texture> t) {
  mask_ = std::move(t);
  if (canvas_mat_) canvas_mat_->set_texture(ShaderProperty::MaskTex, mask_);
}

PenRow RenderTexturePainter::pen_row() const { return pen_row_for(line_mode(), paint_type_ == PaintType::None); }

void RenderTexturePainter::set_isErase(bool on) {
  if (on == eraser_) return;
  eraser_ = on;
  // Before Init there is no pen to change; Init reads eraser_ itself when it makes one.
  if (inited_ && pen_mat_) apply_pen_state(*pen_mat_, eraser_, pen_row());
}

std::shared_ptr<engine::Material> RenderTexturePainter::CreateMat(const std::string& shader, Color color, float src,
                                                                  float dst, float alpha, float cutoff) const {
  // One paint shader serves both painting and erasing, because the blend factors are material
  // properties. cullMode is read here, so a later change reaches only materials made afterwards.
  auto m = std::make_shared<engine::Material>(shader);
  m->set_float(ShaderProperty::BlendSrc, src);
  m->set_float(ShaderProperty::BlendDst, dst);
  m->set_color(ShaderProperty::Color, color);
  m->set_float(ShaderProperty::Cutoff, cutoff);
  m->set_float(ShaderProperty::Alpha, alpha);
  m->set_float(ShaderProperty::CullMode, static_cast<float>(cullMode));
  return m;
}

void RenderTexturePainter::build_quad() {
  // A canvas of another size replaces the old one, keeping the materials pointed at it.
  if (!rt_ || rt_->width() != width_ || rt_->height() != height_) {
    // Init arrives with a canvas that already fits, so this branch serves later size changes.
    rt_ = engine::RenderTexture::create(width_, height_, "RenderTexturePainter canvas");
    rt_->set_filter_mode(engine::FilterMode::Bilinear);
    if (canvas_mat_) {
      canvas_mat_->set_texture(paint_type_ == PaintType::Scribble ? ShaderProperty::RenderTex : ShaderProperty::MainTex,
                               rt_);
    }
    if (inited_) ResetCanvas();
  }
  auto* renderer = game_object().get_component<engine::MeshRenderer>();
  // Remembering the added renderer lets Dispose tell it from one that was already on the object.
  if (renderer == nullptr) renderer = added_renderer_ = game_object().add_component<engine::MeshRenderer>();
  renderer->set_mesh(make_painter_quad(width_, height_));
  renderer->set_material(canvas_mat_);
  renderer->set_sorting_order(sorting_order_);
}

void RenderTexturePainter::Init() {
  if (inited_) return;
  // The source's size wins over the configured one: an 800 x 600 picture turns a 512 x 512 canvas
  // into 800 x 600. This must come before the texture is created.
  if (useSourceTexSize && source_) {
    width_ = source_->width();
    height_ = source_->height();
  }
  rt_ = engine::RenderTexture::create(width_, height_, "RenderTexturePainter canvas");
  rt_->set_filter_mode(engine::FilterMode::Bilinear);

  if (line_mode()) {
    canvas_color_ = Color::white();
    // One with OneMinusSrcAlpha is premultiplied blending: the canvas colour is added whole, and
    // only the background is scaled by 1 - alpha.
    canvas_mat_ = CreateMat(paint_shader_, Color::white(), kBlendOne, kBlendOneMinusSrcAlpha, 1.0f, 0.0f);
  } else if (paint_type_ == PaintType::Scribble) {
    canvas_mat_ = CreateMat(scribble_shader_, canvas_color_, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 1.0f, 0.02f);
  } else {
    canvas_mat_ = CreateMat(paint_shader_, canvas_color_, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 1.0f, 0.02f);
  }
  // The canvas material has to exist by now, since build_quad hands it to the renderer.
  build_quad();
  if (paint_type_ == PaintType::Scribble) {
    canvas_mat_->set_texture(ShaderProperty::SourceTex, source_);
    canvas_mat_->set_texture(ShaderProperty::RenderTex, rt_);
  } else {
    canvas_mat_->set_main_texture(rt_);
  }
  if (mask_) canvas_mat_->set_texture(ShaderProperty::MaskTex, mask_);

  if (eraser_) {
    // These factors add no colour and only scale down what is there: a brush alpha of 0.25 leaves
    // 75 percent. The canvas alpha becomes 1 so that ResetCanvas below works from an opaque
    // colour.
    pen_mat_ = CreateMat(paint_shader_, pen_color_, kBlendZero, kBlendOneMinusSrcAlpha, 1.0f, 0.01f);
    canvas_color_.a = 1.0f;
  } else if (line_mode()) {
    pen_mat_ = CreateMat(paint_shader_, pen_color_, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, pen_color_.a, 0.0f);
  } else if (paint_type_ == PaintType::None) {
    pen_mat_ = CreateMat(paint_shader_, pen_color_, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 1.0f, 0.01f);
  } else {
    // Blending here is additive: a colour value of 0.4 at alpha 0.5 adds 0.2 to the canvas, so
    // overlapping strokes build up from a canvas colour whose alpha is 0.
    pen_mat_ = CreateMat(paint_shader_, pen_color_, kBlendSrcAlpha, kBlendOne, 1.0f, 0.01f);
    canvas_color_.a = 0.0f;
  }
  if (line_mode()) pen_mat_->set_float(ShaderProperty::FactorA, 1.0f);
  inited_ = true;

  if (isShowSource) {
    if (source_) engine::blit(source_.get(), *rt_);
  } else {
    ResetCanvas();
  }
}

bool RenderTexturePainter::screen_uv(glm::vec3 screen, engine::Camera* camera, glm::vec2& uv) const {
  if (camera == nullptr) camera = engine::Camera::main();
  // uv is not written on this path, so callers must test the result before using it.
  if (camera == nullptr) return false;
  const glm::vec3 local = transform().inverse_transform_point(camera->screen_to_world_point(screen));
  uv = sprite_local_to_uv({local.x, local.y}, width_, height_);
  return true;
}

void RenderTexturePainter::Drawing(glm::vec3 screen, engine::Camera* camera, bool drawOutside) {
  if (!inited_ || !rt_ || !pen_mat_) return;
  glm::vec2 uv;
  if (!screen_uv(screen, camera, uv)) return;
  const glm::vec2 p = uv_to_canvas(uv, width_, height_);
  // Reached only once the point has a UV, so a call without a camera leaves the stroke where it
  // was.
  const glm::vec2 from = stroke_.advance(p);
  if (paint_type_ == PaintType::DrawColorfulLine) {
    // Steps the colour before it is copied to the material and pen below, so this segment already
    // uses it.
    stroke_.cycle.step(pen_color_, paintColorful, static_cast<float>(engine::time().delta_time), colorChangeRate);
  }
  if (line_mode()) pen_mat_->set_color(ShaderProperty::Color, pen_color_);
  SegmentPen pen;
  pen.material = pen_mat_.get();
  pen.brush = penTex.get();
  pen.brush_scale = brushScale;
  pen.lerp_damp = drawLerpDamp;
  pen.color = pen_color_;
  pen.vector = useVectorGraphic;
  pen.draw_outside = drawOutside;
  pen.canvas = {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)};
  draw_segment(*rt_, from, p, pen);
}

void RenderTexturePainter::ClickDraw(glm::vec3 screen, engine::Camera* camera, engine::Texture* pen, float penScale,
                                     engine::Material* material, engine::RenderTexture* rt) {
  // A caller that passes its own pen, material and target can stamp even before Init.
  const engine::Texture* brush = pen ? pen : penTex.get();
  engine::Material* mat = material ? material : pen_mat_.get();
  engine::RenderTexture* target = rt ? rt : rt_.get();
  if (brush == nullptr || mat == nullptr || target == nullptr) return;
  glm::vec2 uv;
  if (!screen_uv(screen, camera, uv) || !uv_inside(uv)) return;
  const glm::vec2 c = uv_to_canvas(uv, width_, height_);
  const float sw = static_cast<float>(brush->width()) * penScale, sh = static_cast<float>(brush->height()) * penScale;
  // Centres the stamp on the point: a 64 x 32 brush at scale 0.5, placed at (100, 100), covers 32
  // x 16 pixels from (84, 92).
  const engine::Rect r{c.x - sw / 2.0f, c.y - sh / 2.0f, sw, sh};
  if (!rects_overlap(r, {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)})) return;
  if (pen_mat_) pen_mat_->set_color(ShaderProperty::Color, pen_color_);
  draw_stamp(*target, r, *brush, *mat);
}

void RenderTexturePainter::ResetCanvas() {
  if (rt_) rt_->clear(reset_color(canvas_color_, eraser_, line_mode()));
}

void RenderTexturePainter::ClearCanvas() {
  if (rt_) rt_->clear(Color::clear());
}

void RenderTexturePainter::ShowScribbleComplete() {
  if (!line_mode() && rt_) show_scribble_complete(*rt_, canvas_color_, eraser_, source_.get());
}

void RenderTexturePainter::Dispose() {
  inited_ = false;
  stroke_.drawing = false;
  if (rt_) {
    // Clears before letting go, because someone who took renderTexture() may still hold the canvas
    // and would otherwise keep the old strokes.
    ResetCanvas();
    rt_.reset();
  }
  // Only the renderer Init added goes; one the content placed stays, without our canvas.
  if (auto* r = game_object().get_component<engine::MeshRenderer>()) {
    if (r == added_renderer_) {
      // The comparison with canvas_mat_ below needs that material, so it is released only after
      // this block. A placed renderer that has since been given another material is left alone.
      r->destroy();
    } else if (r->material() == canvas_mat_) {
      r->set_material(nullptr);
      r->set_mesh(nullptr);
    }
  }
  added_renderer_ = nullptr;
  canvas_mat_.reset();
  pen_mat_.reset();
}

}  // namespace sprout::gameplay
