/*
 * Writes zip packages and text files for the content tests and hosts an installer whose callbacks
 * end up in plain vectors. A test can build entries with sample_packages, derive the matching list
 * with sample_list and hand both to package_app, which puts them into the assets folder. Calling
 * play restarts the engine and replaces the host, so a reference taken from host() before it must
 * be fetched again.
 */
#include "tests/content/content_fixture.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "config/app_const.h"
#include "config/lua_const.h"
#include "config/path_util.h"
#include "content/content_layout.h"
#include "engine/core/game_object.h"

namespace sprout::test {

void write_zip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int err = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(archive, nullptr) << "cannot create " << path;
  for (const auto& e : entries) {
    if (e.dir) {
      ASSERT_GE(zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8), 0) << zip_strerror(archive);
      continue;
    }
    // libzip reads the buffer only in zip_close, so each entry gets its own heap copy. The last
    // argument of zip_source_buffer makes libzip release it with free, which is why it comes from
    // malloc. The extra byte keeps the requested size above zero for an empty file.
    void* copy = std::malloc(e.data.size() + 1);
    std::memcpy(copy, e.data.data(), e.data.size());
    zip_source_t* source = zip_source_buffer(archive, copy, e.data.size(), 1);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0)
        << zip_strerror(archive);
  }
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

std::string read_text_or(const std::string& path, const std::string& fallback) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fallback;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

AppPackages sample_packages(const std::string& app, const std::string& tag) {
  AppPackages p;
  p.lua = {{app, "", true}, {app + "/lua", "", true}, {app + "/lua/main.lua", "-- " + tag + " main\n"}};
  p.bundles = {{app, "", true},
               {app + "/" + app + "_comm.bundle", "bundle " + tag},
               {app + "/ui", "", true},
               {app + "/ui/page.bundle", "page " + tag}};
  p.raw = {{app + "raw", "", true}, {app + "raw/sound.ogg", "ogg " + tag}};
  return p;
}

std::string sample_list(const AppPackages& packages) {
  std::string list;
  for (const auto* group : {&packages.lua, &packages.bundles, &packages.raw}) {
    for (const auto& e : *group) {
      // Folder entries get no line, so the sample packages give four lines, one per file.
      if (!e.dir) list += e.name + "|0123456789abcdef0123456789abcdef\n";
    }
  }
  return list;
}

InstallerHost::InstallerHost() {
  callbacks.OnProgress = [this](float p) { progress.push_back(p); };
  callbacks.OnComplete = [this](const std::string& app) { events.push_back("complete:" + app); };
  callbacks.OnFail = [this](const std::string& app) { events.push_back("fail:" + app); };
}

int InstallerHost::count(const std::string& event) const {
  int n = 0;
  for (const auto& e : events) n += e == event ? 1 : 0;
  return n;
}

ContentTest::ContentTest() {
  // AppConst holds static state, so values left by an earlier test in the process are cleared
  // before the engine starts.
  AppConst::Reset();
  play(engine::RuntimePlatform::Desktop);
}

ContentTest::~ContentTest() { AppConst::Reset(); }

void ContentTest::play(engine::RuntimePlatform platform) {
  restart_engine([&](engine::EngineOptions& o) { o.profile.platform = platform; });
  host_ = engine::GameObject::create("[AppUpdateAndDownloader]")->add_component<InstallerHost>();
}

void ContentTest::package_app(const std::string& app, const AppPackages& packages, const std::string& list) {
  // The indexes rely on package_names giving the Lua, bundle and raw names in that order.
  auto names = package_names(app);
  write_zip(assets(names[0]), packages.lua);
  write_zip(assets(names[1]), packages.bundles);
  write_zip(assets(names[2]), packages.raw);
  write_text(assets(file_list_name(app)), list);
}

}  // namespace sprout::test
