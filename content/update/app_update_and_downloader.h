// "[AppUpdateAndDownloader]": the content updater. It installs the packaged content on first
// run, keeps the installed apps current against a content server file by file, downloads
// sub-apps as zip packages, deletes them, and hands background download lists to
// AppBackgroundDownload. Every operation reports through the callback fields (OnProgress,
// OnComplete, OnFail, OnNoUpdate), called only when set.
//
//   auto* u = AppUpdateAndDownloader::Instance();
//   u->OnComplete = [](const std::string& app) { ... };
//   u->UpdateGame("mainapp", 0);
//
// UpdateGame reports OnProgress, then exactly one of: OnComplete (files were installed),
// OnNoUpdate (nothing to download), OnFail alone (no server answered), OnFail then OnComplete
// (the list or a file failed), or, for a sub-app with more than 30 changed files, what the
// package download reports. DownloadSonApp reports OnProgress 0..1, then OnComplete or OnFail.
//
// Every downloaded file is checked against the digest the list gives before it is moved into
// place, and every package against its meta file's size and MD5 before it is extracted; a
// file list is installed atomically and only after everything it describes is in place. So a
// process killed at any moment leaves each installed file as it was or as the new list says,
// and the next update completes the job.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/content_callbacks.h"
#include "content/update/download_session.h"
#include "content/update/honest_progress.h"
#include "engine/core/persistent_manager.h"
#include "engine/core/task.h"

namespace sprout {

class AppInstaller;

class AppUpdateAndDownloader : public engine::PersistentManager<AppUpdateAndDownloader>, public ContentCallbacks {
 public:
  static constexpr const char* kObjectName = "[AppUpdateAndDownloader]";
  static constexpr const char* MAINAPP = "mainapp";
  // A sub-app update that needs more changed files than this downloads the packages instead.
  static constexpr size_t kMaxFileByFile = 30;

  AppUpdateAndDownloader();
  ~AppUpdateAndDownloader() override;
  const char* type_name() const override { return "AppUpdateAndDownloader"; }

  // Write-only switch kept for scripts; no operation reads it.
  void set_allowMultiThreadDownload(bool allow) { _allowMultiThreadDownload = allow; }

  // First-run installation of the packaged main app / packaged sub-apps.
  void InitGame();
  void InitSubApp();

  // Brings `app` up to date against the chosen server; a version of 0 or less means the
  // configuration's wrapVersion. Cancels whatever runs first.
  void UpdateGame(const std::string& app, int version);
  // Stops every task of the updater and releases its downloads; no callback of the cancelled
  // operation fires afterwards.
  void CancelDownload();
  // Fetches the file at `server_path` of the chosen server (at least two "/"-separated
  // segments, else nothing happens) to `local_path` (relative to the writable data folder
  // unless inside it), arriving as a pending copy that then replaces the local file (a zip
  // too, once its meta file's size and MD5 check out).
  void DownloadAFile(const std::string& app, const std::string& server_path, const std::string& local_path,
                     std::function<void(float)> on_progress, std::function<void()> on_complete,
                     std::function<void()> on_fail, bool is_zip);

  // app + ".txt" and the folder app exist in the writable data folder.
  bool IsAppIsInstalled(const std::string& app) const;
  // Downloads the sub-app's packages and list; joins the background downloader when it is
  // fetching this very sub-app, and stops it otherwise.
  void DownloadSonApp(const std::string& name, int version);
  // Removes the sub-app's folders and packages; its list stays. The name is taken as given
  // when its folder exists, else lower-cased.
  void DeleteApp(const std::string& app);

  // Hands a background list over: names and versions of equal length, versions as decimal
  // text. Does nothing when the background downloader works on the same names in order.
  void BGDDownloadSonApp(const std::vector<std::string>& names, const std::vector<std::string>& versions, int kinds,
                         const std::string& bundle_prefix, const std::string& raw_prefix);
  void BGDCancelDownload();

  // The server probe of the running operation (see DownloadSession::CheckURL); on failure the
  // updater has been cancelled and OnFail called.
  engine::Task CheckURL();
  std::string GetResRootPath(int version) const { return session_.GetResRootPath(version); }
  std::string EncodeURL(const std::string& path) const { return session_.EncodeURL(path); }
  void ToastServer() { session_.ToastServer(); }

  // The transfer of `server_path` below the version folder of the running operation, with
  // callbacks (see DownloadSession::DownLoad).
  engine::Task _DownLoad(std::string server_path, std::string local_path, std::function<void(float)> on_progress,
                         std::function<void()> on_complete, std::function<void()> on_fail, bool is_zip, bool pending);

  const DownloadSession& session() const { return session_; }
  DownloadSession& session() { return session_; }
  bool allowMultiThreadDownload() const { return _allowMultiThreadDownload; }

 protected:
  void awake_manager() override;

 private:
  struct UpdateRun;
  engine::Task update_task(std::string app, uint64_t generation);
  engine::Task transfer_task(DownloadSession::TransferRequest req, std::function<void()> on_complete,
                             std::function<void()> on_fail);
  engine::Task install_update(std::shared_ptr<UpdateRun> run, uint64_t generation);
  engine::Task DownloadNextAppZip(uint64_t generation);
  engine::Task DownloadZip(std::string server_path, std::string local_path, int step, int total,
                           DownloadSession::TransferResult* out);
  void start_package_sequence(const std::string& name, int version);
  bool current(uint64_t generation) const { return generation == generation_; }
  // OnProgress through the running operation's HonestProgress.
  void report_progress(float fraction);
  void finish_progress();

  DownloadSession session_;
  std::unique_ptr<AppInstaller> installer_;
  bool _allowMultiThreadDownload = false;
  uint64_t generation_ = 0;
  HonestProgress progress_;
};

}  // namespace sprout
