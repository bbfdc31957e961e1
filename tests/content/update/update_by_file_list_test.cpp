// Updating an installed app file by file against the server's list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>

#include "config/app_const.h"
#include "content/downloader/download_single_files.h"
#include "content/file_list.h"
#include "content/update/content_settings.h"
#include "tests/content/downloader/pump.h"
#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

using Files = std::map<std::string, std::string>;

Files main_files(const std::string& tag) {
  return {{"mainapp/a.bundle", "bundle a " + tag},
          {"mainapp/b.bundle", "bundle b " + tag},
          {"mainapp/lua/c.lua", "print('c " + tag + "')"}};
}

class UpdateByFileListTest : public ContentUpdateTest {
 protected:
  // The main app is probed at the configuration's wrapVersion.
  void wrap(int version) { AppConst::SetConfig("{\"wrapVersion\": " + std::to_string(version) + "}"); }
};

// Catches an update that rewrites the list or downloads when nothing changed.
TEST_F(UpdateByFileListTest, NothingChangedReportsNoUpdateAndLeavesTheListAlone) {
  ServedApp app{"mainapp", main_files("v1")};
  serve(app, 3);
  install(app);
  auto before = std::filesystem::last_write_time(data_dir_ + "/mainapp.txt");
  wrap(3);
  updater().UpdateGame("mainapp", 3);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"noupdate"}));
  EXPECT_EQ(std::filesystem::last_write_time(data_dir_ + "/mainapp.txt"), before);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(server_.request_count("/" + root(3) + "mainapp/a.bundle?ran=" + md5_of(app.files["mainapp/a.bundle"])), 0u);
}

// Catches files fetched that were current, files missed that changed, or a list installed
// before the files it describes.
TEST_F(UpdateByFileListTest, ChangedMissingAndUnlistedFilesAreFetchedAndInstalled) {
  ServedApp old_app{"mainapp", main_files("v1")};
  install(old_app);
  // Unlisted: present on disk but absent from the installed list, so it is fetched again.
  Files installed_list = old_app.files;
  installed_list.erase("mainapp/lua/c.lua");
  write_tree_file(data_dir_, "mainapp.txt", list_text(installed_list));

  Files next = main_files("v1");
  next["mainapp/a.bundle"] = "bundle a v2";
  next["mainapp/new/d.bundle"] = "brand new";
  ServedApp app{"mainapp", next};
  serve(app, 4);
  AppConst::SetConfig(R"({"wrapVersion": 4})");

  updater().UpdateGame("mainapp", 0);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:mainapp"}));
  for (const auto& [path, bytes] : next) EXPECT_EQ(read(path), bytes) << path;
  EXPECT_EQ(read("mainapp.txt"), list_text(next));
  EXPECT_FALSE(exists("mainapp/a.bundle_"));
  EXPECT_EQ(server_.request_count("/" + root(4) + "mainapp/b.bundle?ran=" + md5_of(next["mainapp/b.bundle"])), 0u);
  EXPECT_EQ(server_.request_count("/" + root(4) + "mainapp/lua/c.lua?ran=" + md5_of(next["mainapp/lua/c.lua"])), 1u);
  ASSERT_EQ(progress_.size(), 3u);
  EXPECT_FLOAT_EQ(progress_.back(), 1.f);
  EXPECT_EQ(events(), (std::vector<std::string>{"update_start", "update_completed"}));
  EXPECT_EQ(event_params("update_start"), (std::vector<std::string>{"food_id=mainapp", "download_from=" + base_url()}));
  EXPECT_TRUE(log_->contains("OnComplete mainapp"));
  // Each file is asked for with its digest, to defeat caches.
  EXPECT_TRUE(log_->contains("DownloadSingleFiles>> start load:" + data_dir_ + "/mainapp/a.bundle_"));
  // The replaced bytes are removed in the background, leaving no pending copy behind.
  auto leftovers = [this] {
    size_t n = 0;
    for (const auto& [path, bytes] : snapshot()) n += path.back() == '_';
    return n;
  };
  EXPECT_TRUE(pump_until(
      engine(), [&] { return leftovers() == 0; }, 5));
}

// Catches the build's downloads-per-frame setting not reaching the update's downloads: one
// file starts per frame by default, N with the setting, and the update still completes.
TEST_F(UpdateByFileListTest, DownloadStartsPerFrameFollowTheSetting) {
  server_.set_trickle(64, std::chrono::milliseconds(10));
  for (auto [setting, expected] : {std::pair{0, 1u}, std::pair{4, 4u}}) {
    SCOPED_TRACE(setting);
    if (setting > 0) content_settings().download_starts_per_frame = setting;
    const int version = 20 + setting;
    Files next;
    for (int i = 0; i < 8; ++i) {
      next["mainapp/f" + std::to_string(i) + ".bundle"] = std::string(300, static_cast<char>('a' + i + setting));
    }
    serve(ServedApp{"mainapp", next}, version);
    for (const auto& [path, bytes] : next) {
      server_.add_fault("/" + root(version) + path + "?ran=" + md5_of(bytes), Fault::Trickle);
    }
    reports_.clear();
    wrap(version);
    updater().UpdateGame("mainapp", version);
    size_t most = 0;
    size_t before = log_->count("DownloadSingleFiles>> start load:");
    ASSERT_TRUE(pump_until(engine(), [&] {
      size_t now = log_->count("DownloadSingleFiles>> start load:");
      most = std::max(most, now - before);
      before = now;
      return !reports_.empty();
    }));
    EXPECT_EQ(most, expected);
    EXPECT_EQ(reports_, (std::vector<std::string>{"complete:mainapp"}));
    for (const auto& [path, bytes] : next) EXPECT_EQ(read(path), bytes) << path;
  }
}

// Catches a stale pending copy being moved into place, and a good one fetched again.
TEST_F(UpdateByFileListTest, PendingCopiesAreUsedOnlyWhenTheyHoldTheListedBytes) {
  ServedApp old_app{"mainapp", main_files("v1")};
  install(old_app);
  Files next = main_files("v2");
  serve(ServedApp{"mainapp", next}, 5);
  // Left by an interrupted run: one matches the new list, one is from some older list.
  write_tree_file(data_dir_, "mainapp/a.bundle_", next["mainapp/a.bundle"]);
  write_tree_file(data_dir_, "mainapp/b.bundle_", "garbage from long ago");

  wrap(5);
  updater().UpdateGame("mainapp", 5);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:mainapp"}));
  for (const auto& [path, bytes] : next) EXPECT_EQ(read(path), bytes) << path;
  EXPECT_EQ(server_.request_count("/" + root(5) + "mainapp/a.bundle?ran=" + md5_of(next["mainapp/a.bundle"])), 0u);
  EXPECT_EQ(server_.request_count("/" + root(5) + "mainapp/b.bundle?ran=" + md5_of(next["mainapp/b.bundle"])), 1u);
  EXPECT_FALSE(exists("mainapp/a.bundle_"));
  EXPECT_FALSE(exists("mainapp/b.bundle_"));
}

// Catches hostile lists that make every update pass download again (the launch repeats the
// update until a pass finds nothing, so this is a launch that never ends), or that install
// bytes the list does not vouch for: a path listed twice (the last entry wins), digests in
// upper case, empty or malformed digests and a list cut inside its last digest. The first
// pass installs every well-formed entry with its listed bytes, the next finds nothing to do.
TEST_F(UpdateByFileListTest, HostileListsEndInstalledAndCurrent) {
  auto line = [](const std::string& path, const std::string& digest) { return path + "|" + digest + "\n"; };
  auto upper = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  struct Case {
    const char* name;
    std::string list;
    Files served;     // path -> bytes, at "?ran=" + md5
    Files installed;  // what the first pass must leave; paths not here must not appear
  };
  const std::string a = "mainapp/h/a.bundle", b = "mainapp/h/b.bundle";
  const std::string full = line(a, md5_of("A")) + line(b, md5_of("B"));
  const Case cases[] = {
      {"every line twice", line(a, md5_of("A")) + line(a, md5_of("A")) + line(b, md5_of("B")) + line(b, md5_of("B")),
       {{a, "A"}, {b, "B"}}, {{a, "A"}, {b, "B"}}},
      {"a path with two digests", line(a, md5_of("old")) + line(b, md5_of("B")) + line(a, md5_of("A")),
       {{a, "A"}, {b, "B"}}, {{a, "A"}, {b, "B"}}},
      {"upper-case digests", line(a, upper(md5_of("A"))) + line(b, upper(md5_of("B"))), {{a, "A"}, {b, "B"}},
       {{a, "A"}, {b, "B"}}},
      {"an empty digest", line(a, "") + line(b, md5_of("B")), {{a, "A"}, {b, "B"}}, {{b, "B"}}},
      {"a malformed digest", line(a, "not-a-digest") + line(b, md5_of("B")), {{a, "A"}, {b, "B"}}, {{b, "B"}}},
      {"cut inside the last digest", full.substr(0, full.size() - 10), {{a, "A"}, {b, "B"}}, {{a, "A"}}},
  };
  int version = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++version;
    std::filesystem::remove_all(data_dir_ + "/mainapp");
    std::filesystem::remove(data_dir_ + "/mainapp.txt");
    server_.add("/" + root(version) + "mainapp.zip.txt", "m|1");
    serve_list(version, "mainapp", c.list);
    for (const auto& [path, bytes] : c.served) serve_file(version, path, bytes, md5_of(bytes));
    wrap(version);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      reports_.clear();
      updater().UpdateGame("mainapp", version);
      ASSERT_TRUE(wait_done());
      EXPECT_EQ(reports_, (std::vector<std::string>{pass == 0 ? "complete:mainapp" : "noupdate"}));
      for (const auto& [path, bytes] : c.installed) EXPECT_EQ(read(path), bytes) << path;
      for (const auto& [path, bytes] : c.served) {
        if (!c.installed.count(path)) {
          EXPECT_FALSE(exists(path)) << path;
        }
        EXPECT_FALSE(exists(path + "_")) << path;
      }
      std::unordered_map<std::string, std::string> want;
      for (const auto& [path, bytes] : c.installed) want[path] = md5_of(bytes);
      EXPECT_EQ(file_list_map(parse_file_list(read("mainapp.txt"))), want);
    }
  }
}

// Catches a broken or wrong download being installed: every fault ends in OnFail, then
// OnComplete, with the installed files and list exactly as before.
TEST_F(UpdateByFileListTest, FaultyFileDownloadsChangeNothing) {
  struct Case {
    const char* name;
    Fault fault;
    bool wrong_bytes;
  } cases[] = {
      {"404", Fault::Status404, false},    {"500", Fault::Status500, false},          {"206", Fault::Status206, false},
      {"drop", Fault::DropMidBody, false}, {"length", Fault::WrongLength, false},     {"stall", Fault::Stall, false},
      {"error page", Fault::None, true},   {"no response", Fault::NoResponse, false},
  };
  ServedApp old_app{"mainapp", main_files("v1")};
  install(old_app);
  Files next = main_files("v2");
  // Pending copies that did arrive may stay; nothing installed may change.
  auto installed = [this] {
    auto files = snapshot();
    std::erase_if(files, [](const auto& kv) { return kv.first.back() == '_'; });
    return files;
  };
  int version = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++version;
    serve(ServedApp{"mainapp", next}, version);
    std::string bad = "/" + root(version) + "mainapp/b.bundle?ran=" + md5_of(next["mainapp/b.bundle"]);
    if (c.wrong_bytes) server_.add(bad, "<html>503 try later</html>");
    if (c.fault != Fault::None) server_.add_fault(bad, c.fault);
    auto before = installed();
    reports_.clear();
    sdk_->clear_calls();
    wrap(version);
    updater().UpdateGame("mainapp", version);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(reports_, (std::vector<std::string>{"fail:mainapp", "complete:mainapp"}));
    EXPECT_EQ(events(), (std::vector<std::string>{"update_start", "update_fail"}));
    EXPECT_EQ(installed(), before);
    EXPECT_FALSE(exists("mainapp/b.bundle_"));
  }
}

// Catches a failed, stalled or truncated list download doing anything but OnFail, OnComplete.
TEST_F(UpdateByFileListTest, FaultyListChangesNothing) {
  ServedApp old_app{"mainapp", main_files("v1")};
  install(old_app);
  Files next = main_files("v2");
  const std::string full = list_text(next);
  struct Case {
    const char* name;
    Fault fault;
    std::string body;
    std::vector<std::string> reports;
  } cases[] = {
      {"404", Fault::Status404, full, {"fail:mainapp", "complete:mainapp"}},
      {"500", Fault::Status500, full, {"fail:mainapp", "complete:mainapp"}},
      {"dropped", Fault::DropMidBody, full + std::string(64 * 1024, '#'), {"fail:mainapp", "complete:mainapp"}},
      {"wrong length", Fault::WrongLength, full, {"fail:mainapp", "complete:mainapp"}},
      {"stalled", Fault::Stall, full + std::string(64 * 1024, '#'), {"fail:mainapp", "complete:mainapp"}},
  };
  int version = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++version;
    for (const auto& [path, bytes] : next) serve_file(version, path, bytes, md5_of(bytes));
    server_.add("/" + root(version) + "mainapp.zip.txt", "m|1");
    const std::string list_path = "/" + root(version) + "mainapp.txt?ran=" + kTestStamp;
    server_.add(list_path, c.body);
    if (c.fault != Fault::None) server_.add_fault(list_path, c.fault);
    auto before = snapshot();
    reports_.clear();
    wrap(version);
    updater().UpdateGame("mainapp", version);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(reports_, c.reports);
    auto after = snapshot();
    std::erase_if(after, [](const auto& kv) { return kv.first.back() == '_'; });
    std::erase_if(before, [](const auto& kv) { return kv.first.back() == '_'; });
    EXPECT_EQ(after, before);
  }
  EXPECT_TRUE(log_->contains("AppUpdateAndDownload>> 更新失败:"));
}

// Catches malformed list lines crashing the update or being installed as paths outside the
// data folder.
TEST_F(UpdateByFileListTest, MalformedListLinesAreSkipped) {
  std::string list = "x\n|\nmainapp/ok.bundle|" + md5_of("ok") + "|extra field\n../../etc/evil|" + md5_of("evil") +
                     "\n/abs/evil|" + md5_of("evil") + "\nno digest here\n\r\nmainapp/crlf.bundle|" + md5_of("crlf") +
                     "\r\n";
  server_.add("/" + root(1) + "mainapp.zip.txt", "m|1");
  serve_list(1, "mainapp", list);
  serve_file(1, "mainapp/ok.bundle", "ok", md5_of("ok"));
  serve_file(1, "mainapp/crlf.bundle", "crlf", md5_of("crlf"));
  serve_file(1, "../../etc/evil", "evil", md5_of("evil"));
  wrap(1);
  updater().UpdateGame("mainapp", 1);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:mainapp"}));
  EXPECT_EQ(read("mainapp/ok.bundle"), "ok");
  EXPECT_EQ(read("mainapp/crlf.bundle"), "crlf");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data_dir_) / "../../etc/evil"));
  EXPECT_FALSE(std::filesystem::exists("/abs/evil"));
}

// Catches a list without one usable entry (empty, or an error page answered with 200) passing
// silently, or changing anything installed.
TEST_F(UpdateByFileListTest, ListWithoutEntriesIsAWarningAndChangesNothing) {
  ServedApp app{"mainapp", main_files("v1")};
  install(app);
  int version = 60;
  for (const char* body : {"", "<html><body>Service unavailable</body></html>\n"}) {
    SCOPED_TRACE(body);
    ++version;
    server_.add("/" + root(version) + "mainapp.zip.txt", "m|1");
    serve_list(version, "mainapp", body);
    auto before = snapshot();
    reports_.clear();
    log_->clear();
    wrap(version);
    updater().UpdateGame("mainapp", version);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(reports_, (std::vector<std::string>{"noupdate"}));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(log_->contains("file list mainapp: the list has no entries"));
  }
}

// Catches the 30-file threshold off by one, or the main app switching to packages.
TEST_F(UpdateByFileListTest, ManyChangesSwitchSubAppsToThePackages) {
  struct Case {
    std::string app;
    int changed;
    bool packages;
  } cases[] = {{"sub", 30, false}, {"sub", 31, true}, {"mainapp", 31, false}};
  int version = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.app + " " + std::to_string(c.changed));
    ++version;
    Files files;
    for (int i = 0; i < c.changed; ++i) files[c.app + "/f" + std::to_string(i) + ".bundle"] = "v2 " + std::to_string(i);
    serve(ServedApp{c.app, files, false, false}, version);
    reports_.clear();
    wrap(version);
    updater().UpdateGame(c.app, version);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(reports_, (std::vector<std::string>{"complete:" + c.app}));
    EXPECT_EQ(server_.request_count("/" + root(version) + c.app + ".zip") > 0, c.packages);
    EXPECT_EQ(read(c.app + "/f7.bundle"), "v2 7");
    std::filesystem::remove_all(data_dir_ + "/" + c.app);
    std::filesystem::remove(data_dir_ + "/" + c.app + ".txt");
  }
}

// Catches callbacks of a cancelled update still firing.
TEST_F(UpdateByFileListTest, CancelledUpdateReportsNothing) {
  Files next;
  for (int i = 0; i < 6; ++i) next["mainapp/slow" + std::to_string(i)] = std::string(3000, 's');
  serve(ServedApp{"mainapp", next}, 1);
  server_.set_trickle(64, std::chrono::milliseconds(10));
  for (int i = 0; i < 6; ++i) {
    server_.add_fault("/" + root(1) + "mainapp/slow" + std::to_string(i) + "?ran=" + md5_of(std::string(3000, 's')),
                      Fault::Trickle);
  }
  wrap(1);
  updater().UpdateGame("mainapp", 1);
  idle_for(0.2);
  ASSERT_FALSE(log_->find("DownloadSingleFiles>> start load:") < 0);
  updater().CancelDownload();
  idle_for(0.8);
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(progress_.empty());
  EXPECT_FALSE(exists("mainapp.txt"));
  EXPECT_FALSE(CustomDownloader::DownloadSingleFiles::IsInited());
}

// Catches a server flow that contacts a server while UpdateMode is off.
TEST_F(UpdateByFileListTest, UpdateModeOffCompletesAtOnce) {
  AppConst::UpdateMode = false;
  wrap(1);
  updater().UpdateGame("mainapp", 1);
  EXPECT_TRUE(reports_.empty());
  settle(2);
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:mainapp"}));
  updater().DownloadSonApp("sub", 1);
  settle(2);
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:mainapp", "fail:sub"}));
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace sprout::test
