#include <chrono>
#include <cstdio>

#include <fmt/core.h>

#include "cli/run_options.h"
#include "engine/core/log.h"
#include "platform/fake_sdk.h"

namespace sprout::cli {

int run_command(const RunOptions& options) {
  engine::EngineOptions eo;
  std::string error;
  if (!make_engine_options(options, &eo, &error)) {
    fmt::print(stderr, "sprout run: {}\n", error);
    return 2;
  }
  auto started = std::chrono::steady_clock::now();
  // The fake SDK stands in for the platform's Java SDK; on a device build every wrapper reaches it.
  std::shared_ptr<platform::FakeSdk> sdk;
  if (eo.profile.device_build || !options.sdk_answers.empty() || !options.sdk_log.empty()) {
    sdk = platform::install_fake_sdk(options.sdk_answers, options.sdk_log, &error);
    if (!sdk) {
      fmt::print(stderr, "sprout run: --sdk: {}\n", error);
      return 2;
    }
  }
  engine::Engine engine(eo);
  int64_t frames = options.frames > 0 ? options.frames : -1;
  double seconds = options.seconds > 0 ? options.seconds : (frames < 0 ? 3.0 : -1);
  fmt::print("sprout run: platform {}{}, screen {}x{}, data {}\n", options.platform,
             eo.profile.device_build ? " (device)" : "", eo.profile.screen_width, eo.profile.screen_height,
             eo.profile.persistent_data_path);
  if (frames > 0) {
    engine.run_frames(frames);
  } else {
    engine.run_seconds(seconds);
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print("sprout run: {} frames, {:.2f} s of game time, {:.2f} s of wall time, {} objects\n",
             engine.time().frame_count, engine.time().unscaled_time, wall, engine.world().objects().size());
  if (sdk) fmt::print("sprout run: {} SDK calls\n", sdk->calls().size());
  return 0;
}

}  // namespace sprout::cli
