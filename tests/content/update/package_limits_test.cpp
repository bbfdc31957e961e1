// Sub-app packages past the extraction limits: refused whole through the download flow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

// Catches a served package with more entries than the extraction limit being extracted (a
// package of a million tiny files once filled the disk with files that stayed): the download
// must fail with a log line naming the limit, leave none of its files and no installed list.
TEST_F(ContentUpdateTest, PackagePastTheEntryLimitIsRefusedWhole) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i <= 50'000; ++i) entries.push_back({"sub/e" + std::to_string(i), "x"});
  const std::string flood = zip_text(entries);
  serve(ServedApp{"sub", {{"sub/main.lua", "print('sub')"}}}, 2);
  const std::string path = "/" + root(2) + "sub.zip";
  server_.add(path, flood);
  server_.add(path + ".txt", meta_text(flood));

  engine::ScopedLogCapture log;
  updater().DownloadSonApp("sub", 2);
  ASSERT_TRUE(wait_done());
  ASSERT_FALSE(reports_.empty());
  EXPECT_EQ(reports_.back(), "fail:sub");
  EXPECT_TRUE(log->contains("more than the entry limit of 50000")) << "no log line names the limit";
  EXPECT_FALSE(exists("sub/e0"));
  EXPECT_FALSE(exists("sub/e50000"));
  EXPECT_FALSE(exists("sub.txt"));
  EXPECT_FALSE(exists("sub.zip"));
}

}  // namespace
}  // namespace sprout::test
