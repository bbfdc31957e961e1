// Fixture of the content updater tests: an Android device build on the virtual clock with the
// fake SDK (so analytics events and SDK queries are recorded), UpdateMode on, the loopback
// fault server as the only built-in content server, short time limits, and a record of every
// callback the updater and the background downloader make.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/update/app_background_download.h"
#include "content/update/app_update_and_downloader.h"
#include "platform/fake_sdk.h"
#include "tests/content/update/content_tree.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/http_test_server.h"

namespace sprout::test {

class ContentUpdateTest : public EngineTest {
 protected:
  ContentUpdateTest();
  ~ContentUpdateTest() override;

  // The updater with recording callbacks.
  AppUpdateAndDownloader& updater();
  AppBackgroundDownload& background() { return *AppBackgroundDownload::Instance(); }

  // "android/production/<version>/".
  std::string root(int version) const;
  std::string base_url() const { return server_.url("/"); }
  // Serves the app below the version folder of the loopback server.
  void serve(const ServedApp& app, int version);
  // Serves a list text / one listed file as the updater asks for them.
  void serve_list(int version, const std::string& app, const std::string& text);
  void serve_file(int version, const std::string& path, const std::string& bytes, const std::string& md5);
  // Installs the app's files and list into the data folder as a finished install would.
  void install(const ServedApp& app);

  // Runs frames until a completion, "no update" or failure was reported, then a few more so
  // that a failure's following completion arrives too. False on time-out.
  bool wait_done(double seconds = 10);
  void settle(int frames = 30);
  // Runs frames for a while (wall clock) doing nothing else.
  void idle_for(double seconds);

  // The callbacks in order: "complete:<app>", "fail:<app>", "noupdate" (progress separately).
  std::vector<std::string> reports_;
  std::vector<float> progress_;
  // Analytics events sent so far: name, then the parameters as "k=v" in order.
  std::vector<std::string> events() const;
  std::vector<std::string> event_params(const std::string& name) const;

  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // Every file below the data folder (relative path -> bytes), for "nothing changed" checks.
  std::map<std::string, std::string> snapshot() const;

  HttpTestServer server_;
  std::shared_ptr<platform::FakeSdk> sdk_;
};

}  // namespace sprout::test
