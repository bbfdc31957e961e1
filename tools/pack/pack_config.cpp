// pack.json is read strictly: an unknown key is an error rather than a silently ignored
// typo, because a misspelt "package" would quietly ship a hub without its content. Keys that
// begin with "_" are comments.
#include "tools/pack/pack_config.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "content/content_layout.h"
#include "content/minisign.h"
#include "engine/io/file_util.h"
#include "tools/pack/pack_error.h"

namespace sprout::tools {
namespace {

using json = nlohmann::ordered_json;

// A broken rule ends here as a PackError, which parse_pack_config() turns into its false result.
// [[noreturn]] tells the compiler that callers may use a pointer or optional right after testing
// it.
[[noreturn]] void fail(const std::string& where, const std::string& why) {
  throw PackError("pack.json: " + where + ": " + why);
}

// Builds the dotted path shown in messages: "apps.quiz" and "source" give "apps.quiz.source"; an
// empty `where` is the top level and gives the key alone.
std::string join(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

// Call this before reading members: it also proves that `obj` is an object. An object with no keys
// passes, so required keys need their own test.
void check_keys(const json& obj, const std::string& where, std::initializer_list<const char*> allowed) {
  if (!obj.is_object()) fail(where.empty() ? "top level" : where, "must be an object");
  for (const auto& [key, value] : obj.items()) {
    if (!key.empty() && key[0] == '_') continue;
    bool known = false;
    for (const char* a : allowed) known = known || key == a;
    if (known) continue;
    std::string list;
    for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
    fail(join(where, key), "unknown key (known here: " + list + ")");
  }
}

// Returns a pointer into the document, or null for an absent key. A key whose value is JSON null
// is found, so the getters reject it as the wrong type rather than use the default.
const json* member(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// Returns nothing for an absent key, leaving the default to the caller. Numbers written with a
// fraction fail even when whole: 3.0 is not an integer here.
std::optional<int32_t> get_int32(const json& obj, const char* key, const std::string& where, int64_t min = INT32_MIN) {
  const json* v = member(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) fail(join(where, key), "must be an integer");
  // An unsigned value above INT64_MAX would wrap when converted: 18446744073709551615 would read
  // as -1 and pass where `min` is negative. Pinning it to INT64_MAX makes the range test reject
  // it.
  int64_t n =
      v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : v->get<int64_t>();
  if (n < min || n > INT32_MAX)
    fail(join(where, key), "must be from " + std::to_string(min) + " to " + std::to_string(INT32_MAX));
  return static_cast<int32_t>(n);
}

std::optional<bool> get_bool(const json& obj, const char* key, const std::string& where) {
  const json* v = member(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) fail(join(where, key), "must be true or false");
  return v->get<bool>();
}

std::optional<std::string> get_string(const json& obj, const char* key, const std::string& where) {
  const json* v = member(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) fail(join(where, key), "must be a string");
  return v->get<std::string>();
}

// A string or a list of strings.
std::vector<std::string> get_string_list(const json& obj, const char* key, const std::string& where, bool single_ok) {
  // An absent key and an empty list both give an empty vector; callers that must tell them apart
  // test member() first.
  const json* v = member(obj, key);
  if (!v) return {};
  if (single_ok && v->is_string()) return {v->get<std::string>()};
  if (!v->is_array())
    fail(join(where, key), single_ok ? "must be a string or a list of strings" : "must be a list of strings");
  std::vector<std::string> out;
  for (size_t i = 0; i < v->size(); ++i) {
    if (!(*v)[i].is_string()) fail(join(where, key) + "[" + std::to_string(i) + "]", "must be a string");
    out.push_back((*v)[i].get<std::string>());
  }
  return out;
}

// A folder below SRC or below the data folder: relative, staying inside, "/"-separated.
std::string check_folder(std::string path, const std::string& where) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (!engine::is_safe_relative_path(path)) {
    fail(where, "'" + path + "' must be a relative path that stays inside its folder (no '..', no '\\')");
  }
  return path;
}

// Stricter than check_folder(): each segment must also be a URL-safe name. "quiz/my lua" is cut at
// the slash and fails at its second segment because of the space.
std::string check_data_folder(const std::string& path, const std::string& where) {
  std::string folder = check_folder(path, where);
  size_t start = 0;
  while (start <= folder.size()) {
    size_t slash = folder.find('/', start);
    std::string segment = folder.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // "." is made of allowed characters, so it needs its own test.
    if (segment == "." || !is_url_safe_name(segment)) {
      fail(where, "'" + folder + "': folder names in the data folder may only use letters, digits and ._-+~@");
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return folder;
}

// `app_source` is used unless the version has its own "source". Overlays keep their listed order,
// and one overlay may be a bare string while "remove" must be a list. A version with neither flag
// is on the server and not in the package.
PackVersion parse_version(const json& v, const std::string& where, const std::string& app_source) {
  check_keys(v, where, {"version", "source", "overlay", "remove", "package", "server"});
  PackVersion out;
  auto number = get_int32(v, "version", where, 0);
  if (!number) fail(where, "needs a \"version\" (the server folder number)");
  out.version = *number;
  out.source = app_source;
  if (auto s = get_string(v, "source", where)) out.source = check_folder(*s, join(where, "source"));
  for (auto& o : get_string_list(v, "overlay", where, true))
    out.overlays.push_back(check_folder(o, join(where, "overlay")));
  for (auto& r : get_string_list(v, "remove", where, false))
    out.remove.push_back(check_folder(r, join(where, "remove")));
  out.package = get_bool(v, "package", where).value_or(false);
  out.server = get_bool(v, "server", where).value_or(true);
  return out;
}

// Reads one app and checks it alone; clashes between apps are left to parse(), which knows them
// all. `warnings` may be null.
PackApp parse_app(const std::string& name, const json& a, std::vector<std::string>* warnings) {
  std::string where = "apps." + name;
  // "." and ".." pass is_url_safe_name(), as their characters are allowed, but as folder names
  // they would point elsewhere.
  if (name.empty() || name == "." || name == ".." || !is_url_safe_name(name) || !is_safe_app_name(name)) {
    fail(where, "app names may only use letters, digits and ._-+~@");
  }
  check_keys(a, where, {"source", "luaFolder", "rawFolder", "versions"});
  PackApp app;
  app.name = name;
  bool main = app.is_main();
  if (!main && warnings &&
      std::any_of(name.begin(), name.end(), [](unsigned char c) { return c >= 'A' && c <= 'Z'; })) {
    warnings->push_back(where + ": a sub-app name with capitals can never be deleted (deletion lowers the name)");
  }
  std::string source = name;
  if (auto s = get_string(a, "source", where)) source = check_folder(*s, join(where, "source"));
  // By default a sub-app "quiz" has quiz/lua as its Lua folder and quizraw as its raw folder.
  app.lua_folder = main ? "lua" : name + "/lua";
  if (auto s = get_string(a, "luaFolder", where)) app.lua_folder = check_data_folder(*s, join(where, "luaFolder"));
  if (main && app.lua_folder != "lua")
    fail(join(where, "luaFolder"), "the hub's Lua bundles must be in \"lua\", where the Lua host reads them");
  app.raw_folder = name + "raw";
  if (auto s = get_string(a, "rawFolder", where)) app.raw_folder = check_data_folder(*s, join(where, "rawFolder"));

  const json* versions = member(a, "versions");
  if (!versions || !versions->is_array() || versions->empty())
    fail(join(where, "versions"), "needs a non-empty list of versions");
  std::set<int32_t> seen;
  int packaged = 0;
  for (size_t i = 0; i < versions->size(); ++i) {
    std::string vw = where + ".versions[" + std::to_string(i) + "]";
    PackVersion v = parse_version((*versions)[i], vw, source);
    // insert() reports false for a number already in the set, so two versions of one app can't
    // claim the same server folder.
    if (!seen.insert(v.version).second) fail(vw, "version " + std::to_string(v.version) + " is listed twice");
    if (v.package) ++packaged;
    if (!v.package && !v.server && warnings)
      warnings->push_back(vw + ": neither packaged nor on the server; it is only checked");
    app.versions.push_back(std::move(v));
  }
  if (packaged > 1) fail(join(where, "versions"), "more than one version is marked \"package\"");
  return app;
}

// Run this after all apps are read, since names are looked up in `cfg`. An app with one version
// may be listed without a "package" mark, because packaged_version() returns that sole version.
std::vector<std::string> parse_app_list(const json& packaged, const char* key, const PackConfig& cfg) {
  std::string where = std::string("packaged.") + key;
  std::vector<std::string> names = get_string_list(packaged, key, "packaged", false);
  std::set<std::string> seen;
  for (const auto& n : names) {
    const PackApp* app = cfg.find_app(n);
    if (!app) fail(where, "'" + n + "' is not an app of \"apps\"");
    if (app->is_main()) fail(where, "the main app is always packaged; list only sub-apps");
    if (!app->packaged_version()) fail(where, "'" + n + "' has several versions and none is marked \"package\"");
    if (!seen.insert(n).second) fail(where, "'" + n + "' is listed twice");
  }
  return names;
}

// {"quiz", "map"} becomes "quiz,map" and an empty list an empty string. No escaping is needed, as
// app names can't hold a comma.
std::string join_names(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

std::vector<std::string> parse_urls(const json& build, const char* key) {
  std::vector<std::string> urls = get_string_list(build, key, "build", false);
  for (auto& url : urls) {
    bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("file://", 0) == 0;
    if (!scheme) fail(std::string("build.") + key, "'" + url + "' must begin with https://, http:// or file://");
    // back() is valid because the scheme test above has ruled out an empty string. The added slash
    // lets a path be appended directly.
    if (url.back() != '/') url += '/';
  }
  return urls;
}

// A plain string serves both platforms. In an object each key is optional, and a missing one
// becomes an empty address.
PageAddress parse_page(const json& build, const char* key) {
  const json* v = member(build, key);
  PageAddress page;
  if (!v) return page;
  std::string where = std::string("build.") + key;
  if (v->is_string()) {
    page.ios = page.other = v->get<std::string>();
    return page;
  }
  check_keys(*v, where, {"ios", "other"});
  page.ios = get_string(*v, "ios", where).value_or("");
  page.other = get_string(*v, "other", where).value_or("");
  return page;
}

// Sections are read in dependency order: "packaged" needs the apps, "assets" may then drop one
// platform's list, and "config" takes its defaults from the versions and lists settled before it.
// The first broken rule throws, leaving `cfg` half filled.
void parse(const json& doc, PackConfig& cfg, std::vector<std::string>* warnings) {
  check_keys(doc, "", {"config", "apps", "packaged", "assets", "server", "build"});

  const json* apps = member(doc, "apps");
  if (!apps || !apps->is_object() || apps->empty())
    fail("apps", "needs an object with one entry per app, \"mainapp\" among them");
  const json* main = member(*apps, MAINAPP);
  if (!main) fail("apps", "has no \"mainapp\" entry (the hub itself)");
  // The main app goes first in cfg.apps wherever it stands in the file; the loop below then skips
  // it.
  cfg.apps.push_back(parse_app(MAINAPP, *main, warnings));
  for (const auto& [name, a] : apps->items()) {
    // App names are not passed through check_keys(), so the rule for "_" comment keys is applied
    // here.
    if (name == MAINAPP || (!name.empty() && name[0] == '_')) continue;
    cfg.apps.push_back(parse_app(name, a, warnings));
  }
  // This points into cfg.apps and is read again for the config defaults, so no app may be added
  // after it is taken.
  const PackVersion* main_packaged = cfg.main_app().packaged_version();
  if (!main_packaged)
    fail("apps.mainapp.versions", "the main app needs a version marked \"package\" (it ships with the hub)");

  // Folders of different apps must not meet: one app's package would overwrite or, on
  // deletion, remove another's files.
  struct Owned {
    std::string folder, app, what;
  };
  std::vector<Owned> owned;
  for (const auto& app : cfg.apps) {
    owned.push_back({app.name, app.name, "folder"});
    owned.push_back({app.lua_folder, app.name, "luaFolder"});
    owned.push_back({app.raw_folder, app.name, "rawFolder"});
  }
  // Tests for equality or a prefix followed by '/': "quiz/lua" lies in "quiz", but "quiz2" does
  // not.
  auto inside = [](const std::string& a, const std::string& b) {
    return a == b || (a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/');
  };
  for (size_t i = 0; i < owned.size(); ++i) {
    // inside() works one way, so folders of different apps are compared in both orders. An app's
    // own folders may nest, as quiz/lua in quiz does by default.
    for (size_t j = 0; j < owned.size(); ++j) {
      if (owned[i].app == owned[j].app) continue;
      if (inside(owned[i].folder, owned[j].folder)) {
        fail("apps." + owned[i].app, "its " + owned[i].what + " '" + owned[i].folder + "' lies in '" + owned[j].folder +
                                         "', the " + owned[j].what + " of app '" + owned[j].app + "'");
      }
    }
  }

  const json* packaged = member(doc, "packaged");
  if (packaged) {
    check_keys(*packaged, "packaged", {"android", "ios"});
    cfg.packaged_android = parse_app_list(*packaged, "android", cfg);
    cfg.packaged_ios = parse_app_list(*packaged, "ios", cfg);
  } else {
    // Without "packaged", an explicit mark is needed: a sub-app with a single unmarked version
    // stays out, although packaged_version() would return it. Marked ones go on both lists.
    for (const auto& app : cfg.apps) {
      if (app.is_main()) continue;
      bool marked =
          std::any_of(app.versions.begin(), app.versions.end(), [](const PackVersion& v) { return v.package; });
      if (marked) {
        cfg.packaged_android.push_back(app.name);
        cfg.packaged_ios.push_back(app.name);
      }
    }
  }

  if (const json* assets = member(doc, "assets")) {
    check_keys(*assets, "assets", {"platform", "scramble"});
    std::string platform = get_string(*assets, "platform", "assets").value_or("any");
    if (platform == "any") {
      cfg.assets_platform = AssetsPlatform::Any;
    } else if (platform == "android") {
      cfg.assets_platform = AssetsPlatform::Android;
    } else if (platform == "ios") {
      cfg.assets_platform = AssetsPlatform::Ios;
    } else {
      fail("assets.platform", "must be \"any\", \"android\" or \"ios\"");
    }
    cfg.scramble = get_bool(*assets, "scramble", "assets").value_or(false);
    if (cfg.scramble && cfg.assets_platform != AssetsPlatform::Ios) {
      fail("assets.scramble", "scrambled packages are read only by iOS builds: set \"platform\": \"ios\"");
    }
  }
  // A package for one platform leaves the other's list empty. This comes before the warning below
  // and the config lists further on, so both see the final lists.
  if (cfg.assets_platform == AssetsPlatform::Android) cfg.packaged_ios.clear();
  if (cfg.assets_platform == AssetsPlatform::Ios) cfg.packaged_android.clear();
  if (warnings) {
    auto sub = cfg.packaged_sub_apps();
    for (const auto& app : cfg.apps) {
      bool marked =
          std::any_of(app.versions.begin(), app.versions.end(), [](const PackVersion& v) { return v.package; });
      if (!app.is_main() && marked && std::find(sub.begin(), sub.end(), app.name) == sub.end()) {
        warnings->push_back("apps." + app.name +
                            ": a version is marked \"package\" but the app is in no packaged list");
      }
    }
  }

  std::vector<std::string> platforms = {"android", "ios"};
  std::vector<std::string> sides = {"test", "production"};
  if (const json* server = member(doc, "server")) {
    check_keys(*server, "server", {"platforms", "sides"});
    // Read only when present, so that an absent key keeps the default; an explicit empty list does
    // replace it and leaves no server targets.
    if (member(*server, "platforms")) platforms = get_string_list(*server, "platforms", "server", false);
    if (member(*server, "sides")) sides = get_string_list(*server, "sides", "server", false);
    std::set<std::string> seen_platforms, seen_sides;
    for (const auto& p : platforms) {
      if (p != "android" && p != "ios") fail("server.platforms", "'" + p + "' is not \"android\" or \"ios\"");
      if (!seen_platforms.insert(p).second) fail("server.platforms", "'" + p + "' is listed twice");
    }
    for (const auto& s : sides) {
      if (s != "test" && s != "production") fail("server.sides", "'" + s + "' is not \"test\" or \"production\"");
      if (!seen_sides.insert(s).second) fail("server.sides", "'" + s + "' is listed twice");
    }
  }
  // Each platform is paired with each side: the defaults give android test, android production,
  // ios test and ios production.
  for (const auto& p : platforms) {
    for (const auto& s : sides) cfg.server.push_back({p, s == "test"});
  }

  if (const json* build = member(doc, "build")) {
    check_keys(*build, "build", {"servers", "chinaServers", "termsUrl", "privacyUrl", "scrambleKey", "downloadStartsPerFrame",
                                "listPublicKey", "listMaxAgeDays"});
    cfg.build.servers = parse_urls(*build, "servers");
    cfg.build.china_servers = parse_urls(*build, "chinaServers");
    cfg.build.terms = parse_page(*build, "termsUrl");
    cfg.build.privacy = parse_page(*build, "privacyUrl");
    if (auto key = get_int32(*build, "scrambleKey", "build", 0)) {
      // The limit is checked before the cast, which would turn 256 into 0.
      if (*key > 255) fail("build.scrambleKey", "must be from 0 to 255 (one byte)");
      cfg.build.scramble_key = static_cast<uint8_t>(*key);
    }
    if (const json* key = member(*build, "listPublicKey")) {
      std::string why;
      if (!key->is_string() || !parse_minisign_public_key(key->get<std::string>(), &why)) {
        fail("build.listPublicKey", "must be a minisign public key (the base64 line of its .pub file)");
      }
      cfg.build.list_public_key = key->get<std::string>();
    }
    if (auto days = get_int32(*build, "listMaxAgeDays", "build", 1)) cfg.build.list_max_age_days = *days;
    if (auto starts = get_int32(*build, "downloadStartsPerFrame", "build", 1)) {
      if (*starts > 10) fail("build.downloadStartsPerFrame", "must be from 1 to 10 (the most downloads at once)");
      cfg.build.download_starts_per_frame = *starts;
    }
  }

  // config.json values; the versions default to what the apps say.
  Config& c = cfg.config;
  // The packaged version is a fallback for when no version is on the server. The first server
  // version replaces it even if lower: with 5 packaged only and 3 and 4 on the server, the result
  // is 4.
  int32_t newest = main_packaged->version;
  bool any_on_server = false;
  for (const auto& v : cfg.main_app().versions) {
    if (!v.server) continue;
    newest = any_on_server ? std::max(newest, v.version) : v.version;
    any_on_server = true;
  }
  c.wrapVersion = newest;
  c.resVersion = main_packaged->version;
  if (const json* conf = member(doc, "config")) {
    // Tested before check_keys(), which would reject these keys as merely unknown and not say
    // where they belong.
    if (conf->is_object() && (member(*conf, "iosLocalPro") || member(*conf, "androidLocalPro"))) {
      fail("config", "the packaged sub-app lists come from \"packaged\", not from config");
    }
    check_keys(*conf, "config", {"wrapVersion", "resVersion", "prelaunch", "testLocalUrl"});
    if (auto v = get_int32(*conf, "wrapVersion", "config", 0)) c.wrapVersion = *v;
    if (auto v = get_int32(*conf, "resVersion", "config")) c.resVersion = *v;
    if (auto v = get_bool(*conf, "prelaunch", "config")) c.prelaunch = *v;
    if (auto v = get_bool(*conf, "testLocalUrl", "config")) c.testLocalUrl = *v;
  }
  c.androidLocalPro = join_names(cfg.packaged_android);
  c.iosLocalPro = join_names(cfg.packaged_ios);

  // Runs after the overrides, so it covers a wrapVersion from "config" as well as the default.
  // With no server targets there is no folder to probe and the test is skipped.
  if (!cfg.server.empty()) {
    const auto& mv = cfg.main_app().versions;
    bool found =
        std::any_of(mv.begin(), mv.end(), [&](const PackVersion& v) { return v.server && v.version == c.wrapVersion; });
    if (!found) {
      fail("config.wrapVersion", std::to_string(c.wrapVersion) +
                                     " names no server version of the main app: the hub probes that version folder for "
                                     "mainapp.zip.txt and would find no server");
    }
  }
}

}  // namespace

bool PackApp::is_main() const { return name == MAINAPP; }

// A marked version wins; without a mark, a sole version counts and several give null. The pointer
// is valid as long as `versions` is unchanged.
const PackVersion* PackApp::packaged_version() const {
  for (const auto& v : versions) {
    if (v.package) return &v;
  }
  return versions.size() == 1 ? &versions.front() : nullptr;
}

const PackApp* PackConfig::find_app(std::string_view name) const {
  for (const auto& app : apps) {
    if (app.name == name) return &app;
  }
  return nullptr;
}

// The Android list in its order, then the iOS names not yet in it: {a, b} and {b, c} give {a, b,
// c}.
std::vector<std::string> PackConfig::packaged_sub_apps() const {
  std::vector<std::string> out = packaged_android;
  for (const auto& n : packaged_ios) {
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

// Spelled-out ASCII ranges give the same answer in every locale and refuse non-ASCII bytes. '/' is
// not allowed, so this is for one name, not a path; "." and ".." pass and are left to callers.
bool is_url_safe_name(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-' || c == '+' || c == '~' || c == '@';
    if (!ok) return false;
  }
  return true;
}

bool parse_pack_config(std::string_view text, PackConfig* out, std::string* error, std::vector<std::string>* warnings) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {  // also a number too large for a double
    if (error) *error = std::string("pack.json: not valid JSON: ") + e.what();
    return false;
  }
  // Filled aside so that `*out` changes only on success.
  PackConfig cfg;
  std::vector<std::string> found;
  try {
    parse(doc, cfg, &found);
  } catch (const PackError& e) {
    if (error) *error = e.what();
    return false;
  } catch (const json::exception& e) {
    if (error) *error = std::string("pack.json: ") + e.what();
    return false;
  }
  // Warnings are handed over here, so a failed parse adds none.
  if (warnings) warnings->insert(warnings->end(), found.begin(), found.end());
  *out = std::move(cfg);
  return true;
}

}  // namespace sprout::tools
