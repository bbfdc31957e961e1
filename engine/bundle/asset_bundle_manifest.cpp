// Manifest dependencies and the manifest's JSON form.
#include "engine/bundle/asset_bundle_manifest.h"

#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/registry/asset_kind.h"

namespace sprout::engine {
namespace {

// Keeps, for each bundle, the names it directly needs, and works out load orders from them.
// Entries sit in a vector in the order added, with a map from folded name to position beside it;
// add_bundle keeps the two in step and find goes through the map. The full dependency list is
// computed afresh on each request by a walk over the direct lists. parse rebuilds a manifest by
// passing each checked entry to add_bundle, so text and code follow the same rules.
constexpr const char* kFormat = "sprout-manifest";
constexpr int kVersion = 1;

bool fail(std::string* error, const std::string& why) {
  if (error) *error = "bad manifest: " + why;
  return false;
}

}  // namespace

// A name already present, in whatever case, has only its dependency list replaced: it keeps its
// position and the spelling it was first added with.
void AssetBundleManifest::add_bundle(std::string bundle, std::vector<std::string> direct_dependencies) {
  std::string key = fold_asset_name(bundle);
  if (auto it = by_key_.find(key); it != by_key_.end()) {
    entries_[it->second].direct = std::move(direct_dependencies);
    return;
  }
  // The position is the size before the push below, so the map entry must be made first. The key
  // is copied here and only then moved into the entry.
  by_key_.emplace(key, entries_.size());
  entries_.push_back({std::move(bundle), std::move(key), std::move(direct_dependencies)});
}

// The pointer goes into entries_, so it holds only until the next add_bundle, which may move the
// vector's storage.
const AssetBundleManifest::Entry* AssetBundleManifest::find(std::string_view bundle) const {
  auto it = by_key_.find(fold_asset_name(bundle));
  return it == by_key_.end() ? nullptr : &entries_[it->second];
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.name);
  return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  const Entry* e = find(bundle);
  return e ? e->direct : std::vector<std::string>{};
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  std::vector<std::string> out;
  const Entry* e = find(bundle);
  if (!e) return out;
  // Depth first with an explicit stack: the manifest is outside input, and a long chain must
  // not exhaust the call stack. A name is marked seen before its own dependencies are visited,
  // so a cycle stops where it closes.
  std::unordered_set<std::string> seen{e->key};
  // One bundle being visited; next is the position of the first of its direct dependencies not yet
  // looked at.
  struct Frame {
    const Entry* entry;
    size_t next;
  };
  std::vector<Frame> stack{{e, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    // A bundle is listed only when its own list is used up, which puts dependencies first. Its
    // name is taken from the parent's list, at next - 1 because next has already moved on. With A
    // needing B and C, and B needing C, the result is C, B; A has no parent frame and so is left
    // out.
    if (top.next == top.entry->direct.size()) {
      stack.pop_back();
      if (!stack.empty()) out.push_back(stack.back().entry->direct[stack.back().next - 1]);
      continue;
    }
    const std::string& dep = top.entry->direct[top.next++];
    std::string key = fold_asset_name(dep);
    if (!seen.insert(std::move(key)).second) continue;
    if (const Entry* sub = find(dep)) {
      // This may move the stack's storage, so top must not be used afterwards; the next round
      // fetches it again.
      stack.push_back({sub, 0});
    } else {
      // A dependency without an entry of its own is still listed, as one that needs nothing.
      out.push_back(dep);
    }
  }
  return out;
}

std::string AssetBundleManifest::to_json() const {
  nlohmann::json bundles = nlohmann::json::array();
  for (const auto& e : entries_) {
    bundles.push_back({{"name", e.name}, {"dependencies", e.direct}});
  }
  nlohmann::json doc = {{"format", kFormat}, {"version", kVersion}, {"bundles", std::move(bundles)}};
  return doc.dump(1);
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::parse(std::string_view json, std::string* error) {
  nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded()) {
    fail(error, "not valid JSON");
    return nullptr;
  }
  if (!doc.is_object() || doc.value("format", "") != kFormat) {
    fail(error, std::string("not a '") + kFormat + "' document");
    return nullptr;
  }
  auto version = doc.find("version");
  // Unsigned values too large for int64_t come out negative and fail the lower bound. A version
  // written as 1.0 is refused, not being an integer.
  if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() < 1 ||
      version->get<int64_t>() > kVersion) {
    fail(error, "unsupported version");
    return nullptr;
  }
  auto bundles = doc.find("bundles");
  if (bundles == doc.end() || !bundles->is_array()) {
    fail(error, "'bundles' is not a list");
    return nullptr;
  }
  auto manifest = std::make_shared<AssetBundleManifest>();
  for (const auto& b : *bundles) {
    auto name = b.is_object() ? b.find("name") : b.end();
    if (!b.is_object() || name == b.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
      fail(error, "a bundle entry without a name");
      return nullptr;
    }
    std::vector<std::string> deps;
    // A missing list means no dependencies; a list of the wrong type is an error.
    if (auto d = b.find("dependencies"); d != b.end()) {
      if (!d->is_array()) {
        fail(error, "dependencies of '" + name->get<std::string>() + "' are not a list");
        return nullptr;
      }
      for (const auto& dep : *d) {
        if (!dep.is_string() || dep.get_ref<const std::string&>().empty()) {
          fail(error, "a dependency of '" + name->get<std::string>() + "' is not a bundle name");
          return nullptr;
        }
        deps.push_back(dep.get<std::string>());
      }
    }
    // When two entries name the same bundle, the later one's dependencies win, as add_bundle
    // replaces them.
    manifest->add_bundle(name->get<std::string>(), std::move(deps));
  }
  return manifest;
}

}  // namespace sprout::engine
