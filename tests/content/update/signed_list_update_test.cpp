// An update in a build that holds a list key: lists signed with the real minisign tool are
// taken; missing, foreign, rolled-back and stale ones are refused before anything changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include "config/app_const.h"
#include "content/minisign.h"
#include "content/update/content_settings.h"
#include "engine/io/file_util.h"
#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

using Files = std::map<std::string, std::string>;

bool minisign(const std::string& args) {
  return std::system(("minisign " + args + " >/dev/null 2>&1 </dev/null").c_str()) == 0;
}

class SignedListUpdateTest : public ContentUpdateTest {
 protected:
  SignedListUpdateTest() {
    EXPECT_TRUE(minisign("-G -W -p " + keys_ / "a.pub" + " -s " + keys_ / "a.sec"));
    EXPECT_TRUE(minisign("-G -W -p " + keys_ / "b.pub" + " -s " + keys_ / "b.sec"));
    std::string error;
    auto key = parse_minisign_public_key(engine::read_text(keys_ / "a.pub").value_or(""), &error);
    EXPECT_TRUE(key) << error;
    content_settings().list_public_key = key;
  }

  // minisign's signature of `text` with key "a" or "b" and the given trusted comment.
  std::string sign(const std::string& text, const std::string& key, const std::string& comment) {
    std::string file = keys_ / "list.txt";
    EXPECT_TRUE(engine::write_file_atomic(file, text));
    EXPECT_TRUE(minisign("-S -W -s " + keys_ / (key + ".sec") + " -m " + file + " -x " + file + ".minisig -t '" +
                         comment + "'"));
    return engine::read_text(file + ".minisig").value_or("");
  }

  void serve_signature(int version, const std::string& signature) {
    server_.add("/" + root(version) + "mainapp.txt.minisig?ran=" + kTestStamp, signature);
  }

  static std::string comment(int64_t age_seconds, int version) {
    return "timestamp:" + std::to_string(std::time(nullptr) - age_seconds) + "\tfile:mainapp.txt\tversion:" +
           std::to_string(version);
  }

  TempDir keys_;
};

Files files(const std::string& tag) { return {{"mainapp/a.bundle", "bundle a " + tag}, {"mainapp/lua/b.lua", "-- " + tag}}; }

// Catches: a list taken without a good signature by the build's key, one signed for an older
// version than the one accepted before, or one signed longer ago than allowed; and a refusal
// that still changes installed files or is not reported as a failure.
TEST_F(SignedListUpdateTest, TakesOnlyGoodFreshListsOfTheBuildsKey) {
  struct Case {
    const char* name;
    const char* key;            // signing key, "" for no signature
    int64_t age_seconds;        // how long ago it was signed
    int version;                // in the trusted comment
    int accepted_before;        // version of the kept signature, 0 for none
    bool taken;
  };
  const Case cases[] = {
      {"good", "a", 60, 4, 0, true},
      {"same version as before", "a", 60, 4, 4, true},
      {"missing", "", 0, 4, 0, false},
      {"another key", "b", 60, 4, 0, false},
      {"older version than accepted", "a", 60, 3, 4, false},
      {"stale", "a", 3 * 86400, 4, 0, false},
  };
  int folder = 10;  // each case on its own version folder of the server
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++folder;
    AppConst::SetConfig("{\"wrapVersion\": " + std::to_string(folder) + "}");
    std::filesystem::remove_all(data_dir_);
    std::filesystem::create_directories(data_dir_);
    reports_.clear();
    content_settings().list_max_age_seconds = 86400;
    ServedApp old_app{"mainapp", files("v1")};
    install(old_app);
    if (c.accepted_before) {
      write_tree_file(data_dir_, "mainapp.txt.minisig", sign(list_text(old_app.files), "a", comment(60, c.accepted_before)));
    }
    ServedApp app{"mainapp", files("v2")};
    serve(app, folder);
    std::string signature = *c.key ? sign(list_text(app.files), c.key, comment(c.age_seconds, c.version)) : "";
    if (!signature.empty()) serve_signature(folder, signature);
    auto before = snapshot();

    updater().UpdateGame("mainapp", folder);
    ASSERT_TRUE(wait_done());
    if (c.taken) {
      EXPECT_EQ(reports_, (std::vector<std::string>{"complete:mainapp"}));
      EXPECT_EQ(read("mainapp/a.bundle"), "bundle a v2");
      EXPECT_EQ(read("mainapp.txt.minisig"), signature);
    } else {
      EXPECT_EQ(reports_, (std::vector<std::string>{"fail:mainapp", "complete:mainapp"}));
      EXPECT_EQ(snapshot(), before);
      EXPECT_TRUE(log_->contains("file list mainapp refused"));
    }
  }
}

// Catches: a package fetched on a meta file that is unsigned or signed by another key (the
// meta file's digest is all that vouches for the package's bytes), or a fully signed sub-app
// refused.
TEST_F(SignedListUpdateTest, PackagesNeedSignedMetaFiles) {
  const Files sub = {{"sub/main.lua", "print('sub')"}, {"sub/a.bundle", "bundle"}, {"subraw/v.ogg", "ogg"}};
  struct Case {
    const char* name;
    const char* meta_key;  // "" for unsigned meta files
    bool taken;
  };
  const Case cases[] = {{"all signed", "a", true}, {"meta files unsigned", "", false}, {"meta files by another key", "b", false}};
  int version = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++version;
    reports_.clear();
    const std::string folder = "/" + root(version);
    publish_app(
        [&](const std::string& path, const std::string& bytes) {
          server_.add("/" + path, bytes);
          if (path.ends_with(".zip.txt") && *c.meta_key) {
            server_.add("/" + path + ".minisig", sign(bytes, c.meta_key, comment(60, version)));
          }
        },
        root(version), ServedApp{"sub", sub}, /*queries=*/true);
    server_.add(folder + "sub.txt.minisig?ran=" + kTestStamp, sign(list_text(sub), "a", comment(60, version)));
    updater().DownloadSonApp("sub", version);
    ASSERT_TRUE(wait_done());
    if (c.taken) {
      EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
      EXPECT_EQ(read("sub/a.bundle"), "bundle");
    } else {
      EXPECT_EQ(reports_, (std::vector<std::string>{"fail:sub"}));
      EXPECT_FALSE(updater().IsAppIsInstalled("sub"));
      EXPECT_FALSE(exists("sub.zip"));
    }
    updater().DeleteApp("sub");
  }
}

}  // namespace
}  // namespace sprout::test
