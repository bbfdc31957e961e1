/*
 * Forwards sharing and picture saving to the shared ZelInternalAdapter on a device build only. The
 * receiver name is stored on every build, and SaveImage reports its result under that name, so set
 * the name before saving.
 */
#include "platform/share_controller_script.h"

#include <algorithm>

#include "platform/internal_sdk_manager_script.h"
#include "platform/native_bridge.h"
#include "platform/zel_internal_adapter.h"

namespace sprout::platform {

void ShareControllerScript::SetGameObjectNameForShare(const std::string& name) {
  _gameObjectName = name;
  if (is_device_build()) ZelInternalAdapter::getInstance().setGameObjectName(name);
}

void ShareControllerScript::ShareToAll(const std::string& message, const std::string& image_path) {
  // The Facebook and Twitter variants make this same call, so the chosen target never reaches the
  // adapter.
  if (is_device_build()) ZelInternalAdapter::getInstance().sendEmailAndFilePic("", message, image_path);
}

void ShareControllerScript::ShareToFacebook(const std::string& message, const std::string& image_path) {
  if (is_device_build()) ZelInternalAdapter::getInstance().sendEmailAndFilePic("", message, image_path);
}

void ShareControllerScript::ShareToTwitter(const std::string& message, const std::string& image_path) {
  if (is_device_build()) ZelInternalAdapter::getInstance().sendEmailAndFilePic("", message, image_path);
}

void ShareControllerScript::ShareToEmail(const std::string& subject, const std::string& message,
                                         const std::string& image_path) {
  if (is_device_build()) ZelInternalAdapter::getInstance().sendEmailAndFilePic(subject, message, image_path);
}

std::optional<std::string> ShareControllerScript::SaveImage(const std::string& folder, std::span<const uint8_t> bytes,
                                                            int length) {
  // Returns before report_album_save, so off device the receiver is told nothing.
  if (!is_device_build()) return std::nullopt;
  // With 10 bytes, length 25 gives n = 10 and length -1 gives n = 0. The clamp to 0 must precede
  // the cast, which would turn -1 into a huge size.
  size_t n = std::min(bytes.size(), static_cast<size_t>(std::max(length, 0)));
  std::optional<std::string> path = ZelInternalAdapter::getInstance().saveToAlbum(bytes.first(n), folder);
  // Unlike saveToAlbum, only a missing path is a failure here.
  report_album_save(_gameObjectName, path.has_value());
  return path;
}

}  // namespace sprout::platform
