// LuaBehaviour: drives a script written as a global table of plain functions. The script's name
// is the file-name part of luaPath ("Game/Panel" gives Panel); the events call Panel.Awake(go,
// assetsRef), Panel.OnEnable(), Panel.Start(), Panel.OnDisable(), Panel.OnDestroy(), each looked
// up afresh (the last segment raw, so functions inherited through a metatable are not seen).
// A missing function is logged by the host's lookup and skipped; an error is logged with its
// traceback and the next event is forwarded again.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "lua/assets_ref.h"

namespace sprout {

class LuaManager;

class LuaBehaviour : public engine::Component {
 public:
  explicit LuaBehaviour(std::string luaPath = {}, bool useRequireLua = true,
                        std::shared_ptr<AssetsRef> assetsRef = nullptr);
  const char* type_name() const override { return "LuaBehaviour"; }

  std::shared_ptr<AssetsRef> assetsRef;
  bool useRequireLua = true;
  std::string luaPath;

  // The script's name (`_name`): set once, when the component wakes with a luaPath.
  const std::string& script_name() const { return name_; }

  // Calls <name>.<function>() / <name>.OnCSCall(text) when the host is live.
  void CallLuaFun(std::string_view function);
  void CSCallLuaFun(std::string_view text);

  // The file-name part of a script path: what follows the last "/" or "\".
  static std::string FileName(std::string_view path);

 protected:
  void awake() override;
  void on_enable() override;
  void start() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  void call(std::string_view function);
  std::string name_;
};

}  // namespace sprout
