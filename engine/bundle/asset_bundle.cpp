// Opening bundles from memory and decoding their assets on demand. Everything about the bytes
// is checked when the bundle opens except the entries' contents, which libzip checks (CRC)
// when an asset is first read.
#include "engine/bundle/asset_bundle.h"

#include <unordered_map>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/bundle/asset_bundle_manifest.h"
#include "engine/bundle/bundle_index.h"
#include "engine/bundle/bundle_sprite.h"
#include "engine/bundle/prefab.h"
#include "engine/bundle/text_asset.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/io/zip_reader.h"
#include "engine/render/texture.h"

namespace sprout::engine {
namespace {

// Live bundles in load order, for prefabs that refer to assets of their dependencies.
std::vector<std::weak_ptr<AssetBundle>>& live_bundles() {
  // Weak pointers, so the list never keeps a bundle alive; all_loaded_bundles() skips the expired
  // ones.
  static std::vector<std::weak_ptr<AssetBundle>> bundles;
  return bundles;
}

// From the destructor the bundle's own weak pointer has already expired and !b removes it; from
// unload() it still locks and the address comparison does. Other expired entries go at the same
// time.
void forget(const AssetBundle* bundle) {
  auto& live = live_bundles();
  std::erase_if(live, [bundle](const std::weak_ptr<AssetBundle>& w) {
    auto b = w.lock();
    return !b || b.get() == bundle;
  });
}

}  // namespace

// `by_key` holds positions into index.assets, and `loaded` and `loading` run parallel to it, so
// the order of that vector must stay fixed while the bundle is open. An empty `loaded` slot means
// not decoded yet, or dropped.
struct AssetBundle::State {
  std::string name;
  ZipReader zip;
  bundle_detail::Index index;
  std::unordered_map<std::string, std::vector<size_t>> by_key;  // folded name → index positions
  std::vector<LoadedAsset> loaded;                               // per index position
  std::vector<bool> loading;                                     // prefabs resolving their references
  bool unloaded = false;
};

AssetBundle::AssetBundle(std::unique_ptr<State> state) : state_(std::move(state)) {}

AssetBundle::~AssetBundle() {
  if (!state_->unloaded) forget(this);
}

// Registers the bundle only as the last step, so a failure at any earlier check leaves nothing
// behind but the message in `error`.
std::shared_ptr<AssetBundle> AssetBundle::load_from_memory(std::vector<uint8_t> bytes, std::string name,
                                                           std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AssetBundle> {
    if (error) *error = "cannot load asset bundle '" + name + "': " + why;
    return nullptr;
  };
  if (bytes.empty()) return fail("no data");
  auto state = std::make_unique<State>();
  // Copied, not moved: fail() still reads `name`.
  state->name = name;
  std::string why;
  if (!state->zip.open_memory(std::move(bytes), &why)) return fail(why);
  if (!state->zip.find(bundle_detail::kIndexEntry)) return fail("no index (not an asset bundle)");
  auto index_text = state->zip.read_text(bundle_detail::kIndexEntry, &why);
  if (!index_text) return fail(why);
  if (!bundle_detail::parse_index(*index_text, &state->index, &why)) return fail(why);
  for (size_t i = 0; i < state->index.assets.size(); ++i) {
    const auto& e = state->index.assets[i];
    // An entry name may be empty, as a sprite needs no stored bytes: load_at() builds it from a
    // texture.
    if (!e.entry.empty() && !state->zip.find(e.entry)) {
      return fail("asset '" + e.name + "' is stored in entry '" + e.entry + "', which the archive lacks");
    }
    // Assets can share a key, for instance a texture and a sprite of one name. Positions are added
    // in index order, so front() is the first listed.
    state->by_key[e.key].push_back(i);
  }
  state->loaded.resize(state->index.assets.size());
  state->loading.resize(state->index.assets.size());
  auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle(std::move(state)));
  live_bundles().push_back(bundle);
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::load_from_file(const std::string& path, std::string* error) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path;
  // `data/ui.bundle` gives `ui.bundle`.
  std::string name = path.substr(path.find_last_of('/') + 1);
  auto bytes = read_file(path);
  if (!bytes) {
    if (error) *error = "cannot load asset bundle '" + name + "': cannot read '" + path + "'";
    return nullptr;
  }
  return load_from_memory(std::move(*bytes), std::move(name), error);
}

const std::string& AssetBundle::name() const { return state_->name; }

std::vector<std::string> AssetBundle::all_asset_names() const {
  std::vector<std::string> names;
  if (state_->unloaded) return names;
  for (const auto& e : state_->index.assets) {
    // Compared by address, so `e` has to stay a reference. Texture Hero, sprite Hero and text
    // Intro list as Hero, Intro.
    const auto& first = state_->by_key.at(e.key);
    // Each name once: at the position of its first asset.
    if (&state_->index.assets[first.front()] == &e) names.push_back(e.name);
  }
  return names;
}

bool AssetBundle::contains(std::string_view asset) const {
  return !state_->unloaded && state_->by_key.count(fold_asset_name(asset)) > 0;
}

bool AssetBundle::contains(std::string_view asset, AssetKind kind) const {
  if (state_->unloaded) return false;
  auto it = state_->by_key.find(fold_asset_name(asset));
  if (it == state_->by_key.end()) return false;
  for (size_t i : it->second) {
    if (state_->index.assets[i].kind == kind) return true;
  }
  return false;
}

// Among assets sharing the name, the first of the wanted kind wins. An unknown name or kind gives
// an empty result without a log line, whereas a failed decode is logged by load_at().
LoadedAsset AssetBundle::load_asset(std::string_view name, AssetKind kind) {
  if (state_->unloaded) {
    Log::error("AssetBundle '" + state_->name + "': cannot load '" + std::string(name) + "', the bundle was unloaded");
    return {};
  }
  auto it = state_->by_key.find(fold_asset_name(name));
  if (it == state_->by_key.end()) return {};
  for (size_t i : it->second) {
    if (state_->index.assets[i].kind == kind) return load_at(i);
  }
  return {};
}

// Without a kind the first listed asset answers, whatever it is.
LoadedAsset AssetBundle::load_asset(std::string_view name) {
  if (state_->unloaded) {
    Log::error("AssetBundle '" + state_->name + "': cannot load '" + std::string(name) + "', the bundle was unloaded");
    return {};
  }
  auto it = state_->by_key.find(fold_asset_name(name));
  if (it == state_->by_key.end()) return {};
  return load_at(it->second.front());
}

// Serves the cached asset, or reads, decodes and caches it, so repeated loads share one object.
// Failures are not cached: a later request tries, and logs, again.
LoadedAsset AssetBundle::load_at(size_t position) {
  State& s = *state_;
  LoadedAsset& cached = s.loaded[position];
  if (cached) return cached;
  const bundle_detail::IndexEntry& e = s.index.assets[position];
  auto fail = [&](const std::string& why) {
    Log::error("AssetBundle '" + s.name + "': cannot load " + asset_kind_name(e.kind) + " '" + e.name + "': " + why);
    return LoadedAsset{};
  };

  LoadedAsset a;
  a.kind = e.kind;
  std::vector<uint8_t> bytes;
  if (e.kind != AssetKind::Sprite) {
    std::string why;
    auto read = s.zip.read(e.entry, &why);
    if (!read) return fail(why);
    bytes = std::move(*read);
  }
  std::string why;
  switch (e.kind) {
    case AssetKind::Texture: {
      a.texture = Texture::decode(bytes, e.name, &why);
      if (!a.texture) return fail(why);
      a.texture->set_wrap_mode(static_cast<WrapMode>(e.wrap_mode));
      a.texture->set_filter_mode(static_cast<FilterMode>(e.filter_mode));
      a.texture->set_readable(e.readable);
      break;
    }
    case AssetKind::Sprite: {
      // Going through load_asset() puts the texture in the cache, so sprites cut from one texture
      // share it. Only this bundle is searched, and a texture load never recurses further.
      LoadedAsset texture = load_asset(e.texture, AssetKind::Texture);
      if (!texture.texture) return fail("its texture '" + e.texture + "' did not load");
      a.sprite = bundle_detail::make_sprite(texture.texture, e, &why);
      if (!a.sprite) return fail(why);
      break;
    }
    case AssetKind::Text:
      a.text = std::make_shared<TextAsset>(TextAsset{e.name, std::move(bytes)});
      break;
    case AssetKind::AudioClip:
      a.audio_clip = AudioClip::decode(bytes, e.name, &why);
      if (!a.audio_clip) return fail(why);
      break;
    case AssetKind::Prefab: {
      // Prefab A refers to B and B back to A: A is marked, resolving it loads B, and B's request
      // for A arrives here, where A is not cached yet. That request gets an empty asset and the
      // recursion ends.
      if (s.loading[position]) {
        Log::warning("AssetBundle '" + s.name + "': prefab '" + e.name +
                     "' refers to itself; the inner reference is left empty");
        return {};
      }
      std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      a.prefab = Prefab::parse(text, e.name, &why);
      if (!a.prefab) return fail(why);
      // Marked while its references load, so a reference back to it ends instead of recursing.
      s.loading[position] = true;
      a.prefab->resolve_assets([this](std::string_view n, AssetKind k) { return resolve_for_prefab(n, k); });
      s.loading[position] = false;
      break;
    }
    case AssetKind::Manifest: {
      std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      a.manifest = AssetBundleManifest::parse(text, &why);
      if (!a.manifest) return fail(why);
      break;
    }
  }
  // A reference may have unloaded this bundle while the prefab resolved; keep nothing then.
  if (s.unloaded) return a;
  s.loaded[position] = a;
  return a;
}

// Own assets come first, then the other live bundles in load order. The first bundle that lists
// the name and kind settles it: if its load fails, no other is tried.
LoadedAsset AssetBundle::resolve_for_prefab(std::string_view name, AssetKind kind) {
  if (contains(name, kind)) return load_asset(name, kind);
  for (const auto& other : all_loaded_bundles()) {
    if (other.get() != this && other->contains(name, kind)) return other->load_asset(name, kind);
  }
  return {};
}

// A miss or failure is an empty LoadedAsset, whose pointers are null, so the typed loaders return
// null.
std::shared_ptr<TextAsset> AssetBundle::load_text_asset(std::string_view name) {
  return load_asset(name, AssetKind::Text).text;
}
std::shared_ptr<Texture> AssetBundle::load_texture(std::string_view name) {
  return load_asset(name, AssetKind::Texture).texture;
}
std::shared_ptr<Sprite> AssetBundle::load_sprite(std::string_view name) {
  return load_asset(name, AssetKind::Sprite).sprite;
}
std::shared_ptr<AudioClip> AssetBundle::load_audio_clip(std::string_view name) {
  return load_asset(name, AssetKind::AudioClip).audio_clip;
}
std::shared_ptr<Prefab> AssetBundle::load_prefab(std::string_view name) {
  return load_asset(name, AssetKind::Prefab).prefab;
}
std::shared_ptr<AssetBundleManifest> AssetBundle::load_manifest(std::string_view name) {
  return load_asset(name, AssetKind::Manifest).manifest;
}

void AssetBundle::unload(bool unload_all_loaded_objects) {
  State& s = *state_;
  if (s.unloaded) return;
  s.unloaded = true;
  forget(this);
  if (unload_all_loaded_objects) {
    for (auto& a : s.loaded) {
      // Whoever still holds the asset keeps a valid object, but its contents go. Without the flag
      // such holders keep their assets intact.
      if (a.texture) a.texture->mutable_image().reset(0, 0);
      if (a.text) a.text->bytes.clear();
      if (a.prefab) a.prefab->release();
    }
  }
  // These go together, as `by_key` holds positions into the other two. The name stays for later
  // error messages.
  s.loaded.clear();
  s.by_key.clear();
  s.index.assets.clear();
  s.zip.close();
}

bool AssetBundle::is_unloaded() const { return state_->unloaded; }

namespace {

// Whether the cache holds the only reference to the asset.
bool only_cached(const LoadedAsset& a) {
  // Null pointers must not count, as load_at() fills just one pointer of each asset.
  auto alone = [](const auto& p) { return p && p.use_count() == 1; };
  return alone(a.texture) || alone(a.sprite) || alone(a.text) || alone(a.audio_clip) || alone(a.prefab) ||
         alone(a.manifest);
}

}  // namespace

size_t AssetBundle::drop_unused_assets() {
  size_t dropped = 0;
  // By reference: a copy would raise the use count and nothing would look unused.
  for (LoadedAsset& a : state_->loaded) {
    if (!only_cached(a)) continue;
    // The emptied slot makes the next load_at() decode the asset again.
    a = LoadedAsset{};
    ++dropped;
  }
  return dropped;
}

size_t AssetBundle::unload_unused_assets() {
  size_t total = 0;
  const auto bundles = all_loaded_bundles();
  // Repeats until a pass drops nothing, since dropping one asset can free another. If a sprite
  // holds its texture and the texture comes first, pass one drops the sprite, pass two the texture
  // and pass three nothing, for a total of 2. The initial 1 only gets the loop started.
  for (size_t dropped = 1; dropped > 0;) {
    dropped = 0;
    for (const auto& bundle : bundles) dropped += bundle->drop_unused_assets();
    total += dropped;
  }
  return total;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::all_loaded_bundles() {
  std::vector<std::shared_ptr<AssetBundle>> out;
  for (const auto& w : live_bundles()) {
    if (auto b = w.lock()) out.push_back(std::move(b));
  }
  return out;
}

}  // namespace sprout::engine
