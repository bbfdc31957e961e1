// LuaManager: the Lua host. One per process on its own persistent object "[LuaManager]"; it owns
// the VM and the loader, runs "Comm/Main.lua" and its global Main, drives the Lua side's frame
// events through the looper and tells scripts when a scene has loaded ("OnLevelWasLoaded").
// Closed and recreated when the app switches stage; the next Instance() starts a fresh host that
// reads the bundles from disk again.
//
// Stages: a host runs the scripts of one app, the one named by SetNextApp when it starts. The
// hub ("mainapp", the default) runs "Comm/Main.lua" from the eight bundles; a sub-app adds its
// own Lua bundles (the ".bundle" files in "<app>/lua/" of the data folders) to the eight and
// runs "<app>/Main.lua" (its global Main) instead. The choice stays until it is set again:
//
//   LuaManager.SetNextApp("puzzle")  -- then enter the loading page, whose content starts a host
//
// Errors: nothing here throws. Calls made from C++ log a Lua error (with its traceback) unless
// the caller passes an error slot; the same operations called from scripts raise in the script.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "lua/binding/lua_lookup.h"
#include "lua/binding/lua_ref.h"
#include "lua/binding/lua_state.h"

namespace sprout::engine {
struct Scene;
}

namespace sprout {

class LuaLoader;
class LuaLooper;

class LuaManager : public engine::Component {
 public:
  static constexpr const char* kObjectName = "[LuaManager]";
  // The eight Lua bundles, in registration order.
  static const std::vector<std::string>& LuaBundles();

  // The live host; creates one on a new object (which starts it at once) when there is none.
  static LuaManager* Instance();
  // True while a live host exists; never creates one.
  static bool IsInited();
  // The live host or null; never creates one.
  static LuaManager* Live();

  static constexpr const char* kHubApp = "mainapp";
  // The app the next host runs. False (and logged) for a name that is not a plain folder name
  // (letters, digits, "_" and "-"): names come from scripts and become paths.
  static bool SetNextApp(const std::string& app);
  static const std::string& NextApp() { return next_app_; }
  // The app of the host started before the live one in this process ("" for the first host).
  static const std::string& PreviousApp() { return previous_app_; }
  // Back to the hub with no host started before (tests, tools).
  static void ResetStages();
  // The entry script of an app: "Comm/Main.lua" for the hub, "<app>/Main.lua" for a sub-app.
  static std::string EntryScript(const std::string& app);

  LuaManager();
  ~LuaManager() override;
  // The app whose scripts this host runs.
  const std::string& App() const { return app_; }
  const char* type_name() const override { return "LuaManager"; }

  // The VM (null after Close), the loader and the looper.
  lua::LuaState* Lua() const { return lua_.get(); }
  const std::shared_ptr<lua::LuaState>& LuaShared() const { return lua_; }
  LuaLoader* loader() const { return loader_.get(); }
  LuaLooper* looper() const { return looper_.get(); }
  bool running() const { return lua_ && lua_->is_open(); }

  // Runs a script through the loader, once, uncached.
  bool DoFile(std::string_view file, lua::LuaError* error = nullptr);
  // `require(file)`: the value the module returns (an empty reference for nil); nullopt when
  // it failed.
  std::optional<lua::LuaRef> RequireFile(std::string_view file, lua::LuaError* error = nullptr);
  bool DoLuaString(std::string_view code, std::string_view chunk_name, lua::LuaError* error = nullptr);

  // Calls the global function at a dotted path ("Main", "Panel.Awake": see lua_lookup.h) with the
  // arguments and returns every result; nullopt when it does not exist (logged as
  // "Lua function <name> not exists") or when it raised (logged, or filled into `error`).
  template <class... A>
  std::optional<std::vector<lua::LuaValue>> CallFunction(std::string_view name, const A&... args) {
    return CallFunctionWithError(name, nullptr, args...);
  }
  template <class... A>
  std::optional<std::vector<lua::LuaValue>> CallFunctionWithError(std::string_view name, lua::LuaError* error,
                                                                  const A&... args) {
    if (!begin_call(name, error)) return std::nullopt;
    [[maybe_unused]] lua_State* L = lua_->L();
    (lua::push(L, args), ...);
    return end_call(name, static_cast<int>(sizeof...(A)), error);
  }

  // A full collection of the VM.
  void LuaGC();
  // Tears the host down: scene-loaded subscription, looper, VM, loader. The caller destroys the
  // host's object afterwards.
  void Close();

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  bool begin_call(std::string_view name, lua::LuaError* error);
  std::optional<std::vector<lua::LuaValue>> end_call(std::string_view name, int nargs, lua::LuaError* error);
  void on_scene_loaded(engine::Scene& scene, int mode);
  // Registers the sub-app's Lua bundles; a bundle named like one of the eight is left out, so
  // that a sub-app cannot replace the hub's library.
  void add_app_bundles();

  static inline engine::Ref<LuaManager> m_instance;
  static inline std::string next_app_ = kHubApp;
  static inline std::string previous_app_;
  static inline std::string last_started_app_;
  std::string app_;
  std::shared_ptr<lua::LuaState> lua_;
  std::unique_ptr<LuaLoader> loader_;
  engine::Ref<LuaLooper> looper_;
  int scene_subscription_ = 0;
  bool duplicate_ = false;
};

}  // namespace sprout
