// Camera for scripts: the registry gives the serialized fields; this adds the camera lookups,
// the clip planes, the viewport and target, and the conversions between screen, viewport and
// world points. Screen points are pixels from the bottom-left corner; a point's z is the
// distance in front of the camera. Ray is the value ScreenPointToRay gives.
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/camera.h"
#include "engine/render/ray.h"
#include "engine/render/render_texture.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using namespace sprout::lua::values;
using engine::Camera;
using engine::Ray;

namespace {

// Lets scripts find cameras, set their view and turn points from one space into another, and adds
// a small Ray value beside them. Each instance function resolves argument 1 to a Camera through
// self, which raises for anything else, and takes its own arguments from index 2. Most results go
// out through ret, whose return value is the result count Lua expects. Conversions that involve
// world space are left to the camera, while those between screen and viewport are worked out here
// from its pixel rectangle.
Camera& self(lua_State* L) { return *lua::check_object<Camera>(L, 1); }

int w_main(lua_State* L) {
  lua::push_object(L, Camera::main());
  return 1;
}
int w_all_cameras(lua_State* L) {
  lua::push(L, Camera::all_cameras());
  return 1;
}
// Counts the same list that allCameras hands out, so the two agree as long as no camera comes or
// goes between the reads.
int w_all_cameras_count(lua_State* L) {
  lua::push(L, static_cast<int>(Camera::all_cameras().size()));
  return 1;
}

int w_aspect(lua_State* L) { return ret(L, self(L).aspect()); }
// Width and height are those of the camera's pixel rectangle, the same one the screen and viewport
// conversions use, so they need not equal the size of the screen.
int w_pixel_width(lua_State* L) { return ret(L, self(L).pixel_rect().width); }
int w_pixel_height(lua_State* L) { return ret(L, self(L).pixel_rect().height); }
int w_pixel_rect(lua_State* L) { return ret(L, self(L).pixel_rect()); }
int w_rect(lua_State* L) { return ret(L, self(L).rect()); }
int w_set_rect(lua_State* L) {
  Camera& c = self(L);
  c.set_rect(arg<engine::Rect>(L, 2));
  return 0;
}
int w_target_texture(lua_State* L) {
  lua::push_shared_ptr(L, self(L).target_texture());
  return 1;
}
int w_set_target_texture(lua_State* L) {
  Camera& c = self(L);
  c.set_target_texture(lua::opt_shared_ptr<engine::RenderTexture>(L, 2));
  return 0;
}

int w_screen_to_world(lua_State* L) { return ret(L, self(L).screen_to_world_point(point3(L, 2))); }
int w_world_to_screen(lua_State* L) { return ret(L, self(L).world_to_screen_point(point3(L, 2))); }
int w_viewport_to_world(lua_State* L) { return ret(L, self(L).viewport_to_world_point(point3(L, 2))); }
int w_world_to_viewport(lua_State* L) { return ret(L, self(L).world_to_viewport_point(point3(L, 2))); }
// Takes the point relative to the pixel rectangle's corner, then divides by its size. With a
// rectangle at (100, 0) of 800 by 600, the screen point (500, 300, 5) becomes (0.5, 0.5, 5). The z
// is a distance, not a screen position, so it passes through unscaled.
int w_screen_to_viewport(lua_State* L) {
  Camera& c = self(L);
  glm::vec3 p = point3(L, 2);
  engine::Rect r = c.pixel_rect();
  // An empty rectangle would mean a division by zero, so x and y become 0 and the depth is kept.
  if (r.width <= 0 || r.height <= 0) return ret(L, glm::vec3(0.0f, 0.0f, p.z));
  return ret(L, glm::vec3((p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z));
}
// The inverse of w_screen_to_viewport: with the same rectangle, (0.5, 0.5, 5) gives 100 + 0.5 *
// 800 = 500 and 0 + 0.5 * 600 = 300. It only multiplies, so an empty rectangle needs no special
// case and gives its own corner.
int w_viewport_to_screen(lua_State* L) {
  Camera& c = self(L);
  glm::vec3 p = point3(L, 2);
  engine::Rect r = c.pixel_rect();
  return ret(L, glm::vec3(r.x + p.x * r.width, r.y + p.y * r.height, p.z));
}
int w_screen_point_to_ray(lua_State* L) {
  Camera& c = self(L);
  // The conversion to vec2 drops z, since a ray runs through every depth behind that pixel.
  return ret(L, c.screen_point_to_ray(glm::vec2(point3(L, 2))));
}

// ---- Ray ----

int w_ray_new(lua_State* L) {
  Ray r;
  // Either argument may be nil or left out, and that part of the ray then keeps what Ray's default
  // constructor gave it.
  if (!lua::is_none_or_nil(L, 1)) r.origin = arg<glm::vec3>(L, 1);
  if (!lua::is_none_or_nil(L, 2)) {
    glm::vec3 d = arg<glm::vec3>(L, 2);
    float m = glm::length(d);
    // The direction is stored at unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A
    // vector of length 1e-6 or less has no usable direction and would divide by almost nothing, so
    // it is replaced by +z.
    r.direction = m > 1e-6f ? d / m : glm::vec3(0.0f, 0.0f, 1.0f);
  }
  return ret(L, r);
}
int w_ray_origin(lua_State* L) { return ret(L, arg<Ray>(L, 1).origin); }
// arg gives a reference to the script's own Ray, so the assignment changes that value in place.
int w_ray_set_origin(lua_State* L) {
  arg<Ray>(L, 1).origin = arg<glm::vec3>(L, 2);
  return 0;
}
int w_ray_direction(lua_State* L) { return ret(L, arg<Ray>(L, 1).direction); }
int w_ray_get_point(lua_State* L) { return ret(L, arg<Ray>(L, 1).get_point(num(L, 2))); }

}  // namespace

SPROUT_LUA_BINDER(Camera) {
  using lua::guarded;
  using lua::thunk;
  // Camera is extended because the registry already declares it, whereas Ray below is declared
  // here with cls. Properties given a single function, such as aspect and pixelRect, can be read
  // but not assigned.
  b.extend<Camera>()
      .static_property("main", guarded<w_main>)
      .static_property("allCameras", guarded<w_all_cameras>)
      .static_property("allCamerasCount", guarded<w_all_cameras_count>)
      .property("orthographic", thunk<&Camera::orthographic>, thunk<&Camera::set_orthographic>)
      .property("orthographicSize", thunk<&Camera::orthographic_size>, thunk<&Camera::set_orthographic_size>)
      .property("fieldOfView", thunk<&Camera::field_of_view>, thunk<&Camera::set_field_of_view>)
      .property("nearClipPlane", thunk<&Camera::near_clip_plane>, thunk<&Camera::set_near_clip_plane>)
      .property("farClipPlane", thunk<&Camera::far_clip_plane>, thunk<&Camera::set_far_clip_plane>)
      .property("aspect", guarded<w_aspect>)
      .property("pixelWidth", guarded<w_pixel_width>)
      .property("pixelHeight", guarded<w_pixel_height>)
      .property("pixelRect", guarded<w_pixel_rect>)
      .property("rect", guarded<w_rect>, guarded<w_set_rect>)
      .property("targetTexture", guarded<w_target_texture>, guarded<w_set_target_texture>)
      .method("ScreenToWorldPoint", guarded<w_screen_to_world>)
      .method("WorldToScreenPoint", guarded<w_world_to_screen>)
      .method("ViewportToWorldPoint", guarded<w_viewport_to_world>)
      .method("WorldToViewportPoint", guarded<w_world_to_viewport>)
      .method("ScreenToViewportPoint", guarded<w_screen_to_viewport>)
      .method("ViewportToScreenPoint", guarded<w_viewport_to_screen>)
      .method("ScreenPointToRay", guarded<w_screen_point_to_ray>);

  // direction has no setter, so assigning to it cannot undo the unit length that the constructor
  // set up. A script that wants another direction builds a new Ray.
  b.cls<Ray>("Ray")
      .constructor(guarded<w_ray_new>)
      .property("origin", guarded<w_ray_origin>, guarded<w_ray_set_origin>)
      .property("direction", guarded<w_ray_direction>)
      .method("GetPoint", guarded<w_ray_get_point>);
}
