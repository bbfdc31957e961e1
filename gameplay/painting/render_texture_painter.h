// RenderTexturePainter: the self-contained painter. From a paint shader, a scribble shader, a
// pen texture and optionally a source picture and a mask it makes its own canvas, pen and
// canvas materials and a quad with a mesh renderer on its object, and frees them in Dispose.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "gameplay/painting/paint_stroke.h"

namespace sprout::engine {
// Declares a painter that owns its canvas, pen and quad and is driven by calls from outside. Init
// comes first, then Drawing for the points of a stroke with EndDraw after the last one, or
// ClickDraw for single stamps, and finally Dispose. Settings are split in two: public fields are
// read at the moment they are needed, while private ones sit behind setters, several of which also
// update the live canvas, renderer or materials.
class Camera;
class Material;
class MeshRenderer;
class RenderTexture;
class Texture;
}  // namespace sprout::engine

namespace sprout::gameplay {

// The canvas and materials are shared pointers, so one fetched earlier outlives Dispose, but the
// next Init makes new ones and the accessors must be asked again. A size change replaces the
// canvas too.
class RenderTexturePainter : public engine::Component {
 public:
  // Content and set_paintType use these numbers, so existing entries must keep theirs.
  enum class PaintType : int { Scribble = 0, DrawLine = 1, DrawColorfulLine = 2, None = 100 };

  const char* type_name() const override { return "RenderTexturePainter"; }
  void start() override;
  void on_destroy() override;

  // Read by Init only, and without effect when there is no source texture.
  bool useSourceTexSize = true;
  bool useVectorGraphic = true;
  std::shared_ptr<engine::Texture> penTex;
  int cullMode = 2;  // written to "_CullMode" of every material made
  float brushScale = 1.0f;
  float drawLerpDamp = 0.02f;
  std::vector<engine::Color> paintColorful;
  // Passed with the frame time to the colour cycle, in DrawColorfulLine only.
  float colorChangeRate = 1.0f;
  bool isAutoInit = false;
  bool isAutoDestroy = true;
  // Makes Init end by copying the source into the canvas instead of resetting it.
  bool isShowSource = false;

  PaintType paintType() const { return paint_type_; }
  // A value outside the enumeration is refused (logged); the type stays.
  bool set_paintType(int value);

  const std::string& sortingLayerName() const { return sorting_layer_; }
  void set_sortingLayerName(std::string name);
  int sortingOrder() const { return sorting_order_; }
  void set_sortingOrder(int order);
  int canvasWidth() const { return width_; }
  void set_canvasWidth(int width);
  int canvasHeight() const { return height_; }
  void set_canvasHeight(int height);
  // May differ from what was set: Init turns it white for the line types, and sets its alpha to 1
  // for an eraser or 0 for Scribble.
  engine::Color canvasColor() const { return canvas_color_; }
  void set_canvasColor(engine::Color c);
  float canvasAlpha() const { return canvas_color_.a; }
  void set_canvasAlpha(float a);
  const std::shared_ptr<engine::Texture>& sourceTexture() const { return source_; }
  void set_sourceTexture(std::shared_ptr<engine::Texture> t);
  const std::shared_ptr<engine::Texture>& maskTexture() const { return mask_; }
  void set_maskTexture(std::shared_ptr<engine::Texture> t);
  const std::string& paintShader() const { return paint_shader_; }
  // Init reads the name when it makes the materials, so a later change waits for the next Dispose
  // and Init.
  void set_paintShader(std::string name) { paint_shader_ = std::move(name); }
  const std::string& scribbleShader() const { return scribble_shader_; }
  void set_scribbleShader(std::string name) { scribble_shader_ = std::move(name); }
  engine::Color penColor() const { return pen_color_; }
  // Only stored here; the pen material receives it at the next line segment or stamp.
  // DrawColorfulLine also steps this same colour.
  void set_penColor(engine::Color c) { pen_color_ = c; }
  bool isErase() const { return eraser_; }
  void set_isErase(bool on);
  const std::shared_ptr<engine::RenderTexture>& renderTexture() const { return rt_; }
  bool isInited() const { return inited_; }
  const std::shared_ptr<engine::Material>& penMat() const { return pen_mat_; }
  const std::shared_ptr<engine::Material>& canvasMat() const { return canvas_mat_; }

  void Init();
  // A null camera means the main camera; with neither, nothing is drawn.
  void Drawing(glm::vec3 screen, engine::Camera* camera = nullptr, bool drawOutside = false);
  void EndDraw() { stroke_.drawing = false; }
  void ClickDraw(glm::vec3 screen, engine::Camera* camera = nullptr, engine::Texture* pen = nullptr,
                 float penScale = 1.0f, engine::Material* material = nullptr, engine::RenderTexture* rt = nullptr);
  void ResetCanvas();
  void ClearCanvas();
  void ShowScribbleComplete();
  // Stores nothing in the component, so the caller alone holds the result.
  std::shared_ptr<engine::Material> CreateMat(const std::string& shader, engine::Color color, float src, float dst,
                                              float alpha = 1.0f, float cutoff = 0.0f) const;
  void Dispose();

 private:
  bool line_mode() const {
    return paint_type_ == PaintType::DrawLine || paint_type_ == PaintType::DrawColorfulLine;
  }
  PenRow pen_row() const;
  void build_quad();
  bool screen_uv(glm::vec3 screen, engine::Camera* camera, glm::vec2& uv) const;

  std::string sorting_layer_ = "Default";
  int sorting_order_ = 0;
  int width_ = 512;
  int height_ = 512;
  engine::Color canvas_color_{1.0f, 1.0f, 1.0f, 0.0f};
  PaintType paint_type_ = PaintType::Scribble;
  std::shared_ptr<engine::Texture> source_;
  std::shared_ptr<engine::Texture> mask_;
  std::string paint_shader_;
  std::string scribble_shader_;
  engine::Color pen_color_{1.0f, 0.0f, 0.0f, 1.0f};
  bool eraser_ = false;
  std::shared_ptr<engine::RenderTexture> rt_;
  // Guards against a second Init and keeps Drawing idle until the pen and canvas exist.
  bool inited_ = false;
  std::shared_ptr<engine::Material> pen_mat_, canvas_mat_;
  // Carries the stroke's progress and the colour cycle from one Drawing call to the next.
  StrokeState stroke_;
  // The renderer Init put on the object; Dispose removes only that one.
  engine::MeshRenderer* added_renderer_ = nullptr;
};

}  // namespace sprout::gameplay
