/*
 * Stores asset names folded and folds each query the same way, so lookups ignore case.
 */
#include "tools/pack/asset_catalog.h"

namespace sprout::tools {

void AssetCatalog::add(const std::string& bundle, std::string_view asset, engine::AssetKind kind) {
  // Missing levels are created on first use. One name can hold several kinds, such as a picture's
  // texture and sprite, and repeats change nothing.
  bundles_[bundle][engine::fold_asset_name(asset)].insert(kind);
}

bool AssetCatalog::holds(const std::string& bundle, std::string_view asset,
                         std::optional<engine::AssetKind> kind) const {
  auto b = bundles_.find(bundle);
  if (b == bundles_.end()) return false;
  auto a = b->second.find(engine::fold_asset_name(asset));
  if (a == b->second.end()) return false;
  // Without a kind, the name alone is enough.
  return !kind || a->second.count(*kind) > 0;
}

std::vector<std::string> AssetCatalog::bundles_holding(std::string_view asset,
                                                       std::optional<engine::AssetKind> kind) const {
  std::vector<std::string> out;
  for (const auto& [bundle, assets] : bundles_) {
    if (holds(bundle, asset, kind)) out.push_back(bundle);
  }
  return out;
}

}  // namespace sprout::tools
