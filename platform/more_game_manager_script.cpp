/*
 * Forwards the more-games operations to the ZelMoreGamesAdapter singleton on a device build.
 * Elsewhere the void operations do nothing and the getters give an empty string or, for the icon
 * list, nullopt. No answer is kept here, so each getter call on a device asks the adapter again.
 */
#include "platform/more_game_manager_script.h"

#include "platform/native_bridge.h"
#include "platform/zel_more_games_adapter.h"

namespace sprout::platform {
namespace {
ZelMoreGamesAdapter& adapter() { return ZelMoreGamesAdapter::getInstance(); }
// Takes the adapter getter as a member pointer so that the path getters share one device check. An
// absent answer and the off-device default both come out as "".
std::string device_string(std::optional<std::string> (ZelMoreGamesAdapter::*fn)()) {
  if (!is_device_build()) return "";
  return (adapter().*fn)().value_or(std::string());
}
}  // namespace

void MoreGameManagerScript::setGameObjectNameForMGM(const std::string& name) {
  if (is_device_build()) adapter().setGameObjName(name);
}

std::optional<std::vector<std::string>> MoreGameManagerScript::getIconsPath() {
  if (!is_device_build()) return std::nullopt;
  std::optional<std::string> text = adapter().getIconsPath();
  if (!text || text->empty()) return std::nullopt;
  std::vector<std::string> paths;
  size_t start = 0;
  // For "a,,b" the commas at 1 and 2 give a, skip the empty piece at 2, and take b from 3 to 4.
  // After a trailing comma start equals the size, and one last empty round ends the loop. Text of
  // commas alone gives an empty list, not nullopt.
  while (start <= text->size()) {
    size_t comma = text->find(',', start);
    if (comma == std::string::npos) comma = text->size();
    if (comma > start) paths.push_back(text->substr(start, comma - start));
    start = comma + 1;
  }
  return paths;
}

std::string MoreGameManagerScript::getButtonImagePath() { return device_string(&ZelMoreGamesAdapter::getButtonImagePath); }
std::string MoreGameManagerScript::getDefaultAppIconPath() {
  return device_string(&ZelMoreGamesAdapter::getDefaultAppIconPath);
}
std::string MoreGameManagerScript::getFirstAppIconPath() {
  return device_string(&ZelMoreGamesAdapter::getFirstAppIconPath);
}
std::string MoreGameManagerScript::getSmallButtonImagePath() {
  return device_string(&ZelMoreGamesAdapter::getSmallButtonImagePath);
}
void MoreGameManagerScript::refresh() {
  if (is_device_build()) adapter().refresh();
}
void MoreGameManagerScript::show(int32_t animation) {
  if (is_device_build()) adapter().show(animation);
}
void MoreGameManagerScript::clickedMoreGameButton(int32_t index) {
  if (is_device_build()) adapter().clickedMoreGameButton(index);
}
void MoreGameManagerScript::moreGameIconChanged(int32_t index) {
  if (is_device_build()) adapter().moreGameIconChanged(index);
}

}  // namespace sprout::platform
