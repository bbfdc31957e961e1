// The script view of the resource manager: the names scripts use for the manager, its record,
// enumerations and folder prefixes, Lua functions as load callbacks, and results as Lua values.
#include <string>

#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "resources/builtin_resources.h"
#include "tests/resources/res_manager_test_fixture.h"
#include "tests/support/lua_vm_fixture.h"

namespace sprout {
namespace {

using ResManagerLuaTest = test::WithLuaVm<test::ResManagerTest>;

// Catches a member missing or misnamed for scripts, Lua callbacks not called, records that do
// not come back as the same handle, and results that do not convert (texts, bytes, sprites).
TEST_F(ResManagerLuaTest, ScriptsLoadGroupAndDispose) {
  write(assets_dir_, "cfg/a.txt", "alpha");
  write_reversed(assets_dir_, "b.bin", bytes_of("xyz"));
  auto texture = engine::Texture::create(2, 1);
  BuiltinResources::current().add_sprite("Sheet", engine::Sprite::create(texture, {0, 0, 1, 1}, {0.5f, 0.5f}, 100, "s0"));
  BuiltinResources::current().add_sprite("Sheet", engine::Sprite::create(texture, {1, 0, 1, 1}, {0.5f, 0.5f}, 100, "s1"));
  run(R"(
    local m = ResManager.Instance
    inited = tostring(ResManager.IsInited)
    m.searchPath = "cfg/"
    m.debug = false
    settings = m.searchPath .. "," .. m.maxLoadingCount .. "," .. tostring(m.priorityLoadEncrypted) .. "," ..
               tostring(m.disposeAssetsOnSceneLoad)
    names = ResManager.GetPathName(ResManager.AssetPath.PersistentData) .. "," .. ResManager.GetPathName(7)
    prefix = ResManager.PathUtil.persistentDataPath
    a = ResManager.Asset.New("a.txt", ResManager.AssetType.Text)
    local b = ResManager.Asset.New("b.bin", ResManager.AssetType.Bytes, ResManager.AssetPath.StreamingAssets)
    b.useSearchPath = false
    local s = ResManager.Asset.New("Sheet", ResManager.AssetType.Sprites, ResManager.AssetPath.Resources, true)
    progress = ""
    m:LoadGroup({a, b, s}, function(group)
      result = group[1].pathName .. ":" .. #group .. ":" .. tostring(group[3].text) .. ":" .. group[3].bytes ..
               ":" .. tostring(group[2] == a)
      local n = 0
      for name, sprite in pairs(group[1].sprites) do n = n + 1 end
      sprites = n
    end, function(group, f) progress = progress .. string.format("%.2f;", f) end)
  )");
  EXPECT_EQ(global("inited"), "true");
  EXPECT_EQ(global("settings"), "cfg/,5,false,true");
  EXPECT_EQ(global("names"), "PersistentData,Resources");
  EXPECT_EQ(global("prefix"), "file://" + data_dir_ + "/");
  run_until([&] { return global("result") != "<not a string>"; }, 30);
  // The sprite set answers inside the call, then the text and the bytes.
  EXPECT_EQ(global("result"), "Resources:3:nil:zyx:true");
  EXPECT_EQ(global("sprites"), "2");
  EXPECT_EQ(global("progress"), "0.33;0.67;1.00;");

  run(R"(
    local m = ResManager.Instance
    same = tostring(m:GetAsset("a.txt") == a) .. "," .. a.text
    m:DisposeAsset("a.txt")
    gone = tostring(m:GetAsset("a.txt") == nil) .. "," .. tostring(a.text)
    failed = "no"
    m:LoadAsset(ResManager.Asset.New("zzz.txt", ResManager.AssetType.Text), function() failed = "loaded" end,
                function(r) failed = r.url end)
    m:DisposeAll(true)
    reversed = ResManager.ReverseBytes("abc")
  )");
  EXPECT_EQ(global("same"), "true,alpha");
  EXPECT_EQ(global("gone"), "true,nil");
  EXPECT_EQ(global("reversed"), "cba");
  run(R"(
    failed = "no"
    ResManager.Instance:LoadAsset(ResManager.Asset.New("zzz.txt", ResManager.AssetType.Text), nil,
                                  function(r) failed = r.url end)
  )");
  run_until([&] { return global("failed") == "zzz.txt"; }, 30);
}

}  // namespace
}  // namespace sprout
