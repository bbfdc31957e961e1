// The binding's Lua-side library, which sprout pack adds to every hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/text_asset.h"
#include "tests/support/engine_fixture.h"
#include "tests/tools/pack_test_support.h"

namespace sprout::tools {
namespace {

// Catches an author's own copy of a library file silently dropped or silently shipped: the
// author's file is the one packed, and a warning names it.
TEST(LuaLibraryPack, AnAuthorsFileOfTheSamePathWinsWithAWarning) {
  test::TempDir dir;
  std::string src = dir / "src";
  test::copy_fixture("hub", src);
  test::add_hub_media(src);
  const std::string own = "-- the author's own frame events\nUpdateBeat = {}\n";
  test::write_file(src + "/mainapp/lua/ScriptHost.lua", own);

  PackResult r = test::pack_quietly(src, dir / "out");
  ASSERT_EQ(r.status, PackStatus::Ok) << r.error;
  EXPECT_TRUE(std::any_of(r.warnings.begin(), r.warnings.end(), [](const std::string& w) {
    return w.find("mainapp/lua/ScriptHost.lua: replaces ScriptHost.lua of sprout's Lua library") != std::string::npos;
  }));

  auto bundle = engine::AssetBundle::load_from_file(dir / "out/server/android/test/1/lua/lua.bundle");
  ASSERT_TRUE(bundle);
  auto text = bundle->load_text_asset("ScriptHost.lua.bytes");
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->bytes.begin(), text->bytes.end()), own);
  bundle->unload(true);
}

}  // namespace
}  // namespace sprout::tools
