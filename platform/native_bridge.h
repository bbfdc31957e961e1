// The one interface to the engine's Java object bridge. A device build reaches the SDK's
// service objects through it; tests and `sprout run --device` install the fake SDK; with
// nothing installed a null bridge answers every call with the Java zero value.
//
// Callers check is_device_build() first: off device the wrappers never touch the bridge and
// return their fixed defaults, so builds for other platforms run without an SDK.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/java_value.h"

namespace sprout::platform {

class NativeBridge {
 public:
  virtual ~NativeBridge() = default;

  // The object held in the static field `field` of `class_name` (the services keep their
  // singleton in "instance"); an empty handle when the class or the field is missing.
  virtual JavaObject get_static_object(const std::string& class_name, const std::string& field) = 0;
  // The current activity of the engine's Java player.
  virtual JavaObject current_activity() = 0;
  // Calls `method` on `target`, expecting a result of kind `result` (Void, Int, Boolean,
  // Float or String). May throw JavaException.
  virtual JavaValue call(const JavaObject& target, const std::string& method, JavaType result,
                         const std::vector<JavaArg>& args) = 0;
};

// The installed bridge, or the null bridge.
NativeBridge& native_bridge();
// Installs `bridge` (nullptr: the null bridge) and drops every cached Java object.
void set_native_bridge(std::shared_ptr<NativeBridge> bridge);
std::shared_ptr<NativeBridge> installed_native_bridge();
// Goes up by one with every set_native_bridge; caches of Java objects compare against it.
int native_bridge_generation();

// True on a device build: the only case in which the SDK is called.
bool is_device_build();

// Typed calls through the installed bridge.
void java_call_void(const JavaObject& target, const std::string& method, const std::vector<JavaArg>& args = {});
bool java_call_bool(const JavaObject& target, const std::string& method, const std::vector<JavaArg>& args = {});
int32_t java_call_int(const JavaObject& target, const std::string& method, const std::vector<JavaArg>& args = {});
float java_call_float(const JavaObject& target, const std::string& method, const std::vector<JavaArg>& args = {});
// nullopt for a Java null.
std::optional<std::string> java_call_string(const JavaObject& target, const std::string& method,
                                            const std::vector<JavaArg>& args = {});

}  // namespace sprout::platform
