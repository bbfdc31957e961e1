// Reads build.json into the launch settings and the content settings.
#include "app/build_settings.h"

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/launch_settings.h"
#include "content/minisign.h"
#include "content/update/content_settings.h"

namespace sprout {
namespace {

using nlohmann::json;

// Turns the JSON text of the build settings into changes to the launch and content settings. Small
// readers each check one key or group of keys and write to local values; apply_build_settings
// copies those into the shared settings only after every reader has succeeded. The flag here holds
// back the server lists, so it has to be set before the text is applied.
bool g_keep_servers = false;

bool read_urls(const json& doc, const char* key, std::vector<std::string>* out, std::string* error) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return true;
  if (!it->is_array()) {
    *error = std::string("build.json: ") + key + " must be a list of URLs";
    return false;
  }
  // Collected aside, so a bad entry halfway through leaves *out as it was.
  std::vector<std::string> urls;
  for (const auto& u : *it) {
    if (!u.is_string()) {
      *error = std::string("build.json: ") + key + " must be a list of URLs";
      return false;
    }
    std::string url = u.get<std::string>();
    if (url.empty()) continue;
    // Each address ends in exactly the slash it had or gets one: "host/a" becomes "host/a/", and
    // "host/a/" stays.
    if (url.back() != '/') url += '/';
    urls.push_back(std::move(url));
  }
  *out = std::move(urls);
  return true;
}

// A string sets both addresses, an object sets either one. With only "ios" present, *other keeps
// its value. An error in "other" can come after *ios was written, which is why the caller passes
// fields of a copy.
bool read_page(const json& doc, const char* key, std::string* ios, std::string* other, std::string* error) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return true;
  if (it->is_string()) {  // one address for every platform
    if (!it->get<std::string>().empty()) *ios = *other = it->get<std::string>();
    return true;
  }
  if (!it->is_object()) {
    *error = std::string("build.json: ") + key + " must be an address or an object with \"ios\" and \"other\"";
    return false;
  }
  for (auto [name, field] : {std::pair{"ios", ios}, std::pair{"other", other}}) {
    auto v = it->find(name);
    if (v == it->end() || v->is_null()) continue;
    if (!v->is_string()) {
      *error = std::string("build.json: ") + key + "." + name + " must be a string";
      return false;
    }
    if (!v->get<std::string>().empty()) *field = v->get<std::string>();
  }
  return true;
}

bool read_starts_per_frame(const json& doc, std::optional<int>* out, std::string* error) {
  auto it = doc.find("downloadStartsPerFrame");
  if (it == doc.end() || it->is_null()) return true;
  // The range is checked at 64 bits before narrowing to int. 10 passes, 11 fails, and so does
  // 10.0, because JSON numbers with a fraction part are not integers here.
  if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 10) {
    *error = "build.json: downloadStartsPerFrame must be a whole number from 1 to 10";
    return false;
  }
  *out = static_cast<int>(it->get<int64_t>());
  return true;
}

bool read_list_signing(const json& doc, std::optional<MinisignPublicKey>* key_out,
                       std::optional<int64_t>* max_age_out, std::string* error) {
  auto key = doc.find("listPublicKey");
  if (key != doc.end() && !key->is_null()) {
    std::string why;
    std::optional<MinisignPublicKey> parsed;
    // A value that is not a string leaves parsed empty, so it ends in the same error as a
    // malformed key.
    if (key->is_string()) parsed = parse_minisign_public_key(key->get<std::string>(), &why);
    if (!parsed) {
      *error = "build.json: listPublicKey must be a minisign public key";
      return false;
    }
    *key_out = parsed;
  }
  auto days = doc.find("listMaxAgeDays");
  if (days != doc.end() && !days->is_null()) {
    // Days are stored as seconds: 30 gives 2,592,000. The upper limit gives 3,153,600,000, which
    // needs the 64-bit type.
    if (!days->is_number_integer() || days->get<int64_t>() < 0 || days->get<int64_t>() > 36500) {
      *error = "build.json: listMaxAgeDays must be a whole number of days (0: any age)";
      return false;
    }
    *max_age_out = days->get<int64_t>() * 86400;
  }
  return true;
}

}  // namespace

bool apply_build_settings(std::string_view json_text, std::string* error) {
  std::string why;
  // With exceptions off, bad syntax comes back as a discarded value, tested next.
  json doc = json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = "build.json: not a JSON object";
    return false;
  }
  // A copy, seeded with the current addresses so that absent keys keep them.
  LaunchSettings pages = launch_settings();
  std::vector<std::string> servers, china;
  std::optional<int> starts_per_frame;
  std::optional<MinisignPublicKey> list_key;
  std::optional<int64_t> list_max_age;
  // The chain stops at the first failing reader, so the error names that one.
  bool ok = read_urls(doc, "servers", &servers, &why) && read_urls(doc, "chinaServers", &china, &why) &&
            read_page(doc, "termsUrl", &pages.termsOfUseUrlIos, &pages.termsOfUseUrl, &why) &&
            read_page(doc, "privacyUrl", &pages.privacyUrlIos, &pages.privacyUrl, &why) &&
            read_starts_per_frame(doc, &starts_per_frame, &why) && read_list_signing(doc, &list_key, &list_max_age, &why);
  if (!ok) {
    if (error) *error = why;
    return false;
  }
  launch_settings() = std::move(pages);
  if (starts_per_frame) content_settings().download_starts_per_frame = *starts_per_frame;
  if (list_key) content_settings().list_public_key = list_key;
  // Tests whether the key was present, not its value, so a setting of 0 is applied too.
  if (list_max_age) content_settings().list_max_age_seconds = *list_max_age;
  if (!g_keep_servers) {
    // An empty list, or one holding only empty strings, leaves the present servers in place.
    if (!servers.empty()) content_settings().server_urls = std::move(servers);
    if (!china.empty()) content_settings().china_server_urls = std::move(china);
  }
  return true;
}

void keep_server_urls(bool keep) { g_keep_servers = keep; }

}  // namespace sprout
