// "[AppBackgroundDownload]": fetches a list of sub-apps one after another while the user
// plays, so they are ready when chosen. For each entry that is not installed yet it probes its
// own server choice, downloads the package kinds asked for, extracts them (optionally below
// prefix folders), installs the file list and moves on. Any failure stops the whole list.
//
// It runs beside the content updater with its own server, callbacks and requests; a
// foreground request for the sub-app it is fetching joins it, and one for another sub-app
// stops it (see AppUpdateAndDownloader::DownloadSonApp).
//
// Reports: OnBGDProgress (0..1 for the current sub-app), OnBGDComplete(name) per finished
// sub-app, OnBGDFail(name) when the list stops on a failure. Analytics: "download_start",
// "download_completed", "download_fail" with "food_id".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/update/download_session.h"
#include "content/update/honest_progress.h"
#include "content/update/sub_app_config.h"
#include "engine/core/persistent_manager.h"
#include "engine/core/task.h"

namespace sprout {

class AppBackgroundDownload : public engine::PersistentManager<AppBackgroundDownload> {
 public:
  static constexpr const char* kObjectName = "[AppBackgroundDownload]";

  AppBackgroundDownload();
  ~AppBackgroundDownload() override;
  const char* type_name() const override { return "AppBackgroundDownload"; }

  // Set only by a foreground request that joins; they stay set afterwards.
  std::function<void(float)> OnBGDProgress;
  std::function<void(const std::string&)> OnBGDComplete;
  std::function<void(const std::string&)> OnBGDFail;

  // Makes `entries` both server lists and chooses the first.
  void SetConfigUrl(const std::vector<ConfigUrls>& entries);

  // Cancels, keeps the list and starts on its first entry that is not installed (logging
  // "nothing to download" when there is none). `kinds` are DownloadFileEnum bits; the
  // prefixes are folders relative to the writable data folder ("" for none) that bundles and
  // raw files are extracted below. A prefix that would leave the data folder is refused.
  void BGDDownloadSonApp(std::vector<SubAppConfig> list, int kinds, std::string bundle_prefix, std::string raw_prefix);
  // Stops the sequence and every task it waits on, forgets the list and releases the requests.
  void BGDCancelDownload();

  // The current entry's name; "" when idle.
  std::string getNowDownloadingApp() const;
  const std::vector<SubAppConfig>& getDownloadSubappList() const { return _BGDsubAppList; }

  // The installed test for a list entry: name + ".txt" exists in the writable data folder and,
  // for ABFile, the folder bundle prefix + name, for RawFile the raw package's folder raw
  // prefix + name + "raw".
  bool is_installed(const std::string& name, int kinds, const std::string& bundle_prefix,
                    const std::string& raw_prefix) const;

  int nowDownloadIndex() const { return _BGDNowDownloadIndex; }
  int downloadFileType() const { return _BGDdownloadFileType; }
  const DownloadSession& session() const { return session_; }

 protected:
  void awake_manager() override;

 private:
  void start_sequence();
  engine::Task sequence(uint64_t generation);
  engine::Task BGDDownloadZip(std::string server_path, std::string local_path, int step, int total, bool* ok);
  void CheckStartNewDownload();
  // Sends "download_fail", cancels and reports OnBGDFail(name).
  void fail(const std::string& name, const std::vector<std::pair<std::string, std::string>>& params);
  bool current(uint64_t generation) const { return generation == generation_; }
  // OnBGDProgress through the running sub-app's HonestProgress.
  void report_progress(std::optional<float> figure) const;

  DownloadSession session_;
  std::vector<SubAppConfig> _BGDsubAppList;
  int32_t _BGDNowDownloadIndex = -1;
  int32_t _BGDdownloadFileType = 0;
  std::string _BGDfileExPathAB;
  std::string _BGDfileExPathRaw;
  engine::TaskHandle _BGDdownloadCoroutine;
  uint64_t generation_ = 0;
  HonestProgress progress_;
};

}  // namespace sprout
