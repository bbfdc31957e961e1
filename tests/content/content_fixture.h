// Fixtures for the content tests: zip packages written with libzip, package assets folders
// (plain, scrambled for iOS, or inside an APK for Android) and a host component that owns an
// installer and records every callback it receives.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "content/app_installer.h"
#include "content/content_callbacks.h"
#include "engine/core/component.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {

struct ZipEntry {
  std::string name;
  std::string data;
  bool dir = false;  // a folder entry; `name` without the trailing "/"
};

// Writes a zip archive with the entries in order (names are stored as given, so a test can
// write names that climb out of the target folder). Fails the test on a libzip error.
void write_zip(const std::string& path, const std::vector<ZipEntry>& entries);
void write_text(const std::string& path, const std::string& text);
std::string read_text_or(const std::string& path, const std::string& fallback = "<missing>");

// The three packages of an app as entries "<app>/<file>" (Lua under "<app>/lua/", raw files
// under "<app>raw/"), each with a folder entry before its files.
struct AppPackages {
  std::vector<ZipEntry> lua;
  std::vector<ZipEntry> bundles;
  std::vector<ZipEntry> raw;
};
AppPackages sample_packages(const std::string& app, const std::string& tag);
// A file list text for the packages (digests are placeholders: the installer copies lists).
std::string sample_list(const AppPackages& packages);

// Records the callbacks in the order they arrive.
class InstallerHost : public engine::Component {
 public:
  InstallerHost();
  const char* type_name() const override { return "InstallerHost"; }

  ContentCallbacks callbacks;
  AppInstaller installer{*this, callbacks};
  std::vector<std::string> events;  // "complete:<app>", "fail:<app>"
  std::vector<float> progress;

  int count(const std::string& event) const;
};

class ContentTest : public EngineTest {
 protected:
  ContentTest();
  ~ContentTest() override;

  // Restarts the engine as `platform`, keeping the folders, and makes a fresh host.
  void play(engine::RuntimePlatform platform);
  InstallerHost& host() { return *host_; }

  // Installs the packages (under the main app's or a sub-app's package names) and the list
  // into the package assets folder.
  void package_app(const std::string& app, const AppPackages& packages, const std::string& list);

  std::string data(const std::string& rel) const { return data_dir_ + "/" + rel; }
  std::string assets(const std::string& rel) const { return assets_dir_ + "/" + rel; }

 private:
  InstallerHost* host_ = nullptr;
};

}  // namespace sprout::test
