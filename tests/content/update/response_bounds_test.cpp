// Every response the content flows read has a size bound: a server that answers with an
// endless body fails the request instead of filling memory or the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "config/app_const.h"
#include "content/update/content_settings.h"
#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

using Files = std::map<std::string, std::string>;

class ResponseBoundsTest : public ContentUpdateTest {
 protected:
  ResponseBoundsTest() {
    auto& s = content_settings();
    s.list_max_bytes = 64 * 1024;
    s.meta_max_bytes = 256;
    s.listed_file_max_bytes = 64 * 1024;
    s.probe_attempts = 1;
    s.probe_retry_seconds = 0;
  }
  uint64_t size_of(const std::string& relative) const {
    std::error_code ec;
    auto size = std::filesystem::file_size(data_dir_ + "/" + relative, ec);
    return ec ? 0 : size;
  }
};

// Catches an endless list, probe answer, package meta file, package or listed file being read
// on without end (the hub ran out of memory on a 2 GB list and a 3 GB meta file, and wrote
// 1 GiB for a package whose meta file says 713 bytes), or such an answer counting as success.
TEST_F(ResponseBoundsTest, EndlessAnswersFailTheFlowThatReadsThem) {
  struct Case {
    const char* name;
    std::string app;
    std::string endless;  // the request target answered without end, below the version folder
    std::vector<std::string> reports;
  } cases[] = {
      {"main-app list", "mainapp", "mainapp.txt?ran=" + std::string(kTestStamp), {"fail:mainapp", "complete:mainapp"}},
      {"listed file", "mainapp", "mainapp/a.bundle?ran=" + md5_of("A"), {"fail:mainapp", "complete:mainapp"}},
      {"probe answer", "mainapp", "mainapp.zip.txt", {"fail:mainapp"}},
      {"sub-app package", "sub", "sub.zip", {"fail:sub"}},
      // Too large to be a meta file, it counts as absent, like one that is not there.
      {"sub-app lua package meta file", "sub", "sublua.zip.txt", {"complete:sub"}},
      {"sub-app list", "sub", "sub.txt?ran=" + std::string(kTestStamp), {"fail:sub"}},
  };
  int version = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++version;
    const bool main = c.app == "mainapp";
    AppConst::SetConfig("{\"wrapVersion\": " + std::to_string(version) + "}");
    if (main) {
      serve(ServedApp{"mainapp", {{"mainapp/a.bundle", "A"}}, false, false}, version);
    } else {
      serve(ServedApp{"sub", {{"sub/main.lua", "print(1)"}, {"sub/b.bundle", std::string(5000, 'b')}}, true, false},
            version);
    }
    server_.add_fault("/" + root(version) + c.endless, Fault::Endless);
    reports_.clear();
    std::filesystem::remove(data_dir_ + "/sub.txt");
    updater().DeleteApp("sub");
    if (main) {
      updater().UpdateGame("mainapp", version);
    } else {
      updater().DownloadSonApp("sub", version);
    }
    ASSERT_TRUE(wait_done(20));
    EXPECT_EQ(reports_, c.reports);
    EXPECT_EQ(exists("sub.txt"), c.reports.front() == "complete:sub");
    EXPECT_FALSE(exists("mainapp/a.bundle_"));
    // A package never grows past the size its meta file states.
    EXPECT_LE(size_of("sub.zip"), 5000u);
    EXPECT_TRUE(log_->contains("Body larger than the limit")) << c.name;
  }
}

}  // namespace
}  // namespace sprout::test
