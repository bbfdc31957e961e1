// The painting components under their content names, with their serialized fields. The
// materials a Painter uses are set by scripts (the prefab field types do not cover materials).
#include <memory>
#include <string>
#include <vector>

#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/render/texture.h"
#include "gameplay/painting/completion_checker.h"
#include "gameplay/painting/painter.h"
#include "gameplay/painting/painter_quad.h"
#include "gameplay/painting/render_texture_painter.h"
#include "gameplay/painting/sprite_mask.h"

namespace sprout::gameplay {
namespace {

using engine::FieldInfo;
using engine::member_field;
using engine::property_field;

// Ties the painting components to the names content knows them by, with tables of the fields that
// can be read and written by name. The helpers each build a table or one shared entry, and the
// block at the end passes the tables to the registry along with the component types. Plain members
// are bound directly, while values with side effects go through the component's setters. Paint
// types have a gap in their numbers, so they use accessors that can refuse a value: 3 and 100 pass
// for a Painter, 4 and 99 do not.
bool painter_type_valid(int v) { return (v >= 0 && v <= 3) || v == 100; }

std::vector<FieldInfo> painter_fields() {
  using P = Painter;
  // Width and height share one setter, so each entry passes the current value of the other side:
  // writing width 300 to a 256 x 256 canvas asks for 300 x 256.
  return {
      engine::accessor_field<P>(
          "paintType", engine::FieldType::Int,
          [](P& p, const engine::FieldValue& v) {
            int value = 0;
            // The number is checked before the cast, so a failed read or a value such as 50
            // returns false and leaves paintType as it was.
            if (!engine::field_detail::read(v, value) || !painter_type_valid(value)) return false;
            p.paintType = static_cast<P::PaintType>(value);
            return true;
          },
          [](const P& p) { return engine::field_detail::make(static_cast<int>(p.paintType)); }),
      member_field("useVectorGraphic", &P::useVectorGraphic),
      member_field("brushScale", &P::brushScale),
      member_field("drawLerpDamp", &P::drawLerpDamp),
      member_field("paintColorful", &P::paintColorful),
      member_field("colorChangeRate", &P::colorChangeRate),
      member_field("isAutoInit", &P::isAutoInit),
      member_field("isAutoDestroy", &P::isAutoDestroy),
      member_field("isShowSource", &P::isShowSource),
      member_field("m_renderTexMipmap", &P::renderTexMipmap),
      member_field("m_isUGUI", &P::isUGUI),
      property_field<P, std::shared_ptr<engine::Texture>>("sourceTex", &P::sourceTex, &P::set_sourceTex),
      property_field<P, engine::Color>("penColor", &P::penColor, &P::set_penColor),
      property_field<P, bool>("isErase", &P::isErase, &P::set_isErase),
      property_field<P, int>("m_renderTexWidth", &P::renderTexWidth,
                             [](P& p, int w) { p.set_canvas_size(w, p.renderTexHeight()); }),
      property_field<P, int>("m_renderTexHeight", &P::renderTexHeight,
                             [](P& p, int h) { p.set_canvas_size(p.renderTexWidth(), h); }),
  };
}

// The paint type numbers here are not those of Painter: 2 is DrawLine there but DrawColorfulLine
// here, so a stored value cannot be moved from one component to the other unchanged.
std::vector<FieldInfo> render_texture_painter_fields() {
  using R = RenderTexturePainter;
  // Entries with a setter either push the value into a live renderer, canvas or material or keep
  // it in a private member; the member_field ones are plain public fields that the painter reads
  // when it needs them.
  return {
      property_field<R, std::string>("sortingLayerName", &R::sortingLayerName, &R::set_sortingLayerName),
      property_field<R, int>("sortingOrder", &R::sortingOrder, &R::set_sortingOrder),
      member_field("useSourceTexSize", &R::useSourceTexSize),
      property_field<R, int>("canvasWidth", &R::canvasWidth, &R::set_canvasWidth),
      property_field<R, int>("canvasHeight", &R::canvasHeight, &R::set_canvasHeight),
      property_field<R, engine::Color>("canvasColor", &R::canvasColor, &R::set_canvasColor),
      engine::accessor_field<R>(
          "paintType", engine::FieldType::Int,
          [](R& r, const engine::FieldValue& v) {
            int value = 0;
            // The && keeps the placeholder 0 from being set as Scribble when the read fails;
            // set_paintType does its own range check.
            return engine::field_detail::read(v, value) && r.set_paintType(value);
          },
          [](const R& r) { return engine::field_detail::make(static_cast<int>(r.paintType())); }),
      member_field("useVectorGraphic", &R::useVectorGraphic),
      member_field("penTex", &R::penTex),
      property_field<R, std::shared_ptr<engine::Texture>>("sourceTexture", &R::sourceTexture, &R::set_sourceTexture),
      property_field<R, std::shared_ptr<engine::Texture>>("maskTexture", &R::maskTexture, &R::set_maskTexture),
      property_field<R, std::string>("paintShader", &R::paintShader, &R::set_paintShader),
      property_field<R, std::string>("scribbleShader", &R::scribbleShader, &R::set_scribbleShader),
      member_field("m_cullMode", &R::cullMode),
      property_field<R, engine::Color>("penColor", &R::penColor, &R::set_penColor),
      member_field("brushScale", &R::brushScale),
      member_field("drawLerpDamp", &R::drawLerpDamp),
      property_field<R, bool>("isErase", &R::isErase, &R::set_isErase),
      member_field("paintColorful", &R::paintColorful),
      member_field("colorChangeRate", &R::colorChangeRate),
      member_field("isAutoInit", &R::isAutoInit),
      member_field("isAutoDestroy", &R::isAutoDestroy),
      member_field("isShowSource", &R::isShowSource),
  };
}

// The record reads as a table of its members; writing one gives the checker its own record.
template <class C, class R>
std::vector<FieldInfo> checker_fields() {
  // An unset checkData reads as a default record, so the reader gets a value and not a null. A
  // write swaps in a new record instead of editing the old one, so another holder of the old
  // pointer does not see the change.
  return {
      property_field<C, R>(
          "checkData", [](const C& c) { return c.checkData ? *c.checkData : R{}; },
          [](C& c, R record) { c.checkData = std::make_shared<R>(std::move(record)); }),
      member_field("canResetData", &C::canResetData),
  };
}

// The rectangle as (x, y, width, height).
template <class M>
FieldInfo mask_size_field() {
  // The last two numbers are a size, not the far corner: (10, 20, 30, 40) starts at x 10, y 20 and
  // is 30 wide and 40 high.
  return property_field<M, glm::vec4>(
      "maskSize", [](const M& m) { return glm::vec4(m.maskSize.x, m.maskSize.y, m.maskSize.width, m.maskSize.height); },
      [](M& m, glm::vec4 v) { m.maskSize = {v.x, v.y, v.z, v.w}; });
}

std::vector<FieldInfo> sprite_mask_fields() {
  using M = SpriteMask;
  return {
      engine::enum_field<M, M::MaskType>("maskType", 0, 2, [](const M& m) { return m.maskType; },
                                         [](M& m, M::MaskType t) { m.maskType = t; }),
      mask_size_field<M>(),
      member_field("updateAlways", &M::updateAlways),
  };
}

}  // namespace
}  // namespace sprout::gameplay

SPROUT_COMPONENT_TYPES(GameplayPainting) {
  using namespace sprout::gameplay;
  using sprout::engine::ComponentRegistry;
  // The quoted names are what content is matched by, so they must stay as they are even if a C++
  // class is renamed.
  ComponentRegistry::register_component<Painter>("Painter", painter_fields());
  ComponentRegistry::register_component<ResizePainterQuad>("ResizePainterQuad");
  ComponentRegistry::register_component<RenderTexturePainter>("RenderTexturePainter", render_texture_painter_fields());
  // The second template argument must be the record type that the checker's checkData points to,
  // since a write stores a make_shared of it there.
  ComponentRegistry::register_component<PaintCompleteChecker>("PaintCompleteChecker",
                                                              checker_fields<PaintCompleteChecker, ScribbleCheckData>());
  ComponentRegistry::register_component<PainterProgressChecker>("PainterProgressChecker",
                                                                checker_fields<PainterProgressChecker, PainterCheckData>());
  ComponentRegistry::register_component<SpriteMask>("SpriteMask", sprite_mask_fields());
  // Shares mask_size_field with SpriteMask, so both masks keep the same rectangle layout.
  ComponentRegistry::register_component<SpriteMask2>("SpriteMask2",
                                                     {mask_size_field<SpriteMask2>(),
                                                      sprout::engine::member_field("updateAlways", &SpriteMask2::updateAlways)});
}
