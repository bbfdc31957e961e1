// The folder rules and prefixes every room builds paths from, across the four platforms.
#include <gtest/gtest.h>

#include "config/app_paths.h"
#include "config/lua_const.h"
#include "config/path_util.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

using engine::RuntimePlatform;

class PathsTest : public test::EngineTest {
 protected:
  void play(RuntimePlatform platform, std::string assets = {}) {
    restart_engine([&](engine::EngineOptions& o) {
      o.profile.platform = platform;
      o.profile.persistent_data_path = "/data/user/0/app/files";
      o.profile.streaming_assets_path = assets.empty() ? "/pkg/assets" : assets;
      o.profile.data_path = "/pkg/base.apk";
      o.profile.temporary_cache_path = "/cache";
    });
  }
};

// Catches a platform taking another platform's rule, or a rule losing its trailing "/".
TEST_F(PathsTest, DataPathAndAppContentPathPerPlatform) {
  struct Case {
    RuntimePlatform platform;
    const char* data_path;
    const char* app_content_path;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, "/data/user/0/app/files/", "jar:file:///pkg/base.apk!/assets/"},
      {RuntimePlatform::IPhonePlayer, "/data/user/0/app/files/", "/pkg/base.apk/Raw/"},
      {RuntimePlatform::Desktop, "/pkg/assets/", "/pkg/base.apk/"},
      {RuntimePlatform::Editor, "/pkg/assets/", "/pkg/base.apk/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::platform_name(c.platform));
    play(c.platform);
    EXPECT_EQ(DataPath(), c.data_path);
    EXPECT_EQ(AppContentPath(), c.app_content_path);
  }
}

// Catches prefixes built without their scheme or slash, and an Android assets URL altered.
TEST_F(PathsTest, PathUtilPrefixes) {
  play(RuntimePlatform::Android, "jar:file:///pkg/base.apk!/assets");
  EXPECT_EQ(PathUtil::streamingAssetPath(), "jar:file:///pkg/base.apk!/assets/");
  EXPECT_EQ(PathUtil::persistentDataPath(), "file:///data/user/0/app/files/");
  EXPECT_EQ(PathUtil::temporaryCachePath(), "file:///cache/");
}

// Catches prefixes fixed once per process outliving the engine they were taken from, which
// would point a later session (a test, a tool run) at another session's folders.
TEST_F(PathsTest, FixedValuesFollowTheEngine) {
  play(RuntimePlatform::Desktop, "/first/assets");
  EXPECT_EQ(PathUtil::streamingAssetPath(), "/first/assets/");
  const std::string first_lua = LuaConst::luaResDir();
  // Fixed at first use: a profile change under a running engine does not move them.
  engine().profile().streaming_assets_path = "/changed";
  EXPECT_EQ(PathUtil::streamingAssetPath(), "/first/assets/");
  play(RuntimePlatform::Desktop, "/second/assets");
  EXPECT_EQ(PathUtil::streamingAssetPath(), "/second/assets/");
  restart_engine();
  EXPECT_EQ(PathUtil::streamingAssetPath(), assets_dir_ + "/");
  EXPECT_EQ(LuaConst::luaResDir(), data_dir_ + "/Android/Lua");
  EXPECT_NE(LuaConst::luaResDir(), first_lua);
}

// Catches Lua folders with a wrong base folder or slash; luaResDir has none at the end.
TEST_F(PathsTest, LuaFolders) {
  play(RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(LuaConst::luaDir(), "/pkg/base.apk/Lua");
  EXPECT_EQ(LuaConst::bindingLuaDir(), "/pkg/base.apk/ScriptHost/Lua");
  EXPECT_EQ(LuaConst::luaResDir(), "/data/user/0/app/files/Android/Lua");
  EXPECT_EQ(LuaConst::zbsDir(), "/data/user/0/app/files/Android/Lua/mobdebug/");
  EXPECT_FALSE(LuaConst::openLuaSocket);
  EXPECT_FALSE(LuaConst::openLuaDebugger);
}

}  // namespace
}  // namespace sprout
