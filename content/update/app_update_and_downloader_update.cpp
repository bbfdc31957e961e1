// The update of an installed app by file list: probe, fetch the list, find what changed (on
// the worker pool), fetch the changed files as pending copies checked against their listed
// digests, move them into place and install the list last.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "config/app_const.h"
#include "content/content_layout.h"
#include "content/downloader/content_jobs.h"
#include "content/downloader/download_single_files.h"
#include "content/file_list.h"
#include "content/server_paths.h"
#include "content/update/app_update_and_downloader.h"
#include "content/update/content_platform.h"
#include "content/update/content_settings.h"
#include "content/update/file_check.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/core/text.h"

namespace sprout {
namespace {

using CustomDownloader::DownloadSingleFiles;

// Puts installed + "_" in place of `installed` with one rename, so the installed file is never
// missing, not even for a moment, and the pending name never holds anything but a new copy.
// "" when done (or when there is no pending copy), else what failed.
std::string replace_with_pending(const std::string& installed) {
  const std::string pending = installed + "_";
  struct stat st;
  // A folder where the list now has a file is not replaced with the file.
  if (::lstat(installed.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "a folder is in the way";
  if (::rename(pending.c_str(), installed.c_str()) != 0 && errno != ENOENT) return std::strerror(errno);
  return "";
}

}  // namespace

struct AppUpdateAndDownloader::UpdateRun {
  std::string app;
  std::string list_text;             // the server's list as checked, installed last
  EventParams params;                // "food_id", "download_from"
  std::vector<std::string> to_move;  // installed paths whose pending copy replaces them
  bool loaded = false;
  bool failed = false;
};

engine::Task AppUpdateAndDownloader::update_task(std::string app, uint64_t gen) {
  if (!AppConst::UpdateMode) {
    co_await engine::next_frame();
    complete(app);
    co_return;
  }
  bool ok = false;
  {
    engine::Task child = session_.CheckURL(session_._currentSonApp, session_._currentVersion, false, &ok);
    co_await std::move(child);
  }
  if (!ok || !current(gen)) co_return;

  const std::string data = data_folder();
  std::unordered_map<std::string, std::string> installed;
  if (auto text = engine::read_text(data + "/" + file_list_name(app))) {
    FileList list = parse_file_list(*text);
    log_file_list_issues("installed list " + app, list);
    installed = file_list_map(list);
  }

  const std::string root = session_.GetResRootPath(session_._currentVersion);
  DownloadSession::ListFetch fetched;
  {
    engine::Task child = session_.fetch_file_list(app, session_._currentVersion, &fetched);
    co_await std::move(child);
  }
  if (!current(gen)) co_return;
  if (!fetched.ok) {
    engine::Log::error("AppUpdateAndDownload>> 更新失败:" + fetched.url);
    fail(app);
    if (!current(gen)) co_return;
    complete(app);
    co_return;
  }
  // The server that served the list (it may have taken over from the chosen one) serves its files.
  const ConfigUrls server = session_._currUrls;
  auto run = std::make_shared<UpdateRun>();
  run->app = app;

  FileList list = parse_file_list(fetched.text);
  log_file_list_issues("file list " + app, list);
  if (app != MAINAPP) {
    // A sub-app's list may only name files in its own folders.
    std::erase_if(list.entries, [&](const FileListEntry& e) {
      if (in_app_folders(app, e.path)) return false;
      engine::Log::warning("file list " + app + ": '" + e.path + "' lies outside the folders of " + app +
                           "; skipped");
      return true;
    });
  }
  // The installed list names exactly the entries this update checked, each path once.
  run->list_text = format_file_list(list.entries);
  std::vector<FileCheckEntry> checks;
  checks.reserve(list.entries.size());
  for (const auto& e : list.entries) {
    checks.push_back({std::string(engine::trim(data + "/" + e.path)), e.md5, installed.count(e.path) > 0});
  }
  FileCheckBatch batch(std::move(checks), data + "/" + file_list_name(app) + kStatCacheSuffix);
  {
    engine::Task child = batch.run(content_settings().check_jobs);
    co_await std::move(child);
  }
  if (!current(gen)) co_return;

  DownloadSingleFiles::Group downloads;
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const FileCheckEntry& check = batch.entries()[i];
    const FileCheckOutcome& outcome = batch.outcomes()[i];
    if (outcome.stale_pending) {
      std::error_code ec;
      std::filesystem::remove(check.installed + "_", ec);
    }
    switch (outcome.result) {
      case FileCheckResult::UpToDate:
        break;
      case FileCheckResult::PendingReady:
        run->to_move.push_back(check.installed);
        break;
      case FileCheckResult::Download: {
        const auto& e = list.entries[i];
        auto asset = std::make_shared<DownloadSingleFiles::Asset>(check.installed + "_",
                                                                  listed_file_url(server, root, e.path, e.md5));
        asset->expectedMd5 = e.md5;
        asset->maxBytes = content_settings().listed_file_max_bytes;
        downloads.push_back(std::move(asset));
        break;
      }
    }
  }

  engine::Log::info("AppUpdateAndDownload>> " + app + ": " + std::to_string(list.entries.size()) + " listed, " +
                    std::to_string(downloads.size()) + " to download, " + std::to_string(run->to_move.size()) +
                    " already downloaded");
  if (app != MAINAPP && downloads.size() > kMaxFileByFile) {
    DownloadSonApp(app, session_._currentVersion);
    co_return;
  }
  if (downloads.empty() && run->to_move.empty()) {
    // Everything listed is in place. An installed list left behind by an interrupted run is
    // brought in line, since every entry of the server's list was just found on disk.
    if (!list.entries.empty() && installed != file_list_map(list)) {
      std::string error;
      if (write_file_list(data + "/" + file_list_name(app), run->list_text, &error)) {
        engine::Log::info("AppUpdateAndDownload>> installed list refreshed: " + app);
      } else {
        engine::Log::error("AppUpdateAndDownload>> " + error);
      }
    }
    no_update();
    co_return;
  }

  run->params = {{"food_id", app}, {"download_from", server.url}};
  send_analytics_event("update_start", run->params);
  if (!downloads.empty()) {
    std::reverse(downloads.begin(), downloads.end());
    for (const auto& asset : downloads) {
      const std::string& local = asset->LocalFile();
      run->to_move.push_back(local.substr(0, local.size() - 1));
    }
    auto* manager = DownloadSingleFiles::Instance();
    manager->stallSeconds = content_settings().stall_seconds;
    manager->startsPerFrame = content_settings().download_starts_per_frame;
    manager->LoadGroup(
        downloads, [run](const DownloadSingleFiles::Group&) { run->loaded = true; },
        [this, run, gen](const DownloadSingleFiles::Group&) {
          if (!current(gen) || run->loaded) return;
          run->failed = true;
          if (DownloadSingleFiles::IsInited()) DownloadSingleFiles::Instance()->DisposeAll();
          send_analytics_event("update_fail", run->params);
          fail(run->app);
          if (!current(gen)) return;
          complete(run->app);
        },
        [this, gen](const DownloadSingleFiles::Group&, float fraction) {
          if (current(gen)) report_progress(fraction);
        });
    std::function<bool()> settled = [run] { return run->loaded || run->failed; };
    auto wait = engine::wait_until(std::move(settled));
    co_await wait;
    if (run->failed || !current(gen)) co_return;
  }
  {
    engine::Task child = install_update(run, gen);
    co_await std::move(child);
  }
}

engine::Task AppUpdateAndDownloader::install_update(std::shared_ptr<UpdateRun> run, uint64_t gen) {
  send_analytics_event("update_completed", run->params);
  // Each pending copy is renamed over its installed file. The renames (and the freeing of the
  // old files' blocks they cause) run on the pool, one job: renames in a folder contend, so
  // more jobs only wait. A process killed in between leaves pending copies that hold the
  // listed bytes, which the next update moves into place without downloading them again.
  auto paths = std::make_shared<const std::vector<std::string>>(run->to_move);
  auto errors = std::make_shared<std::vector<std::string>>(paths->size());
  {
    engine::Task child = parallel_for(
        paths->size(),
        [paths, errors](size_t i) {
          if (auto error = replace_with_pending((*paths)[i]); !error.empty()) (*errors)[i] = error;
        },
        1);
    co_await std::move(child);
  }
  if (!current(gen)) co_return;
  bool moved_all = true;
  for (size_t i = 0; i < errors->size(); ++i) {
    if ((*errors)[i].empty()) continue;
    engine::Log::error("AppUpdateAndDownload>> cannot move " + (*paths)[i] + "_: " + (*errors)[i]);
    moved_all = false;
  }
  const std::string list_path = data_folder() + "/" + file_list_name(run->app);
  std::string error;
  if (!moved_all || !write_file_list(list_path, run->list_text, &error)) {
    // The old list stays: the next update finds the files that did not make it.
    if (!error.empty()) engine::Log::error("AppUpdateAndDownload>> " + error);
    fail(run->app);
    if (!current(gen)) co_return;
    complete(run->app);
    co_return;
  }
  engine::Log::info("OnComplete " + run->app);
  finish_progress();
  complete(run->app);
}

}  // namespace sprout
