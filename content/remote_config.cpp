// All or nothing: a half-read server list could send every request to the wrong side (test
// servers in production), so any doubt keeps the lists already in use.
#include "content/remote_config.h"

#include <nlohmann/json.hpp>

namespace sprout {
namespace {

using nlohmann::json;

// An absent or null field returns true and leaves `out` as it was, which is "" for the fresh
// ConfigUrls that read_list passes. A value of another type fails instead of being converted:
// {"url": 5} gives the error "url" is number, expected a string.
bool read_field(const json& entry, const char* key, std::string& out, std::string& error) {
  auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return true;
  if (!it->is_string()) {
    error = std::string("\"") + key + "\" is " + it->type_name() + ", expected a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// A null entry is still pushed, as a ConfigUrls with empty fields, so positions in `out` match the
// JSON array. On failure `out` may already hold the earlier entries, so the caller must drop it.
bool read_list(const json& doc, const char* key, std::vector<ConfigUrls>& out, std::string& error) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return true;
  if (!it->is_array()) {
    error = std::string("\"") + key + "\" is " + it->type_name() + ", expected an array";
    return false;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    const json& e = (*it)[i];
    ConfigUrls server;
    if (!e.is_null()) {
      if (!e.is_object()) {
        error = std::string("\"") + key + "\"[" + std::to_string(i) + "] is " + e.type_name() + ", expected an object";
        return false;
      }
      if (!read_field(e, "url", server.url, error) || !read_field(e, "slash", server.slash, error) ||
          !read_field(e, "suffix", server.suffix, error)) {
        // Puts the list and the index before read_field's text, as in "urls"[2]: "url" is number,
        // expected a string.
        error = std::string("\"") + key + "\"[" + std::to_string(i) + "]: " + error;
        return false;
      }
    }
    out.push_back(std::move(server));
  }
  return true;
}

}  // namespace

std::optional<RemoteConfig> parse_remote_config(std::string_view json_text, std::string* error) {
  std::string why;
  json doc;
  if (json_text.find('\0') != std::string_view::npos) {
    why = "the text contains a NUL byte";  // the reader would stop there as if at the end
  } else {
    try {
      doc = json::parse(json_text.begin(), json_text.end());
    } catch (const json::exception& e) {
      why = e.what();
    }
  }
  RemoteConfig config;
  if (why.empty() && !doc.is_object()) why = std::string("expected a JSON object, found ") + doc.type_name();
  // The && stops at the first list that fails, with its message left in `why`; the half-filled
  // config is then dropped.
  if (why.empty() && read_list(doc, "urls", config.urls, why) && read_list(doc, "test_urls", config.test_urls, why)) {
    return config;
  }
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace sprout
