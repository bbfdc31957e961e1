// Built-in resources: the assets the application carries inside itself, found by a resource
// path such as "Sounds/click" or "UI/loading" (the root "Resources" of the resource manager,
// and the audio manager's sounds when it does not load files).
//
// Assets come from two places, searched in this order:
// - registered objects: C++ code (the launch code for its own built-ins, tests) adds a texture,
//   sprite, audio clip, text asset or prefab under a path;
// - mounted asset bundles: a bundle mounted under a folder answers the paths below that folder
//   with its assets of the same name ("UI/loading" is the asset "loading" of a bundle mounted
//   at "UI"; a bundle mounted at "" answers every path with its asset of that name).
// Paths are matched without regard to ASCII letter case, as asset names are; a path is taken as
// it comes, extension included. The registry belongs to one engine (it goes away with it).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry/asset_kind.h"
#include "engine/core/wait_object.h"

namespace sprout::engine {
class AssetBundle;
class AudioClip;
class Engine;
class GameObject;
class Prefab;
class Sprite;
class Texture;
class Transform;
struct TextAsset;
}  // namespace sprout::engine

namespace sprout {

class BuiltinResources {
 public:
  // An asynchronous load: done at the first frame after it was made, with the asset (or none).
  class Request : public engine::WaitObject {
   public:
    Request(engine::LoadedAsset asset, int64_t ready_frame) : asset_(std::move(asset)), ready_frame_(ready_frame) {}
    bool keep_waiting() const override;
    bool is_done() const { return !keep_waiting(); }
    // The loaded asset; meaningful once done.
    const engine::LoadedAsset& asset() const { return asset_; }

   private:
    engine::LoadedAsset asset_;
    int64_t ready_frame_;
  };

  // The registry of the current engine (made on first use).
  static BuiltinResources& current();
  static BuiltinResources& of(engine::Engine& engine);

  // Registers an asset under `path`, replacing one of the same kind there. Sprites add up: a
  // path may hold several (the slices of one picture), and load_sprite gives the first.
  void add_texture(std::string_view path, std::shared_ptr<engine::Texture> texture);
  void add_sprite(std::string_view path, std::shared_ptr<engine::Sprite> sprite);
  void add_audio_clip(std::string_view path, std::shared_ptr<engine::AudioClip> clip);
  void add_text(std::string_view path, std::shared_ptr<engine::TextAsset> text);
  void add_prefab(std::string_view path, std::shared_ptr<engine::Prefab> prefab);
  // Drops everything registered under `path`.
  void remove(std::string_view path);

  // Answers paths below `folder` ("" for all) from the bundle. The bundle stays owned by
  // whoever loaded it (usually the asset bundle manager); an unloaded bundle answers nothing.
  void mount(std::shared_ptr<engine::AssetBundle> bundle, std::string_view folder = {});
  void unmount(const engine::AssetBundle* bundle);
  // Forgets every registered asset and mount.
  void clear();

  // Synchronous loads; null when nothing of that kind is at the path.
  std::shared_ptr<engine::Texture> load_texture(std::string_view path) const;
  std::shared_ptr<engine::Sprite> load_sprite(std::string_view path) const;
  std::shared_ptr<engine::AudioClip> load_audio_clip(std::string_view path) const;
  std::shared_ptr<engine::TextAsset> load_text(std::string_view path) const;
  std::shared_ptr<engine::Prefab> load_prefab(std::string_view path) const;
  // A copy of the prefab at the path below `parent` (at the top of the scene without one);
  // null (and logged) when there is no prefab there.
  engine::GameObject* instantiate(std::string_view path, engine::Transform* parent = nullptr) const;
  // Every sprite at the path: the registered ones, then for each answering bundle its sprites
  // cut from the texture of that name (or named so), in the bundle's index order.
  std::vector<std::shared_ptr<engine::Sprite>> load_all_sprites(std::string_view path) const;
  // Kinds Texture, Sprite, AudioClip, Text and Prefab; manifests answer nothing.
  engine::LoadedAsset load(std::string_view path, engine::AssetKind kind) const;

  // The same as a request that a task can wait on.
  std::shared_ptr<Request> load_async(std::string_view path, engine::AssetKind kind) const;

  explicit BuiltinResources(engine::Engine& engine) : engine_(&engine) {}

 private:
  struct Entry {
    std::string key;  // folded path
    std::shared_ptr<engine::Texture> texture;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    std::shared_ptr<engine::AudioClip> clip;
    std::shared_ptr<engine::TextAsset> text;
    std::shared_ptr<engine::Prefab> prefab;
  };
  struct Mount {
    std::shared_ptr<engine::AssetBundle> bundle;
    std::string folder;  // folded, without a trailing "/"
  };
  Entry& entry(std::string_view path);
  const Entry* find(std::string_view path) const;
  // The asset name the mount gives `path`, or empty when the path is not below its folder.
  static std::string name_in(const Mount& mount, std::string_view path);

  engine::Engine* engine_;
  std::vector<Entry> entries_;
  std::vector<Mount> mounts_;
};

}  // namespace sprout
