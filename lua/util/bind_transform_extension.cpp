// TransformExtension for scripts: TransformExtension.SetPosX(t, x), and the same operations as
// methods of every transform (t:SetPosX(x)), as extension methods read in scripts.
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/util/transform_extension.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using sprout::TransformExtension;

namespace {

// The UI operations take any transform handle and check for a rectangle here, so that they
// work whichever class the handle was pushed as.
engine::RectTransform& check_rect(lua_State* L) {
  engine::RectTransform* rt = engine::RectTransform::of(lua::check_object<engine::Transform>(L, 1));
  if (!rt) lua::arg_error(L, 1, "RectTransform");
  return *rt;
}

template <void (*Set)(engine::Transform&, float)>
int set_transform(lua_State* L) {
  engine::Transform& t = *lua::check_object<engine::Transform>(L, 1);
  Set(t, lua::check_float(L, 2));
  return 0;
}

template <void (*Set)(engine::RectTransform&, float)>
int set_rect(lua_State* L) {
  engine::RectTransform& t = check_rect(L);
  Set(t, lua::check_float(L, 2));
  return 0;
}

struct Entry {
  const char* name;
  lua_CFunction fn;
};

const Entry kEntries[] = {
    {"SetPosX", set_transform<&TransformExtension::SetPosX>},
    {"SetPosY", set_transform<&TransformExtension::SetPosY>},
    {"SetPosZ", set_transform<&TransformExtension::SetPosZ>},
    {"SetLocalPosX", set_transform<&TransformExtension::SetLocalPosX>},
    {"SetLocalPosY", set_transform<&TransformExtension::SetLocalPosY>},
    {"SetLocalPosZ", set_transform<&TransformExtension::SetLocalPosZ>},
    {"SetLocalScaleX", set_transform<&TransformExtension::SetLocalScaleX>},
    {"SetLocalScaleY", set_transform<&TransformExtension::SetLocalScaleY>},
    {"SetLocalScaleZ", set_transform<&TransformExtension::SetLocalScaleZ>},
    {"SetAnchoredPosX", set_rect<&TransformExtension::SetAnchoredPosX>},
    {"SetAnchoredPosY", set_rect<&TransformExtension::SetAnchoredPosY>},
    {"SetWidth", set_rect<&TransformExtension::SetWidth>},
    {"SetHeight", set_rect<&TransformExtension::SetHeight>},
};

}  // namespace

SPROUT_LUA_BINDER(TransformExtension) {
  {
    auto c = b.cls<TransformExtension>("TransformExtension");
    for (const Entry& e : kEntries) c.static_method(e.name, e.fn);
  }
  // Member tables chain to the base class, so rect transforms see these too.
  auto t = b.cls<engine::Transform, engine::Component>("Transform");
  for (const Entry& e : kEntries) t.method(e.name, e.fn);
}
