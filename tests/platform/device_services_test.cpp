// Device-service plumbing below the wrappers: the cached service objects and the screen capture.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "platform/android_helper.h"
#include "platform/native_bridge.h"
#include "platform/zel_internal_adapter.h"
#include "tests/platform/platform_fixture.h"

namespace sprout::test {
namespace {

// Counts the look-ups of service objects, forwarding everything to the fake SDK.
class CountingBridge : public platform::NativeBridge {
 public:
  explicit CountingBridge(std::shared_ptr<platform::FakeSdk> inner) : inner_(std::move(inner)) {}
  platform::JavaObject get_static_object(const std::string& c, const std::string& f) override {
    ++lookups;
    last_field = f;
    return inner_->get_static_object(c, f);
  }
  platform::JavaObject current_activity() override {
    ++activity_lookups;
    return inner_->current_activity();
  }
  platform::JavaValue call(const platform::JavaObject& t, const std::string& m, platform::JavaType r,
                           const std::vector<platform::JavaArg>& a) override {
    return inner_->call(t, m, r, a);
  }
  int lookups = 0;
  int activity_lookups = 0;
  std::string last_field;

 private:
  std::shared_ptr<platform::FakeSdk> inner_;
};

class DeviceServicesTest : public PlatformTest {};

// Catches a service object looked up on every call (a JNI round trip each time), read from a
// field other than "instance", or kept after the bridge is replaced.
TEST_F(DeviceServicesTest, ServiceObjectsAreFetchedOncePerBridge) {
  auto counting = std::make_shared<CountingBridge>(sdk_);
  platform::set_native_bridge(counting);
  auto a = platform::AndroidHelper::getAdsManagerAndroidObject();
  auto b = platform::AndroidHelper::getAdsManagerAndroidObject();
  EXPECT_EQ(counting->lookups, 1);
  EXPECT_EQ(counting->last_field, "instance");
  EXPECT_EQ(a.handle, b.handle);
  EXPECT_EQ(a.class_name, "com.common.android.ads.AdsManager");
  platform::AndroidHelper::getInternalAndroidObject();
  EXPECT_EQ(counting->lookups, 2);

  auto again = std::make_shared<CountingBridge>(sdk_);
  platform::set_native_bridge(again);
  platform::AndroidHelper::getAdsManagerAndroidObject();
  EXPECT_EQ(again->lookups, 1);

  // The helper's activity is cached; getObj fetches it every time.
  auto& helper = platform::AndroidHelper::getInstance();
  helper.getAndroidJavaObject();
  helper.getAndroidJavaObject();
  EXPECT_EQ(again->activity_lookups, 1);
  platform::AndroidHelper::getObj();
  platform::AndroidHelper::getObj();
  EXPECT_EQ(again->activity_lookups, 3);
}

// Catches a capture of the wrong size, with alpha from the frame, or failing without a frame.
TEST_F(DeviceServicesTest, ScreenCaptureIsAnOpaqueScreenSizedCopyOfTheFrame) {
  restart_engine([](engine::EngineOptions& o) {
    o.profile.screen_width = 8;
    o.profile.screen_height = 6;
  });
  auto& adapter = platform::ZelInternalAdapter::getInstance();
  auto black = adapter.captureScreen();
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(black->width(), 8);
  EXPECT_EQ(black->height(), 6);
  EXPECT_EQ(black->image().get_pixel(4, 3).a, 255);
  EXPECT_EQ(black->image().get_pixel(4, 3).r, 0);

  engine::Image frame(8, 6, engine::Color32{200, 100, 50, 7});
  platform::ZelInternalAdapter::set_frame_source([&frame] { return &frame; });
  auto shot = adapter.captureScreen();
  platform::ZelInternalAdapter::set_frame_source(nullptr);
  auto px = shot->image().get_pixel(7, 5);
  EXPECT_EQ(px.r, 200);
  EXPECT_EQ(px.g, 100);
  EXPECT_EQ(px.b, 50);
  EXPECT_EQ(px.a, 255);
}

}  // namespace
}  // namespace sprout::test
