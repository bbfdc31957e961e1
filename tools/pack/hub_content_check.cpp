/*
 * Looks through the sources of the main app for what a launch depends on, before anything is built
 * from them. check_hub_content finds the launch prefab and the main script by name, and
 * launch_prefab_problem follows the prefab's JSON from the controller component through its
 * reference to the object that must hold the Lua host. Problems come back as text and are
 * gathered, so that one PackError lists them all; missing music tracks go to the warnings instead.
 * The JSON helpers return pointers into the parsed document, which must stay alive while they are
 * used.
 */
#include "tools/pack/hub_content_check.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/registry/asset_kind.h"
#include "engine/io/file_util.h"
#include "tools/pack/lua_global_scan.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/source_tree.h"

namespace sprout::tools {
namespace {

using nlohmann::json;

// Must be written in folded form: find_asset folds the folder name but compares it with this text
// as it stands. The asset name is folded on both sides.
constexpr const char* kLaunchBundle = "mainapp_launchpage_assets";
constexpr const char* kLaunchAsset = "Launch";
constexpr const char* kController = "MainAppLaunchController";
constexpr const char* kLuaHost = "LuaManager";
constexpr const char* kMainScript = "lua/Comm/Main.lua";
constexpr int kTracks = 3;

// The source file that becomes asset `asset` of bundle `bundle`, with one of `extensions`
// (names compare without regard to case, as the bundle builder names them); null when none.
const SourceFile* find_asset(const SourceTree& tree, const std::string& bundle, const std::string& asset,
                             std::initializer_list<const char*> extensions) {
  for (const SourceFile* f : tree.section(SourceTree::kBundles)) {
    // "bundles/mainapp_bgm1/bgm1.wav" becomes "mainapp_bgm1/bgm1.wav" here; the part before the
    // first slash is the bundle, the part after the last one the file name. A file in a deeper
    // subfolder thus still counts for its bundle.
    std::string rest = f->rel.substr(std::string(SourceTree::kBundles).size() + 1);
    size_t slash = rest.find('/');
    if (slash == std::string::npos || engine::fold_asset_name(rest.substr(0, slash)) != bundle) continue;
    std::string base = rest.substr(rest.rfind('/') + 1);
    size_t dot = base.rfind('.');
    // Skips names without an extension and names such as ".json" that have nothing before the dot.
    if (dot == std::string::npos || dot == 0) continue;
    if (engine::fold_asset_name(base.substr(0, dot)) != engine::fold_asset_name(asset)) continue;
    // The extension is folded too, so "BGM1.WAV" matches; `extensions` must therefore be given in
    // folded form and without the dot.
    std::string ext = engine::fold_asset_name(base.substr(dot + 1));
    for (const char* wanted : extensions) {
      if (ext == wanted) return f;
    }
  }
  return nullptr;
}

const json* find_component(const json& object, const char* type) {
  auto it = object.find("components");
  if (it == object.end() || !it->is_array()) return nullptr;
  for (const json& c : *it) {
    if (c.is_object() && c.value("type", "") == type) return &c;
  }
  return nullptr;
}

const json* find_child(const json& list, const std::string& name) {
  if (!list.is_array()) return nullptr;
  for (const json& o : list) {
    if (o.is_object() && o.value("name", "") == name) return &o;
  }
  return nullptr;
}

// The object a prefab reference path names: a root by name, then child names below it.
const json* resolve(const json& doc, const std::string& path) {
  auto objects = doc.find("objects");
  if (objects == doc.end()) return nullptr;
  const json* list = &*objects;
  const json* object = nullptr;
  size_t start = 0;
  // Each round takes one piece of the path. "A/B" first finds A among the root objects, then B
  // among the children of A, and returns B as no slash is left. A piece that is not found, or an
  // object without children while pieces remain, gives null.
  for (;;) {
    size_t slash = path.find('/', start);
    object = find_child(*list, path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (!object || slash == std::string::npos) return object;
    auto children = object->find("children");
    if (children == object->end()) return nullptr;
    list = &*children;
    start = slash + 1;
  }
}

// Searches depth first: an object itself, then all below it, then its next sibling. The first
// controller found is the one checked.
const json* find_controller(const json& objects) {
  if (!objects.is_array()) return nullptr;
  for (const json& o : objects) {
    if (!o.is_object()) continue;
    if (const json* c = find_component(o, kController)) return c;
    if (auto children = o.find("children"); children != o.end()) {
      if (const json* c = find_controller(*children)) return c;
    }
  }
  return nullptr;
}

// What keeps the launch prefab from starting the scripts, or empty.
std::string launch_prefab_problem(const SourceFile& file) {
  auto text = engine::read_text(file.path);
  // With `false` as the last argument a syntax error gives a discarded value instead of an
  // exception. That value and the null used for an unreadable file both fail the object test, so
  // one message covers both.
  json doc = text ? json::parse(*text, nullptr, false) : json();
  if (!doc.is_object()) return file.shown + ": cannot be read as a prefab";
  auto objects = doc.find("objects");
  const json* controller = objects == doc.end() ? nullptr : find_controller(*objects);
  if (!controller) {
    return file.shown + ": no object carries " + kController + ", so the launch never runs";
  }
  // A copy, held in a named variable because `ref` points into it.
  const json fields = controller->value("fields", json::object());
  auto ref = fields.find("luaCom");
  // The order counts: each test makes the next one valid, and the last one lets the path be read
  // as a string below.
  if (ref == fields.end() || !ref->is_object() || !ref->contains("ref") || !ref->at("ref").is_string()) {
    return file.shown + ": " + kController + ".luaCom is not set; it must refer to the object holding " + kLuaHost +
           ", which the launch activates to start the scripts";
  }
  std::string path = ref->at("ref");
  const json* target = resolve(doc, path);
  if (!target) return file.shown + ": " + kController + ".luaCom refers to '" + path + "', which the prefab does not hold";
  if (!find_component(*target, kLuaHost)) {
    return file.shown + ": '" + path + "' (" + kController + ".luaCom) holds no " + kLuaHost +
           ", so the scripts never start";
  }
  return {};
}

// A file with the exact spelling wins; only without one is a file that differs in case accepted.
const SourceFile* find_main_script(const SourceTree& tree) {
  auto exact = tree.files().find(kMainScript);
  if (exact != tree.files().end()) return &exact->second;
  for (const SourceFile* f : tree.section(SourceTree::kLua)) {
    if (engine::fold_asset_name(f->rel) == engine::fold_asset_name(kMainScript)) return f;
  }
  return nullptr;
}

}  // namespace

void check_hub_content(const SourceTree& tree, const std::string& label, const std::string& folder,
                       PackWarnings& warnings) {
  // Collects every problem instead of throwing at the first, so one run shows all that has to be
  // added.
  std::vector<std::string> missing;
  std::string launch_rel = std::string(SourceTree::kBundles) + "/" + kLaunchBundle + "/" + kLaunchAsset + ".json";
  if (const SourceFile* launch = find_asset(tree, kLaunchBundle, kLaunchAsset, {"json"})) {
    if (std::string problem = launch_prefab_problem(*launch); !problem.empty()) missing.push_back(problem);
  } else {
    missing.push_back(folder + "/" + launch_rel + ": missing; the launch page shows the prefab '" + kLaunchAsset +
                      "' of the bundle " + kLaunchBundle + " and waits for it for good");
  }

  if (const SourceFile* main = find_main_script(tree)) {
    auto text = engine::read_text(main->path);
    // An unreadable script gets the same message as one without the global.
    if (!text || !defines_lua_global(*text, "Main")) {
      missing.push_back(main->shown + ": defines no global function Main, which the Lua host calls first");
    }
  } else {
    missing.push_back(folder + "/" + kMainScript + ": missing; the Lua host runs it first and calls its global Main");
  }

  // Runs from 1 to 3, giving the clip "bgm1" in the bundle "mainapp_bgm1" and so on. This stands
  // before the final throw, so the warnings are given even when the check fails.
  for (int n = 1; n <= kTracks; ++n) {
    std::string bundle = "mainapp_bgm" + std::to_string(n);
    std::string clip = "bgm" + std::to_string(n);
    if (find_asset(tree, bundle, clip, {"wav", "ogg"})) continue;
    warnings.warn(label + ": " + folder + "/" + SourceTree::kBundles + "/" + bundle + "/" + clip +
                  ".wav (or .ogg): missing; a launch that picks track " + std::to_string(n) + " plays no music");
  }

  if (missing.empty()) return;
  std::string message = label + ": the hub cannot start without:";
  for (const auto& m : missing) message += "\n  " + m;
  throw PackError(message);
}

}  // namespace sprout::tools
