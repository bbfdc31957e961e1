// Sub-app packages: up to three zip packages (Lua, bundles, raw files) fetched from the chosen
// server, each checked against its meta file and extracted on the worker pool, then the
// sub-app's file list installed last.
#include <chrono>
#include <filesystem>

#include "config/app_const.h"
#include "content/content_layout.h"
#include "content/downloader/simple_download.h"
#include "content/file_list.h"
#include "content/server_paths.h"
#include "content/update/app_background_download.h"
#include "content/update/app_update_and_downloader.h"
#include "content/update/content_platform.h"
#include "content/update/content_settings.h"
#include "content/update/package_share.h"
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
    auto* background = AppBackgroundDownload::Instance();
    background->OnBGDProgress = [this](float p) { progress(p); };
    background->OnBGDComplete = [this](const std::string& finished) {
      progress(1.f);
      complete(finished);
    };
    background->OnBGDFail = [this, name, version](const std::string&) {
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
                                                 bool required, DownloadSession::TransferResult* out) {
  const uint64_t gen = generation_;
  PackageShare share = package_share(step, total);
  DownloadSession::TransferRequest req;
  req.server_path = std::move(server_path);
  req.local_path = std::move(local_path);
  req.is_zip = true;
  req.progress = [this, share](float p) { progress(share.start + share.width * p); };
  {
    engine::Task child = session_.DownLoad(std::move(req), out);
    co_await std::move(child);
  }
  if (!current(gen)) co_return;
  if (!out->ok && required) {
    fail(session_._currentSonApp);
    if (!current(gen)) co_return;
  }
  progress(share.start + share.width);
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

  auto give_up = [&] {
    send_analytics_event("download_fail", params);
    fail(app);
  };

  struct Step {
    std::string package;
    bool required;
  };
  const Step steps[] = {{app + "lua.zip", false}, {app + ".zip", true}, {app + "raw.zip", false}};
  for (int i = 0; i < 3; ++i) {
    const Step& step = steps[i];
    const std::string local = data + step.package;
    DownloadSession::TransferResult result;
    {
      engine::Task child = DownloadZip(step.package, local, i + 1, 3, step.required, &result);
      co_await std::move(child);
    }
    if (!current(gen)) co_return;
    // An optional package the server does not have is skipped; one it has but that did not
    // arrive intact fails the sub-app, so its list never claims content that isn't there.
    if (!step.required && !result.ok && !result.absent) {
      give_up();
      co_return;
    }
    if (!is_file(local)) {
      if (step.required) {
        give_up();
        co_return;
      }
      continue;
    }
    bool extracted = false;
    {
      engine::Task child = UnZip(local, data, &extracted);
      co_await std::move(child);
    }
    if (!current(gen)) co_return;
    if (!extracted) {
      give_up();
      co_return;
    }
    if (i < 2) {
      co_await engine::next_frame();
      if (!current(gen)) co_return;
    }
  }

  const std::string url =
      file_list_url(session_._currUrls, session_.GetResRootPath(session_._currentVersion), app, list_cache_stamp());
  engine::Log::info("Download..." + url);
  auto request = session_.start_plain(url);
  {
    auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(request));
    co_await wait;
  }
  if (!current(gen)) co_return;
  if (request->isError()) {
    session_.release_plain(request);
    give_up();
    co_return;
  }
  const std::string body = request->Text();
  session_.release_plain(request);
  std::string error;
  if (!write_file_list(data + file_list_name(app), body, &error)) {
    engine::Log::error("AppUpdateAndDownload>> " + error);
    give_up();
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
  progress(1.f);
  if (!current(gen)) co_return;
  complete(app);
}

}  // namespace sprout
