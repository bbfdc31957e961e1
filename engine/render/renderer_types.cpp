// The world renderers under their content names, with their serialized fields. Scripts see
// both as deriving from "Renderer" (the sorting keys and the material), which the Lua binding
// binds by itself since a renderer alone cannot be made.
#include <memory>

#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace sprout::engine {
namespace {

template <class R>
std::vector<FieldInfo> renderer_fields() {
  return {
      property_field<R, int>("sortingOrder", &R::sorting_order, &R::set_sorting_order),
      property_field<R, int>("sortingLayerID", &R::sorting_layer_id, &R::set_sorting_layer_id),
  };
}

}  // namespace
}  // namespace sprout::engine

SPROUT_COMPONENT_TYPES(EngineRenderers) {
  using namespace sprout::engine;
  using S = SpriteRenderer;
  std::vector<FieldInfo> sprite = renderer_fields<S>();
  sprite.push_back(property_field<S, std::shared_ptr<Sprite>>("sprite", &S::sprite, &S::set_sprite));
  sprite.push_back(property_field<S, Color>("color", &S::color, &S::set_color));
  sprite.push_back(property_field<S, bool>("flipX", &S::flip_x, &S::set_flip_x));
  sprite.push_back(property_field<S, bool>("flipY", &S::flip_y, &S::set_flip_y));
  ComponentRegistry::register_component<S, Renderer>("SpriteRenderer", std::move(sprite));
  ComponentRegistry::register_component<MeshRenderer, Renderer>("MeshRenderer", renderer_fields<MeshRenderer>());
}
