// Table scripts: loading at wake-up and the forwarded lifecycle calls.
#include "lua/lua_behaviour.h"

#include "engine/registry/component_registry.h"
#include "engine/core/game_object.h"
#include "lua/lua_manager.h"

namespace sprout {

LuaBehaviour::LuaBehaviour(std::string path, bool require, std::shared_ptr<AssetsRef> assets)
    : assetsRef(std::move(assets)), useRequireLua(require), luaPath(std::move(path)) {}

std::string LuaBehaviour::FileName(std::string_view path) {
  size_t pos = path.find_last_of("/\\");
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

void LuaBehaviour::awake() {
  // The host first: a behaviour in the first scene starts it, so the main script has run before
  // any behaviour script loads.
  LuaManager* host = LuaManager::Instance();
  if (luaPath.empty()) return;
  name_ = FileName(luaPath);
  if (!host || !host->running()) return;
  bool loaded = useRequireLua ? host->RequireFile(luaPath).has_value() : host->DoFile(luaPath);
  if (!loaded || !host->running()) return;
  host->CallFunction(name_ + ".Awake", &game_object(), assetsRef);
}

void LuaBehaviour::call(std::string_view function) {
  if (name_.empty()) return;
  LuaManager* host = LuaManager::Live();
  if (!host || !host->running()) return;
  host->CallFunction(name_ + "." + std::string(function));
}

void LuaBehaviour::on_enable() { call("OnEnable"); }
void LuaBehaviour::start() { call("Start"); }
void LuaBehaviour::on_disable() { call("OnDisable"); }
void LuaBehaviour::on_destroy() { call("OnDestroy"); }
void LuaBehaviour::CallLuaFun(std::string_view function) { call(function); }

void LuaBehaviour::CSCallLuaFun(std::string_view text) {
  if (name_.empty()) return;
  LuaManager* host = LuaManager::Live();
  if (!host || !host->running()) return;
  host->CallFunction(name_ + ".OnCSCall", std::string(text));
}

}  // namespace sprout

// In prefabs and scenes: luaPath, useRequireLua, assetsRef.
SPROUT_COMPONENT_TYPES(LuaBehaviour) {
  sprout::engine::ComponentRegistry::register_component<sprout::LuaBehaviour>(
      "LuaBehaviour", sprout::script_behaviour_fields<sprout::LuaBehaviour>());
}
