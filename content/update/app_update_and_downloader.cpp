// Creation, cancel and the small operations of the content updater; the update by file list
// and the package sequence live in their own files.
#include "content/update/app_update_and_downloader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include "config/app_const.h"
#include "content/app_installer.h"
#include "content/content_layout.h"
#include "content/temp_files.h"
#include "content/downloader/base_custom_web_request.h"
#include "content/downloader/download_single_files.h"
#include "content/update/app_background_download.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace sprout {
namespace {

// Sets up the content updater's session with its server list and starts, cancels and hands over
// its work. UpdateGame cancels first, then stores the app and version in session_, which the
// update task reads as it runs. The transfer functions fill a request for session_ and turn its
// result into one of two callbacks. CancelDownload raises generation_, so a task or callback that
// still holds the old number can tell it is out of date. Background lists are checked here in full
// and then passed to AppBackgroundDownload, which runs them on a session of its own.
std::vector<std::string> split_segments(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    out.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

// Accepts decimal text with surrounding whitespace and a leading plus: " +12 " gives 12. Returns
// false and leaves *out untouched for empty text, trailing characters such as "12a", or a number
// that does not fit an int.
bool parse_version(const std::string& text, int* out) {
  std::string_view s = text;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  // std::from_chars takes no leading plus, so it is dropped here.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int value = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  // Comparing r.ptr with the end of the text rejects input that only begins with a number.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  *out = value;
  return true;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// AppInstaller, and the unique_ptr member needs the complete type to delete it.
AppUpdateAndDownloader::AppUpdateAndDownloader() = default;
AppUpdateAndDownloader::~AppUpdateAndDownloader() = default;

void AppUpdateAndDownloader::awake_manager() {
  session_._currentVersion = 1;
  std::vector<ConfigUrls> builtin = DownloadSession::builtin_servers();
  session_.SetConfigUrl(builtin);
  // A failed server probe cancels the whole operation and then reports the failure. The name is
  // copied first, so the report does not depend on what the cancel does to the session.
  session_.on_probe_failed = [this] {
    std::string app = session_._currentSonApp;
    CancelDownload();
    fail(app);
  };
  installer_ = std::make_unique<AppInstaller>(*this, *this);
  // Before any content flow of this process starts: what a killed run left half-written.
  sweep_stale_files(data_folder());
  AppBackgroundDownload::Instance()->SetConfigUrl(builtin);
}

void AppUpdateAndDownloader::InitGame() { installer_->InitGame(); }

void AppUpdateAndDownloader::InitSubApp() { installer_->InitSubApp(); }

// HonestProgress decides whether a figure is passed on; when step returns nothing, no callback is
// made.
void AppUpdateAndDownloader::report_progress(float fraction) {
  if (auto figure = progress_.step(fraction)) progress(*figure);
}

void AppUpdateAndDownloader::finish_progress() {
  if (auto figure = progress_.finish()) progress(*figure);
}

void AppUpdateAndDownloader::CancelDownload() {
  // Tasks compare the generation they were started with against this one after each wait, so the
  // increment outdates them all at once.
  ++generation_;
  progress_.restart();
  stop_all_tasks();
  try {
    session_.release_requests();
  } catch (...) {
    // Releasing never matters more than cancelling.
  }
  // Asking IsInited first keeps a cancel from creating the download manager through Instance()
  // merely to destroy it.
  if (CustomDownloader::DownloadSingleFiles::IsInited()) {
    auto* manager = CustomDownloader::DownloadSingleFiles::Instance();
    manager->DisposeAll();
    engine::Engine::current().world().destroy_immediate(&manager->game_object());
  }
}

// The cancel comes before the session fields are set and before generation_ is read, so the new
// task carries the number that is current after the cancel. A refused name still stops whatever
// was running, and is reported through fail.
void AppUpdateAndDownloader::UpdateGame(const std::string& app, int version) {
  if (version <= 0) version = AppConst::wrapVersion();
  CancelDownload();
  session_._currentVersion = version;
  session_._currentSonApp = app;
  if (!is_safe_app_name(app) || app.empty()) {
    engine::Log::error("AppUpdateAndDownload>> refused the app name \"" + app + "\"");
    fail(app);
    return;
  }
  start_task(update_task(app, generation_));
}

// The result is dropped because a failed probe is already reported through
// session_.on_probe_failed.
engine::Task AppUpdateAndDownloader::CheckURL() {
  bool ok = false;
  {
    engine::Task child = session_.CheckURL(session_._currentSonApp, session_._currentVersion, false, &ok);
    co_await std::move(child);
  }
}

bool AppUpdateAndDownloader::IsAppIsInstalled(const std::string& app) const {
  return is_safe_app_name(app) && is_app_installed(data_folder(), app);
}

void AppUpdateAndDownloader::DeleteApp(const std::string& name) {
  // The empty name would be the data folder itself.
  if (name.empty() || !is_safe_app_name(name)) {
    engine::Log::error("AppUpdateAndDownload>> refused to delete \"" + name + "\"");
    return;
  }
  const std::string data = data_folder() + "/";
  // Filesystem errors go into ec instead of being thrown, and are not reported to the caller.
  std::error_code ec;
  // Scripts may name an app in another case than its folder has; a sub-app whose own name
  // has capitals is found as it is.
  std::string app = name;
  if (!std::filesystem::is_directory(data + app, ec)) {
    std::transform(app.begin(), app.end(), app.begin(), [](unsigned char c) { return std::tolower(c); });
  }
  if (!std::filesystem::is_directory(data + app, ec) && !std::filesystem::is_directory(data + app + "raw", ec)) {
    // Only a warning: the package files below are still removed when neither folder exists.
    engine::Log::warning("AppUpdateAndDownload>> DeleteApp: nothing installed for \"" + name + "\"");
  }
  for (const std::string& folder : {app, app + "raw"}) {
    if (std::filesystem::is_directory(data + folder, ec)) std::filesystem::remove_all(data + folder, ec);
  }
  for (const std::string& package : {app + "lua.zip", app + ".zip", app + "raw.zip"}) {
    std::filesystem::remove(data + package, ec);
  }
}

void AppUpdateAndDownloader::DownloadAFile(const std::string& app, const std::string& server_path,
                                           const std::string& local_path, std::function<void(float)> on_progress,
                                           std::function<void()> on_complete, std::function<void()> on_fail,
                                           bool is_zip) {
  // "a.txt" has one segment and is ignored without calling on_fail; "x/a.txt" has two and goes on.
  if (split_segments(server_path).size() < 2) return;
  session_._currentSonApp = app;
  DownloadSession::TransferRequest req;
  // The path names a file below the chosen server's base URL as it stands.
  req.server_path = server_path;
  req.local_path = local_path;
  req.progress = std::move(on_progress);
  req.is_zip = is_zip;
  req.pending = true;
  req.use_root = true;
  start_task(transfer_task(std::move(req), std::move(on_complete), std::move(on_fail)));
}

// Unlike DownloadAFile, this leaves use_root alone and awaits the transfer, so the caller resumes
// only after the callback has run.
engine::Task AppUpdateAndDownloader::_DownLoad(std::string server_path, std::string local_path,
                                               std::function<void(float)> on_progress,
                                               std::function<void()> on_complete, std::function<void()> on_fail,
                                               bool is_zip, bool pending) {
  DownloadSession::TransferRequest req;
  req.server_path = std::move(server_path);
  req.local_path = std::move(local_path);
  req.progress = std::move(on_progress);
  req.is_zip = is_zip;
  req.pending = pending;
  engine::Task child = transfer_task(std::move(req), std::move(on_complete), std::move(on_fail));
  co_await std::move(child);
}

// Calls at most one of the two callbacks, and only after the session's transfer has ended; an
// unset callback is skipped.
engine::Task AppUpdateAndDownloader::transfer_task(DownloadSession::TransferRequest req,
                                                   std::function<void()> on_complete, std::function<void()> on_fail) {
  DownloadSession::TransferResult result;
  {
    engine::Task child = session_.DownLoad(std::move(req), &result);
    co_await std::move(child);
  }
  if (result.ok) {
    if (on_complete) on_complete();
  } else if (on_fail) {
    on_fail();
  }
}

void AppUpdateAndDownloader::BGDDownloadSonApp(const std::vector<std::string>& names,
                                               const std::vector<std::string>& versions, int kinds,
                                               const std::string& bundle_prefix, const std::string& raw_prefix) {
  auto* background = AppBackgroundDownload::Instance();
  const auto& current_list = background->getDownloadSubappList();
  // Only names and their order are compared: {a, b} against {b, a} goes on to start a new list,
  // while the same names with other versions or kinds return here. An empty request against an
  // empty list also counts as the same.
  if (current_list.size() == names.size()) {
    bool same = true;
    for (size_t i = 0; i < names.size() && same; ++i) same = current_list[i]._ProjectName == names[i];
    if (same) return;
  }
  if (versions.size() != names.size()) {
    engine::Log::error("BGDDownloadSonApp>> " + std::to_string(names.size()) + " names but " +
                       std::to_string(versions.size()) + " versions");
    return;
  }
  // The list is built completely before the hand-over, so one bad version rejects the whole
  // request and leaves the running background list undisturbed.
  std::vector<SubAppConfig> list;
  for (size_t i = 0; i < names.size(); ++i) {
    int version = 0;
    if (!parse_version(versions[i], &version)) {
      engine::Log::error("BGDDownloadSonApp>> not a version: \"" + versions[i] + "\" for " + names[i]);
      return;
    }
    engine::Log::warning(names[i] + " version:" + std::to_string(version));
    list.push_back(SubAppConfig{names[i], version});
  }
  background->BGDDownloadSonApp(std::move(list), kinds, bundle_prefix, raw_prefix);
}

void AppUpdateAndDownloader::BGDCancelDownload() { AppBackgroundDownload::Instance()->BGDCancelDownload(); }

}  // namespace sprout
