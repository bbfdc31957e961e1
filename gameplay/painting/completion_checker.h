// PaintCompleteChecker (beside a RenderTexturePainter, ScribbleCheckData) and
// PainterProgressChecker (beside a Painter, PainterCheckData): every stroke a script sends to
// the painter is also sent here, and Progress is the fraction of check points the brush has
// passed over. One template serves both; they differ in the painter, the record, where the
// pen texture comes from and the canResetData default.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "gameplay/painting/check_data.h"
#include "gameplay/painting/check_points.h"

namespace sprout::engine {
class Camera;
class Texture;
}  // namespace sprout::engine

namespace sprout::gameplay {

class Painter;
class RenderTexturePainter;

template <class PainterT, class Record>
class CompletionChecker : public engine::Component {
 public:
  std::shared_ptr<Record> checkData;
  bool canResetData;

  void start() override;

  float Progress() const { return points_.progress(); }
  PainterT* painter() const { return painter_; }
  const CheckPoints& points() const { return points_; }

  // False (logged) when no record can be made: an unreadable picture or a zero grid step.
  bool SetDataByTexture(const engine::Texture* texture, const engine::Texture* pen, float brushScale,
                        std::uint8_t minAlpha = 10);
  void Reset();
  void ClickDraw(glm::vec3 screen, engine::Camera* camera = nullptr, bool isReverse = false);
  bool CheckPosValid(glm::vec3 screen, engine::Camera* camera = nullptr, bool isReverse = false) const;
  void Drawing(glm::vec3 screen, engine::Camera* camera = nullptr);
  void EndDraw() { down_ = false; }

 protected:
  explicit CompletionChecker(bool can_reset_data) : canResetData(can_reset_data) {}

 private:
  bool to_local(glm::vec3 screen, engine::Camera* camera, glm::vec2& out) const;

  PainterT* painter_ = nullptr;
  CheckPoints points_;
  std::vector<glm::vec2> copy_;
  bool down_ = false;
  glm::vec2 prev_{0.0f};
};

class PaintCompleteChecker : public CompletionChecker<RenderTexturePainter, ScribbleCheckData> {
 public:
  PaintCompleteChecker() : CompletionChecker(false) {}
  const char* type_name() const override { return "PaintCompleteChecker"; }
};

class PainterProgressChecker : public CompletionChecker<Painter, PainterCheckData> {
 public:
  PainterProgressChecker() : CompletionChecker(true) {}
  const char* type_name() const override { return "PainterProgressChecker"; }
};

extern template class CompletionChecker<RenderTexturePainter, ScribbleCheckData>;
extern template class CompletionChecker<Painter, PainterCheckData>;

}  // namespace sprout::gameplay
