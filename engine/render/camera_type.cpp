// The camera under its content name, with its serialized fields.
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/render/camera.h"

// Registers Camera with the component registry and pairs each content key with a getter and a
// setter of the class. The fields are bound to accessors, not to data members, so Camera can
// change how it stores a value without touching its key. Renaming a key string, by contrast,
// changes the serialized format.
SPROUT_COMPONENT_TYPES(Camera) {
  using namespace sprout::engine;
  using C = Camera;
  ComponentRegistry::register_component<C>(
      "Camera", {
                    property_field<C, bool>("orthographic", &C::orthographic, &C::set_orthographic),
                    property_field<C, float>("orthographicSize", &C::orthographic_size, &C::set_orthographic_size),
                    property_field<C, float>("fieldOfView", &C::field_of_view, &C::set_field_of_view),
                    property_field<C, float>("depth", &C::depth, &C::set_depth),
                    property_field<C, int>("cullingMask", &C::culling_mask, &C::set_culling_mask),
                    property_field<C, Color>("backgroundColor", &C::background_color, &C::set_background_color),
                    enum_field<C, CameraClearFlags>("clearFlags", 1, 4, &C::clear_flags, &C::set_clear_flags),
                });
}
