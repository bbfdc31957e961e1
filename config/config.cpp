// Field-by-field reading of "config.json". Integers must be JSON integers within 32 bits
// (a wrapped version would name the wrong server folder), booleans JSON booleans, strings
// JSON strings; anything else is reported as a warning and the default stays.
#include "config/config.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace sprout {
namespace {

using nlohmann::json;

const char* json_type(const json& v) { return v.type_name(); }

void read_int(const json& doc, const char* key, int32_t& field, std::vector<std::string>& warnings) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return;
  if (it->is_number_unsigned()) {
    uint64_t n = it->get<uint64_t>();
    if (n <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      field = static_cast<int32_t>(n);
      return;
    }
  } else if (it->is_number_integer()) {
    int64_t n = it->get<int64_t>();
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
      field = static_cast<int32_t>(n);
      return;
    }
  } else {
    warnings.push_back(std::string(key) + ": expected an integer, found " + json_type(*it));
    return;
  }
  warnings.push_back(std::string(key) + ": " + it->dump() + " is outside the 32-bit range");
}

void read_bool(const json& doc, const char* key, bool& field, std::vector<std::string>& warnings) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return;
  if (it->is_boolean()) {
    field = it->get<bool>();
  } else {
    warnings.push_back(std::string(key) + ": expected true or false, found " + json_type(*it));
  }
}

void read_string(const json& doc, const char* key, std::string& field, std::vector<std::string>& warnings) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return;
  if (it->is_string()) {
    field = it->get<std::string>();
  } else {
    warnings.push_back(std::string(key) + ": expected a string, found " + json_type(*it));
  }
}

const char* cs_bool(bool b) { return b ? "True" : "False"; }

}  // namespace

ConfigParseResult parse_config(std::string_view json_text) {
  ConfigParseResult result;
  // The JSON reader stops at a NUL as if the text ended there; a file with one (padding
  // after a torn write, say) is damaged, not shorter.
  if (json_text.find('\0') != std::string_view::npos) {
    result.error = "the text contains a NUL byte";
    return result;
  }
  json doc;
  try {
    doc = json::parse(json_text.begin(), json_text.end());
  } catch (const json::exception& e) {
    // Caught here so the parser's message reaches the log; nothing leaves this function.
    result.error = e.what();
    return result;
  }
  if (!doc.is_object()) {
    result.error = std::string("expected a JSON object, found ") + json_type(doc);
    return result;
  }
  Config& c = result.config;
  read_int(doc, "wrapVersion", c.wrapVersion, result.warnings);
  read_int(doc, "resVersion", c.resVersion, result.warnings);
  read_bool(doc, "prelaunch", c.prelaunch, result.warnings);
  read_bool(doc, "testLocalUrl", c.testLocalUrl, result.warnings);
  read_string(doc, "iosLocalPro", c.iosLocalPro, result.warnings);
  read_string(doc, "androidLocalPro", c.androidLocalPro, result.warnings);
  result.ok = true;
  return result;
}

std::string describe_config(const Config& c) {
  return "wrapVersion:" + std::to_string(c.wrapVersion) + "     resVersion:" + std::to_string(c.resVersion) +
         "   isPrelaunch:" + cs_bool(c.prelaunch) + "   testLocalUrl:" + cs_bool(c.testLocalUrl) +
         "  iosLocalPro:" + c.iosLocalPro + "  androidLocalPro:" + c.androidLocalPro;
}

}  // namespace sprout
