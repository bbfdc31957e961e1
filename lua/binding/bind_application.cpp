// Application and Screen for scripts: the platform profile, its folders, the frame rate and quit.
#include "engine/core/engine.h"
#include "engine/core/platform_profile.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_stack.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

// Gives scripts a view of the engine's platform profile, its frame rate target and its quit call,
// as static members of two classes. Each getter asks for the current engine when it is called and
// pushes one value, so nothing is cached between calls. The binder at the end ties the functions
// to their script names, and the frame rate alone has a setter. The two empty structs hold no
// data; they give cls a separate C++ type for each script class.
struct ApplicationClass {};
struct ScreenClass {};

// The values are cast to double in the same way as w_platform casts the profile's platform, so a
// script can compare Application.platform with RuntimePlatform.Android directly. An enumerator
// added in C++ has no name in scripts until it is listed here.
const lua::EnumInfo kRuntimePlatform{"RuntimePlatform",
                                     {{"Android", static_cast<double>(engine::RuntimePlatform::Android)},
                                      {"IPhonePlayer", static_cast<double>(engine::RuntimePlatform::IPhonePlayer)},
                                      {"Desktop", static_cast<double>(engine::RuntimePlatform::Desktop)},
                                      {"Editor", static_cast<double>(engine::RuntimePlatform::Editor)}}};
const lua::EnumInfo kReachability{
    "NetworkReachability",
    {{"NotReachable", static_cast<double>(engine::NetworkReachability::NotReachable)},
     {"ReachableViaCarrierDataNetwork", static_cast<double>(engine::NetworkReachability::ReachableViaCarrierDataNetwork)},
     {"ReachableViaLocalAreaNetwork", static_cast<double>(engine::NetworkReachability::ReachableViaLocalAreaNetwork)}}};

// Looked up on every call instead of being kept, so the getters follow whichever engine is
// current.
engine::PlatformProfile& profile() { return engine::Engine::current().profile(); }

int w_platform(lua_State* L) {
  lua_pushnumber(L, static_cast<double>(profile().platform));
  return 1;
}
// True for exactly two platforms. Desktop and Editor give false, and so would any platform added
// later until it is named in this test.
int w_is_mobile(lua_State* L) {
  auto p = profile().platform;
  lua_pushboolean(L, p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhonePlayer);
  return 1;
}
int w_is_editor(lua_State* L) {
  lua_pushboolean(L, profile().platform == engine::RuntimePlatform::Editor);
  return 1;
}
int w_persistent(lua_State* L) {
  lua::push(L, profile().persistent_data_path);
  return 1;
}
int w_streaming(lua_State* L) {
  lua::push(L, profile().streaming_assets_path);
  return 1;
}
int w_data(lua_State* L) {
  lua::push(L, profile().data_path);
  return 1;
}
int w_cache(lua_State* L) {
  lua::push(L, profile().temporary_cache_path);
  return 1;
}
int w_reachability(lua_State* L) {
  lua_pushnumber(L, static_cast<double>(profile().reachability));
  return 1;
}
int w_language(lua_State* L) {
  lua::push(L, profile().system_language);
  return 1;
}
int w_frame_rate(lua_State* L) {
  lua_pushinteger(L, engine::Engine::current().time().target_frame_rate);
  return 1;
}
// A static setter has no object in front, so the new value is argument 1; setters of instance
// properties elsewhere read theirs from index 2.
int w_set_frame_rate(lua_State* L) {
  engine::Engine::current().time().target_frame_rate = lua::check_int(L, 1);
  return 0;
}
int w_quit(lua_State*) {
  engine::Engine::current().quit();
  return 0;
}
int w_screen_width(lua_State* L) {
  lua_pushinteger(L, profile().screen_width);
  return 1;
}
int w_screen_height(lua_State* L) {
  lua_pushinteger(L, profile().screen_height);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Application) {
  b.enumeration(kRuntimePlatform);
  b.enumeration(kReachability);
  b.cls<ApplicationClass>("Application")
      .static_property("platform", w_platform)
      .static_property("isMobilePlatform", w_is_mobile)
      .static_property("isEditor", w_is_editor)
      .static_property("persistentDataPath", w_persistent)
      .static_property("streamingAssetsPath", w_streaming)
      .static_property("dataPath", w_data)
      .static_property("temporaryCachePath", w_cache)
      .static_property("internetReachability", w_reachability)
      .static_property("systemLanguage", w_language)
      .static_property("targetFrameRate", w_frame_rate, w_set_frame_rate)
      .static_method("Quit", w_quit);
  // Both sizes come from the same profile that Application reads, and neither has a setter.
  b.cls<ScreenClass>("Screen").static_property("width", w_screen_width).static_property("height", w_screen_height);
}
