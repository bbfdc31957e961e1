/*
 * Forwards more-games requests to a Java object, one Java call per method, with the method names
 * taken from the class constants. Setters and events send their arguments and expect nothing back,
 * while the path getters pass on whatever optional string the bridge returns. The shared adapter
 * stores nothing between calls.
 */
#include "platform/zel_more_games_adapter.h"

#include "platform/android_helper.h"
#include "platform/native_bridge.h"

namespace sprout::platform {
namespace {
// Asked for again on every call, so no Java reference is kept here that could outlive its object.
JavaObject obj() { return AndroidHelper::getMoregamesManagerAndroidObject(); }
}  // namespace

ZelMoreGamesAdapter& ZelMoreGamesAdapter::getInstance() {
  // Built on the first call; C++ makes this initialisation happen once even with several threads.
  static ZelMoreGamesAdapter adapter;
  return adapter;
}

void ZelMoreGamesAdapter::setGameObjName(const std::string& name) {
  java_call_void(obj(), _methodSetGameObjName, {name});
}
std::optional<std::string> ZelMoreGamesAdapter::getIconsPath() { return java_call_string(obj(), _methodGetIconsPath); }
std::optional<std::string> ZelMoreGamesAdapter::getButtonImagePath() {
  return java_call_string(obj(), _methodGetButtonImagePath);
}
std::optional<std::string> ZelMoreGamesAdapter::getDefaultAppIconPath() {
  return java_call_string(obj(), _methodGetDefaultAppIconPath);
}
std::optional<std::string> ZelMoreGamesAdapter::getFirstAppIconPath() {
  return java_call_string(obj(), _methodGetFirstAppIconPath);
}
std::optional<std::string> ZelMoreGamesAdapter::getSmallButtonImagePath() {
  return java_call_string(obj(), _methodGetSmallButtonImagePath);
}
void ZelMoreGamesAdapter::refresh() { java_call_void(obj(), _methodRefresh); }
void ZelMoreGamesAdapter::show(int32_t animation) { java_call_void(obj(), _methodShow, {animation}); }
void ZelMoreGamesAdapter::clickedMoreGameButton(int32_t index) {
  java_call_void(obj(), _methodClickedMoreGameButton, {index});
}
void ZelMoreGamesAdapter::moreGameIconChanged(int32_t index) {
  java_call_void(obj(), _methodMoreGameIconChanged, {index});
}

}  // namespace sprout::platform
