// Painter: brush strokes into a canvas render texture that a canvas material shows, on a
// sprite or a UI element. Scripts call Drawing for every touch position while a finger moves,
// EndDraw when it lifts and ClickDraw for single stamps; the component has no per-frame work.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "gameplay/painting/paint_stroke.h"

namespace sprout::engine {
class Camera;
class Material;
class RenderTexture;
class Texture;
}  // namespace sprout::engine

namespace sprout::gameplay {

class Painter : public engine::Component {
 public:
  enum class PaintType : int { Scribble = 0, ScribbleOverlay = 1, DrawLine = 2, DrawColorfulLine = 3, None = 100 };

  const char* type_name() const override { return "Painter"; }
  void start() override;

  // Public fields, as scripts see them.
  PaintType paintType = PaintType::Scribble;
  bool useVectorGraphic = true;
  float brushScale = 1.0f;
  float drawLerpDamp = 0.02f;
  std::vector<engine::Color> paintColorful;
  float colorChangeRate = 1.0f;
  bool isAutoInit = false;
  bool isAutoDestroy = true;  // kept for scripts; unused here
  bool isShowSource = false;
  std::shared_ptr<engine::Material> penMat;
  std::shared_ptr<engine::Material> canvasMat;
  std::shared_ptr<engine::Material> canvasMat2;

  // Configuration of the scene object.
  bool renderTexMipmap = false;
  bool isUGUI = false;
  void set_canvas_size(int width, int height);

  const std::shared_ptr<engine::Texture>& sourceTex() const { return source_tex_; }
  void set_sourceTex(std::shared_ptr<engine::Texture> texture);
  const std::shared_ptr<engine::RenderTexture>& renderTexture() const { return rt_; }
  void set_renderTexture(std::shared_ptr<engine::RenderTexture> rt);
  const std::shared_ptr<engine::RenderTexture>& renderTexture2() const { return rt2_; }
  void set_renderTexture2(std::shared_ptr<engine::RenderTexture> rt);
  engine::Color penColor() const { return pen_color_; }
  void set_penColor(engine::Color c) { pen_color_ = c; }
  bool isErase() const { return eraser_; }
  void set_isErase(bool on);
  bool isInited() const { return inited_; }
  int renderTexWidth() const { return width_; }
  int renderTexHeight() const { return height_; }
  bool isDrawing() const { return stroke_.drawing; }
  engine::Color canvasColor() const { return canvas_color_; }

  void Init();
  // `position` is a screen point (or, with posIsUV, a point in the object's local space).
  void Drawing(glm::vec3 position, engine::Camera* camera, engine::RenderTexture* rt, bool drawOutside = false,
               bool posIsUV = false);
  void EndDraw() { stroke_.drawing = false; }
  void ClickDraw(glm::vec3 position, engine::Camera* camera = nullptr, engine::Texture* pen = nullptr,
                 float penScale = 1.0f, engine::Material* material = nullptr, engine::RenderTexture* rt = nullptr,
                 bool posIsUV = false);
  void DrawRT2OtherRT(engine::RenderTexture* rt, engine::RenderTexture* other, engine::Material* material = nullptr);
  void ResetCanvas(engine::RenderTexture* rt = nullptr);
  void ClearCanvas(engine::RenderTexture* rt = nullptr);
  void ShowTexture(const engine::Texture* texture);
  void ShowScribbleComplete();

 private:
  std::shared_ptr<engine::RenderTexture> make_canvas() const;
  PenRow pen_row() const;
  bool line_mode() const { return paintType == PaintType::DrawLine || paintType == PaintType::DrawColorfulLine; }
  // The UV of a position, or false when there is none (no camera).
  bool position_uv(glm::vec3 position, engine::Camera* camera, bool pos_is_uv, glm::vec2& uv) const;

  std::shared_ptr<engine::Texture> source_tex_;
  int width_ = 256;
  int height_ = 256;
  engine::Color pen_color_ = engine::Color::white();
  bool eraser_ = false;
  std::shared_ptr<engine::RenderTexture> rt_, rt2_;
  bool inited_ = false;
  StrokeState stroke_;
  engine::Color canvas_color_{1.0f, 1.0f, 1.0f, 0.0f};
};

}  // namespace sprout::gameplay
