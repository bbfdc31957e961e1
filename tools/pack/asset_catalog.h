// Which bundle of an app holds which assets, by name (without regard to case) and kind. The
// packer uses it to follow prefab asset references to the bundles they need.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry/asset_kind.h"

namespace sprout::tools {

class AssetCatalog {
 public:
  void add(const std::string& bundle, std::string_view asset, engine::AssetKind kind);

  // True when `bundle` holds an asset of that name, of `kind` when one is given.
  bool holds(const std::string& bundle, std::string_view asset, std::optional<engine::AssetKind> kind) const;
  // Every bundle holding such an asset, in name order.
  std::vector<std::string> bundles_holding(std::string_view asset, std::optional<engine::AssetKind> kind) const;
  size_t bundle_count() const { return bundles_.size(); }

 private:
  // bundle -> folded asset name -> kinds
  std::map<std::string, std::map<std::string, std::set<engine::AssetKind>>> bundles_;
};

}  // namespace sprout::tools
