// LuaComponent: drives a script written as a class. The class table is what the module returns
// (useRequireLua) or the global table named after the script (otherwise); its "New" makes the
// instance table, and every event calls a method on that instance with ordinary indexing (so
// methods may come from its metatable), the instance first:
//   Awake(go, assetsRef), OnEnable, Start, OnDisable, OnApplicationFocus(b),
//   OnApplicationPause(b), OnDestroy (after which the instance is released).
// Missing lifecycle methods are skipped silently. Each event looks the method up afresh.
//
// The event forwarding components derive from it and forward their events through Forward().
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "lua/assets_ref.h"
#include "lua/binding/lua_lookup.h"
#include "lua/binding/lua_ref.h"

namespace sprout::engine {
class GameObject;
}

namespace sprout {

class LuaComponent : public engine::Component {
 public:
  explicit LuaComponent(std::string luaPath = {}, bool useRequireLua = true,
                        std::shared_ptr<AssetsRef> assetsRef = nullptr);
  const char* type_name() const override { return "LuaComponent"; }

  std::shared_ptr<AssetsRef> assetsRef;
  bool useRequireLua = true;
  std::string luaPath;

  // `_name` and `_table` (the instance; scripts read it as luaTable).
  const std::string& script_name() const { return name_; }
  const lua::LuaRef& luaTable() const { return table_; }

  // instance:<method>() / instance:OnCSCall(text); a missing method is logged as a warning.
  void CallLuaFun(std::string_view method);
  void CSCallLuaFun(std::string_view text);

  // The instance of the first LuaComponent of `go` (in component order) whose instance's
  // metatable is `class_table`; empty when none.
  static lua::LuaRef Get(const engine::GameObject* go, const lua::LuaRef& class_table);

 protected:
  void awake() override;
  void on_enable() override;
  void start() override;
  void on_disable() override;
  void on_destroy() override;
  void on_application_focus(bool focus) override;
  void on_application_pause(bool pause) override;

  // Calls instance:<method>(args...) when the script has a name, the host is live, the instance
  // exists and has the method; a missing method is skipped silently. True when it ran.
  template <class... A>
  bool Forward(const char* method, const A&... args) {
    lua::LuaState* s = live_state();
    if (!s) return false;
    return lua::call_method(*s, table_, method, nullptr, context(method), args...) == lua::Lookup::Found;
  }
  // The instance's VM when it has one and the host is live.
  lua::LuaState* live_state() const;
  std::string context(const char* method) const;

 private:
  // Start and OnEnable rely on the instance only (it exists only if the host was live when the
  // component woke).
  lua::LuaState* instance_state() const;
  std::string name_;
  lua::LuaRef table_;
};

}  // namespace sprout
