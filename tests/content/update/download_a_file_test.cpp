// DownloadAFile: one file from the chosen server to a local path, through a pending copy.
#include <gtest/gtest.h>

#include <string>

#include "tests/content/downloader/pump.h"
#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

class DownloadAFileTest : public ContentUpdateTest {};

// Catches the file staying under its pending name (a zip did, and still reported completion),
// a failed or wrong download replacing the local file, or the callbacks not matching the
// outcome.
TEST_F(DownloadAFileTest, FileArrivesAtTheLocalPathOrNotAtAll) {
  const std::string zip = zip_text({{"extra/x.txt", "x"}});
  struct Case {
    const char* name;
    std::string server_path;
    bool is_zip;
    std::string served;  // "" : not there
    std::string meta;    // for a zip; "" : no meta file
    bool ok;
  } cases[] = {
      {"plain file", "extra/a.bin", false, "plain bytes", "", true},
      {"zip with its meta file", "extra/p.zip", true, zip, meta_text(zip), true},
      {"zip without a meta file", "extra/q.zip", true, zip, "", true},
      {"zip that is not what its meta file says", "extra/r.zip", true, zip, meta_text("other bytes"), false},
      {"missing file", "extra/none.bin", false, "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string local = "dl/" + c.server_path.substr(c.server_path.find('/') + 1);
    write_tree_file(data_dir_, local, "old local bytes");
    if (!c.served.empty()) server_.add("/" + c.server_path, c.served);
    if (!c.meta.empty()) server_.add("/" + c.server_path + ".txt", c.meta);
    std::vector<std::string> calls;
    updater().DownloadAFile(
        "sub", c.server_path, local, nullptr, [&] { calls.push_back("complete"); }, [&] { calls.push_back("fail"); },
        c.is_zip);
    pump_until(
        engine(), [&] { return !calls.empty(); }, 10);
    settle();
    EXPECT_EQ(calls, (std::vector<std::string>{c.ok ? "complete" : "fail"}));
    EXPECT_EQ(read(local), c.ok ? c.served : "old local bytes");
    EXPECT_FALSE(exists(local + "_"));
  }
}

}  // namespace
}  // namespace sprout::test
