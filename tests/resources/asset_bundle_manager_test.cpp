// The asset bundle manager against real bundle files in the test's data and package folders:
// dependency loading one per frame, merged requests answered latest first, the cap on loads
// in progress, disposal singly, all, and all but some, and every failure path with its log.
#include "resources/asset_bundle_manager.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/asset_bundle_manifest.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/bundle/text_asset.h"
#include "engine/core/game_object.h"
#include "engine/io/file_util.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

using engine::AssetBundle;
using engine::AssetBundleManifest;
using engine::BundleWriter;
using Names = std::vector<std::string>;

class BundleManagerTest : public test::EngineTest {
 protected:
  // A bundle holding one text asset "id" that says which file it came from.
  void write_bundle(const std::string& root, const std::string& rel, const std::string& id = {}) {
    BundleWriter w(rel);
    w.add_text_asset("id", id.empty() ? rel : id);
    write(root, rel, w.to_bytes());
  }
  void write_manifest(const std::string& root, const std::string& rel,
                      const std::vector<std::pair<std::string, Names>>& bundles) {
    AssetBundleManifest m;
    for (const auto& [name, deps] : bundles) m.add_bundle(name, deps);
    BundleWriter w(rel);
    w.add_manifest(m);
    write(root, rel, w.to_bytes());
  }
  void write(const std::string& root, const std::string& rel, const std::vector<uint8_t>& bytes) {
    std::string path = root + "/" + rel;
    ASSERT_TRUE(engine::make_dirs(std::filesystem::path(path).parent_path().string()));
    ASSERT_TRUE(engine::write_file_atomic(path, bytes));
  }
  static std::string id_of(const std::shared_ptr<AssetBundle>& b) {
    auto t = b ? b->load_text_asset("id") : nullptr;
    return t ? t->text() : "<none>";
  }
  bool loaded(const std::string& path) { return manager()->GetAssetBundle(path) != nullptr; }
  AssetBundleManager* manager() { return AssetBundleManager::Instance(); }
  size_t log_count(const std::string& text) { return log_->count(text); }

  // mainapp/game.bundle depends on a, b and c, all in the data folder.
  void write_game_folder() {
    write_manifest(data_dir_, "mainapp/mainapp",
                   {{"game.bundle", {"a.bundle", "b.bundle", "c.bundle"}}, {"a.bundle", {}}});
    for (const char* b : {"mainapp/game.bundle", "mainapp/a.bundle", "mainapp/b.bundle", "mainapp/c.bundle"}) {
      write_bundle(data_dir_, b);
    }
  }
};

// Catches: dependencies loaded all in one frame, after the bundle, or without their log
// lines; the main bundle reported before its dependencies are in.
TEST_F(BundleManagerTest, DependenciesLoadOnePerFrameBeforeTheBundle) {
  write_game_folder();
  std::shared_ptr<AssetBundle> got;
  int64_t start = engine().time().frame_count;
  int64_t answered = -1;
  manager()->LoadAsset("mainapp/game.bundle", [&](const std::shared_ptr<AssetBundle>& b) {
    got = b;
    answered = engine().time().frame_count;
  });
  // The manifest and the first dependency are read inside the call.
  EXPECT_TRUE(log_->contains("AssetBundleManager>>>>> 加载Manifest成功 :mainapp/mainapp"));
  EXPECT_TRUE(loaded("mainapp/a.bundle"));
  EXPECT_FALSE(loaded("mainapp/b.bundle"));
  EXPECT_EQ(manager()->CurrentCount(), 1);
  run_frames(1);
  EXPECT_TRUE(loaded("mainapp/b.bundle"));
  EXPECT_FALSE(loaded("mainapp/c.bundle"));
  run_frames(1);
  EXPECT_TRUE(loaded("mainapp/c.bundle"));
  EXPECT_FALSE(got);
  run_frames(1);
  ASSERT_TRUE(got);
  EXPECT_EQ(answered, start + 3);
  EXPECT_EQ(id_of(got), "mainapp/game.bundle");
  EXPECT_EQ(manager()->GetAssetBundle("mainapp/game.bundle"), got);
  EXPECT_EQ(manager()->CurrentCount(), 0);
  EXPECT_EQ(manager()->WaitingCount(), 0u);

  // The log tells the story in order.
  int at = 0;
  for (const char* line : {"AssetBundleManager>>>>> Load CurrentCount :1",
                           "AssetBundleManager>>>>> 加载Manifest成功 :mainapp/mainapp",
                           "AssetBundleManager>>> 加载依赖:mainapp/a.bundle",
                           "AssetBundleManager>>> 加载依赖成功:mainapp/a.bundle",
                           "AssetBundleManager>>> 加载依赖:mainapp/b.bundle",
                           "AssetBundleManager>>> 加载依赖成功:mainapp/b.bundle",
                           "AssetBundleManager>>> 加载依赖成功:mainapp/c.bundle",
                           "AssetBundleManager>>> 加载成功:mainapp/game.bundle",
                           "AssetBundleManager>>>>> Load CurrentCount :0"}) {
    int found = log_->find(line, at);
    EXPECT_GE(found, at) << line;
    if (found >= 0) at = found;
  }
  // The manifest bundle is not kept as a bundle.
  EXPECT_EQ(manager()->LoadedPaths(),
            (Names{"mainapp/a.bundle", "mainapp/b.bundle", "mainapp/c.bundle", "mainapp/game.bundle"}));
}

// Catches: a second request for a bundle being loaded that reads the file again, or callbacks
// answered first-come first-served instead of latest first.
TEST_F(BundleManagerTest, MergedRequestsAnswerLatestFirst) {
  write_game_folder();
  std::vector<std::string> order;
  std::vector<std::shared_ptr<AssetBundle>> bundles;
  for (const char* who : {"first", "second", "third"}) {
    manager()->LoadAsset(who == std::string("second") ? "MainApp/Game.bundle" : "mainapp/game.bundle",
                         [&, who](const std::shared_ptr<AssetBundle>& b) {
                           order.push_back(who);
                           bundles.push_back(b);
                         });
  }
  EXPECT_EQ(manager()->WaitingCount(), 3u);
  EXPECT_EQ(manager()->CurrentCount(), 1);  // merged requests do not count as loads
  ASSERT_TRUE(run_until([&] { return order.size() == 3; }, 10));
  EXPECT_EQ(order, (Names{"third", "second", "first"}));
  EXPECT_EQ(bundles[0], bundles[2]);
  EXPECT_EQ(log_count("加载成功:mainapp/game.bundle"), 1u);
  EXPECT_EQ(log_count("Load CurrentCount :1"), 1u);

  // Failures are answered the same way: a missing bundle whose dependencies take frames.
  write_manifest(data_dir_, "sub/sub", {{"gone.bundle", {"d.bundle"}}});
  write_bundle(data_dir_, "sub/d.bundle");
  order.clear();
  int successes = 0;
  for (const char* who : {"first", "second"}) {
    manager()->LoadAsset("sub/gone.bundle", [&](const std::shared_ptr<AssetBundle>&) { ++successes; },
                         [&, who] { order.push_back(who); });
  }
  ASSERT_TRUE(run_until([&] { return order.size() == 2; }, 10));
  EXPECT_EQ(order, (Names{"second", "first"}));
  EXPECT_EQ(successes, 0);
  EXPECT_TRUE(log_->contains("AssetBundleManager>>> 文件不存在:sub/gone.bundle"));
  EXPECT_FALSE(loaded("sub/gone.bundle"));
  EXPECT_TRUE(loaded("sub/d.bundle"));
}

// Catches: a loaded bundle answered in a later frame, or paths that differ only in case
// naming different bundles.
TEST_F(BundleManagerTest, LoadedBundleAnswersBeforeReturningWhateverTheCase) {
  write_game_folder();
  manager()->LoadAsset("mainapp/game.bundle", {});
  ASSERT_TRUE(run_until([&] { return loaded("mainapp/game.bundle"); }, 10));
  std::shared_ptr<AssetBundle> again;
  manager()->LoadAsset("MAINAPP/GAME.BUNDLE", [&](const std::shared_ptr<AssetBundle>& b) { again = b; });
  ASSERT_TRUE(again);
  EXPECT_EQ(again, manager()->GetAssetBundle("mainapp/game.bundle"));
  EXPECT_EQ(again, manager()->GetAssetBundle("MainApp/Game.Bundle"));
  EXPECT_EQ(manager()->WaitingCount(), 0u);
  for (const auto& path : manager()->LoadedPaths()) {
    EXPECT_EQ(path, engine::fold_asset_name(path));
  }
  EXPECT_FALSE(manager()->GetAssetBundle("mainapp/never.bundle"));
}

// Catches: more loads in progress than maxLoadingCount, or a waiting load that never starts.
TEST_F(BundleManagerTest, LoadsBeyondTheCapWaitFrameByFrame) {
  for (const char* folder : {"x", "y"}) {
    std::string f = folder;
    write_manifest(data_dir_, f + "/" + f, {{"main.bundle", {"d1.bundle", "d2.bundle"}}});
    for (const char* b : {"main.bundle", "d1.bundle", "d2.bundle"}) write_bundle(data_dir_, f + "/" + b);
  }
  manager()->maxLoadingCount = 1;
  int highest = 0;
  int hook = engine().add_frame_hook(engine::FramePhase::EndFrame,
                                     [&] { highest = std::max(highest, manager()->CurrentCount()); });
  int64_t x_done = -1, y_started = -1;
  manager()->LoadAsset("x/main.bundle", [&](const std::shared_ptr<AssetBundle>&) { x_done = engine().time().frame_count; });
  manager()->LoadAsset("y/main.bundle", {});
  ASSERT_TRUE(run_until([&] {
    if (y_started < 0 && loaded("y/d1.bundle")) y_started = engine().time().frame_count;
    return loaded("y/main.bundle");
  }, 20));
  engine().remove_frame_hook(hook);
  EXPECT_EQ(highest, 1);
  EXPECT_FALSE(log_->contains("Load CurrentCount :2"));
  EXPECT_GE(y_started, x_done);

  // With room for two, both run side by side.
  manager()->DisposeAll();
  manager()->maxLoadingCount = 2;
  manager()->LoadAsset("x/main.bundle", {});
  manager()->LoadAsset("y/main.bundle", {});
  EXPECT_EQ(manager()->CurrentCount(), 2);
  EXPECT_TRUE(loaded("x/d1.bundle") && loaded("y/d1.bundle"));
  ASSERT_TRUE(run_until([&] { return loaded("x/main.bundle") && loaded("y/main.bundle"); }, 20));
  EXPECT_EQ(manager()->CurrentCount(), 0);
}

// Catches: a sub-app's own copy of the common bundle loaded while the main app's serves it.
TEST_F(BundleManagerTest, MainAppCommonBundleServesEveryFolder) {
  write_manifest(data_dir_, "mainapp/mainapp", {{"comm.bundle", {}}});
  write_bundle(data_dir_, "mainapp/comm.bundle");
  write_manifest(data_dir_, "sub/sub", {{"game.bundle", {"comm.bundle", "x.bundle"}}});
  for (const char* b : {"sub/comm.bundle", "sub/x.bundle", "sub/game.bundle"}) write_bundle(data_dir_, b);

  manager()->LoadAsset("sub/game.bundle", {});
  ASSERT_TRUE(run_until([&] { return loaded("sub/game.bundle"); }, 10));
  EXPECT_TRUE(loaded("sub/comm.bundle"));  // no main-app copy loaded yet: the folder's own
  manager()->DisposeAll();
  log_->clear();

  manager()->LoadAsset("mainapp/comm.bundle", {});
  ASSERT_TRUE(run_until([&] { return loaded("mainapp/comm.bundle"); }, 10));
  manager()->LoadAsset("sub/game.bundle", {});
  ASSERT_TRUE(run_until([&] { return loaded("sub/game.bundle"); }, 10));
  EXPECT_FALSE(loaded("sub/comm.bundle"));
  EXPECT_TRUE(loaded("sub/x.bundle"));
  EXPECT_FALSE(log_->contains("加载依赖:sub/comm.bundle"));
}

// Catches: a failure path that reports success, stores a broken bundle, leaves the count up,
// or stops a bundle from loading because of a dependency or manifest problem.
TEST_F(BundleManagerTest, FailurePathsAndTheirLogLines) {
  const std::vector<uint8_t> garbage(300, 'g');
  write_manifest(data_dir_, "f/f", {{"main.bundle", {"missing.bundle", "broken.bundle", "ok.bundle"}},
                                    {"broken_main.bundle", {}}});
  write_bundle(data_dir_, "f/main.bundle");
  write(data_dir_, "f/broken.bundle", garbage);
  write_bundle(data_dir_, "f/ok.bundle");
  write(data_dir_, "f/broken_main.bundle", garbage);
  write(data_dir_, "g/g", garbage);  // a manifest bundle that is not a bundle
  write_bundle(data_dir_, "g/main.bundle");
  BundleWriter no_manifest("h/h");
  no_manifest.add_text_asset("something", std::string_view("else"));
  write(data_dir_, "h/h", no_manifest.to_bytes());
  write_bundle(data_dir_, "h/main.bundle");
  write_bundle(data_dir_, "i/main.bundle");  // no manifest at all

  struct Case {
    const char* path;
    bool succeeds;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"f/absent.bundle", false, {"AssetBundleManager>>> 文件不存在:f/absent.bundle"}},
      {"f/broken_main.bundle", false, {"cannot load asset bundle 'f/broken_main.bundle'"}},
      {"f/main.bundle", true,
       {"AssetBundleManager>>> 文件不存在:f/missing.bundle", "AssetBundleManager>>> 加载失败:f/broken.bundle",
        "AssetBundleManager>>> 加载依赖成功:f/ok.bundle", "AssetBundleManager>>> 加载成功:f/main.bundle"}},
      {"g/main.bundle", true, {"cannot load asset bundle 'g/g'", "AssetBundleManager>>> 加载成功:g/main.bundle"}},
      {"h/main.bundle", true, {"'h/h' holds no AssetBundleManifest", "AssetBundleManager>>> 加载成功:h/main.bundle"}},
      {"i/main.bundle", true, {"AssetBundleManager>>> 文件不存在:i/i", "AssetBundleManager>>> 加载成功:i/main.bundle"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    log_->clear();
    int ok = 0, failed = 0;
    manager()->LoadAsset(c.path, [&](const std::shared_ptr<AssetBundle>& b) { ok += b ? 1 : 100; }, [&] { ++failed; });
    ASSERT_TRUE(run_until([&] { return ok + failed > 0; }, 10));
    run_frames(2);
    EXPECT_EQ(ok, c.succeeds ? 1 : 0);
    EXPECT_EQ(failed, c.succeeds ? 0 : 1);
    EXPECT_EQ(loaded(c.path), c.succeeds);
    EXPECT_EQ(manager()->CurrentCount(), 0);
    EXPECT_EQ(manager()->WaitingCount(), 0u);
    for (const char* line : c.lines) EXPECT_TRUE(log_->contains(line)) << line;
  }
  EXPECT_FALSE(loaded("f/broken.bundle"));
  EXPECT_FALSE(loaded("f/missing.bundle"));
  // A failure without a failure callback is simply not reported.
  manager()->LoadAsset("f/absent.bundle", {});
  EXPECT_EQ(manager()->CurrentCount(), 0);
}

// Catches: the packaged copy winning over a newer one in the data folder, or not used at all.
TEST_F(BundleManagerTest, PackagedCopyIsTheFallback) {
  write_bundle(assets_dir_, "p/only_packaged.bundle", "packaged");
  write_bundle(assets_dir_, "p/both.bundle", "packaged");
  write_bundle(data_dir_, "p/both.bundle", "data");
  std::map<std::string, std::string> ids;
  for (const char* path : {"p/only_packaged.bundle", "p/both.bundle"}) {
    manager()->LoadAsset(path, [&, path](const std::shared_ptr<AssetBundle>& b) { ids[path] = id_of(b); });
  }
  ASSERT_TRUE(run_until([&] { return ids.size() == 2; }, 10));
  EXPECT_EQ(ids["p/only_packaged.bundle"], "packaged");
  EXPECT_EQ(ids["p/both.bundle"], "data");
}

// Catches: DisposeAsset leaving the bundle's assets alive, taking its dependencies with it,
// or missing its log line.
TEST_F(BundleManagerTest, DisposeAssetUnloadsOneBundleWithItsAssets) {
  write_game_folder();
  std::shared_ptr<AssetBundle> game;
  manager()->LoadAsset("mainapp/game.bundle", [&](const std::shared_ptr<AssetBundle>& b) { game = b; });
  ASSERT_TRUE(run_until([&] { return game != nullptr; }, 10));
  auto text = game->load_text_asset("id");
  manager()->DisposeAsset("MainApp/Game.bundle");
  EXPECT_TRUE(game->is_unloaded());
  EXPECT_TRUE(text->bytes.empty());
  EXPECT_FALSE(loaded("mainapp/game.bundle"));
  EXPECT_TRUE(loaded("mainapp/a.bundle"));
  EXPECT_TRUE(log_->contains("AssetBundleManager>>> Dispose:mainapp/game.bundle"));
  log_->clear();
  manager()->DisposeAsset("mainapp/game.bundle");  // not loaded any more: nothing happens
  EXPECT_FALSE(log_->contains("Dispose:"));
}

// Catches: DisposeAll leaving loads running, calling back pending requests, losing the
// manifests, or leaving a count that blocks later loads.
TEST_F(BundleManagerTest, DisposeAllStopsLoadsSilently) {
  write_game_folder();
  write_bundle(data_dir_, "mainapp/early.bundle");
  std::shared_ptr<AssetBundle> early;
  manager()->LoadAsset("mainapp/early.bundle", [&](const std::shared_ptr<AssetBundle>& b) { early = b; });
  ASSERT_TRUE(early);
  int calls = 0;
  manager()->LoadAsset("mainapp/game.bundle", [&](const std::shared_ptr<AssetBundle>&) { ++calls; }, [&] { ++calls; });
  manager()->LoadAsset("mainapp/game.bundle", [&](const std::shared_ptr<AssetBundle>&) { ++calls; }, [&] { ++calls; });
  run_frames(1);
  manager()->DisposeAll();
  EXPECT_EQ(manager()->CurrentCount(), 0);
  EXPECT_EQ(manager()->WaitingCount(), 0u);
  EXPECT_TRUE(manager()->LoadedPaths().empty());
  EXPECT_TRUE(early->is_unloaded());
  run_frames(10);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(loaded("mainapp/game.bundle"));
  // Manifests stay loaded.
  EXPECT_EQ(manager()->GetDependBundles("mainapp/game.bundle"),
            (Names{"mainapp/a.bundle", "mainapp/b.bundle", "mainapp/c.bundle"}));
  log_->clear();
  manager()->LoadAsset("mainapp/game.bundle", [&](const std::shared_ptr<AssetBundle>&) { ++calls; });
  EXPECT_TRUE(log_->contains("Load CurrentCount :1"));
  EXPECT_FALSE(log_->contains("加载Manifest成功"));
  ASSERT_TRUE(run_until([&] { return calls == 1; }, 10));
  EXPECT_EQ(manager()->CurrentCount(), 0);
}

// Catches: fragments matched case-insensitively or as whole paths, or kept bundles unloaded.
TEST_F(BundleManagerTest, DisposeAllButFragments) {
  const Names paths = {"mainapp/mainapp_comm.bundle", "mainapp/mainapp_bgm1.bundle", "mainapp/mainapp_bgm2.bundle",
                       "mainapp/mainapp_bgm3.bundle", "mainapp/other.bundle", "sub/sub_bgm1.bundle"};
  auto load_all = [&] {
    for (const auto& p : paths) {
      write_bundle(data_dir_, p);
      manager()->LoadAsset(p, {});
    }
    ASSERT_TRUE(run_until([&] { return manager()->LoadedPaths().size() == paths.size(); }, 10));
  };
  struct Case {
    Names fragments;
    Names kept;
  };
  const Case cases[] = {
      {{"mainapp/mainapp_bgm"}, {"mainapp/mainapp_bgm1.bundle", "mainapp/mainapp_bgm2.bundle", "mainapp/mainapp_bgm3.bundle"}},
      {{"mainapp/mainapp_comm.bundle", "mainapp/mainapp_bgm1.bundle", "mainapp/mainapp_bgm2.bundle", "mainapp/mainapp_bgm3.bundle"},
       {"mainapp/mainapp_bgm1.bundle", "mainapp/mainapp_bgm2.bundle", "mainapp/mainapp_bgm3.bundle", "mainapp/mainapp_comm.bundle"}},
      {{"MAINAPP/mainapp_bgm"}, {}},
      {{"bgm1"}, {"mainapp/mainapp_bgm1.bundle", "sub/sub_bgm1.bundle"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fragments.empty() ? "(none)" : c.fragments.front());
    load_all();
    std::map<std::string, std::shared_ptr<AssetBundle>> before;
    for (const auto& p : paths) before[p] = manager()->GetAssetBundle(p);
    manager()->DisposeAll(c.fragments);
    EXPECT_EQ(manager()->LoadedPaths(), c.kept);
    for (const auto& p : paths) {
      bool kept = std::find(c.kept.begin(), c.kept.end(), p) != c.kept.end();
      EXPECT_EQ(before[p]->is_unloaded(), !kept) << p;
    }
    manager()->DisposeAll();
  }
}

// Catches: GetDependBundles answering before the manifest is loaded, LoadAssetBundleManifest
// calling back twice, late, or for a manifest that could not load.
TEST_F(BundleManagerTest, ManifestLoadingAndDependencyPaths) {
  write_game_folder();
  EXPECT_TRUE(manager()->GetDependBundles("mainapp/game.bundle").empty());
  std::vector<std::shared_ptr<AssetBundleManifest>> got;
  manager()->LoadAssetBundleManifest("mainapp/mainapp", [&](const std::shared_ptr<AssetBundleManifest>& m) { got.push_back(m); });
  ASSERT_TRUE(run_until([&] { return !got.empty(); }, 5));
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0]->GetDirectDependencies("game.bundle").size(), 3u);
  EXPECT_TRUE(log_->contains("AssetBundleManager>>>>> 加载Manifest成功 :mainapp/mainapp"));
  EXPECT_TRUE(manager()->LoadedPaths().empty());  // a manifest bundle is not kept as a bundle
  EXPECT_EQ(manager()->GetDependBundles("MainApp/Game.bundle"),
            (Names{"mainapp/a.bundle", "mainapp/b.bundle", "mainapp/c.bundle"}));
  EXPECT_TRUE(manager()->GetDependBundles("mainapp/a.bundle").empty());

  // Loaded already: answered inside the call.
  manager()->LoadAssetBundleManifest("mainapp/mainapp", [&](const std::shared_ptr<AssetBundleManifest>& m) { got.push_back(m); });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], got[0]);

  // A manifest that cannot be loaded is never answered.
  int missing = 0;
  manager()->LoadAssetBundleManifest("nowhere/nowhere", [&](const std::shared_ptr<AssetBundleManifest>&) { ++missing; });
  run_frames(5);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(manager()->CurrentCount(), 0);
  EXPECT_EQ(manager()->WaitingCount(), 0u);
}

// Catches: manifest paths built wrongly for deeper folders, doubled slashes or top-level bundles.
TEST_F(BundleManagerTest, ManifestPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"mainapp/mainapp_comm.bundle", "mainapp/mainapp"},
      {"a/b/x.bundle", "a/b/b"},
      {"a/b/c/x.bundle", "a/b/c/c"},
      {"a//x.bundle", "a/a"},
      {"a///b//x.bundle", "a/b/b"},
      {"x.bundle", "StreamingAssets"},
      {"/x.bundle", "StreamingAssets"},
      {"", "StreamingAssets"},
  };
  for (const auto& [path, manifest] : cases) EXPECT_EQ(AssetBundleManager::GetManifestPath(path), manifest) << path;

  // A bundle at the top level takes its dependencies from "StreamingAssets", beside it.
  write_manifest(data_dir_, "StreamingAssets", {{"top.bundle", {"dep.bundle"}}});
  write_bundle(data_dir_, "top.bundle");
  write_bundle(data_dir_, "dep.bundle");
  manager()->LoadAsset("top.bundle", {});
  ASSERT_TRUE(run_until([&] { return loaded("top.bundle"); }, 5));
  EXPECT_TRUE(loaded("dep.bundle"));
  EXPECT_EQ(manager()->GetDependBundles("top.bundle"), Names{"dep.bundle"});
}

// Catches: disposal on scene loads when not asked for, or on additive loads.
TEST_F(BundleManagerTest, SceneLoadsDisposeOnlyWhenAskedAndSingle) {
  write_bundle(data_dir_, "s/one.bundle");
  engine().scenes().add_scene("Next", {});
  auto load_one = [&] {
    manager()->LoadAsset("s/one.bundle", {});
    ASSERT_TRUE(loaded("s/one.bundle"));
  };
  load_one();
  engine().scenes().load_scene("Next");
  run_frames(1);
  EXPECT_TRUE(loaded("s/one.bundle"));  // default: keep

  manager()->disposeAssetsOnSceneLoad = true;
  engine().scenes().load_scene("Next", engine::LoadSceneMode::Additive);
  run_frames(1);
  EXPECT_TRUE(loaded("s/one.bundle"));
  engine().scenes().load_scene("Next");
  run_frames(1);
  EXPECT_FALSE(loaded("s/one.bundle"));
}

// Catches: diagnostic lines written with debug off, or results changed by the flag.
TEST_F(BundleManagerTest, DebugOffSilencesDiagnostics) {
  write_game_folder();
  manager()->debug = false;
  bool ok = false, failed = false;
  manager()->LoadAsset("mainapp/game.bundle", [&](const std::shared_ptr<AssetBundle>&) { ok = true; });
  manager()->LoadAsset("mainapp/absent.bundle", {}, [&] { failed = true; });
  ASSERT_TRUE(run_until([&] { return ok && failed; }, 10));
  manager()->DisposeAsset("mainapp/game.bundle");
  EXPECT_FALSE(log_->contains("AssetBundleManager>>>"));
}

// Catches: a callback that disposes everything driving the count below zero, which would let
// later loads past the cap.
TEST_F(BundleManagerTest, CallbackThatDisposesEverythingKeepsCountsSane) {
  write_game_folder();
  manager()->LoadAsset("mainapp/game.bundle", [&](const std::shared_ptr<AssetBundle>&) { manager()->DisposeAll(); });
  ASSERT_TRUE(run_until([&] { return !manager()->GetDependBundles("mainapp/game.bundle").empty() && manager()->CurrentCount() == 0 && manager()->WaitingCount() == 0; }, 10));
  run_frames(2);
  EXPECT_EQ(manager()->CurrentCount(), 0);
  EXPECT_TRUE(manager()->LoadedPaths().empty());
  EXPECT_FALSE(log_->contains("Load CurrentCount :-1"));
}

// Catches: a manager that is not a single persistent object, or a cap that is not clamped.
TEST_F(BundleManagerTest, OnePersistentManagerWithClampedCap) {
  EXPECT_FALSE(AssetBundleManager::IsInited());
  AssetBundleManager* m = AssetBundleManager::Instance();
  ASSERT_TRUE(m);
  EXPECT_TRUE(AssetBundleManager::IsInited());
  EXPECT_EQ(m->game_object().name(), "[AssetBundleManager]");
  EXPECT_EQ(AssetBundleManager::Instance(), m);
  m->maxLoadingCount = 0;

  engine::GameObject* copy = engine::GameObject::create("copy");
  copy->add_component<AssetBundleManager>();
  engine().scenes().add_scene("Other", {});
  engine().scenes().load_scene("Other");
  run_frames(2);
  EXPECT_EQ(AssetBundleManager::Instance(), m);
  EXPECT_EQ(engine::GameObject::find("copy"), nullptr);
  EXPECT_EQ(m->maxLoadingCount, 1);

  restart_engine();
  EXPECT_FALSE(AssetBundleManager::IsInited());
  AssetBundleManager::Instance()->maxLoadingCount = 50;
  run_frames(1);
  EXPECT_EQ(AssetBundleManager::Instance()->maxLoadingCount, 20);
}

}  // namespace
}  // namespace sprout
