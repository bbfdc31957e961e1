// Util for scripts, under the names the scripts call. Scene objects are passed as handles,
// textures as shared handles, bytes as Lua strings. Errors of the C++ side (bad conversions,
// file-system errors) reach the script as script errors.
#include <memory>
#include <optional>
#include <string>

#include "config/content_paths.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_event.h"
#include "lua/binding/lua_lookup.h"
#include "lua/binding/lua_state.h"
#include "lua/lua_manager.h"
#include "lua/util/util.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using sprout::ContentAccess;
using sprout::Util;

namespace {

// ---- argument helpers ----

// The transform of a GameObject or Transform handle.
engine::Transform* check_node(lua_State* L, int idx) {
  // Checked against the common base class so that both kinds of handle pass; the casts below then
  // tell them apart by the object's real type.
  engine::Object* o = lua::check_ref(L, idx, lua::class_info<engine::Object>());
  if (auto* go = dynamic_cast<engine::GameObject*>(o)) return &go->transform();
  if (auto* t = dynamic_cast<engine::Transform*>(o)) return t;
  // No return follows, so the function relies on arg_error leaving by raising. Other kinds of
  // object, such as a component that is not a transform, end up here.
  lua::arg_error(L, idx, "GameObject or Transform");
}

// Render textures may be pushed under their own class or as textures.
std::shared_ptr<engine::Texture> opt_texture(lua_State* L, int idx) {
  // A missing or nil texture becomes a null pointer and is passed on as such; it is not an
  // argument error here.
  if (lua::is_none_or_nil(L, idx)) return nullptr;
  const lua::ClassInfo* c = lua::class_at(L, idx);
  // The handle is read under the render texture class first, then converted to a pointer to the
  // base class that shares the same ownership.
  if (c && c->is_a(&lua::class_info<engine::RenderTexture>())) return lua::check_shared_ptr<engine::RenderTexture>(L, idx);
  return lua::check_shared_ptr<engine::Texture>(L, idx);
}

std::shared_ptr<engine::RenderTexture> opt_render_texture(lua_State* L, int idx) {
  std::shared_ptr<engine::Texture> t = opt_texture(L, idx);
  // This test is what makes the static cast below valid, since that cast does no check of its own.
  // Null skips the test and stays null.
  if (t && !t->is_render_texture()) lua::arg_error(L, idx, "RenderTexture");
  return std::static_pointer_cast<engine::RenderTexture>(t);
}

int push_object(lua_State* L, engine::GameObject* go) {
  lua::push_ref(L, go, lua::class_info<engine::GameObject>());
  return 1;
}

int push_bool(lua_State* L, bool b) {
  lua_pushboolean(L, b ? 1 : 0);
  return 1;
}

int push_string(lua_State* L, const std::string& s) {
  lua::push(L, s);
  return 1;
}

// ---- conversions ----

void check_numeric(lua_State* L, int idx) {
  // Only the Lua type is tested, so nil, booleans and tables are refused, while a string passes
  // whatever it contains. Parsing it is left to the Util conversion.
  int t = lua_type(L, idx);
  if (t != LUA_TNUMBER && t != LUA_TSTRING) lua::arg_error(L, idx, "number or numeric string");
}

int w_int(lua_State* L) {
  check_numeric(L, 1);
  // Branches on the type the script passed, because lua_tonumber would also convert a numeric
  // string by Lua's rules. Strings are to go through Util's own parsing instead.
  int32_t v = lua_type(L, 1) == LUA_TNUMBER ? Util::Int(lua_tonumber(L, 1)) : Util::Int(lua::check_string(L, 1));
  lua_pushinteger(L, v);
  return 1;
}

int w_long(lua_State* L) {
  check_numeric(L, 1);
  int64_t v = lua_type(L, 1) == LUA_TNUMBER ? Util::Long(lua_tonumber(L, 1)) : Util::Long(lua::check_string(L, 1));
  // Lua numbers are normally doubles, so integers beyond 2^53 are rounded: 9007199254740993
  // reaches the script as 9007199254740992.
  lua_pushnumber(L, static_cast<lua_Number>(v));
  return 1;
}

int w_float(lua_State* L) {
  check_numeric(L, 1);
  float v = lua_type(L, 1) == LUA_TNUMBER ? Util::Float(lua_tonumber(L, 1)) : Util::Float(lua::check_string(L, 1));
  // The result has float precision even though Lua widens it to a double, so a script that
  // compares Util.Float("0.1") with 0.1 finds them unequal.
  lua_pushnumber(L, v);
  return 1;
}

// ---- random numbers, identifiers, time ----

int w_random_int(lua_State* L) {
  // Read into locals because C++ does not fix the order in which call arguments are evaluated.
  // This way a bad first argument is reported before a bad second one.
  int min = lua::check_int(L, 1);
  int max = lua::check_int(L, 2);
  lua_pushinteger(L, Util::RandomInt(min, max));
  return 1;
}

int w_random(lua_State* L) {
  float min = lua::check_float(L, 1);
  float max = lua::check_float(L, 2);
  lua_pushnumber(L, Util::Random(min, max));
  return 1;
}

int w_uid(lua_State* L) { return push_string(L, Util::Uid(lua::check_string(L, 1))); }
int w_guid(lua_State* L) { return push_string(L, Util::GUID()); }
int w_time_string(lua_State* L) { return push_string(L, Util::GetTimeString()); }

// ---- scene objects ----

int w_child(lua_State* L) {
  // Accepts a GameObject or a Transform, and is checked before the name so that a wrong node is
  // the first error reported.
  engine::Transform* t = check_node(L, 1);
  return push_object(L, Util::Child(t, lua::check_string(L, 2)));
}

int w_peer(lua_State* L) {
  engine::Transform* t = check_node(L, 1);
  return push_object(L, Util::Peer(t, lua::check_string(L, 2)));
}

int w_enable(lua_State* L) {
  auto* c = lua::check_object<engine::Component>(L, 1);
  Util::Enable(c, lua::check_bool(L, 2));
  return 0;
}

int w_clear_child(lua_State* L) {
  // Takes a Transform handle only, unlike Child and Peer, which also accept a GameObject through
  // check_node.
  Util::ClearChild(lua::opt_object<engine::Transform>(L, 1));
  return 0;
}

// A path a script passed, as the file system is to be asked for it: inside the content folders
// (content_paths.h), or a logged error raised in the script.
std::optional<std::string> resolve_script_path(lua_State* L, int idx, ContentAccess access, const char* fn,
                                               std::string* refusal) {
  // An owned copy, since the text is used again in the refusal message after the path has been
  // resolved.
  std::string asked(lua::check_string(L, idx));
  std::string why;
  std::optional<std::string> path = sprout::ResolveContentPath(asked, access, &why);
  // A refusal is logged and described to the caller but not raised, which lets HaveDirectory
  // answer false where the other functions raise. `refusal` is left untouched on success.
  if (!path) {
    *refusal = "refused '" + asked + "': " + why;
    // Logging at this point leaves a trace even when the script catches the error, or when no
    // error is raised at all.
    engine::Log::error(std::string("Util.") + fn + ": " + *refusal);
  }
  return path;
}

std::string script_path(lua_State* L, int idx, ContentAccess access, const char* fn) {
  std::string refusal;
  std::optional<std::string> path = resolve_script_path(L, idx, access, fn, &refusal);
  // raise must not return: the next line dereferences the optional, which is empty after a
  // refusal.
  if (!path) lua::raise(refusal);
  return std::move(*path);
}

// ---- hashes ----

int w_md5(lua_State* L) { return push_string(L, Util::md5(lua::check_string(L, 1))); }
// The access kind states what will be done with the path, and the last argument is the
// script-facing name used in the log. Keep both in step with the operation when adding a function.
int w_md5file(lua_State* L) { return push_string(L, Util::md5file(script_path(L, 1, ContentAccess::Read, "md5file"))); }

// ---- files and folders ----

// A folder outside the content folders is, for a script, no folder.
int w_have_directory(lua_State* L) {
  std::string refusal;
  std::optional<std::string> path = resolve_script_path(L, 1, ContentAccess::Read, "HaveDirectory", &refusal);
  // The && stops at a refused path, so the file system is not asked about it. The refusal text is
  // dropped here because it has already been logged.
  return push_bool(L, path && Util::HaveDirectory(*path));
}

int w_delete_directory(lua_State* L) {
  // The path is resolved before the flag is read, so a refusal comes ahead of an error about the
  // second argument. An omitted flag counts as false.
  std::string path = script_path(L, 1, ContentAccess::Remove, "DeleteDirectory");
  Util::DeleteDirectory(path, lua::opt_bool(L, 2, false));
  return 0;
}

int w_delete_file(lua_State* L) {
  Util::DeleteFile(script_path(L, 1, ContentAccess::Remove, "DeleteFile"));
  return 0;
}

int w_get_file_text(lua_State* L) {
  return push_string(L, Util::GetFileText(script_path(L, 1, ContentAccess::Read, "GetFileText")));
}

int w_write_bytes(lua_State* L) {
  // Resolved in its own statement so that a refused path raises before the bytes are looked at or
  // anything is written.
  std::string path = script_path(L, 1, ContentAccess::Write, "WriteBytes");
  Util::WriteBytes(path, lua::check_string(L, 2));
  return 0;
}

// ---- textures ----

int w_render_texture_to_texture(lua_State* L) {
  // The local shared pointer keeps the texture alive during the call, because Util receives only a
  // raw pointer. For nil that pointer is null.
  std::shared_ptr<engine::RenderTexture> rt = opt_render_texture(L, 1);
  engine::Rect rect = *lua::check_object<engine::Rect>(L, 2);
  lua::push_shared_ptr(L, Util::RenderTextureToTexture2D(rt.get(), rect));
  return 1;
}

int w_save_render_texture(lua_State* L) {
  // The path is settled first, so a refused path is reported even if the texture argument is wrong
  // too.
  std::string path = script_path(L, 1, ContentAccess::Write, "SaveRenderTexture");
  std::shared_ptr<engine::RenderTexture> rt = opt_render_texture(L, 2);
  Util::SaveRenderTexture(path, rt.get());
  return 0;
}

int w_save_texture(lua_State* L) {
  std::string path = script_path(L, 1, ContentAccess::Write, "SaveTexture2D");
  // Accepts either kind of texture, so a render texture handle also gets through to SaveTexture2D.
  std::shared_ptr<engine::Texture> texture = opt_texture(L, 2);
  Util::SaveTexture2D(path, texture.get());
  return 0;
}

int w_load_texture(lua_State* L) {
  std::string_view path = lua::check_string(L, 1);
  lua::push_shared_ptr(L, Util::LoadTexture2D(path, lua::opt_bool(L, 2, false)));
  return 1;
}

// ---- platform ----

int w_is_mobile(lua_State* L) { return push_bool(L, Util::IsMobile()); }
int w_is_android(lua_State* L) { return push_bool(L, Util::IsAndroid()); }
int w_is_ios(lua_State* L) { return push_bool(L, Util::IsIOS()); }
int w_is_editor(lua_State* L) { return push_bool(L, Util::IsEditor()); }
int w_app_content_path(lua_State* L) { return push_string(L, Util::AppContentPath()); }
int w_data_path(lua_State* L) { return push_string(L, Util::DataPath()); }
int w_relative_path(lua_State* L) { return push_string(L, Util::GetRelativePath()); }

int w_check_runtime_file(lua_State* L) {
  // Passes the result on as an integer, unlike CheckEnvironment, which gives the script a boolean.
  lua_pushinteger(L, Util::CheckRuntimeFile());
  return 1;
}

int w_check_environment(lua_State* L) { return push_bool(L, Util::CheckEnvironment()); }

int w_default_font(lua_State* L) {
  lua::push_shared_ptr(L, Util::GetDefaultFont());
  return 1;
}

// ---- logging ----

int w_log(lua_State* L) {
  Util::Log(lua::check_string(L, 1));
  return 0;
}

int w_log_warning(lua_State* L) {
  Util::LogWarning(lua::check_string(L, 1));
  return 0;
}

int w_log_error(lua_State* L) {
  Util::LogError(lua::check_string(L, 1));
  return 0;
}

// ---- script and SDK ----

int w_clear_memory(lua_State*) {
  Util::ClearMemory();
  return 0;
}

// CallMethod(module, function, ...) -> the function's results, or nothing. Called from a script,
// the function runs on the calling coroutine and its errors propagate to the script.
int w_call_method(lua_State* L) {
  // "Game" and "Start" become "Game.Start", the form used for the lookup and the warning. Both
  // names are checked before the state of the VM, so a wrong argument raises even when the call
  // would do nothing.
  std::string name = std::string(lua::check_string(L, 1)) + "." + std::string(lua::check_string(L, 2));
  sprout::LuaManager* host = sprout::LuaManager::Live();
  // With no live manager, one that is not running, or a caller from a different VM, the script
  // gets no results and no error.
  if (!host || !host->running() || lua::LuaState::from(L) != host->Lua()) return 0;
  // Counted before the function is pushed, which would add one. CallMethod("Game", "Start", 5, 6)
  // has a top of 4 and so 2 arguments.
  int nargs = lua_gettop(L) - 2;
  if (!lua::push_function_in(L, name)) {
    engine::Log::warning("Lua function " + name + " not exists");
    return 0;
  }
  // lua_call wants the function below its arguments. The stack goes from module, name, 5, 6,
  // function to module, name, function, 5, 6.
  lua_insert(L, 3);
  lua_call(L, nargs, LUA_MULTRET);
  // The call has replaced the function and its arguments with the results, above the two names.
  // Three results make the top 5, and 5 - 2 = 3 are returned.
  return lua_gettop(L) - 2;
}

int w_clear_events(lua_State* L) {
  // The object is argument 1 and the event name argument 2. The copy supplies the terminated
  // string that clear_event is given, and it stays alive for the call.
  std::string name(lua::check_string(L, 2));
  lua::clear_event(L, 1, name.c_str());
  return 0;
}

int w_clear_all_events(lua_State* L) {
  lua::clear_all_events(L, 1);
  return 0;
}

// SendEventMap(name[, table]): the table's string keys with string values become the
// parameters; other entries are left out.
int w_send_event_map(lua_State* L) {
  std::string name(lua::check_string(L, 1));
  if (lua::is_none_or_nil(L, 2)) {
    // Null means that no table was passed. An empty table, or one without usable entries, sends a
    // pointer to an empty map instead.
    Util::SendEventMap(name, nullptr);
    return 0;
  }
  lua::check_table(L, 2);
  sprout::StringMap parameters;
  // A nil key starts the traversal; each lua_next then replaces the key with the next key and its
  // value.
  lua_pushnil(L);
  while (lua_next(L, 2) != 0) {
    // The types are tested first because lua_tolstring turns a number into a string in place, and
    // doing that to a key would confuse lua_next. From {a = "1", b = 2, [1] = "x"} only a = "1" is
    // taken.
    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING) {
      size_t kn = 0, vn = 0;
      const char* k = lua_tolstring(L, -2, &kn);
      const char* v = lua_tolstring(L, -1, &vn);
      // Built with explicit lengths, so zero bytes inside a key or value are kept.
      parameters.set(std::string(k, kn), std::string(v, vn));
    }
    // Drops the value but leaves the key, which the next lua_next call needs. This must run for
    // skipped entries as well.
    lua_pop(L, 1);
  }
  Util::SendEventMap(name, &parameters);
  return 0;
}

int w_can_show_interstitial(lua_State* L) {
  Util::SendCanShowInterstitialAd(lua::check_bool(L, 1));
  return 0;
}

}  // namespace

// Scripts see the quoted names, not the C++ ones: w_save_texture is called as Util.SaveTexture2D.
// Changing a string here breaks the scripts that use it.
SPROUT_LUA_BINDER(Util) {
  b.cls<Util>("Util")
      .static_method("Int", w_int)
      .static_method("Long", w_long)
      .static_method("Float", w_float)
      .static_method("RandomInt", w_random_int)
      .static_method("Random", w_random)
      .static_method("Uid", w_uid)
      .static_method("GUID", w_guid)
      .static_method("GetTimeString", w_time_string)
      .static_method("Child", w_child)
      .static_method("Peer", w_peer)
      .static_method("Enable", w_enable)
      .static_method("md5", w_md5)
      .static_method("md5file", w_md5file)
      .static_method("HaveDirectory", w_have_directory)
      .static_method("DeleteDirectory", w_delete_directory)
      .static_method("DeleteFile", w_delete_file)
      .static_method("ClearChild", w_clear_child)
      .static_method("ClearMemory", w_clear_memory)
      .static_method("GetRelativePath", w_relative_path)
      .static_method("GetFileText", w_get_file_text)
      .static_method("RenderTextureToTexture2D", w_render_texture_to_texture)
      .static_method("WriteBytes", w_write_bytes)
      .static_method("SaveRenderTexture", w_save_render_texture)
      .static_method("SaveTexture2D", w_save_texture)
      .static_method("LoadTexture2D", w_load_texture)
      .static_method("IsMobile", w_is_mobile)
      .static_method("IsAndroid", w_is_android)
      .static_method("IsIOS", w_is_ios)
      .static_method("IsEditor", w_is_editor)
      .static_method("AppContentPath", w_app_content_path)
      .static_method("DataPath", w_data_path)
      .static_method("Log", w_log)
      .static_method("LogWarning", w_log_warning)
      .static_method("LogError", w_log_error)
      .static_method("CheckRuntimeFile", w_check_runtime_file)
      .static_method("CheckEnvironment", w_check_environment)
      .static_method("CallMethod", w_call_method)
      .static_method("ClearEvents", w_clear_events)
      .static_method("ClearAllEvents", w_clear_all_events)
      .static_method("SendEventMap", w_send_event_map)
      .static_method("SendCanShowInterstitialAd", w_can_show_interstitial)
      .static_method("GetDefaultFont", w_default_font);
}
