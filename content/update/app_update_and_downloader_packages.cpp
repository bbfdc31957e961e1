// Sub-app packages: up to three zip packages (Lua, bundles, raw files) fetched from the chosen
// server, each checked against its meta file and extracted on the worker pool, then the
// sub-app's file list installed last.
#include <chrono>
#include <filesystem>

#include "config/app_const.h"
#include "content/content_layout.h"
#include "content/file_list.h"
#include "content/update/app_background_download.h"
#include "content/update/app_update_and_downloader.h"
#include "content/update/content_platform.h"
#include "content/update/content_settings.h"
#include "content/update/package_share.h"
#include "content/update/sub_app_list_check.h"
#include "content/update/unzip_task.h"
#include "engine/core/log.h"

namespace sprout {
namespace {

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void AppUpdateAndDownloader::DownloadSonApp(const std::string& name, int version) {
  if (version <= 0) version = AppConst::wrapVersion();
  if (name.empty() || !is_safe_app_name(name)) {
    engine::Log::error("AppUpdateAndDownload>> refused the app name \"" + name + "\"");
    fail(name);
    return;
  }
  if (AppBackgroundDownload::IsInited() && AppBackgroundDownload::Instance()->getNowDownloadingApp() == name) {
    // Join: the background's reports for this one sub-app come here. Once it has finished or
    // failed, the callbacks it had before are put back, so its later entries report as before
    // and never reach this updater's callbacks.
    auto* background = AppBackgroundDownload::Instance();
    auto restore = [background, progress_before = background->OnBGDProgress,
                    complete_before = background->OnBGDComplete, fail_before = background->OnBGDFail] {
      background->OnBGDProgress = progress_before;
      background->OnBGDComplete = complete_before;
      background->OnBGDFail = fail_before;
    };
    progress_.restart();
    background->OnBGDProgress = [this](float p) { report_progress(p); };
    background->OnBGDComplete = [this, restore](const std::string& finished) {
      restore();
      finish_progress();
      complete(finished);
    };
    background->OnBGDFail = [this, restore, name, version](const std::string&) {
      restore();
      AppBackgroundDownload::Instance()->BGDCancelDownload();
      start_package_sequence(name, version);
    };
    return;
  }
  if (AppBackgroundDownload::IsInited()) AppBackgroundDownload::Instance()->BGDCancelDownload();
  start_package_sequence(name, version);
}

void AppUpdateAndDownloader::start_package_sequence(const std::string& name, int version) {
  CancelDownload();
  session_._currentSonApp = name;
  session_._currentVersion = version;
  start_task(DownloadNextAppZip(generation_));
}

engine::Task AppUpdateAndDownloader::DownloadZip(std::string server_path, std::string local_path, int step, int total,
                                                 DownloadSession::TransferResult* out) {
  const uint64_t gen = generation_;
  PackageShare share = package_share(step, total);
  DownloadSession::TransferRequest req;
  req.server_path = std::move(server_path);
  req.local_path = std::move(local_path);
  req.is_zip = true;
  req.progress = [this, share](float p) { report_progress(share.start + share.width * p); };
  {
    engine::Task child = session_.DownLoad(std::move(req), out);
    co_await std::move(child);
  }
  if (!current(gen)) co_return;
  // A failure is reported once, by the package sequence.
  report_progress(share.start + share.width);
  if (!current(gen)) co_return;
  co_await engine::next_frame();
}

engine::Task AppUpdateAndDownloader::DownloadNextAppZip(uint64_t gen) {
  if (!AppConst::UpdateMode) {
    co_await engine::next_frame();
    fail(session_._currentSonApp);
    co_return;
  }
  if (session_._currentSonApp.empty()) co_return;
  const std::string app = session_._currentSonApp;

  bool ok = false;
  {
    engine::Task child = session_.CheckURL(app, session_._currentVersion, false, &ok);
    co_await std::move(child);
  }
  if (!ok || !current(gen)) co_return;

  const std::string data = data_folder() + "/";
  const EventParams params{{"food_id", app}, {"download_from", session_._currUrls.url}};
  const int64_t started = now_ms();
  send_analytics_event("download_start", params);

  // Packages extracted so far. When a later step fails they are undone for a sub-app that was
  // not installed before, which is then installed whole or not at all. An installed sub-app
  // keeps what arrived: its old list stays, and its next update fetches what still differs.
  const bool fresh = !is_app_installed(data_folder(), app);
  std::vector<std::string> extracted_packages;
  bool failed = false;

  struct Step {
    std::string package;
    bool required;
  };
  const Step steps[] = {{app + "lua.zip", false}, {app + ".zip", true}, {app + "raw.zip", false}};
  for (int i = 0; i < 3 && !failed; ++i) {
    const Step& step = steps[i];
    const std::string local = data + step.package;
    DownloadSession::TransferResult result;
    {
      engine::Task child = DownloadZip(step.package, local, i + 1, 3, &result);
      co_await std::move(child);
    }
    if (!current(gen)) co_return;
    // An optional package the server does not have is skipped; one it has but that did not
    // arrive intact fails the sub-app, so its list never claims content that isn't there.
    if (!result.ok && (step.required || !result.absent)) {
      failed = true;
      break;
    }
    if (!is_file(local)) {
      failed = step.required;
      continue;
    }
    bool unzipped = false;
    {
      engine::Task child = UnZip(local, data, app, &unzipped);
      co_await std::move(child);
    }
    if (!current(gen)) co_return;
    if (!unzipped) {
      failed = true;
      break;
    }
    extracted_packages.push_back(local);
    if (i < 2) {
      co_await engine::next_frame();
      if (!current(gen)) co_return;
    }
  }

  SubAppListCheck list;
  if (!failed) {
    DownloadSession::ListFetch fetched;
    {
      engine::Task child = session_.fetch_file_list(app, session_._currentVersion, &fetched);
      co_await std::move(child);
    }
    if (!current(gen)) co_return;
    if (fetched.ok) {
      engine::Task child = check_sub_app_list(app, std::move(fetched.text), {data_folder()}, false, &list);
      co_await std::move(child);
      if (!current(gen)) co_return;
    }
    std::string error;
    if (list.ok && !write_file_list(data + file_list_name(app), list.list_text, &error)) {
      engine::Log::error("AppUpdateAndDownload>> " + error);
      list.ok = false;
    }
    failed = !list.ok;
  }
  if (failed) {
    for (const std::string& package : extracted_packages) {
      if (!fresh) break;
      engine::Task child = RollBackUnZip(package, data);
      co_await std::move(child);
      if (!current(gen)) co_return;
    }
    send_analytics_event("download_fail", params);
    fail(app);
    co_return;
  }

  const std::string packages[] = {app + "lua.zip", app + ".zip", app + "raw.zip"};
  for (int i = 0; i < 3; ++i) {
    std::error_code ec;
    if (std::filesystem::remove(data + packages[i], ec)) co_await engine::next_frame();
    if (i > 0) co_await engine::next_frame();
    if (!current(gen)) co_return;
  }
  const EventParams done{{"food_id", app}, {"download_time", std::to_string(now_ms() - started)}};
  send_analytics_event("download_completed", done);
  finish_progress();
  if (!current(gen)) co_return;
  complete(app);
}

}  // namespace sprout
