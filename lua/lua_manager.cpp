// The Lua host's start-up, calls and teardown.
//
// Start-up order matters to content: the loader is the VM's script source before the VM exists,
// classes and coroutine helpers are bound before any script runs, the eight bundles are
// registered before the binding's Lua-side library runs (it is read from them), and
// "Comm/Main.lua" runs last. An error in the main script or in Main ends the start-up there:
// the host stays live with its VM but gets no looper and no scene-loaded calls.
#include "lua/lua_manager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "config/app_const.h"
#include "config/app_paths.h"
#include "config/content_paths.h"
#include "engine/registry/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/text.h"
#include "engine/core/transform.h"
#include "lua/binding/lua_coroutines.h"
#include "lua/lua_loader.h"
#include "lua/lua_looper.h"

namespace sprout {

const std::vector<std::string>& LuaManager::LuaBundles() {
  static const std::vector<std::string> bundles = {
      "lua/lua.bundle",        "lua/lua_math.bundle", "lua/lua_system.bundle", "lua/lua_system_reflection.bundle",
      "lua/lua_engine.bundle", "lua/lua_misc.bundle", "lua/lua_cjson.bundle",  "lua/lua_comm.bundle",
  };
  return bundles;
}

LuaManager* LuaManager::Instance() {
  if (LuaManager* live = Live()) return live;
  engine::GameObject* go = engine::GameObject::create(kObjectName);
  go->add_component<LuaManager>();
  return m_instance.get();
}

bool LuaManager::IsInited() { return Live() != nullptr; }

LuaManager* LuaManager::Live() { return m_instance.get(); }

bool LuaManager::SetNextApp(const std::string& app) {
  const bool plain = !app.empty() && std::all_of(app.begin(), app.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
  if (!plain) {
    engine::Log::error("LuaManager>>not an app name: \"" + engine::printable(app) + "\"; the next stage stays " +
                       next_app_);
    return false;
  }
  next_app_ = app;
  return true;
}

void LuaManager::ResetStages() {
  next_app_ = kHubApp;
  previous_app_.clear();
  last_started_app_.clear();
}

std::string LuaManager::EntryScript(const std::string& app) {
  return app == kHubApp ? "Comm/Main.lua" : app + "/Main.lua";
}

void LuaManager::add_app_bundles() {
  std::set<std::string> names;
  for (const std::string& root : {DataPath(), engine::Engine::current().profile().persistent_data_path + "/"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root + app_ + "/lua", ec)) {
      if (entry.is_regular_file(ec) && entry.path().extension() == ".bundle") {
        names.insert(entry.path().filename().string());
      }
    }
  }
  std::set<std::string> hub;
  for (const std::string& bundle : LuaBundles()) hub.insert(std::filesystem::path(bundle).filename().string());
  for (const std::string& name : names) {
    if (hub.count(engine::ascii_lower(name))) {
      engine::Log::warning("LuaManager>>" + app_ + "/lua/" + name + " is left out: the hub's bundle of that name stays");
      continue;
    }
    loader_->AddBundle(app_ + "/lua/" + name);
  }
  if (names.empty()) engine::Log::error("LuaManager>>no Lua bundles of " + app_ + " in " + DataPath() + app_ + "/lua");
}

LuaManager::LuaManager() = default;
LuaManager::~LuaManager() = default;

void LuaManager::awake() {
  // 1. One host at a time.
  if (LuaManager* live = Live(); live && live != this) {
    duplicate_ = true;
    game_object().destroy();
    return;
  }
  // 2-5. The loader first, then the VM reading through it (with the JSON modules).
  loader_ = std::make_unique<LuaLoader>();
  lua::LuaStateOptions options;
  options.allow_bytecode = AppConst::LuaByteMode;
  // Scripts reach the content folders and nothing else.
  options.resolve_path = [](std::string_view path, lua::PathUse use, std::string* why) {
    ContentAccess access = use == lua::PathUse::Read    ? ContentAccess::Read
                           : use == lua::PathUse::Write ? ContentAccess::Write
                                                        : ContentAccess::Remove;
    return ResolveContentPath(path, access, why);
  };
  lua_ = lua::LuaState::create(loader_.get(), options);
  if (!lua_->is_open()) return;
  // 6-7. Classes, callbacks and the coroutine helpers, whose waits are tasks of this object.
  lua_->open_classes();
  lua_->coroutines().set_owner(this);
  // 8. The live, persistent host. A host started on a child (the loading canvas's "Script")
  // moves to the top of the scene first: only a whole tree survives scene changes, and the
  // host must outlive the canvas that started it.
  if (game_object().transform().parent()) game_object().transform().set_parent(nullptr, false);
  engine::Engine::current().scenes().dont_destroy_on_load(&game_object());
  m_instance = engine::Ref<LuaManager>(this);
  game_object().set_name(kObjectName);
  // The stage this host runs.
  app_ = next_app_;
  previous_app_ = last_started_app_;
  last_started_app_ = app_;
  engine::Log::info("LuaManager>>starting the scripts of " + app_ +
                    (previous_app_.empty() ? std::string() : " (after " + previous_app_ + ")"));
  // 9-10. Where scripts come from.
  loader_->AddSearchPath(DataPath() + "lua");
  for (const std::string& bundle : LuaBundles()) loader_->AddBundle(bundle);
  if (app_ != kHubApp) add_app_bundles();
  // 11. The binding's Lua-side library, read from the bundles.
  lua_->start();
  // 12. The main script and Main. A script may close the host from here: check after each.
  if (!DoFile(EntryScript(app_)) || !running()) return;
  lua::LuaError error;
  lua::Lookup found = lua::find_function(*lua_, "Main", &error);
  if (found == lua::Lookup::Failed) {
    lua::report_lua_error(error, "Main");
    return;
  }
  if (found == lua::Lookup::Missing) {
    engine::Log::warning("Lua function Main not exists");
  } else if (!lua_->pcall(0, 0, nullptr, "Main") || !running()) {
    return;
  }
  // 13. The frame events.
  looper_ = engine::Ref<LuaLooper>(game_object().add_component<LuaLooper>());
  looper_->set_state(lua_);
  // 14. Scene loads.
  scene_subscription_ = engine::Engine::current().scenes().scene_loaded.subscribe(
      [this](engine::Scene& scene, engine::LoadSceneMode mode) { on_scene_loaded(scene, static_cast<int>(mode)); });
}

void LuaManager::on_destroy() {
  // Destroyed without Close (shutdown, or a caller that skipped it): close now.
  if (!duplicate_) Close();
}

void LuaManager::on_scene_loaded(engine::Scene& scene, int mode) {
  if (mode != static_cast<int>(engine::LoadSceneMode::Single) || !running()) return;
  CallFunction("OnLevelWasLoaded", scene.name);
}

bool LuaManager::DoFile(std::string_view file, lua::LuaError* error) {
  if (!running()) return false;
  return lua_->do_file(file, error);
}

std::optional<lua::LuaRef> LuaManager::RequireFile(std::string_view file, lua::LuaError* error) {
  if (!running()) return std::nullopt;
  if (!lua_->require(file, error)) return std::nullopt;
  lua::LuaRef r = lua::LuaRef::from_stack(lua_->L(), -1);
  lua_pop(lua_->L(), 1);
  return r;
}

bool LuaManager::DoLuaString(std::string_view code, std::string_view chunk_name, lua::LuaError* error) {
  if (!running()) return false;
  return lua_->do_string(code, chunk_name, error);
}

bool LuaManager::begin_call(std::string_view name, lua::LuaError* error) {
  if (!running()) return false;
  lua::LuaError e;
  lua::Lookup found = lua::find_function(*lua_, name, &e);
  if (found == lua::Lookup::Missing) {
    engine::Log::warning("Lua function " + std::string(name) + " not exists");
    return false;
  }
  if (found == lua::Lookup::Failed) {
    if (error) {
      *error = e;
    } else {
      lua::report_lua_error(e, name);
    }
    return false;
  }
  return true;
}

std::optional<std::vector<lua::LuaValue>> LuaManager::end_call(std::string_view name, int nargs,
                                                              lua::LuaError* error) {
  auto keep = lua_;  // the call may close this host
  lua_State* L = keep->L();
  int base = lua_gettop(L) - nargs - 1;
  if (!keep->pcall(nargs, LUA_MULTRET, error, name)) return std::nullopt;
  std::vector<lua::LuaValue> results;
  int top = lua_gettop(L);
  for (int i = base + 1; i <= top; ++i) results.push_back(lua::to_value(L, i));
  lua_settop(L, base);
  return results;
}

void LuaManager::LuaGC() {
  if (running()) lua_->collect();
}

void LuaManager::Close() {
  if (scene_subscription_ && engine::Engine::has_current()) {
    engine::Engine::current().scenes().scene_loaded.unsubscribe(scene_subscription_);
  }
  scene_subscription_ = 0;
  if (LuaLooper* looper = looper_.get()) {
    looper->release();
    looper->destroy();
  }
  looper_.reset();
  if (lua_) {
    // The VM may still be running the script that asked for this: it must not read through a
    // loader that is about to go.
    lua_->set_reader(nullptr);
    lua_->close();
    lua_.reset();
  }
  if (loader_) {
    loader_->Dispose();
    loader_.reset();
  }
  if (m_instance.get() == this) m_instance.reset();
}

}  // namespace sprout

SPROUT_COMPONENT_TYPES(LuaManager) {
  sprout::engine::ComponentRegistry::register_component<sprout::LuaManager>("LuaManager");
}
