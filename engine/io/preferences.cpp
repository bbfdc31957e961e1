// The file is one flat JSON object; the JSON type of each value is the preference's type:
// integer for int, number with a fraction part or exponent for float ("2.0" stays a float),
// string for string. Values of any other JSON type are skipped on load.
#include "engine/io/preferences.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace sprout::engine {

Preferences::Preferences(std::string file_path) : file_path_(std::move(file_path)) {
  auto text = read_text(file_path_);
  if (!text) return;  // first run: no file yet
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::warning("Preferences: '" + file_path_ + "' is not a valid preferences file; starting empty");
    return;
  }
  size_t skipped = 0;
  for (auto& [key, value] : doc.items()) {
    if (value.is_number_unsigned()) {  // the parser's type for integers >= 0
      // Integers beyond int's range were not written by us; keeping them would wrap.
      auto n = value.get<uint64_t>();
      if (n > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        ++skipped;
        continue;
      }
      values_.emplace(key, static_cast<int>(n));
    } else if (value.is_number_integer()) {
      auto n = value.get<int64_t>();
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        ++skipped;
        continue;
      }
      values_.emplace(key, static_cast<int>(n));
    } else if (value.is_number_float()) {
      values_.emplace(key, static_cast<float>(value.get<double>()));
    } else if (value.is_string()) {
      values_.emplace(key, value.get<std::string>());
    } else {
      ++skipped;
    }
  }
  if (skipped > 0) {
    Log::warning("Preferences: '" + file_path_ + "': skipped " + std::to_string(skipped) +
                 " value(s) of an unknown type");
  }
}

int Preferences::get_int(std::string_view key, int default_value) const {
  auto it = values_.find(key);
  if (it == values_.end()) return default_value;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : default_value;
}

float Preferences::get_float(std::string_view key, float default_value) const {
  auto it = values_.find(key);
  if (it == values_.end()) return default_value;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : default_value;
}

std::string Preferences::get_string(std::string_view key, std::string_view default_value) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(default_value);
}

void Preferences::set_int(std::string_view key, int value) { values_.insert_or_assign(std::string(key), value); }

void Preferences::set_float(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), value);
}

void Preferences::set_string(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
}

bool Preferences::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::delete_key(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void Preferences::delete_all() { values_.clear(); }

bool Preferences::save() {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    if (const int* i = std::get_if<int>(&value)) {
      doc[key] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      if (std::isfinite(*f)) doc[key] = static_cast<double>(*f);
    } else {
      doc[key] = std::get<std::string>(value);
    }
  }
  // Strings set from scripts may hold bytes that are not UTF-8; write them replaced, never throw.
  std::string text = doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';

  auto slash = file_path_.rfind('/');
  if (slash != std::string::npos && slash > 0) make_dirs(file_path_.substr(0, slash));
  std::string error;
  if (!write_file_atomic(file_path_, text, &error)) {
    Log::error("Preferences: cannot save: " + error);
    return false;
  }
  return true;
}

}  // namespace sprout::engine
