// Sharing and saving pictures, forwarded to the SDK's internal manager on a device build.
// The share result arrives as the message OnShareSuccessed or OnShareFailed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sprout::platform {

class ShareControllerScript {
 public:
  // Stores the receiver name; on device registers it with the internal manager.
  void SetGameObjectNameForShare(const std::string& name);
  const std::string& gameObjectName() const { return _gameObjectName; }

  void ShareToAll(const std::string& message, const std::string& image_path);
  void ShareToFacebook(const std::string& message, const std::string& image_path);
  void ShareToTwitter(const std::string& message, const std::string& image_path);
  void ShareToEmail(const std::string& subject, const std::string& message, const std::string& image_path);
  // Saves the first `length` bytes (an encoded PNG) into the album folder, tells the receiver
  // the result and returns the path; nullopt (a failure) off device or when nothing was saved.
  std::optional<std::string> SaveImage(const std::string& folder, std::span<const uint8_t> bytes, int length);

 private:
  std::string _gameObjectName;
};

}  // namespace sprout::platform
