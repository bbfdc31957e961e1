// What the launch page and the launch sequence ask of the content updater, behind a small
// interface so that tests can script the updater's answers (a pass that downloads files, one
// that finds nothing, a failure) without a server. The default is the content updater
// "[AppUpdateAndDownloader]" itself.
#pragma once

#include <string>

namespace sprout {

struct ContentCallbacks;

class LaunchUpdater {
 public:
  virtual ~LaunchUpdater() = default;
  // The callback fields the operations report through, read at the moment of each report.
  virtual ContentCallbacks& callbacks() = 0;
  // First-run installation of the packaged main app: OnComplete("mainapp").
  virtual void InitGame() = 0;
  // Installation of the packaged sub-apps: OnProgress fractions, then OnComplete("AllSubApp").
  virtual void InitSubApp() = 0;
  // An update by file list: OnProgress, then OnComplete, OnNoUpdate or OnFail (maybe followed
  // by OnComplete). A version of 0 or less means the configuration's wrapVersion.
  virtual void UpdateGame(const std::string& app, int version) = 0;
  // Stops everything the updater runs; no callback of it fires afterwards.
  virtual void CancelDownload() = 0;
  // The text of the app's installed file list ("" when there is none): what an update pass
  // changes when it installs anything.
  virtual std::string installed_list(const std::string& app) = 0;
};

// The updater the launch uses: the one set below, else the content updater (created on first
// use). Main thread only.
LaunchUpdater& launch_updater();
// Replaces it (tests); null restores the content updater. The caller keeps ownership.
void set_launch_updater(LaunchUpdater* updater);

}  // namespace sprout
