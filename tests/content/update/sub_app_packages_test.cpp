// Downloading sub-apps as packages, deleting them, and the installed test.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "config/app_const.h"
#include "tests/content/downloader/pump.h"
#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

using Files = std::map<std::string, std::string>;

Files sub_files() {
  return {{"sub/main.lua", "print('sub')"},
          {"sub/art/a.bundle", "bundle bytes"},
          {"sub/b.bundle", std::string(200000, 'b')},
          {"subraw/voice.ogg", "ogg bytes"}};
}

class SubAppPackagesTest : public ContentUpdateTest {
 protected:
  std::string pkg(int version, const std::string& name) const { return "/" + root(version) + name; }
};

// Catches packages extracted in the wrong place, progress outside its shares, a list written
// before the packages, or packages left behind.
TEST_F(SubAppPackagesTest, AllThreePackagesInstallWithProgressSharesAndEvents) {
  serve(ServedApp{"sub", sub_files()}, 4);
  updater().DownloadSonApp("sub", 4);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
  for (const auto& [path, bytes] : sub_files()) EXPECT_EQ(read(path), bytes) << path;
  EXPECT_EQ(read("sub.txt"), list_text(sub_files()));
  EXPECT_TRUE(updater().IsAppIsInstalled("sub"));
  for (const char* p : {"sublua.zip", "sub.zip", "subraw.zip"}) EXPECT_FALSE(exists(p)) << p;
  ASSERT_FALSE(progress_.empty());
  for (size_t i = 1; i < progress_.size(); ++i) EXPECT_GE(progress_[i], progress_[i - 1] - 1e-6f);
  EXPECT_FLOAT_EQ(progress_.back(), 1.f);
  auto has = [&](float v) {
    return std::any_of(progress_.begin(), progress_.end(), [v](float p) { return std::abs(p - v) < 1e-5f; });
  };
  EXPECT_TRUE(has(0.1f));
  EXPECT_TRUE(has(0.5f));
  EXPECT_TRUE(has(0.9f));
  EXPECT_EQ(events(), (std::vector<std::string>{"download_start", "download_completed"}));
  EXPECT_EQ(event_params("download_start"), (std::vector<std::string>{"food_id=sub", "download_from=" + base_url()}));
  auto done = event_params("download_completed");
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0], "food_id=sub");
  EXPECT_EQ(done[1].rfind("download_time=", 0), 0u);
}

// Catches optional packages the server does not have failing the sub-app.
TEST_F(SubAppPackagesTest, BundlePackageAloneIsEnough) {
  Files files{{"sub/only.bundle", "only"}};
  serve(ServedApp{"sub", files, false, false}, 2);
  updater().DownloadSonApp("sub", 2);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
  EXPECT_EQ(read("sub/only.bundle"), "only");
}

// Catches a package whose bytes don't match its meta file (an error page, a cut or altered
// body, a zip that can't be extracted or would escape) ending in anything but one failure
// report, or leaving an installed list, the other packages' files or files outside the data
// folder.
TEST_F(SubAppPackagesTest, BrokenPackagesEndInFailureWithNothingInstalled) {
  struct Case {
    const char* name;
    const char* package;  // which one breaks
    Fault fault;
    int tamper;  // 0 none, 1 error page with 200, 2 corrupt zip with a matching meta, 3 escaping zip
  } cases[] = {
      {"bundle 404", "sub.zip", Fault::Status404, 0},       {"bundle 500", "sub.zip", Fault::Status500, 0},
      {"bundle dropped", "sub.zip", Fault::DropMidBody, 0}, {"bundle stalled", "sub.zip", Fault::Stall, 0},
      {"bundle 206", "sub.zip", Fault::Status206, 0},       {"bundle wrong length", "sub.zip", Fault::WrongLength, 0},
      {"bundle error page", "sub.zip", Fault::None, 1},     {"bundle corrupt zip", "sub.zip", Fault::None, 2},
      {"bundle escaping zip", "sub.zip", Fault::None, 3},   {"lua error page", "sublua.zip", Fault::None, 1},
      {"raw 500", "subraw.zip", Fault::Status500, 0},       {"raw escaping zip", "subraw.zip", Fault::None, 3},
  };
  int version = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++version;
    serve(ServedApp{"sub", sub_files()}, version);
    std::string path = pkg(version, c.package);
    if (c.tamper == 1) server_.add(path, "<html><body>Service unavailable</body></html>");
    if (c.tamper == 2) {
      std::string junk = "PK\x03\x04 this is not really a zip archive at all";
      server_.add(path, junk);
      server_.add(path + ".txt", meta_text(junk));
    }
    if (c.tamper == 3) {
      std::string evil = zip_text({{"sub/fine.txt", "fine"}, {"../escaped.txt", "out"}});
      server_.add(path, evil);
      server_.add(path + ".txt", meta_text(evil));
    }
    if (c.fault != Fault::None) server_.add_fault(path, c.fault);
    reports_.clear();
    sdk_->clear_calls();
    updater().DownloadSonApp("sub", version);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(reports_, (std::vector<std::string>{"fail:sub"}));
    // The packages extracted before the broken one are taken back out.
    for (const auto& [path, bytes] : sub_files()) EXPECT_FALSE(exists(path)) << path;
    EXPECT_FALSE(exists("sub.txt"));
    EXPECT_FALSE(updater().IsAppIsInstalled("sub"));
    EXPECT_FALSE(std::filesystem::exists(root_.path() / "escaped.txt"));
    EXPECT_FALSE(exists(std::string(c.package)));
    auto ev = events();
    EXPECT_EQ(ev.front(), "download_start");
    EXPECT_EQ(ev.back(), "download_fail");
    updater().DeleteApp("sub");
  }
}

// Catches a sub-app list that is not the list of what was extracted (an error page answered
// with 200, other digests, binary noise, lines that climb out or name another app's files, no
// entries) being installed, and a refused list not being fetched again by the next request.
TEST_F(SubAppPackagesTest, ListsThatDoNotDescribeThePackagesAreRefused) {
  std::string good = list_text(sub_files());
  struct Case {
    const char* name;
    std::string list;
  } cases[] = {
      {"error page", "<html><body>502 Bad Gateway</body></html>\n"},
      {"other digests", list_text({{"sub/main.lua", "other"}, {"sub/art/a.bundle", "bytes"}})},
      {"binary noise", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR|\x01\x02", 20)},
      {"climbing path", good + "../../escaped.txt|" + md5_of("x") + "\n"},
      {"another app's file", good + "mainappraw/levels.csv|" + md5_of("x") + "\n"},
      {"empty", ""},
      {"a listed file not in the packages", good + "sub/missing.bundle|" + md5_of("m") + "\n"},
  };
  int version = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++version;
    serve(ServedApp{"sub", sub_files()}, version);
    server_.add(pkg(version, "sub.txt?ran=") + kTestStamp, c.list);
    reports_.clear();
    updater().DownloadSonApp("sub", version);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(reports_, (std::vector<std::string>{"fail:sub"}));
    EXPECT_FALSE(exists("sub.txt"));
    EXPECT_FALSE(updater().IsAppIsInstalled("sub"));
    EXPECT_TRUE(log_->contains("SubAppList>> the file list of sub is refused"));
    // The server is fixed: the next request installs the sub-app.
    server_.add(pkg(version, "sub.txt?ran=") + kTestStamp, good);
    reports_.clear();
    updater().DownloadSonApp("sub", version);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
    EXPECT_EQ(read("sub.txt"), good);
    std::filesystem::remove(data_dir_ + "/sub.txt");
    updater().DeleteApp("sub");
  }
}

// Catches a sub-app package writing outside the sub-app's own folders (a "paint" package
// replaced the hub's "mainappraw/levels.csv"), in the foreground and the background.
TEST_F(SubAppPackagesTest, PackagesWriteOnlyInTheirAppsFolders) {
  write_tree_file(data_dir_, "mainappraw/levels.csv", "hub levels");
  struct Case {
    const char* name;
    std::string entry;
  } cases[] = {
      {"hub raw file", "mainappraw/levels.csv"},
      {"hub file list", "mainapp.txt"},
      {"another app", "other/x.bundle"},
      {"name sharing the prefix", "subextra/x.bundle"},
  };
  int version = 70;
  for (const auto& c : cases) {
    for (bool background : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (background ? " in the background" : ""));
      ++version;
      serve(ServedApp{"sub", {{"sub/b.bundle", "b"}}, false, false}, version);
      std::string evil = zip_text({{"sub/b.bundle", "b"}, {c.entry, "overwritten"}});
      server_.add(pkg(version, "sub.zip"), evil);
      server_.add(pkg(version, "sub.zip.txt"), meta_text(evil));
      reports_.clear();
      bool done = false;
      if (background) {
        this->background().OnBGDFail = [&](const std::string&) { done = true; };
        updater().BGDDownloadSonApp({"sub"}, {std::to_string(version)}, ABFile, "", "");
        pump_until(
            engine(), [&] { return done; }, 10);
        settle();
      } else {
        updater().DownloadSonApp("sub", version);
        ASSERT_TRUE(wait_done());
        EXPECT_EQ(reports_, (std::vector<std::string>{"fail:sub"}));
        done = true;
      }
      EXPECT_TRUE(done);
      EXPECT_EQ(read("mainappraw/levels.csv"), "hub levels");
      EXPECT_FALSE(exists(c.entry) && c.entry != "mainappraw/levels.csv");
      EXPECT_FALSE(exists("sub.txt"));
      EXPECT_FALSE(exists("sub/b.bundle"));
      EXPECT_TRUE(log_->contains("lies outside the folders of sub"));
    }
  }
}

// Catches a malformed meta file (not exactly two fields, a bad size) crashing the download or
// failing it: it counts as absent, and the package is fetched without a promise to check.
TEST_F(SubAppPackagesTest, MalformedMetaFilesCountAsAbsent) {
  int version = 30;
  for (const char* meta : {"abc", "a|1|2", "d41d8cd98f00b204e9800998ecf8427e|-5", "|", "x|99999999999"}) {
    SCOPED_TRACE(meta);
    ++version;
    serve(ServedApp{"sub", {{"sub/m.bundle", "m"}}, false, false}, version);
    server_.add(pkg(version, "sub.zip.txt"), meta);  // also the probe's target: it answers 200
    reports_.clear();
    updater().DownloadSonApp("sub", version);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
    EXPECT_EQ(read("sub/m.bundle"), "m");
    updater().DeleteApp("sub");
  }
}

// Catches a failed list request after the packages installing the sub-app anyway.
TEST_F(SubAppPackagesTest, ListFailureAfterThePackagesFails) {
  serve(ServedApp{"sub", sub_files()}, 3);
  server_.add_fault("/" + root(3) + "sub.txt?ran=" + kTestStamp, Fault::Status404);
  updater().DownloadSonApp("sub", 3);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"fail:sub"}));
  EXPECT_FALSE(exists("sub.txt"));
  EXPECT_EQ(events().back(), "download_fail");
}

// Catches a local package that already holds the promised bytes being fetched again.
TEST_F(SubAppPackagesTest, LocalPackageWithTheMetaDigestIsNotFetched) {
  Files files{{"sub/x.bundle", "x"}};
  serve(ServedApp{"sub", files, false, false}, 2);
  std::string bundle = zip_text({{"sub/x.bundle", "x"}});
  server_.add(pkg(2, "sub.zip"), bundle);
  server_.add(pkg(2, "sub.zip.txt"), meta_text(bundle));
  write_tree_file(data_dir_, "sub.zip", bundle);
  updater().DownloadSonApp("sub", 2);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
  EXPECT_EQ(server_.request_count(pkg(2, "sub.zip")), 0u);
  EXPECT_TRUE(log_->contains("Download...和本地相同:" + data_dir_ + "/sub.zip"));
  EXPECT_EQ(read("sub/x.bundle"), "x");
}

// Catches a deletion that removes the list, misses the upper-case name or a mixed-case app, or
// reaches outside.
TEST_F(SubAppPackagesTest, DeleteAppKeepsTheListAndRefusesBadNames) {
  install(ServedApp{"sub", sub_files()});
  write_tree_file(data_dir_, "sub.zip", "stale");
  ASSERT_TRUE(updater().IsAppIsInstalled("sub"));
  updater().DeleteApp("SUB");
  EXPECT_FALSE(updater().IsAppIsInstalled("sub"));
  EXPECT_TRUE(exists("sub.txt"));
  EXPECT_FALSE(exists("sub"));
  EXPECT_FALSE(exists("subraw"));
  EXPECT_FALSE(exists("sub.zip"));
  // A sub-app whose own name has capitals is deleted by that name.
  install(ServedApp{"Paint", {{"Paint/p.bundle", "p"}, {"Paintraw/r.bin", "r"}}});
  ASSERT_TRUE(updater().IsAppIsInstalled("Paint"));
  updater().DeleteApp("Paint");
  EXPECT_FALSE(updater().IsAppIsInstalled("Paint"));
  EXPECT_FALSE(exists("Paint"));
  EXPECT_FALSE(exists("Paintraw"));
  EXPECT_TRUE(exists("Paint.txt"));
  write_tree_file(data_dir_, "keep/me.txt", "keep");
  for (const char* bad : {"", "..", "../data", "keep/..", "/"}) updater().DeleteApp(bad);
  EXPECT_TRUE(exists("keep/me.txt"));
  EXPECT_TRUE(std::filesystem::exists(data_dir_));
}

}  // namespace
}  // namespace sprout::test
