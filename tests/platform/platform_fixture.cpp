/*
 * Puts one fake SDK behind the global bridge for the life of a test and turns its recorded calls
 * into text. Constructor and destructor both clear the text resource loader, so none carries over
 * between tests.
 */
#include "tests/platform/platform_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/native_bridge.h"
#include "platform/plugin_manager.h"

namespace sprout::test {

PlatformTest::PlatformTest() : sdk_(std::make_shared<platform::FakeSdk>()) {
  platform::set_native_bridge(sdk_);
  platform::PluginManager::set_text_resource_loader(nullptr);
}

PlatformTest::~PlatformTest() {
  platform::set_native_bridge(nullptr);
  platform::PluginManager::set_text_resource_loader(nullptr);
}

void PlatformTest::use_device(bool device) {
  restart_engine([device](engine::EngineOptions& o) {
    o.profile.device_build = device;
    o.profile.platform = device ? engine::RuntimePlatform::Android : engine::RuntimePlatform::Desktop;
  });
}

std::string PlatformTest::render(const platform::FakeSdkCall& c) {
  nlohmann::ordered_json args = nlohmann::ordered_json::array();
  for (const auto& a : c.args) {
    // The case numbers must match the order of the variant's alternatives; after a reorder,
    // std::get would throw std::bad_variant_access.
    switch (a.index()) {
      case 0: args.push_back(std::get<int32_t>(a)); break;
      case 1: args.push_back(std::get<int64_t>(a)); break;
      case 2: args.push_back(std::get<bool>(a)); break;
      case 3: args.push_back(std::get<std::string>(a)); break;
      default: {
        nlohmann::ordered_json m = nlohmann::ordered_json::object();
        for (const auto& [k, v] : std::get<platform::JavaStringMap>(a)) m[k] = v;
        args.push_back(m);
      }
    }
  }
  // Keeps what follows the last dot, so "com.common.android.utils.LumoSDK" gives "LumoSDK". With
  // no dot, npos + 1 wraps to 0 and the whole name stays.
  std::string cls = c.class_name.substr(c.class_name.rfind('.') + 1);
  return cls + "." + c.method + " " + args.dump() + " " + c.signature;
}

std::vector<std::string> PlatformTest::rendered_calls() const {
  std::vector<std::string> out;
  for (const auto& c : sdk_->calls()) out.push_back(render(c));
  return out;
}

}  // namespace sprout::test
