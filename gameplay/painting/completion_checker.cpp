// The checkers' operations, for both painters.
#include "gameplay/painting/completion_checker.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "gameplay/painting/painter.h"
#include "gameplay/painting/render_texture_painter.h"

namespace sprout::gameplay {
namespace {

// Measures how much of a picture the brush has covered by keeping a set of check points and
// passing strokes to it in the object's local plane. Reset joins the parts: it gives points_ a
// list to work on, finds the painter and sizes the brush from its pen texture, so it runs at start
// and again after new data is set. Screen positions go through to_local to points_, and EndDraw
// must come between one stroke and the next.
const engine::Texture* pen_texture(const RenderTexturePainter& p) { return p.penTex.get(); }
const engine::Texture* pen_texture(const Painter& p) {
  return p.penMat ? p.penMat->texture_ptr(engine::ShaderProperty::MainTex) : nullptr;
}

}  // namespace

template <class P, class R>
void CompletionChecker<P, R>::start() {
  painter_ = game_object().template get_component<P>();
  Reset();
}

template <class P, class R>
bool CompletionChecker<P, R>::SetDataByTexture(const engine::Texture* texture, const engine::Texture* pen,
                                               float brushScale, std::uint8_t minAlpha) {
  if (texture == nullptr || pen == nullptr) return false;
  std::optional<CheckGrid> grid = sample_check_points(*texture, *pen, brushScale, minAlpha);
  if (!grid) return false;
  auto record = std::make_shared<R>();
  record->gridSize = grid->gridSize;
  record->checkPoints = std::move(grid->checkPoints);
  // points_ may still refer to the old record's list here, so Reset must follow at once to give it
  // the new one. On the failures above, the old record stays in use.
  checkData = std::move(record);
  Reset();
  return true;
}

template <class P, class R>
void CompletionChecker<P, R>::Reset() {
  if (checkData) {
    if (canResetData) {
      copy_ = checkData->checkPoints;
      points_.reset(&copy_);
    } else {
      // Removals go into the record itself. A record someone else also holds (a loaded asset,
      // shared by every replay of the picture) is copied first, so it keeps all its points.
      if (checkData.use_count() > 1) checkData = std::make_shared<R>(*checkData);
      points_.reset(&checkData->checkPoints);
    }
  }
  // A checker used in the frame it was added (before its start) finds its painter here.
  if (painter_ == nullptr) painter_ = game_object().template get_component<P>();
  if (painter_ != nullptr) {
    if (const engine::Texture* pen = pen_texture(*painter_)) {
      // The brush size is read only here, so a later change of the painter's brushScale counts
      // from the next Reset.
      points_.set_brush(painter_->brushScale, pen->width(), pen->height());
    }
  }
}

template <class P, class R>
bool CompletionChecker<P, R>::to_local(glm::vec3 screen, engine::Camera* camera, glm::vec2& out) const {
  if (camera == nullptr) camera = engine::Camera::main();
  if (camera == nullptr) return false;
  const glm::vec3 p = transform().inverse_transform_point(camera->screen_to_world_point(screen));
  out = {p.x, p.y};
  return true;
}

template <class P, class R>
void CompletionChecker<P, R>::ClickDraw(glm::vec3 screen, engine::Camera* camera, bool isReverse) {
  glm::vec2 p;
  if (to_local(screen, camera, p)) points_.click(p, isReverse);
}

template <class P, class R>
bool CompletionChecker<P, R>::CheckPosValid(glm::vec3 screen, engine::Camera* camera, bool isReverse) const {
  glm::vec2 p;
  return to_local(screen, camera, p) && points_.any_under(p, isReverse);
}

template <class P, class R>
void CompletionChecker<P, R>::Drawing(glm::vec3 screen, engine::Camera* camera) {
  glm::vec2 p;
  if (!to_local(screen, camera, p)) return;
  if (!down_) {
    // The first call of a stroke sends a segment from p to p, so the end of the last stroke is not
    // joined to it.
    down_ = true;
    prev_ = p;
  }
  points_.stroke(prev_, p);
  prev_ = p;
}

// The member bodies are visible here alone, so a new painter and record pair needs its own line to
// link.
template class CompletionChecker<RenderTexturePainter, ScribbleCheckData>;
template class CompletionChecker<Painter, PainterCheckData>;

}  // namespace sprout::gameplay
