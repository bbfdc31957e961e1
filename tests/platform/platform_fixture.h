// Test fixture for the platform bridge: an engine on the virtual clock, a fake SDK installed
// as the bridge, and a switch to play a device build. Calls are rendered as one-line strings
// ("AdsManager.showAd [2724] (I)Z") so tables of expected calls stay readable.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/fake_sdk.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {

class PlatformTest : public EngineTest {
 protected:
  PlatformTest();
  ~PlatformTest() override;

  // Restarts the engine as a device build (Android) or as a desktop build.
  void use_device(bool device);

  // Every recorded call, rendered.
  std::vector<std::string> rendered_calls() const;
  static std::string render(const platform::FakeSdkCall& call);

  std::shared_ptr<platform::FakeSdk> sdk_;
};

}  // namespace sprout::test
