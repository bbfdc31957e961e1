// The update and package flows against nginx, a real static server, serving a server tree on
// disk as production does: byte counts, ranges and percent-decoding as a CDN would do them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "config/app_const.h"
#include "content/downloader/multi_webrequest.h"
#include "content/update/content_settings.h"
#include "tests/content/downloader/pump.h"
#include "tests/content/update/update_fixture.h"
#include "tests/support/nginx_server.h"

namespace sprout::test {
namespace {

using Files = std::map<std::string, std::string>;

std::string noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return s;
}

class NginxFlowTest : public ContentUpdateTest {
 protected:
  void SetUp() override {
    if (!NginxServer::available()) GTEST_SKIP() << "nginx is not installed";
    tree_ = std::make_unique<TempDir>();
    nginx_ = std::make_unique<NginxServer>(tree_->str());
    set_server_urls({nginx_->url("/")});
  }
  void publish(const ServedApp& app, int version) {
    publish_app(
        [this](const std::string& path, const std::string& bytes) { write_tree_file(tree_->str(), path, bytes); },
        root(version), app, /*queries=*/false);
  }
  std::unique_ptr<TempDir> tree_;
  std::unique_ptr<NginxServer> nginx_;
};

// Catches a flow that only works against the test server's idea of HTTP.
TEST_F(NginxFlowTest, UpdateThenNoUpdate) {
  Files v1{{"mainapp/a.bundle", "a1"}, {"mainapp/b.bundle", noise(300000, 1)}};
  Files v2{{"mainapp/a.bundle", "a2"}, {"mainapp/b.bundle", noise(300000, 1)}, {"mainapp/c/d.bundle", noise(5000, 2)}};
  install(ServedApp{"mainapp", v1});
  publish(ServedApp{"mainapp", v2}, 3);
  AppConst::SetConfig(R"({"wrapVersion": 3})");
  updater().UpdateGame("mainapp", 3);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:mainapp"}));
  for (const auto& [path, bytes] : v2) EXPECT_EQ(read(path), bytes) << path;
  reports_.clear();
  updater().UpdateGame("mainapp", 3);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"noupdate"}));
}

// Catches packages that nginx serves differently from the test server (lengths, types).
TEST_F(NginxFlowTest, SubAppPackages) {
  Files files{{"sub/main.lua", "print(1)"}, {"sub/big.bundle", noise(2 << 20, 3)}, {"subraw/r.bin", noise(1000, 4)}};
  publish(ServedApp{"sub", files}, 2);
  updater().DownloadSonApp("sub", 2);
  ASSERT_TRUE(wait_done(20));
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
  for (const auto& [path, bytes] : files) EXPECT_EQ(read(path), bytes) << path;
}

// Catches the storage-bucket style path ("%2F" for "/") not reaching the files on a real server.
TEST_F(NginxFlowTest, EncodedSlashServer) {
  Files files{{"sub/x.bundle", "x"}};
  publish(ServedApp{"sub", files, false, false}, 2);
  sdk_->set_answer("getMainAppDynamicUrls",
                   R"({"urls": [{"url": ")" + nginx_->url("/") + R"(", "slash": "%2F", "suffix": "alt=media"}]})");
  updater().DownloadSonApp("sub", 2);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
  EXPECT_EQ(read("sub/x.bundle"), "x");
}

// Catches ranged blocks assembled wrongly against a server that really honours ranges.
TEST_F(NginxFlowTest, RangedBlocks) {
  std::string body = noise(1 << 20, 9);
  write_tree_file(tree_->str(), "blob.bin", body);
  auto m = std::make_shared<CustomDownloader::MultiWebrequest>(nginx_->url("/blob.bin"), data_dir_ + "/blob.bin",
                                                               body.size(), 5);
  ASSERT_TRUE(pump_until(engine(), [&] { return !m->keep_waiting(); }));
  EXPECT_FALSE(m->IsError());
  m->Dispose();
  EXPECT_EQ(read("blob.bin"), body);
}

}  // namespace
}  // namespace sprout::test
