// Util: conversions, random numbers and identifiers, time stamps, MD5, platform tests, logging
// and the calls into Lua and the SDK. Files and textures are in util_files.cpp, scene-object
// helpers in util_scene.cpp.
#include "lua/util/util.h"

#include <openssl/rand.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "config/app_paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/io/md5.h"
#include "engine/ui/font.h"
#include "lua/binding/lua_lookup.h"
#include "lua/lua_manager.h"
#include "lua/util/util_sdk.h"
#include "engine/core/text.h"

namespace sprout {

// Converts script values, makes identifiers and time stamps, and passes script requests on to the
// engine, the Lua host and the SDK. Numeric text is parsed to a double and then takes the same
// rounding and range checks as a number, except that whole 64-bit integers are read directly.
// Platform tests read the current engine's profile on each call. The map defined here is the one
// piece of state the class keeps: SendEventMap refills it for an event with parameters and hands
// out its address, so one send must finish before the next begins.
StringMap Util::_map;

namespace {

using engine::RuntimePlatform;

const engine::PlatformProfile& profile() { return engine::Engine::current().profile(); }

// Round half to even, exact for every double (fractions only exist below 2^52).
double round_half_even(double d) {
  double f = std::floor(d);
  double diff = d - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  // On a tie the even neighbour wins: 2.5 has floor 2 and stays 2, while 3.5 has floor 3 and
  // becomes 4. Negatives work too: -2.5 has floor -3, fmod gives -1, and the result is -2.
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
}

[[noreturn]] void not_a_number(std::string_view text) {
  throw std::invalid_argument("'" + std::string(text) + "' is not a number");
}

// Decimal text only: from_chars would also take "inf", "nan" and hex forms.
double parse_number(std::string_view text) {
  std::string_view s = engine::trim(text);
  std::string_view body = s;
  bool negative = false;
  // The sign is taken off here because from_chars accepts a leading minus but no plus; it is put
  // back on the result at the end.
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // This also stops a second sign: "--5" leaves "-5", which from_chars would otherwise read.
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.')) {
    not_a_number(text);
  }
  double value = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  // The whole text has to be used up: "5abc" stops at the "a" and is refused.
  if (end != body.data() + body.size()) not_a_number(text);
  // A value beyond double range is as out of range as it gets for an integer or a float.
  if (ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
  else if (ec != std::errc()) not_a_number(text);
  return negative ? -value : value;
}

[[noreturn]] void out_of_range(const char* type) {
  throw std::out_of_range(std::string("Value was either too large or too small for ") + type);
}

std::string hex(const unsigned char* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

// ---- conversions ----

int32_t Util::Int(double value) {
  if (std::isnan(value)) out_of_range("Int32");
  double r = round_half_even(value);
  // The range is tested after rounding, so 2147483647.4 passes as 2147483647, while 2147483647.5
  // rounds to 2147483648 and throws.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) out_of_range("Int32");
  return static_cast<int32_t>(r);
}

int32_t Util::Int(std::string_view text) { return Int(parse_number(text)); }

int64_t Util::Long(double value) {
  if (std::isnan(value)) out_of_range("Int64");
  double r = round_half_even(value);
  // The upper bound is exclusive because a double cannot hold 2^63 - 1, only 2^63 itself, and
  // casting that to int64_t would be undefined.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) out_of_range("Int64");
  return static_cast<int64_t>(r);
}

int64_t Util::Long(std::string_view text) {
  // Whole numbers are read exactly: a double keeps only 53 bits of them.
  std::string_view s = engine::trim(text);
  std::string_view body = s;
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  bool signs_ok = !(s.size() > body.size() && !body.empty() && body.front() == '-');  // not "+-5"
  if (!body.empty() && signs_ok) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    // Text such as 9007199254740993 returns from here unchanged, where a double would give
    // 9007199254740992. On overflow from_chars still consumes all the digits, so the range error
    // is seen inside this test.
    if (end == body.data() + body.size()) {
      if (ec == std::errc::result_out_of_range) out_of_range("Int64");
      if (ec == std::errc()) return v;
    }
  }
  // Fractions, exponents and bad text end up here: "12.5" gives 12, "1e3" gives 1000, and "+-5" is
  // refused by parse_number.
  return Long(parse_number(text));
}

float Util::Float(double value) {
  // Converting a double beyond float range is undefined in C++; the conversion scripts expect
  // gives infinity.
  float f;
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
    f = std::signbit(value) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  } else {
    f = static_cast<float>(value);
  }
  // The rounding works on the float's value, not on the original double. 0.125 is exact, so 12.5
  // ties to 12 and gives 0.12; 2.675 is slightly less as a float and gives 2.67. Infinity and NaN
  // fail the test below and pass through unrounded.
  double d = f;
  // Beyond 1e16 a double has no hundredths left to round.
  if (std::fabs(d) < 1e16) d = round_half_even(d * 100.0) / 100.0;
  return static_cast<float>(d);
}

float Util::Float(std::string_view text) { return Float(parse_number(text)); }

// ---- random numbers, identifiers, time ----

int Util::RandomInt(int min, int max) { return engine::Random::shared().range(min, max); }

float Util::Random(float min, float max) { return engine::Random::shared().range(min, max); }

std::string Util::Uid(std::string_view uid) {
  // "item_12_7" gives "7", and text ending in "_" gives an empty string.
  size_t pos = uid.rfind('_');
  return std::string(pos == std::string_view::npos ? uid : uid.substr(pos + 1));
}

std::string Util::GUID() {
  unsigned char b[16];
  // If OpenSSL delivers no random bytes, the engine's generator fills the 16 bytes as two 8-byte
  // numbers.
  if (RAND_bytes(b, sizeof b) != 1) {
    for (size_t i = 0; i < sizeof b; i += 8) {
      uint64_t r = engine::Random::shared().next();
      std::memcpy(b + i, &r, 8);
    }
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4: random
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string h = hex(b, sizeof b);
  // Digit 12 is the high half of byte 6 and digit 16 that of byte 8, so the third group starts
  // with 4 and the fourth with 8, 9, a or b.
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string Util::GetTimeString() {
  using namespace std::chrono;
  int64_t ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  int64_t ms = ns / 1000000;
  int64_t rem = ns % 1000000;
  // Rounding stays in integers because a present-day nanosecond count is too large for a double to
  // hold exactly. With a remainder of 500000, 7 ms becomes 8 and 8 ms stays 8.
  if (rem > 500000 || (rem == 500000 && ms % 2 != 0)) ++ms;
  return std::to_string(ms);
}

// ---- hashes ----

std::string Util::md5(std::string_view text) { return engine::md5_hex(text); }

std::string Util::md5file(const std::string& path) {
  engine::FileDigestError error;
  auto digest = engine::md5_file_hex(path, &error);
  if (digest) return *digest;
  if (error.opening) throw std::runtime_error("cannot open '" + path + "': " + std::strerror(error.code));
  engine::Log::error(std::string("md5file() fail, error:") + std::strerror(error.code));
  // An empty result cannot be mistaken for a digest, since even an empty file has one of 32
  // digits.
  return {};
}

// ---- platform ----

bool Util::IsMobile() { return IsAndroid() || IsIOS(); }
bool Util::IsAndroid() { return profile().platform == RuntimePlatform::Android; }
bool Util::IsIOS() { return profile().platform == RuntimePlatform::IPhonePlayer; }
bool Util::IsEditor() { return profile().platform == RuntimePlatform::Editor && !profile().device_build; }

std::string Util::AppContentPath() { return sprout::AppContentPath(); }
std::string Util::DataPath() { return sprout::DataPath(); }

std::string Util::GetRelativePath() {
  if (IsMobile()) return "file:///" + DataPath();
  return "file://" + profile().streaming_assets_path + "/";
}

int Util::CheckRuntimeFile() {
  const auto& p = profile();
  if (p.device_build) return 0;
  // A packaged folder inside an archive cannot be missing in a way worth reporting here.
  if (p.streaming_assets_path.rfind("jar:", 0) == 0) return 0;
  std::error_code ec;
  if (!std::filesystem::is_directory(p.streaming_assets_path, ec)) return -1;
  // is_empty returns false on an error, so ec is tested as well; a folder that cannot be listed
  // then counts as -1.
  if (std::filesystem::is_empty(p.streaming_assets_path, ec) || ec) return -1;
  return 0;
}

std::shared_ptr<engine::Font> Util::GetDefaultFont() { return engine::Font::default_font(); }

// ---- logging ----

void Util::Log(std::string_view text) { engine::Log::info(text); }
void Util::LogWarning(std::string_view text) { engine::Log::warning(text); }
void Util::LogError(std::string_view text) { engine::Log::error(text); }

// ---- script and SDK ----

void Util::ClearMemory() {
  if (LuaManager* host = LuaManager::Live()) host->LuaGC();
}

std::optional<std::vector<lua::LuaValue>> Util::CallMethod(std::string_view module, std::string_view function,
                                                           std::span<const lua::LuaValue> args) {
  LuaManager* host = LuaManager::Live();
  if (!host || !host->running()) return std::nullopt;
  std::string name = std::string(module) + "." + std::string(function);
  std::shared_ptr<lua::LuaState> state = host->LuaShared();  // the call may close the host
  lua::LuaError error;
  lua::Lookup found = lua::find_function(*state, name, &error);
  if (found == lua::Lookup::Missing) {
    engine::Log::warning("Lua function " + name + " not exists");
    return std::nullopt;
  }
  if (found == lua::Lookup::Failed) {
    lua::report_lua_error(error, name);
    return std::nullopt;
  }
  lua_State* L = state->L();
  // The lookup has left the function on top of the stack, so base is the height beneath it. The
  // call replaces function and arguments with the results, which start at base + 1: with a height
  // of 3 here, base is 2 and two results sit at 3 and 4.
  int base = lua_gettop(L) - 1;
  for (const lua::LuaValue& a : args) lua::push(L, a);
  // LUA_MULTRET keeps however many values the function returns; their number is known only from
  // the new stack top.
  if (!state->pcall(static_cast<int>(args.size()), LUA_MULTRET, nullptr, name)) return std::nullopt;
  std::vector<lua::LuaValue> results;
  for (int i = base + 1; i <= lua_gettop(L); ++i) results.push_back(lua::to_value(L, i));
  // The results are converted before this, as their stack slots are gone once the height is back
  // at base.
  lua_settop(L, base);
  // An empty vector means the call succeeded and returned nothing, unlike nullopt.
  return results;
}

void Util::SendEventMap(const std::string& event_name, const StringMap* parameters) {
  const UtilSdk& sdk = util_sdk();
  if (!sdk.send_event) return;
  if (!parameters) {
    sdk.send_event(event_name, nullptr);
    return;
  }
  // Clearing first keeps the previous event's keys out of this one. `parameters` must not be the
  // shared map itself, which would be emptied before the copy. An empty map still sends a non-null
  // pointer, unlike the null case above.
  _map.clear();
  for (const auto& [key, value] : *parameters) _map.set(key, value);
  sdk.send_event(event_name, &_map);
}

void Util::SendCanShowInterstitialAd(bool flag) {
  const UtilSdk& sdk = util_sdk();
  // The flag is not stored, so a call made while the SDK function is unset has no later effect.
  if (IsAndroid() && sdk.set_can_show_ad) sdk.set_can_show_ad(flag);
}

}  // namespace sprout
