// Prefabs and scenes: JSON documents of object trees with components and their serialized
// fields (docs/formats.md, "Prefab / scene"). A document holds one or more root objects; a
// prefab usually has one, a scene several. Fields may refer to objects and components of the
// same document by path ("Root/Child", the first segment naming a root) and to assets by
// name. Instantiating creates the objects inactive, adds the components through the
// ComponentRegistry, sets every field, then activates the roots, so that components wake with
// their fields and references in place.
//
// Unknown component types, unknown fields and values that do not fit are logged as warnings
// and skipped; only a malformed document (bad JSON, a broken object tree) fails to parse.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry/asset_kind.h"
#include "engine/registry/object_copy.h"

namespace sprout::engine {

class GameObject;
class Transform;

// Finds an asset for a reference: the named asset of that kind, or an empty record.
using AssetResolver = std::function<LoadedAsset(std::string_view name, AssetKind kind)>;

class Prefab {
 public:
  static constexpr const char* kFormat = "sprout-prefab";
  static constexpr int kVersion = 1;
  // Trees deeper than this are refused, so outside input cannot exhaust the stack.
  static constexpr int kMaxDepth = 128;

  // Null with `error` set ("prefab 'name': ...") when the text is not a valid document.
  static std::shared_ptr<Prefab> parse(std::string_view json, std::string name, std::string* error = nullptr);
  ~Prefab();
  Prefab(const Prefab&) = delete;
  Prefab& operator=(const Prefab&) = delete;

  const std::string& name() const { return name_; }
  std::vector<std::string> root_names() const;

  // Looks up every asset the document names, once, and keeps what is found, so instances do
  // not depend on where the assets came from staying loaded. A reference that gives its kind
  // is looked up as that kind; one that does not is looked up as every kind, and the field it
  // fills picks. Unresolved references are reported when a field uses them.
  void resolve_assets(const AssetResolver& resolver);
  // The names (with kinds where given) of the assets the document refers to.
  std::vector<std::string> asset_references() const;

  // Creates every root of the document under `parent` (at the top of the active scene when
  // null), with the document's local transforms; returns the first root, null when none or
  // after release().
  GameObject* instantiate(Transform* parent = nullptr) const;
  // The same placed as Instantiate places a copy (the document's own local values stand for the
  // original's world pose); the roots wake where they are put.
  GameObject* instantiate(const Placement& at) const;
  std::vector<GameObject*> instantiate_all(Transform* parent = nullptr) const;
  std::vector<GameObject*> instantiate_all(const Placement& at) const;

  // Drops the document and its assets (the bundle it came from was unloaded with its
  // objects); instantiating afterwards logs an error and creates nothing.
  void release();
  bool released() const { return released_; }

 private:
  struct Document;
  Prefab(std::string name, std::unique_ptr<Document> doc);

  std::string name_;
  std::unique_ptr<Document> doc_;
  bool released_ = false;
};

}  // namespace sprout::engine
