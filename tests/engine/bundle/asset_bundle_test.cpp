// The bundle container: every kind through a write and a load, names without regard to case,
// the writer's checks, unloading, and bundle bytes that are damaged in every way we can think
// of (they come from disk and the network, so they are outside input).
#include "engine/bundle/asset_bundle.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/bundle/asset_bundle_manifest.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/bundle/prefab.h"
#include "engine/bundle/text_asset.h"
#include "engine/core/log.h"
#include "engine/render/rect.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "tests/engine/bundle/bundle_test_assets.h"
#include "tests/engine/io/zip_test_archives.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using test::gradient_image;
using test::gradient_png;
using test::ramp_wav;

constexpr const char* kPrefabJson = R"({"format": "sprout-prefab", "version": 1,
  "objects": [{"name": "Thing", "children": [{"name": "Part"}]}]})";

AssetBundleManifest sample_manifest() {
  AssetBundleManifest m;
  m.add_bundle("a.bundle", {"b.bundle"});
  m.add_bundle("b.bundle", {"c.bundle"});
  return m;
}

// One asset of each kind; the bytes the tests compare against.
std::vector<uint8_t> sample_bundle() {
  BundleWriter w("sample.bundle");
  w.add_text_asset("Readme", std::string_view("\xEF\xBB\xBFhello, bundle"));
  w.add_texture("Gradient", gradient_png(4, 3), {WrapMode::Clamp, FilterMode::Point, true});
  w.add_sprite_picture("Hero", gradient_png(8, 8));
  w.add_audio_clip("Ramp", ramp_wav(50));
  w.add_prefab("Thing", kPrefabJson);
  w.add_manifest(sample_manifest());
  auto bytes = w.to_bytes();
  EXPECT_FALSE(bytes.empty()) << w.error();
  return bytes;
}

// Catches: an asset kind whose bytes or settings do not survive the write and the load.
TEST(AssetBundle, EveryKindRoundTrips) {
  std::string error;
  auto bundle = AssetBundle::load_from_memory(sample_bundle(), "sample.bundle", &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->name(), "sample.bundle");

  auto text = bundle->load_text_asset("Readme");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->name, "Readme");
  EXPECT_EQ(text->bytes.size(), 16u);  // the byte-order mark is kept in the bytes...
  EXPECT_EQ(text->text(), "hello, bundle");  // ...and dropped from the text

  auto texture = bundle->load_texture("Gradient");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->name(), "Gradient");
  EXPECT_TRUE(texture->image() == gradient_image(4, 3));
  EXPECT_EQ(texture->wrap_mode(), WrapMode::Clamp);
  EXPECT_EQ(texture->filter_mode(), FilterMode::Point);
  EXPECT_TRUE(texture->readable());
  // Pictures imported without settings keep no CPU-readable pixels.
  auto hero = bundle->load_texture("Hero");
  ASSERT_TRUE(hero);
  EXPECT_FALSE(hero->readable());

  auto clip = bundle->load_audio_clip("Ramp");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "Ramp");
  ASSERT_EQ(clip->samples(), 50u);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_NEAR(clip->data()[7], 700.0 / 32768.0, 1e-6);

  auto prefab = bundle->load_prefab("Thing");
  ASSERT_TRUE(prefab);
  EXPECT_EQ(prefab->root_names(), std::vector<std::string>{"Thing"});

  auto manifest = bundle->load_manifest();
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->GetAllDependencies("a.bundle"), (std::vector<std::string>{"c.bundle", "b.bundle"}));

  // Loading again gives the same objects, not fresh copies.
  EXPECT_EQ(bundle->load_texture("gradient"), texture);
  EXPECT_EQ(bundle->load_prefab("THING"), prefab);
  EXPECT_EQ(bundle->load_text_asset("readme"), text);
}

// Catches: a lookup that compares case, or one that folds more than ASCII letters.
TEST(AssetBundle, NamesMatchWithoutRegardToCase) {
  BundleWriter w;
  w.add_text_asset("Level_One.JSON", std::string_view("1"));
  w.add_text_asset("天空", std::string_view("2"));
  w.add_text_asset("Ärger", std::string_view("3"));
  auto bundle = AssetBundle::load_from_memory(w.to_bytes(), "names");
  ASSERT_TRUE(bundle);
  struct Case {
    const char* lookup;
    const char* expect;  // null: not found
  };
  const Case cases[] = {
      {"Level_One.JSON", "1"}, {"level_one.json", "1"}, {"LEVEL_ONE.JSON", "1"}, {"level-one.json", nullptr},
      {"Level_One", nullptr},  {"天空", "2"},           {"Ärger", "3"},          {"äRGER", nullptr},
      {"ÄRGER", "3"},          {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lookup);
    auto t = bundle->load_text_asset(c.lookup);
    EXPECT_EQ(bundle->contains(c.lookup), c.expect != nullptr);
    if (c.expect) {
      ASSERT_TRUE(t);
      EXPECT_EQ(t->text(), c.expect);
    } else {
      EXPECT_FALSE(t);
    }
  }
  EXPECT_EQ(bundle->all_asset_names(), (std::vector<std::string>{"Level_One.JSON", "天空", "Ärger"}));
}

// Catches: kinds confused under one name (a sprite picture is a texture and a sprite), or a
// typed load that returns an asset of another kind.
TEST(AssetBundle, OneNameMayHoldSeveralKinds) {
  BundleWriter w;
  w.add_sprite_picture("Hero", gradient_png(2, 2));
  w.add_text_asset("hero", std::string_view("notes"));
  auto bundle = AssetBundle::load_from_memory(w.to_bytes(), "kinds");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->all_asset_names(), std::vector<std::string>{"Hero"});
  EXPECT_TRUE(bundle->contains("HERO", AssetKind::Texture));
  EXPECT_TRUE(bundle->contains("hero", AssetKind::Text));
  EXPECT_FALSE(bundle->contains("hero", AssetKind::AudioClip));
  EXPECT_FALSE(bundle->load_audio_clip("hero"));
  EXPECT_FALSE(bundle->load_prefab("hero"));
  EXPECT_EQ(bundle->load_text_asset("hero")->text(), "notes");
  EXPECT_TRUE(bundle->load_texture("hero"));
  // Without a kind the first asset of the name in index order answers.
  EXPECT_EQ(bundle->load_asset("hero").kind, AssetKind::Texture);
}

// Catches: a sprite whose rectangle reaches outside its texture being built anyway (it
// would sample memory beside the picture), or a sprite entry lost on the way through.
TEST(AssetBundle, SpriteRectsAreCheckedAgainstTheirTexture) {
  ScopedLogCapture log;
  BundleWriter w;
  w.add_texture("Sheet", gradient_png(8, 4));
  SpriteImport inside{Rect{4, 0, 4, 4}};
  inside.pivot = {0, 1};
  inside.pixels_per_unit = 50;
  inside.border = {1, 0, 1, 0};
  w.add_sprite("inside", "sheet", inside);
  w.add_sprite("outside", "Sheet", {Rect{6, 0, 4, 4}});
  w.add_sprite("whole", "Sheet");
  auto bundle = AssetBundle::load_from_memory(w.to_bytes(), "sheet.bundle");
  ASSERT_TRUE(bundle);
  for (const char* name : {"inside", "outside", "whole"}) EXPECT_TRUE(bundle->contains(name, AssetKind::Sprite)) << name;
  EXPECT_FALSE(bundle->load_sprite("outside"));
  EXPECT_TRUE(log->contains("cannot load sprite 'outside': its rect lies outside texture 'Sheet' (8x4)"));
  auto sprite = bundle->load_sprite("inside");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect().x, 4);
  EXPECT_EQ(sprite->pivot(), glm::vec2(0, 1));
  EXPECT_EQ(sprite->pixels_per_unit(), 50);
  EXPECT_EQ(sprite->border(), glm::vec4(1, 0, 1, 0));
  EXPECT_EQ(sprite->texture(), bundle->load_texture("sheet"));
  auto whole = bundle->load_sprite("whole");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rect().width, 8);
  EXPECT_EQ(whole->rect().height, 4);
}

// Catches: bundle bytes that depend on anything but the content (time stamps, order), which
// would make every repack look like an update.
TEST(AssetBundle, SameContentGivesSameBytes) {
  auto first = sample_bundle();
  auto second = sample_bundle();
  EXPECT_EQ(first, second);
}

// Catches: a writer that lets through what the reader would refuse, or produces a partial archive.
TEST(BundleWriter, RefusesBadAdds) {
  struct Case {
    const char* what;
    std::function<void(BundleWriter&)> add;
    const char* error;
  };
  const Case cases[] = {
      {"duplicate", [](BundleWriter& w) { w.add_text_asset("A", std::string_view("1")); w.add_text_asset("a", std::string_view("2")); }, "added twice"},
      {"empty name", [](BundleWriter& w) { w.add_audio_clip("", ramp_wav(4)); }, "has no name"},
      {"sprite without texture", [](BundleWriter& w) { w.add_sprite("s", "missing", {}); }, "which was not added"},
      {"whole-texture sprite over bytes that do not decode",
       [](BundleWriter& w) { w.add_sprite_picture("bad", {1, 2, 3}); }, "does not decode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BundleWriter w;
    c.add(w);
    EXPECT_TRUE(w.to_bytes().empty());
    EXPECT_NE(w.error().find(c.error), std::string::npos) << w.error();
    sprout::test::TempDir dir;
    std::string error;
    EXPECT_FALSE(w.write(dir / "x.bundle", &error));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.bundle"));
  }
}

// Catches: load_from_file reading something other than the whole file, or naming the bundle
// after the full path.
TEST(AssetBundle, LoadsFromFile) {
  sprout::test::TempDir dir;
  BundleWriter w;
  w.add_text_asset("t", std::string_view("from disk"));
  std::string error;
  ASSERT_TRUE(w.write(dir / "disk.bundle", &error)) << error;
  auto bundle = AssetBundle::load_from_file(dir / "disk.bundle", &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->name(), "disk.bundle");
  EXPECT_EQ(bundle->load_text_asset("t")->text(), "from disk");
  EXPECT_FALSE(AssetBundle::load_from_file(dir / "absent.bundle", &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

// Catches: unload(false) destroying what callers hold, unload(true) leaving pixels and bytes
// behind, or an unloaded bundle that still answers loads.
TEST(AssetBundle, UnloadWithAndWithoutLoadedObjects) {
  ScopedLogCapture log;
  auto keep = AssetBundle::load_from_memory(sample_bundle(), "keep");
  auto drop = AssetBundle::load_from_memory(sample_bundle(), "drop");
  ASSERT_TRUE(keep && drop);
  auto kept_texture = keep->load_texture("Gradient");
  auto kept_text = keep->load_text_asset("Readme");
  auto dropped_texture = drop->load_texture("Gradient");
  auto dropped_text = drop->load_text_asset("Readme");
  auto dropped_prefab = drop->load_prefab("Thing");

  keep->unload(false);
  drop->unload(true);
  EXPECT_TRUE(keep->is_unloaded());
  EXPECT_EQ(kept_texture->width(), 4);
  EXPECT_EQ(kept_text->text(), "hello, bundle");
  EXPECT_EQ(dropped_texture->width(), 0);
  EXPECT_TRUE(dropped_text->bytes.empty());
  EXPECT_TRUE(dropped_prefab->released());

  EXPECT_FALSE(keep->load_texture("Gradient"));
  EXPECT_FALSE(keep->contains("Gradient"));
  EXPECT_TRUE(keep->all_asset_names().empty());
  EXPECT_TRUE(log->contains("the bundle was unloaded"));
  for (const auto& b : AssetBundle::all_loaded_bundles()) {
    EXPECT_NE(b, keep);
    EXPECT_NE(b, drop);
  }
  keep->unload(true);  // a second unload is harmless
}

// Catches: the unused-asset sweep letting go of an asset someone still holds (a later load
// would hand out a second copy), or keeping one nobody holds, a sprite's texture included.
TEST(AssetBundle, UnloadUnusedAssetsKeepsWhatIsHeld) {
  auto bundle = AssetBundle::load_from_memory(sample_bundle(), "sweep");
  ASSERT_TRUE(bundle);
  auto held_texture = bundle->load_texture("Gradient");
  auto held_sprite = bundle->load_sprite("Hero");
  std::weak_ptr<Texture> sprite_texture = held_sprite->texture();
  std::weak_ptr<TextAsset> text = bundle->load_text_asset("Readme");
  std::weak_ptr<Prefab> prefab = bundle->load_prefab("Thing");
  std::weak_ptr<AudioClip> clip = bundle->load_audio_clip("Ramp");

  EXPECT_EQ(AssetBundle::unload_unused_assets(), 3u);
  EXPECT_TRUE(text.expired());
  EXPECT_TRUE(prefab.expired());
  EXPECT_TRUE(clip.expired());
  EXPECT_EQ(bundle->load_texture("Gradient"), held_texture);
  EXPECT_EQ(bundle->load_sprite("Hero"), held_sprite);
  EXPECT_FALSE(sprite_texture.expired());

  // Once the sprite goes, its texture follows in the same sweep.
  held_sprite.reset();
  EXPECT_EQ(AssetBundle::unload_unused_assets(), 2u);
  EXPECT_TRUE(sprite_texture.expired());
  // A dropped asset loads again as a fresh copy.
  ASSERT_TRUE(bundle->load_text_asset("Readme"));
  EXPECT_EQ(bundle->load_text_asset("Readme")->text(), "hello, bundle");
}

std::vector<uint8_t> zip_with_index(const std::string& index, std::vector<sprout::test::ZipTestEntry> more = {}) {
  more.insert(more.begin(), {"bundle.json", index});
  return sprout::test::build_zip(more);
}

std::string index_with(const std::string& assets) {
  return R"({"format": "sprout-bundle", "version": 1, "assets": )" + assets + "}";
}

// Catches: bytes that are not a well-formed bundle being accepted, or refused with a message
// that does not say what is wrong.
TEST(AssetBundle, MalformedBundlesAreRefusedWithAReason) {
  const std::string png(reinterpret_cast<const char*>(gradient_png(2, 2).data()), gradient_png(2, 2).size());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const Case cases[] = {
      {"empty", {}, "no data"},
      {"not a zip", std::vector<uint8_t>(500, 'x'), "zip"},
      {"zip signature only", {'P', 'K', 3, 4}, "zip"},
      {"zip without index", sprout::test::build_zip({{"other.txt", "x"}}), "no index"},
      {"index not JSON", zip_with_index("{not json"), "not valid JSON"},
      {"index not an object", zip_with_index("[1, 2]"), "not a JSON object"},
      {"wrong format", zip_with_index(R"({"format": "zip", "version": 1, "assets": []})"), "format"},
      {"future version", zip_with_index(R"({"format": "sprout-bundle", "version": 2, "assets": []})"), "version"},
      {"assets not a list", zip_with_index(R"({"format": "sprout-bundle", "version": 1, "assets": {}})"), "not a list"},
      {"asset not an object", zip_with_index(index_with("[3]")), "not an object"},
      {"asset without name", zip_with_index(index_with(R"([{"kind": "text", "entry": "e"}])"), {{"e", "x"}}), "has no name"},
      {"unknown kind", zip_with_index(index_with(R"([{"name": "a", "kind": "mesh", "entry": "e"}])"), {{"e", "x"}}), "unknown kind"},
      {"no entry", zip_with_index(index_with(R"([{"name": "a", "kind": "text"}])")), "names no archive entry"},
      {"entry missing from archive", zip_with_index(index_with(R"([{"name": "a", "kind": "text", "entry": "e"}])")), "which the archive lacks"},
      {"duplicate name",
       zip_with_index(index_with(R"([{"name": "a", "kind": "text", "entry": "e"}, {"name": "A", "kind": "text", "entry": "e"}])"), {{"e", "x"}}),
       "appears twice"},
      {"sprite over a missing texture",
       zip_with_index(index_with(R"([{"name": "s", "kind": "sprite", "texture": "t", "rect": [0, 0, 1, 1]}])")), "which the bundle lacks"},
      {"sprite with a bad rect",
       zip_with_index(index_with(R"([{"name": "t", "kind": "texture", "entry": "p"}, {"name": "s", "kind": "sprite", "texture": "t", "rect": [0, 0, -1, 1]}])"), {{"p", png}}),
       "bad rect"},
      {"sprite with zero pixels per unit",
       zip_with_index(index_with(R"([{"name": "t", "kind": "texture", "entry": "p"}, {"name": "s", "kind": "sprite", "texture": "t", "rect": [0, 0, 1, 1], "pixelsPerUnit": 0}])"), {{"p", png}}),
       "pixelsPerUnit"},
      {"texture with a bad wrap mode",
       zip_with_index(index_with(R"([{"name": "t", "kind": "texture", "entry": "p", "wrapMode": 7}])"), {{"p", png}}), "wrapMode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(AssetBundle::load_from_memory(c.bytes, "broken.bundle", &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_NE(error.find("broken.bundle"), std::string::npos) << error;
  }
}

// Loads every asset of the sample bundle and checks each one that loads against the original.
// Returns how many loaded.
int check_sample_assets(AssetBundle& bundle) {
  int loaded = 0;
  if (auto t = bundle.load_text_asset("Readme")) {
    EXPECT_EQ(t->text(), "hello, bundle");
    ++loaded;
  }
  if (auto t = bundle.load_texture("Gradient")) {
    EXPECT_TRUE(t->image() == gradient_image(4, 3));
    ++loaded;
  }
  if (auto c = bundle.load_audio_clip("Ramp")) {
    EXPECT_EQ(c->samples(), 50u);
    ++loaded;
  }
  if (auto p = bundle.load_prefab("Thing")) {
    EXPECT_EQ(p->root_names(), std::vector<std::string>{"Thing"});
    ++loaded;
  }
  if (auto m = bundle.load_manifest()) {
    EXPECT_EQ(m->GetAllAssetBundles().size(), 2u);
    ++loaded;
  }
  return loaded;
}

// Catches: a cut-off bundle (an interrupted download) that crashes the reader or yields
// assets with wrong content instead of failing.
TEST(AssetBundle, TruncatedBytesFailCleanly) {
  ScopedLogCapture log;
  const auto full = sample_bundle();
  for (size_t len = 0; len < full.size(); len += 1 + full.size() / 211) {
    SCOPED_TRACE(len);
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
    std::string error;
    auto bundle = AssetBundle::load_from_memory(cut, "cut", &error);
    if (!bundle) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    check_sample_assets(*bundle);
  }
}

// Catches: a damaged byte anywhere in a bundle (headers, index, entry data, directory) that
// crashes the reader or lets an asset load with different content. Every asset either loads
// exactly as written or fails with a logged error.
TEST(AssetBundle, FlippedBytesNeverYieldWrongAssets) {
  ScopedLogCapture log;
  const auto full = sample_bundle();
  int opened = 0, refused = 0;
  for (size_t at = 0; at < full.size(); at += 1 + full.size() / 257) {
    SCOPED_TRACE(at);
    for (uint8_t mask : {0x01, 0x80, 0xFF}) {
      auto damaged = full;
      damaged[at] ^= mask;
      std::string error;
      auto bundle = AssetBundle::load_from_memory(damaged, "flipped", &error);
      if (!bundle) {
        EXPECT_FALSE(error.empty());
        ++refused;
        continue;
      }
      ++opened;
      check_sample_assets(*bundle);
    }
  }
  // Both outcomes occur, so the table reaches the headers and the data alike.
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace sprout::engine
