// AppConst's mutable state and SetConfig. Main thread only, like everything that reads it.
#include "config/app_const.h"

#include "engine/core/log.h"

namespace sprout {
namespace {

Config& current_config() {
  static Config config;
  return config;
}

std::function<bool()>& test_mode_query() {
  static std::function<bool()> query;
  return query;
}

bool sdk_is_test_mode() {
  auto& query = test_mode_query();
  return query ? query() : true;
}

}  // namespace

bool AppConst::SetConfig(std::string_view json_text) {
  ConfigParseResult parsed = parse_config(json_text);
  if (!parsed.ok) {
    engine::Log::error("AppConst>>> config.json is not usable, the configuration stays as it was: " + parsed.error);
    return false;
  }
  for (const auto& w : parsed.warnings) engine::Log::warning("AppConst>>> config.json: " + w + "; default kept");
  Config config = parsed.config;
  // Done before storing and logging, so both show the effective value: wrapVersion 7 with
  // prelaunch in test mode becomes 0. The query is not asked unless prelaunch is set.
  if (config.prelaunch && sdk_is_test_mode()) config.wrapVersion = 0;
  // Replaces the whole record, so a key missing from the new text returns to its default, not to
  // its previous value.
  current_config() = config;
  engine::Log::info(describe_config(config));
  return true;
}

void AppConst::KeepResVersion(int installed) {
  current_config().resVersion = installed;
  engine::Log::info(describe_config(current_config()));
}

// The reference is to the live record: a later SetConfig, KeepResVersion or Reset changes what it
// shows.
const Config& AppConst::config() { return current_config(); }

void AppConst::set_test_mode_query(std::function<bool()> query) { test_mode_query() = std::move(query); }

void AppConst::Reset() {
  current_config() = Config{};
  UpdateMode = false;
  DebugMode = true;
  test_mode_query() = nullptr;
}

}  // namespace sprout
