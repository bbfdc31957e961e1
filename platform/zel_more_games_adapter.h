// Makes the Java calls of the SDK's more-games (cross-promotion) service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sprout::platform {

// Stateless singleton: the constants are the Java method names looked up at run time, so a changed
// spelling still compiles but no longer matches the Java side.
class ZelMoreGamesAdapter {
 public:
  static constexpr const char* _methodSetGameObjName = "setGameObjName";
  // The Java name differs from the C++ one here, so renaming by pattern would break the call.
  static constexpr const char* _methodGetIconsPath = "getIconsPathForEngine";
  static constexpr const char* _methodGetButtonImagePath = "getButtonImagePath";
  static constexpr const char* _methodGetDefaultAppIconPath = "getDefaultAppIconPath";
  static constexpr const char* _methodGetFirstAppIconPath = "getFirstAppIconPath";
  static constexpr const char* _methodGetSmallButtonImagePath = "getSmallButtonImagePath";
  // A refresh runs the Java "init" method; there is no separate Java "refresh" call.
  static constexpr const char* _methodRefresh = "init";
  static constexpr const char* _methodShow = "show";
  static constexpr const char* _methodClickedMoreGameButton = "clickedMoreGameButton";
  static constexpr const char* _methodMoreGameIconChanged = "moreGameIconChanged";

  static ZelMoreGamesAdapter& getInstance();

  void setGameObjName(const std::string& name);
  // Like the other path getters, it can come back without a value, so test the optional before
  // using it.
  std::optional<std::string> getIconsPath();
  std::optional<std::string> getButtonImagePath();
  std::optional<std::string> getDefaultAppIconPath();
  std::optional<std::string> getFirstAppIconPath();
  std::optional<std::string> getSmallButtonImagePath();
  void refresh();
  void show(int32_t animation);
  void clickedMoreGameButton(int32_t index);
  void moreGameIconChanged(int32_t index);

 private:
  ZelMoreGamesAdapter() = default;
};

}  // namespace sprout::platform
