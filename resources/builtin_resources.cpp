// The built-in resource registry of an engine, kept as an engine service so that it lives and
// dies with the engine that tests and the launch code fill.
#include "resources/builtin_resources.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/prefab.h"
#include "engine/bundle/text_asset.h"
#include "engine/core/engine.h"
#include "engine/core/engine_service.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace sprout {
namespace {

using engine::AssetKind;
using engine::LoadedAsset;

// Its address, not its value, identifies the service within an engine.
const int kServiceKey = 0;

// Makes "ui" and "ui/" the same mount folder, so name_in can expect the "/" right after the
// folder's length.
std::string fold_folder(std::string_view folder) {
  std::string f = engine::fold_asset_name(folder);
  while (!f.empty() && f.back() == '/') f.pop_back();
  return f;
}

}  // namespace

// A request made in frame 100 has ready frame 101: it waits for the rest of frame 100 and is done
// from 101 on. Without a current engine it stops waiting, so a waiter cannot hang during shutdown.
bool BuiltinResources::Request::keep_waiting() const {
  return engine::Engine::has_current() && engine::Engine::current().time().frame_count < ready_frame_;
}

// Finds the engine's registry or creates it on first use. The engine's service list shares
// ownership, so the returned reference must not be kept beyond the engine. The per-frame step is
// empty because the registry has no work to do each frame.
BuiltinResources& BuiltinResources::of(engine::Engine& engine) {
  if (auto found = engine::find_engine_service(engine, &kServiceKey)) {
    return *static_cast<BuiltinResources*>(found.get());
  }
  auto service = std::make_shared<BuiltinResources>(engine);
  BuiltinResources* raw = service.get();
  engine::install_engine_service(engine, &kServiceKey, service, engine::FramePhase::EndFrame, [] {});
  return *raw;
}

BuiltinResources& BuiltinResources::current() { return of(engine::Engine::current()); }

// Finds or creates the one entry for a folded path. All kinds of asset under a path share that
// entry, so adding a text next to a texture keeps both.
BuiltinResources::Entry& BuiltinResources::entry(std::string_view path) {
  std::string key = engine::fold_asset_name(path);
  for (auto& e : entries_) {
    if (e.key == key) return e;
  }
  entries_.push_back(Entry{std::move(key), {}, {}, {}, {}, {}});
  return entries_.back();
}

const BuiltinResources::Entry* BuiltinResources::find(std::string_view path) const {
  std::string key = engine::fold_asset_name(path);
  for (const auto& e : entries_) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

// A second call for the same path replaces the texture; clips, texts and prefabs behave alike,
// whereas sprites pile up.
void BuiltinResources::add_texture(std::string_view path, std::shared_ptr<engine::Texture> texture) {
  entry(path).texture = std::move(texture);
}

void BuiltinResources::add_sprite(std::string_view path, std::shared_ptr<engine::Sprite> sprite) {
  // Sprites are kept in the order added, and load returns the first. Nulls are dropped here so
  // that they cannot take that first place.
  if (sprite) entry(path).sprites.push_back(std::move(sprite));
}

void BuiltinResources::add_audio_clip(std::string_view path, std::shared_ptr<engine::AudioClip> clip) {
  entry(path).clip = std::move(clip);
}

void BuiltinResources::add_text(std::string_view path, std::shared_ptr<engine::TextAsset> text) {
  entry(path).text = std::move(text);
}

void BuiltinResources::add_prefab(std::string_view path, std::shared_ptr<engine::Prefab> prefab) {
  entry(path).prefab = std::move(prefab);
}

void BuiltinResources::remove(std::string_view path) {
  std::string key = engine::fold_asset_name(path);
  std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
}

void BuiltinResources::mount(std::shared_ptr<engine::AssetBundle> bundle, std::string_view folder) {
  if (!bundle) return;
  // Mounting a bundle again moves it instead of listing it twice. It goes to the end, behind the
  // other mounts in the search order of load, and takes the new folder.
  unmount(bundle.get());
  mounts_.push_back(Mount{std::move(bundle), fold_folder(folder)});
}

void BuiltinResources::unmount(const engine::AssetBundle* bundle) {
  std::erase_if(mounts_, [&](const Mount& m) { return m.bundle.get() == bundle; });
}

void BuiltinResources::clear() {
  entries_.clear();
  mounts_.clear();
}

// Turns a registry path into the bundle's own name for it; empty means the mount does not cover
// the path or its bundle is unloaded. With folder "ui", the path "ui/icon" gives "icon", while
// "uix/icon" fails the slash check and "ui/" is too short.
std::string BuiltinResources::name_in(const Mount& mount, std::string_view path) {
  if (mount.bundle->is_unloaded()) return {};
  if (mount.folder.empty()) return std::string(path);
  std::string folded = engine::fold_asset_name(path);
  if (folded.size() <= mount.folder.size() + 1 || folded.compare(0, mount.folder.size(), mount.folder) != 0 ||
      folded[mount.folder.size()] != '/') {
    return {};
  }
  // Cuts the unfolded path by the folded folder's length, which relies on folding not changing the
  // length of that part.
  return std::string(path.substr(mount.folder.size() + 1));
}

// Directly added assets win over mounted bundles, and among bundles the one mounted earliest wins.
// Finding nothing is not logged; the typed loaders simply return null.
LoadedAsset BuiltinResources::load(std::string_view path, AssetKind kind) const {
  LoadedAsset out;
  out.kind = kind;
  if (const Entry* e = find(path)) {
    switch (kind) {
      case AssetKind::Texture: out.texture = e->texture; break;
      case AssetKind::Sprite: out.sprite = e->sprites.empty() ? nullptr : e->sprites.front(); break;
      case AssetKind::AudioClip: out.audio_clip = e->clip; break;
      case AssetKind::Text: out.text = e->text; break;
      case AssetKind::Prefab: out.prefab = e->prefab; break;
      case AssetKind::Manifest: break;
    }
    // An entry without the wanted kind does not end the search: a path registered with only a text
    // can still get its texture from a mounted bundle.
    if (out) return out;
  }
  if (kind == AssetKind::Manifest) return out;
  for (const auto& m : mounts_) {
    std::string name = name_in(m, path);
    if (name.empty() || !m.bundle->contains(name, kind)) continue;
    LoadedAsset found = m.bundle->load_asset(name, kind);
    // A bundle that lists the asset but fails to load it is passed over in favour of the next
    // mount.
    if (found) return found;
  }
  return out;
}

std::shared_ptr<engine::Texture> BuiltinResources::load_texture(std::string_view path) const {
  return load(path, AssetKind::Texture).texture;
}

std::shared_ptr<engine::Sprite> BuiltinResources::load_sprite(std::string_view path) const {
  return load(path, AssetKind::Sprite).sprite;
}

std::shared_ptr<engine::AudioClip> BuiltinResources::load_audio_clip(std::string_view path) const {
  return load(path, AssetKind::AudioClip).audio_clip;
}

std::shared_ptr<engine::TextAsset> BuiltinResources::load_text(std::string_view path) const {
  return load(path, AssetKind::Text).text;
}

std::shared_ptr<engine::Prefab> BuiltinResources::load_prefab(std::string_view path) const {
  return load(path, AssetKind::Prefab).prefab;
}

engine::GameObject* BuiltinResources::instantiate(std::string_view path, engine::Transform* parent) const {
  std::shared_ptr<engine::Prefab> prefab = load_prefab(path);
  if (!prefab) {
    engine::Log::error("BuiltinResources>>no prefab \"" + engine::printable(path) + "\" among the built-in resources");
    return nullptr;
  }
  return prefab->instantiate(parent);
}

// Collects from the entry and every mount, where load stops at the first hit, and does not remove
// duplicates. In a bundle, a sprite counts if it bears the name itself or is cut from the texture
// of that name, so asking for a sheet yields all its sprites.
std::vector<std::shared_ptr<engine::Sprite>> BuiltinResources::load_all_sprites(std::string_view path) const {
  std::vector<std::shared_ptr<engine::Sprite>> out;
  if (const Entry* e = find(path)) out = e->sprites;
  for (const auto& m : mounts_) {
    std::string name = name_in(m, path);
    if (name.empty()) continue;
    std::shared_ptr<engine::Texture> texture =
        m.bundle->contains(name, AssetKind::Texture) ? m.bundle->load_texture(name) : nullptr;
    std::string key = engine::fold_asset_name(name);
    for (const auto& asset : m.bundle->all_asset_names()) {
      if (!m.bundle->contains(asset, AssetKind::Sprite)) continue;
      bool named = engine::fold_asset_name(asset) == key;
      // Without a texture only the name can match, so other sprites are skipped before the cost of
      // loading them.
      if (!named && !texture) continue;
      auto sprite = m.bundle->load_sprite(asset);
      // Compares texture pointers, so it needs the bundle to hand out the same texture object for
      // the sheet and for its sprites.
      if (sprite && (named || sprite->texture() == texture)) out.push_back(std::move(sprite));
    }
  }
  return out;
}

std::shared_ptr<BuiltinResources::Request> BuiltinResources::load_async(std::string_view path, AssetKind kind) const {
  // The asset is loaded right here, in the calling frame; only its readiness is put off to the
  // next one. Removing or unmounting the asset afterwards does not change what the request holds.
  return std::make_shared<Request>(load(path, kind), engine_->time().frame_count + 1);
}

}  // namespace sprout
