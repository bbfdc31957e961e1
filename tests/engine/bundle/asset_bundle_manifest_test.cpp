// Manifest dependencies: the full list's order and dedup, cycles, names without regard to
// case, and the manifest's JSON form, which arrives inside bundles from outside.
#include "engine/bundle/asset_bundle_manifest.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sprout::engine {
namespace {

using Names = std::vector<std::string>;

// Catches: dependencies listed after the bundles that need them, listed twice, or a missing
// indirect level.
TEST(AssetBundleManifest, AllDependenciesDeepestFirstAndOnce) {
  AssetBundleManifest m;
  m.add_bundle("game.bundle", {"ui.bundle", "comm.bundle"});
  m.add_bundle("ui.bundle", {"font.bundle", "comm.bundle"});
  m.add_bundle("font.bundle");
  m.add_bundle("comm.bundle", {"shader.bundle"});
  EXPECT_EQ(m.GetAllDependencies("game.bundle"), (Names{"font.bundle", "shader.bundle", "comm.bundle", "ui.bundle"}));
  EXPECT_EQ(m.GetDirectDependencies("game.bundle"), (Names{"ui.bundle", "comm.bundle"}));
  EXPECT_EQ(m.GetAllDependencies("font.bundle"), Names{});
  EXPECT_EQ(m.GetAllDependencies("unknown.bundle"), Names{});
  EXPECT_EQ(m.GetAllAssetBundles(), (Names{"game.bundle", "ui.bundle", "font.bundle", "comm.bundle"}));
}

// Catches: a lookup that compares case, or a replacement that adds a second entry.
TEST(AssetBundleManifest, NamesIgnoreCaseAndReplace) {
  AssetBundleManifest m;
  m.add_bundle("Main.bundle", {"A.bundle"});
  m.add_bundle("main.BUNDLE", {"B.bundle"});
  EXPECT_EQ(m.GetAllAssetBundles(), Names{"Main.bundle"});
  EXPECT_EQ(m.GetAllDependencies("MAIN.bundle"), Names{"B.bundle"});
}

// Catches: a dependency cycle that recurses forever or lists the bundle as its own dependency,
// and a long chain that exhausts the stack.
TEST(AssetBundleManifest, CyclesAndLongChainsEnd) {
  AssetBundleManifest m;
  m.add_bundle("a", {"b"});
  m.add_bundle("b", {"c"});
  m.add_bundle("c", {"a", "b"});
  EXPECT_EQ(m.GetAllDependencies("a"), (Names{"c", "b"}));
  EXPECT_EQ(m.GetAllDependencies("c"), (Names{"b", "a"}));

  AssetBundleManifest chain;
  const int n = 100000;
  for (int i = 0; i < n; ++i) chain.add_bundle("b" + std::to_string(i), {"b" + std::to_string(i + 1)});
  auto all = chain.GetAllDependencies("b0");
  ASSERT_EQ(all.size(), static_cast<size_t>(n));
  EXPECT_EQ(all.front(), "b" + std::to_string(n));
  EXPECT_EQ(all.back(), "b1");
}

// Catches: JSON that loses names, order or dependencies.
TEST(AssetBundleManifest, JsonRoundTrip) {
  AssetBundleManifest m;
  m.add_bundle("z.bundle", {"y.bundle"});
  m.add_bundle("a.bundle");
  std::string error;
  auto back = AssetBundleManifest::parse(m.to_json(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->GetAllAssetBundles(), (Names{"z.bundle", "a.bundle"}));
  EXPECT_EQ(back->GetDirectDependencies("z.bundle"), Names{"y.bundle"});
}

// Catches: malformed manifests accepted, or refused without saying why.
TEST(AssetBundleManifest, MalformedJsonRefused) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"", "not valid JSON"},
      {"{\"format\": \"sprout-manifest\", \"version\": 1, \"bundles\": [", "not valid JSON"},
      {"[]", "not a 'sprout-manifest' document"},
      {R"({"format": "sprout-bundle", "version": 1, "bundles": []})", "not a 'sprout-manifest'"},
      {R"({"format": "sprout-manifest", "version": 9, "bundles": []})", "unsupported version"},
      {R"({"format": "sprout-manifest", "version": 1})", "not a list"},
      {R"({"format": "sprout-manifest", "version": 1, "bundles": [{"dependencies": []}]})", "without a name"},
      {R"({"format": "sprout-manifest", "version": 1, "bundles": [{"name": "a", "dependencies": "b"}]})", "are not a list"},
      {R"({"format": "sprout-manifest", "version": 1, "bundles": [{"name": "a", "dependencies": [1]}]})", "not a bundle name"},
      {R"({"format": "sprout-manifest", "version": 1, "bundles": [{"name": "a", "dependencies": [""]}]})", "not a bundle name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_FALSE(AssetBundleManifest::parse(c.json, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sprout::engine
