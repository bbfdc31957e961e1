// The installed bridge and the null bridge that stands in when no SDK is present.
#include "platform/native_bridge.h"

#include <atomic>
#include <mutex>

#include "engine/core/engine.h"

namespace sprout::platform {
namespace {

// Answers like an SDK that exists but does nothing: every object is there, every call
// returns the zero value of its kind (a null String).
class NullBridge final : public NativeBridge {
 public:
  JavaObject get_static_object(const std::string& class_name, const std::string&) override {
    return JavaObject{1, class_name};
  }
  JavaObject current_activity() override { return JavaObject{1, "activity"}; }
  JavaValue call(const JavaObject&, const std::string&, JavaType result, const std::vector<JavaArg>&) override {
    switch (result) {
      case JavaType::Int: return int32_t{0};
      case JavaType::Boolean: return false;
      case JavaType::Float: return 0.0f;
      default: return std::monostate{};
    }
  }
};

struct BridgeState {
  std::mutex mutex;
  std::shared_ptr<NativeBridge> installed;
  std::shared_ptr<NativeBridge> null_bridge = std::make_shared<NullBridge>();
  std::atomic<int> generation{1};
};

BridgeState& state() {
  static BridgeState* s = new BridgeState();  // outlives static destructors that may still call
  return *s;
}

std::shared_ptr<NativeBridge> current() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.installed ? s.installed : s.null_bridge;
}

}  // namespace

NativeBridge& native_bridge() {
  // The installed bridge stays alive while installed; callers use it on the main thread.
  return *current();
}

void set_native_bridge(std::shared_ptr<NativeBridge> bridge) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.installed = std::move(bridge);
  s.generation.fetch_add(1);
}

std::shared_ptr<NativeBridge> installed_native_bridge() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.installed;
}

int native_bridge_generation() { return state().generation.load(); }

bool is_device_build() {
  return engine::Engine::has_current() && engine::Engine::current().profile().device_build;
}

void java_call_void(const JavaObject& target, const std::string& method, const std::vector<JavaArg>& args) {
  current()->call(target, method, JavaType::Void, args);
}

bool java_call_bool(const JavaObject& target, const std::string& method, const std::vector<JavaArg>& args) {
  return java_bool(current()->call(target, method, JavaType::Boolean, args));
}

int32_t java_call_int(const JavaObject& target, const std::string& method, const std::vector<JavaArg>& args) {
  return java_int(current()->call(target, method, JavaType::Int, args));
}

float java_call_float(const JavaObject& target, const std::string& method, const std::vector<JavaArg>& args) {
  return java_float(current()->call(target, method, JavaType::Float, args));
}

std::optional<std::string> java_call_string(const JavaObject& target, const std::string& method,
                                            const std::vector<JavaArg>& args) {
  JavaValue v = current()->call(target, method, JavaType::String, args);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

}  // namespace sprout::platform
