// `sprout serve`'s static server: byte-exact answers, ranges, the request log, and never a
// byte from outside its folder; and the content flows against it.
#include "tools/serve/static_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "config/app_const.h"
#include "content/update/content_settings.h"
#include "tests/content/update/update_fixture.h"
#include "tests/support/engine_fixture.h"
#include "tests/tools/serve/raw_http.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;

// Runs a real server on a loopback port and checks what comes back over the socket. The first
// fixture builds a served folder with a secret file beside it, and its tests send raw requests,
// then check answers, path resolution and the log lines gathered under a mutex. The second fixture
// publishes app versions into a served folder and lets the content updater download from it.
class StaticServerTest : public ::testing::Test {
 protected:
  StaticServerTest() {
    // The served root is one level below outer_, so a single ".." that got through would reach
    // secret.txt.
    tree_ = outer_ / "tree";
    fs::create_directories(tree_ + "/android/test/1");
    std::ofstream(tree_ + "/android/test/1/app.txt") << "0123456789";
    std::ofstream(outer_ / "secret.txt") << "top secret";
    // The link's own path has no "..", so only a check of where it leads can refuse it.
    fs::create_symlink(outer_ / "secret.txt", tree_ + "/android/link.txt");
    server_ = std::make_unique<tools::StaticServer>(tree_);
    server_->set_log([this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
    std::string error;
    // Port 0 lets the system pick a free port, read back through port(). EXPECT is used because
    // gtest's ASSERT macros cannot return from a constructor.
    EXPECT_TRUE(server_->bind("127.0.0.1", 0, &error)) << error;
    server_->start();
  }
  // Returns a copy made under the lock, so a test can walk it while the server's callback may
  // still append.
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  TempDir outer_;
  std::string tree_;
  std::unique_ptr<tools::StaticServer> server_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Catches wrong lengths, ranges or status codes for files inside the tree.
TEST_F(StaticServerTest, ServesFilesWithLengthsAndRanges) {
  int port = server_->port();
  // The query must not take part in finding the file.
  auto whole = raw_request(port, "GET", "/android/test/1/app.txt?ran=2024");
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, "0123456789");
  EXPECT_EQ(whole.headers["content-length"], "10");

  // Both ends are inclusive: 2-5 is 5 - 2 + 1 = 4 bytes, out of a total of 10.
  auto range = raw_request(port, "GET", "/android/test/1/app.txt", "Range: bytes=2-5\r\n");
  EXPECT_EQ(range.status, 206);
  EXPECT_EQ(range.body, "2345");
  EXPECT_EQ(range.headers["content-length"], "4");
  EXPECT_EQ(range.headers["content-range"], "bytes 2-5/10");

  // A suffix range counts from the end: the last 3 of 10 bytes are offsets 7 to 9.
  auto tail = raw_request(port, "GET", "/android/test/1/app.txt", "Range: bytes=-3\r\n");
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.body, "789");

  auto head = raw_request(port, "HEAD", "/android/test/1/app.txt");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.headers["content-length"], "10");
  EXPECT_TRUE(head.body.empty());

  // A storage-bucket style path: "/" written as "%2F".
  auto encoded = raw_request(port, "GET", "/android%2Ftest%2F1%2Fapp.txt");
  EXPECT_EQ(encoded.status, 200);
  EXPECT_EQ(encoded.body, "0123456789");

  EXPECT_EQ(raw_request(port, "GET", "/android/test/1/missing.txt").status, 404);
  EXPECT_EQ(raw_request(port, "GET", "/android/test/1/").status, 404);
  EXPECT_EQ(raw_request(port, "POST", "/android/test/1/app.txt").status, 405);
}

// Catches any request target that reads a byte outside the served folder.
TEST_F(StaticServerTest, NeverServesOutsideItsFolder) {
  int port = server_->port();
  // Covers plain, percent-encoded and backslash climbs, a symlink, absolute paths and folders.
  // With "%00", code that cuts the name at the NUL would find app.txt and answer 200.
  for (const char* target :
       {"/../secret.txt", "/android/../../secret.txt", "/%2e%2e/secret.txt", "/android/%2e%2e/%2e%2e/secret.txt",
        "/..%2fsecret.txt", "/android/link.txt", "//etc/passwd", "/%2fetc%2fpasswd", "/..\\secret.txt",
        "/%5c..%5csecret.txt", "/android/test/1/app.txt%00.png", "/.", "/", "/./../secret.txt"}) {
    SCOPED_TRACE(target);
    auto r = raw_request(port, "GET", target);
    EXPECT_NE(r.status, 200);
    EXPECT_EQ(r.body.find("top secret"), std::string::npos);
  }
  // An empty result means refused; the last check proves that resolve() does not simply refuse
  // everything.
  EXPECT_EQ(server_->resolve("/../secret.txt"), "");
  EXPECT_EQ(server_->resolve("/android/link.txt"), "");
  EXPECT_NE(server_->resolve("/android/test/1/app.txt"), "");
}

// Catches requests that leave no log line, or lines without status and size.
TEST_F(StaticServerTest, LogsOneLinePerRequest) {
  raw_request(server_->port(), "GET", "/android/test/1/app.txt");
  raw_request(server_->port(), "GET", "/nope");
  auto l = lines();
  // Stops here on a wrong count, since l[0] and l[1] are indexed next.
  ASSERT_EQ(l.size(), 2u);
  // The space after 10 keeps a size such as 100 from matching.
  EXPECT_NE(l[0].find("GET /android/test/1/app.txt 200 10 "), std::string::npos) << l[0];
  EXPECT_NE(l[1].find("GET /nope 404 "), std::string::npos) << l[1];
}

// The content flows against this server: catches a dev server that the updater can't use.
class ServeFlowTest : public ContentUpdateTest {
 protected:
  ServeFlowTest() {
    tree_ = std::make_unique<TempDir>();
    server_ = std::make_unique<tools::StaticServer>(tree_->str());
    server_->set_log({});
    server_->bind("127.0.0.1", 0);
    server_->start();
    // The URL is taken after bind, as the port is not chosen before then.
    set_server_urls({server_->url()});
  }
  // Writes each path and its bytes as a file below tree_. The server is already running, so it
  // must find files added after its start.
  void publish(const ServedApp& app, int version) {
    publish_app(
        [this](const std::string& path, const std::string& bytes) { write_tree_file(tree_->str(), path, bytes); },
        root(version), app, /*queries=*/false);
  }
  std::unique_ptr<TempDir> tree_;
  std::unique_ptr<tools::StaticServer> server_;
};

TEST_F(ServeFlowTest, UpdateAndPackages) {
  std::map<std::string, std::string> v2{{"mainapp/a.bundle", "a2"}, {"mainapp/b.bundle", std::string(100000, 'b')}};
  install(ServedApp{"mainapp", {{"mainapp/a.bundle", "a1"}}});
  publish(ServedApp{"mainapp", v2}, 4);
  AppConst::SetConfig(R"({"wrapVersion": 4})");
  updater().UpdateGame("mainapp", 4);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:mainapp"}));
  EXPECT_EQ(read("mainapp/b.bundle"), v2["mainapp/b.bundle"]);

  std::map<std::string, std::string> sub{{"sub/main.lua", "print(2)"}, {"sub/x.bundle", std::string(400000, 'x')}};
  publish(ServedApp{"sub", sub}, 4);
  // The next check compares the whole list, so the first flow's report has to go.
  reports_.clear();
  updater().DownloadSonApp("sub", 4);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
  EXPECT_EQ(read("sub/x.bundle"), sub["sub/x.bundle"]);
}

}  // namespace
}  // namespace sprout::test
