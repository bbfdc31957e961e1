// Class scripts: the class table, the instance, the forwarded calls and Get.
#include "lua/lua_component.h"

#include "engine/registry/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "lua/lua_behaviour.h"
#include "lua/lua_manager.h"

namespace sprout {

LuaComponent::LuaComponent(std::string path, bool require, std::shared_ptr<AssetsRef> assets)
    : assetsRef(std::move(assets)), useRequireLua(require), luaPath(std::move(path)) {}

// The label that error reports carry, for example "LuaComponent Game/Panel.Awake" for luaPath
// "Game/Panel".
std::string LuaComponent::context(const char* method) const {
  return "LuaComponent " + luaPath + "." + method;
}

lua::LuaState* LuaComponent::instance_state() const {
  if (name_.empty() || !table_.valid()) return nullptr;
  return table_.owner();
}

// IsInited is tested first, so table_ is not looked at once the host is gone.
lua::LuaState* LuaComponent::live_state() const { return LuaManager::IsInited() ? instance_state() : nullptr; }

// The host is requested before luaPath is tested, so a component with no path still asks for it.
// Any return before table_ is set leaves the component without an instance, and later events then
// do nothing.
void LuaComponent::awake() {
  LuaManager* host = LuaManager::Instance();
  if (luaPath.empty()) return;
  name_ = LuaBehaviour::FileName(luaPath);
  if (!host || !host->running()) return;
  lua::LuaState& s = *host->Lua();

  // The class table.
  lua::LuaRef cls;
  if (useRequireLua) {
    auto r = host->RequireFile(luaPath);
    if (!r) return;
    cls = *r;
  } else {
    // running() is asked again after script code has run, since the script itself may have stopped
    // the host.
    if (!host->DoFile(luaPath) || !host->running()) return;
    lua::LuaError error;
    if (lua::get_global(s, name_, &error) == lua::Lookup::Failed) {
      lua::report_lua_error(error, context("class"));
      return;
    }
    // The looked-up global is on top of the stack; the reference is taken before the pop so the
    // value stays reachable.
    cls = lua::LuaRef::from_stack(s.L(), -1);
    lua_pop(s.L(), 1);
    if (!cls.is_table()) engine::Log::warning("Lua table " + name_ + " not exists");
  }
  if (!cls.is_table() || !host->running()) return;

  // The instance: New() with no arguments; no New, or New giving nothing, leaves none.
  std::vector<lua::LuaValue> results;
  if (lua::call_field(s, cls, "New", false, &results, nullptr, context("New")) != lua::Lookup::Found) return;
  if (results.empty()) return;
  // Just the first result counts, and it must be a table; anything else leaves table_ empty.
  if (auto* ref = std::get_if<lua::LuaRef>(&results[0]); ref && ref->is_table()) table_ = *ref;
  if (!table_.valid() || !host->running()) return;

  // table_ is already set here, so a script that calls Get from inside its Awake can find this
  // instance.
  lua::call_method(s, table_, "Awake", nullptr, context("Awake"), &game_object(), assetsRef);
}

void LuaComponent::on_enable() {
  if (lua::LuaState* s = instance_state()) lua::call_method(*s, table_, "OnEnable", nullptr, context("OnEnable"));
}

void LuaComponent::start() {
  if (lua::LuaState* s = instance_state()) lua::call_method(*s, table_, "Start", nullptr, context("Start"));
}

void LuaComponent::on_disable() { Forward("OnDisable"); }
void LuaComponent::on_application_focus(bool focus) { Forward("OnApplicationFocus", focus); }
void LuaComponent::on_application_pause(bool pause) { Forward("OnApplicationPause", pause); }

// The event goes out before the reset because Forward needs table_ to find the instance and its
// VM.
void LuaComponent::on_destroy() {
  if (!live_state()) return;
  Forward("OnDestroy");
  table_.reset();
}

void LuaComponent::CallLuaFun(std::string_view method) {
  lua::LuaState* s = live_state();
  if (!s) return;
  // call_method is given a C string, and a string_view need not end in a null, hence the copy.
  std::string m(method);
  // Missing alone brings this warning; a method that was found but failed is a different result.
  if (lua::call_method(*s, table_, m.c_str(), nullptr, context(m.c_str())) == lua::Lookup::Missing) {
    engine::Log::warning(luaPath + ".lua中不能找到" + m + "方法");
  }
}

void LuaComponent::CSCallLuaFun(std::string_view text) {
  lua::LuaState* s = live_state();
  if (!s) return;
  if (lua::call_method(*s, table_, "OnCSCall", nullptr, context("OnCSCall"), std::string(text)) ==
      lua::Lookup::Missing) {
    engine::Log::warning(luaPath + ".lua中不能找到OnCSCall方法");
  }
}

lua::LuaRef LuaComponent::Get(const engine::GameObject* go, const lua::LuaRef& class_table) {
  if (!go || !class_table.valid()) return {};
  lua_State* L = class_table.state();
  lua::StackGuard guard(L, "LuaComponent::Get");
  for (LuaComponent* c : go->get_components<LuaComponent>()) {
    const lua::LuaRef& t = c->table_;
    // An instance from another Lua state is skipped, because lua_rawequal can compare only values
    // on one stack.
    if (!t.valid() || t.state() != L) continue;
    t.push(L);
    bool match = false;
    // lua_getmetatable pushes nothing when there is no metatable, so the two pops belong inside
    // the branch. The match is on the direct metatable: an instance of a class derived from
    // class_table is not found.
    if (lua_getmetatable(L, -1)) {
      class_table.push(L);
      match = lua_rawequal(L, -1, -2) != 0;
      lua_pop(L, 2);
    }
    lua_pop(L, 1);
    if (match) return t;
  }
  return {};
}

}  // namespace sprout

// In prefabs and scenes: luaPath, useRequireLua, assetsRef.
SPROUT_COMPONENT_TYPES(LuaComponent) {
  sprout::engine::ComponentRegistry::register_component<sprout::LuaComponent>(
      "LuaComponent", sprout::script_behaviour_fields<sprout::LuaComponent>());
}
