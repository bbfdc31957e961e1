// Package downloads that break off: continuing from the bytes that arrived (in the same pass
// and in the next one), starting afresh when the server's copy changed, and moving on to the
// next server of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "content/update/content_settings.h"
#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

using Cut = HttpTestServer::Cut;

class ResumeFailoverTest : public ContentUpdateTest {
 protected:
  static constexpr int kVersion = 3;

  ResumeFailoverTest() {
    content_settings().failover_backoff_seconds = 0.05;
    files_ = {{"sub/big.bundle", random_bytes(600000, 1)}};
  }
  std::string pkg_path() const { return "/" + root(kVersion) + "sub.zip"; }
  void serve_sub(HttpTestServer& server, const std::map<std::string, std::string>& files) {
    publish_app(
        [this, &server](const std::string& path, const std::string& bytes) {
          server.add("/" + path, bytes);
          if ("/" + path == pkg_path()) zip_ = bytes;
        },
        root(kVersion), ServedApp{"sub", files, false, false}, /*queries=*/true);
  }
  // The part files of the bundle package left in the data folder.
  std::vector<std::string> parts() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(data_dir_)) {
      std::string name = e.path().filename().string();
      if (name.rfind("sub.zip.", 0) == 0) out.push_back(name);
    }
    return out;
  }
  // The ranges the server was asked for on the package, "" for a request without one.
  std::vector<std::string> ranges(const HttpTestServer& server) const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) {
      if (r.path != pkg_path()) continue;
      const std::string* range = r.header("range");
      out.push_back(range ? *range : "");
    }
    return out;
  }
  // The updater's server list, whatever it was given before.
  void use_servers(const std::vector<const HttpTestServer*>& servers) {
    std::vector<ConfigUrls> entries;
    for (const auto* server : servers) entries.push_back(ConfigUrls{server->url("/"), "/", ""});
    updater().session().SetConfigUrl(entries);
  }
  // Catches progress that falls back when a try starts a file afresh, or a 1 reported twice or
  // before the end.
  void expect_honest_progress() const {
    ASSERT_FALSE(progress_.empty());
    for (size_t i = 1; i < progress_.size(); ++i) EXPECT_GT(progress_[i], progress_[i - 1]) << i;
    EXPECT_EQ(std::count(progress_.begin(), progress_.end(), 1.f), 1);
    EXPECT_EQ(progress_.back(), 1.f);
  }
  void run_sub() {
    reports_.clear();
    progress_.clear();
    updater().DownloadSonApp("sub", kVersion);
    ASSERT_TRUE(wait_done(20));
  }

  std::map<std::string, std::string> files_;
  std::string zip_;  // the bundle package last served
  uint64_t zip_size() const { return zip_.size(); }
};

// Catches a broken transfer throwing away what arrived (the next pass fetching the whole package
// again), a part continued although the server's copy changed or answered the whole file, and a
// part of an older package version being continued or left behind.
TEST_F(ResumeFailoverTest, NextPassContinuesThePartOnlyWhileTheServersCopyIsTheSame) {
  struct Case {
    const char* name;
    Fault first_pass;  // fails every try of the first pass after half the body
    int change;        // before the second pass: 0 nothing, 1 new ETag, 2 range answered 200, 3 new package
    bool continues;    // the second pass asks only for the rest
  } cases[] = {
      {"dropped, same copy", Fault::DropMidBody, 0, true},
      {"reset, same copy", Fault::ResetMidBody, 0, true},
      {"stalled, same copy", Fault::Stall, 0, true},
      {"dropped, copy has a new ETag", Fault::DropMidBody, 1, false},
      {"dropped, range answered with 200", Fault::DropMidBody, 2, false},
      {"dropped, new package version", Fault::DropMidBody, 3, false},
  };
  content_settings().failover_rounds = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestServer server;
    use_servers({&server});
    serve_sub(server, files_);
    server.set_etag(pkg_path(), "\"one\"");
    server.add_fault(pkg_path(), c.first_pass);
    run_sub();
    EXPECT_EQ(reports_, (std::vector<std::string>{"fail:sub"}));
    ASSERT_EQ(parts().size(), 2u) << "the part and its tag stay";
    const uint64_t first_sent = server.body_bytes_sent(pkg_path());

    server.clear_faults(pkg_path());
    auto files = files_;
    if (c.change == 1) server.set_etag(pkg_path(), "\"two\"");
    if (c.change == 2) server.add_fault(pkg_path(), Fault::IgnoreRange);
    if (c.change == 3) {
      files["sub/big.bundle"] = random_bytes(600000, 2);
      serve_sub(server, files);
    }
    run_sub();
    EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
    EXPECT_TRUE(read("sub/big.bundle") == files["sub/big.bundle"]) << "package content";
    EXPECT_TRUE(parts().empty());
    expect_honest_progress();
    auto asked = ranges(server);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "");
    const uint64_t second_sent = server.body_bytes_sent(pkg_path()) - first_sent;
    const uint64_t zip_size = zip_.size();
    if (c.continues) {
      // What the first pass sent, less what a reset connection may have lost on the way.
      ASSERT_EQ(asked[1].rfind("bytes=", 0), 0u);
      const uint64_t kept = std::stoull(asked[1].substr(6));
      EXPECT_GT(kept, 0u);
      EXPECT_LE(kept, first_sent);
      EXPECT_EQ(second_sent, zip_size - kept);
    } else {
      EXPECT_EQ(second_sent, zip_size);
    }
    std::filesystem::remove_all(data_dir_);
    std::filesystem::create_directories(data_dir_);
  }
}

// Catches a part that already holds every byte (a run killed before its check leaves one) being
// asked for again past its end, which servers refuse, so the package never arrives; and a whole
// part with the wrong bytes being kept.
TEST_F(ResumeFailoverTest, WholePartIsCheckedInsteadOfFetched) {
  for (bool tampered : {false, true}) {
    SCOPED_TRACE(tampered ? "part with wrong bytes" : "part with the package");
    HttpTestServer server;
    use_servers({&server});
    serve_sub(server, files_);
    server.set_etag(pkg_path(), "\"one\"");
    const std::string part = "sub.zip." + md5_of(zip_) + ".part";
    write_tree_file(data_dir_, part, tampered ? std::string(zip_.size(), 'x') : zip_);
    write_tree_file(data_dir_, part + ".tag", "\"one\"");
    run_sub();
    EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
    EXPECT_TRUE(read("sub/big.bundle") == files_["sub/big.bundle"]) << "package content";
    EXPECT_EQ(ranges(server), tampered ? (std::vector<std::string>{""}) : (std::vector<std::string>{}));
    std::filesystem::remove_all(data_dir_);
    std::filesystem::create_directories(data_dir_);
  }
}

// Catches a cut inside one pass failing the pass instead of trying again, or a retry fetching
// the package from its first byte: two cuts cost about one package, not three.
TEST_F(ResumeFailoverTest, CutsWithinOnePassAreContinued) {
  for (Cut how : {Cut::Close, Cut::Reset, Cut::Stall}) {
    SCOPED_TRACE(static_cast<int>(how));
    HttpTestServer server;
    use_servers({&server});
    serve_sub(server, files_);
    server.set_etag(pkg_path(), "\"one\"");
    server.cut_next(pkg_path(), 200000, how);
    server.cut_next(pkg_path(), 400000, how);
    run_sub();
    EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
    EXPECT_TRUE(read("sub/big.bundle") == files_["sub/big.bundle"]) << "package content";
    // A reset connection may lose what was on its way; the others deliver every byte sent.
    auto asked = ranges(server);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], "");
    ASSERT_EQ(asked[1].rfind("bytes=", 0), 0u);
    ASSERT_EQ(asked[2].rfind("bytes=", 0), 0u);
    const uint64_t first = std::stoull(asked[1].substr(6));
    const uint64_t second = std::stoull(asked[2].substr(6));
    EXPECT_GT(first, 0u);
    EXPECT_LE(first, 200000u);
    EXPECT_GT(second, first);
    EXPECT_LE(second, 400000u);
    if (how != Cut::Reset) {
      EXPECT_EQ(first, 200000u);
      EXPECT_EQ(second, 400000u);
    }
    EXPECT_EQ(server.body_bytes_sent(pkg_path()), zip_size() + (200000 - first) + (400000 - second));
    std::filesystem::remove_all(data_dir_);
    std::filesystem::create_directories(data_dir_);
  }
}

// Catches a server failing the package ending the download although another server of the list
// has it, the bytes of the first server being thrown away when the second holds the same copy,
// and a log that doesn't say who served the package.
TEST_F(ResumeFailoverTest, FailingServerHandsOverToTheNext) {
  struct Case {
    const char* name;
    bool cut;            // the first server breaks off half way (else it answers 500)
    const char* etag_b;  // the second server's ETag for the package
    bool continues;
  } cases[] = {
      {"500 on the first", false, "\"one\"", false},
      {"cut on the first, same copy on the second", true, "\"one\"", true},
      {"cut on the first, other copy on the second", true, "\"other\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestServer a;
    HttpTestServer b;
    use_servers({&a, &b});
    serve_sub(a, files_);
    serve_sub(b, files_);
    a.set_etag(pkg_path(), "\"one\"");
    b.set_etag(pkg_path(), c.etag_b);
    if (c.cut) {
      a.add_fault(pkg_path(), Fault::DropMidBody);
    } else {
      a.add_fault(pkg_path(), Fault::Status500);
    }
    log_->clear();
    run_sub();
    EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
    EXPECT_TRUE(read("sub/big.bundle") == files_["sub/big.bundle"]) << "package content";
    EXPECT_EQ(log_->count("Download... served by " + b.url("/") + ": sub.zip"), 1u);
    expect_honest_progress();
    // The second server continues the first one's bytes only when it holds the same copy.
    const uint64_t zip_size = zip_.size();
    ASSERT_EQ(b.request_count(pkg_path()), 1u);
    if (c.continues) {
      EXPECT_EQ(a.body_bytes_sent(pkg_path()) + b.body_bytes_sent(pkg_path()), zip_size);
    } else {
      EXPECT_EQ(b.body_bytes_sent(pkg_path()), zip_size);
    }
    std::filesystem::remove_all(data_dir_);
    std::filesystem::create_directories(data_dir_);
  }
}

// Catches an update pass failing when the chosen server fails the file list although the next
// server has it, and the listed files then being asked of the server that failed.
TEST_F(ResumeFailoverTest, ListFailsOverAndItsFilesComeFromTheSameServer) {
  HttpTestServer a;
  HttpTestServer b;
  use_servers({&a, &b});
  const std::map<std::string, std::string> files{{"sub/x.bundle", "new x"}};
  install(ServedApp{"sub", {{"sub/x.bundle", "old x"}}, false, false});
  serve_sub(a, files);
  serve_sub(b, files);
  const std::string list_path = "/" + root(kVersion) + "sub.txt?ran=" + kTestStamp;
  a.add_fault(list_path, Fault::Status500);
  updater().UpdateGame("sub", kVersion);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
  EXPECT_EQ(read("sub/x.bundle"), "new x");
  EXPECT_EQ(b.request_count(list_path), 1u);
  const std::string file_path = "/" + root(kVersion) + "sub/x.bundle?ran=" + md5_of("new x");
  EXPECT_EQ(a.request_count(file_path), 0u);
  EXPECT_EQ(b.request_count(file_path), 1u);
}

// Catches failover trying forever: with every server failing, the pass ends in one failure
// after a bounded number of tries, and a budget too small for a pause allows no second try.
TEST_F(ResumeFailoverTest, TriesStopAtTheRoundsAndTheBudget) {
  struct Case {
    const char* name;
    double budget;
    size_t tries;
  } cases[] = {{"rounds", 60, 6}, {"budget", 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    content_settings().failover_budget_seconds = c.budget;
    HttpTestServer a;
    HttpTestServer b;
    use_servers({&a, &b});
    serve_sub(a, files_);
    serve_sub(b, files_);
    a.add_fault(pkg_path(), Fault::Status500);
    b.add_fault(pkg_path(), Fault::Status500);
    run_sub();
    EXPECT_EQ(reports_, (std::vector<std::string>{"fail:sub"}));
    EXPECT_EQ(a.request_count(pkg_path()) + b.request_count(pkg_path()), c.tries);
    EXPECT_FALSE(exists("sub/big.bundle"));
  }
}

}  // namespace
}  // namespace sprout::test
