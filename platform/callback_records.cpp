/*
 * Turns the JSON text of an SDK callback into a typed record. Each parse first insists on an
 * object, then starts from the record's defaults and overwrites only the fields it can read, so a
 * partly filled payload still gives a record.
 */
#include "platform/callback_records.h"

#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace sprout::platform {
namespace {

nlohmann::json parse_object(const std::string& text, const char* record) {
  // With exceptions off, malformed text yields a discarded value, which is not an object, so the
  // next test catches it along with arrays and plain values.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) throw std::runtime_error(std::string(record) + ": payload is not a JSON object");
  return j;
}

void read(const nlohmann::json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  // Nothing is converted: a numeric ad_id such as 12 leaves the field empty.
  if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

void read(const nlohmann::json& j, const char* key, int& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  double v;
  if (it->is_number_integer()) {
    v = static_cast<double>(it->get<int64_t>());
  } else if (it->is_number_float()) {
    v = it->get<double>();
  } else {
    return;
  }
  // The range test must precede the cast, which is undefined for a double outside int: 3.9 becomes
  // 3, 5000000000 is refused.
  if (!(v >= INT32_MIN && v <= INT32_MAX)) return;  // NaN and out of range keep the default
  out = static_cast<int>(v);
}

}  // namespace

MicrophoneStatus MicrophoneStatus::parse(const std::string& json) {
  nlohmann::json j = parse_object(json, "MicrophoneStatus");
  MicrophoneStatus s;
  read(j, "volume", s.volume);
  read(j, "error", s.error);
  read(j, "state", s.state);
  return s;
}

PickImageFinished PickImageFinished::parse(const std::string& json) {
  nlohmann::json j = parse_object(json, "PickImageFinished");
  PickImageFinished p;
  read(j, "path", p.path);
  return p;
}

AdClass AdClass::parse(const std::string& json) {
  nlohmann::json j = parse_object(json, "AdClass");
  AdClass a;
  read(j, "ad_type", a.ad_type);
  read(j, "error_msg", a.error_msg);
  read(j, "ad_id", a.ad_id);
  return a;
}

RewardClass RewardClass::parse(const std::string& json) {
  nlohmann::json j = parse_object(json, "RewardClass");
  RewardClass r;
  read(j, "item_name", r.item_name);
  read(j, "amount", r.amount);
  read(j, "isskipped", r.isskipped);
  return r;
}

}  // namespace sprout::platform
