/*
 * Downloads and installs the sub-apps of a list one after another and reports through callbacks.
 * BGDDownloadSonApp stores the list and starts sequence() on the first entry not installed;
 * sequence() picks a server, fetches and extracts the requested packages, writes the file list and
 * lets CheckStartNewDownload choose the next entry. awake_manager has to run first, as it sets the
 * handler for a failed probe. Cancelling raises generation_, and a run checks the value it started
 * with after waits and callbacks, so that it leaves alone state that now belongs to another run.
 */
#include "content/update/app_background_download.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "config/app_const.h"
#include "content/content_layout.h"
#include "content/downloader/base_custom_web_request.h"
#include "content/downloader/simple_download.h"
#include "content/file_list.h"
#include "content/update/content_platform.h"
#include "content/update/content_settings.h"
#include "content/update/package_share.h"
#include "content/update/sub_app_list_check.h"
#include "content/update/unzip_task.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace sprout {
namespace {

// A lone package fills the whole bar.
PackageShare background_share(int step, int total) {
  if (total == 1) return step == 1 ? PackageShare{0.f, 1.f} : PackageShare{};
  return package_share(step, total);
}

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool is_dir(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool safe_prefix(const std::string& prefix) { return prefix.empty() || engine::is_safe_relative_path(prefix); }

}  // namespace

AppBackgroundDownload::AppBackgroundDownload() = default;
AppBackgroundDownload::~AppBackgroundDownload() = default;

void AppBackgroundDownload::awake_manager() {
  session_._currentVersion = 1;
  // The name and the callback are copied first, because the callback may start another download or
  // replace OnBGDFail. The cancel comes before the call; after it, it would stop a download the
  // callback had just started.
  session_.on_probe_failed = [this] {
    std::string name = session_._currentSonApp;
    BGDCancelDownload();
    if (auto cb = OnBGDFail) cb(name);
  };
}

void AppBackgroundDownload::SetConfigUrl(const std::vector<ConfigUrls>& entries) { session_.SetConfigUrl(entries); }

// The list file stands for a finished install, because sequence() writes it after the packages are
// extracted. With name "shop" and bundle prefix "ab/", ABFile needs shop.txt and the folder
// ab/shop in the data folder; LuaFile adds no test of its own.
bool AppBackgroundDownload::is_installed(const std::string& name, int kinds, const std::string& bundle_prefix,
                                         const std::string& raw_prefix) const {
  const std::string data = data_folder();
  if (!is_file(data + "/" + name + ".txt")) return false;
  if ((kinds & ABFile) && !is_dir(data + "/" + bundle_prefix + name)) return false;
  if ((kinds & RawFile) && !is_dir(data + "/" + raw_prefix + name + "raw")) return false;
  return true;
}

std::string AppBackgroundDownload::getNowDownloadingApp() const {
  if (_BGDsubAppList.empty() || _BGDNowDownloadIndex < 0 ||
      _BGDNowDownloadIndex >= static_cast<int>(_BGDsubAppList.size())) {
    return "";
  }
  return _BGDsubAppList[static_cast<size_t>(_BGDNowDownloadIndex)]._ProjectName;
}

void AppBackgroundDownload::BGDDownloadSonApp(std::vector<SubAppConfig> list, int kinds, std::string bundle_prefix,
                                              std::string raw_prefix) {
  // A running download stops even when the new arguments are refused below. They are taken by
  // value, so clearing the members can't empty them.
  BGDCancelDownload();
  if (!safe_prefix(bundle_prefix) || !safe_prefix(raw_prefix)) {
    engine::Log::error("AppBackgroundDownload>> refused a prefix outside the data folder: \"" + bundle_prefix +
                       "\", \"" + raw_prefix + "\"");
    return;
  }
  // All names are checked before the list is stored, so one bad name refuses the whole list. The
  // names become parts of paths in the data folder.
  for (const auto& entry : list) {
    if (!is_safe_app_name(entry._ProjectName)) {
      engine::Log::error("AppBackgroundDownload>> refused the app name \"" + entry._ProjectName + "\"");
      return;
    }
  }
  _BGDsubAppList = std::move(list);
  // Stays -1 when every entry is installed or the list is empty.
  int first = -1;
  for (size_t i = 0; i < _BGDsubAppList.size(); ++i) {
    if (!is_installed(_BGDsubAppList[i]._ProjectName, kinds, bundle_prefix, raw_prefix)) {
      first = static_cast<int>(i);
      break;
    }
  }
  if (first < 0) {
    BGDCancelDownload();
    engine::Log::info("nothing to download");
    return;
  }
  _BGDNowDownloadIndex = first;
  _BGDdownloadFileType = kinds;
  _BGDfileExPathAB = std::move(bundle_prefix);
  _BGDfileExPathRaw = std::move(raw_prefix);
  start_sequence();
}

void AppBackgroundDownload::start_sequence() {
  progress_.restart();
  // One sequence handles one entry. It gets generation_ unchanged, as raising it is left to
  // BGDCancelDownload.
  _BGDdownloadCoroutine = start_task(sequence(generation_));
}

void AppBackgroundDownload::report_progress(std::optional<float> figure) const {
  if (!figure) return;
  if (auto cb = OnBGDProgress) cb(*figure);
}

// Ends the run and clears its state without telling anyone; a caller that wants to report does so
// afterwards. The session's current app name is not cleared here, and the stored list is, so names
// taken from the list must be copied before the call.
void AppBackgroundDownload::BGDCancelDownload() {
  ++generation_;
  if (_BGDdownloadCoroutine) stop_task(_BGDdownloadCoroutine);
  _BGDdownloadCoroutine = {};
  _BGDsubAppList.clear();
  _BGDNowDownloadIndex = -1;
  _BGDdownloadFileType = 0;
  _BGDfileExPathAB.clear();
  _BGDfileExPathRaw.clear();
  try {
    // Moved out first, so the member is already empty while Dispose runs and a nested cancel finds
    // nothing to dispose of twice. An exception is logged and not passed on, so the second request
    // is still released.
    if (auto custom = std::move(session_._customReq)) custom->Dispose();
  } catch (const std::exception& e) {
    engine::Log::error(std::string("_customReq error : ") + e.what());
  }
  session_._customReq.reset();
  try {
    if (auto plain = std::move(session_._request)) plain->Dispose();
  } catch (const std::exception& e) {
    engine::Log::error(std::string("_request error : ") + e.what());
  }
  session_._request.reset();
}

void AppBackgroundDownload::fail(const std::string& name,
                                 const std::vector<std::pair<std::string, std::string>>& params) {
  send_analytics_event("download_fail", params);
  BGDCancelDownload();
  if (auto cb = OnBGDFail) cb(name);
}

void AppBackgroundDownload::CheckStartNewDownload() {
  // With three entries and index 0, entries 1 and 2 are candidates; at index 2 nothing follows.
  // The installed test is repeated for each candidate, so an entry installed in the meantime is
  // skipped.
  if (_BGDNowDownloadIndex >= static_cast<int>(_BGDsubAppList.size()) - 1) {
    BGDCancelDownload();  // the list is done
    return;
  }
  for (size_t i = static_cast<size_t>(_BGDNowDownloadIndex) + 1; i < _BGDsubAppList.size(); ++i) {
    if (!is_installed(_BGDsubAppList[i]._ProjectName, _BGDdownloadFileType, _BGDfileExPathAB, _BGDfileExPathRaw)) {
      _BGDNowDownloadIndex = static_cast<int>(i);
      start_sequence();
      return;
    }
  }
  BGDCancelDownload();
  engine::Log::info("All Download, nothing to download");
}

engine::Task AppBackgroundDownload::BGDDownloadZip(std::string server_path, std::string local_path, int step, int total,
                                                   bool* ok) {
  *ok = false;
  // Taken before the first wait, to notice a cancel that happens during the transfer.
  const uint64_t gen = generation_;
  PackageShare share = background_share(step, total);
  DownloadSession::TransferRequest req;
  req.server_path = std::move(server_path);
  req.local_path = std::move(local_path);
  req.is_zip = true;
  // Maps the transfer's own 0 to 1 onto this package's part of the bar: with start 0.5 and width
  // 0.25, p = 0.4 reports 0.6.
  req.progress = [this, share](float p) { report_progress(progress_.step(share.start + share.width * p)); };
  DownloadSession::TransferResult result;
  {
    engine::Task child = session_.DownLoad(std::move(req), &result);
    co_await std::move(child);
  }
  if (!current(gen)) co_return;
  // A failure is reported by the sequence, once, after undoing what it had installed.
  if (!result.ok) co_return;
  *ok = true;
  // Closes this package's share even if the last transfer figure stayed below 1. The progress
  // callback may cancel, hence the check that follows.
  report_progress(progress_.step(share.start + share.width));
  if (!current(gen)) co_return;
  co_await engine::next_frame();
}

engine::Task AppBackgroundDownload::sequence(uint64_t gen) {
  if (!AppConst::UpdateMode) {
    co_await engine::next_frame();
    // Read before the cancel, which clears the list; afterwards the name would be "".
    std::string name = getNowDownloadingApp();
    BGDCancelDownload();
    if (auto cb = OnBGDFail) cb(name);
    co_return;
  }
  // A copy, because a cancel during one of the waits below clears the list a reference would point
  // into. The kinds and prefixes are copied further down for the same reason.
  const SubAppConfig entry = _BGDsubAppList[static_cast<size_t>(_BGDNowDownloadIndex)];
  session_._currentSonApp = entry._ProjectName;
  session_._currentVersion = entry._Version;
  const std::string name = entry._ProjectName;
  if (name.empty()) co_return;

  bool ok = false;
  {
    engine::Task child = session_.CheckURL(name, entry._Version, /*list_probe=*/true, &ok);
    co_await std::move(child);
  }
  // No callback is called here: reporting a failed probe is left to the on_probe_failed handler,
  // which cancels as well.
  if (!ok || !current(gen)) co_return;

  const std::string data = data_folder() + "/";
  std::vector<std::pair<std::string, std::string>> params{{"food_id", name}};
  const int64_t started = now_ms();
  send_analytics_event("download_start", params);

  const int kinds = _BGDdownloadFileType;
  const std::string ab_prefix = _BGDfileExPathAB;
  const std::string raw_prefix = _BGDfileExPathRaw;
  // Counts the requested kinds, so the shares fit what is really fetched: ABFile and RawFile
  // without LuaFile give a total of 2, with the bundles as step 1 and the raw files as step 2.
  const int total = ((kinds & LuaFile) ? 1 : 0) + ((kinds & ABFile) ? 1 : 0) + ((kinds & RawFile) ? 1 : 0);
  int step = 0;

  struct Kind {
    int flag;
    std::string package;
    std::string folder;
  };
  const Kind order[] = {
      {LuaFile, name + "lua.zip", data},
      {ABFile, name + ".zip", data + ab_prefix},
      {RawFile, name + "raw.zip", data + raw_prefix},
  };
  // The entry failed the installed test, so as in the foreground for a sub-app not installed:
  // it is installed whole or its packages leave nothing behind.
  std::vector<std::pair<std::string, std::string>> extracted;  // package, folder
  bool failed = false;
  for (const Kind& kind : order) {
    if (!(kinds & kind.flag)) continue;
    if (kind.flag != LuaFile) {
      co_await engine::next_frame();
      if (!current(gen)) co_return;
    }
    ++step;
    const std::string local = data + kind.package;
    bool transferred = false;
    {
      engine::Task child = BGDDownloadZip(kind.package, local, step, total, &transferred);
      co_await std::move(child);
    }
    if (!current(gen)) co_return;
    bool unzipped = false;
    // A transfer reported as done still needs its file on disk; without it `unzipped` stays false
    // and the entry fails.
    if (transferred && is_file(local)) {
      engine::Task child = UnZip(local, kind.folder, name, &unzipped);
      co_await std::move(child);
      if (!current(gen)) co_return;
    }
    if (!unzipped) {
      // A package missing or that can't be extracted whole must not end in an installed list.
      failed = true;
      // Later packages are not tried. The list is neither fetched nor checked then, and control
      // reaches the undo branch below with the packages extracted so far.
      break;
    }
    extracted.emplace_back(local, kind.folder);
  }

  DownloadSession::ListFetch fetched;
  if (!failed) {
    engine::Task child = session_.fetch_file_list(name, session_._currentVersion, &fetched);
    co_await std::move(child);
    if (!current(gen)) co_return;
  }
  SubAppListCheck list;
  if (fetched.ok) {
    std::vector<std::string> roots{data_folder()};
    for (const std::string& prefix : {ab_prefix, raw_prefix}) {
      // Trailing slashes are cut so that equal folders compare equal: an empty prefix gives the
      // data folder again and is not added twice, while "ab/" adds its own root.
      std::string root = data + prefix;
      while (!root.empty() && root.back() == '/') root.pop_back();
      if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    }
    // True when at least one of the three kinds was not requested, for example with LuaFile alone;
    // it tells the check that this run brought only part of the packages.
    const bool some_packages = (kinds & (LuaFile | ABFile | RawFile)) != (LuaFile | ABFile | RawFile);
    engine::Task child = check_sub_app_list(name, std::move(fetched.text), std::move(roots), some_packages, &list);
    co_await std::move(child);
    if (!current(gen)) co_return;
  }
  std::string error;
  // Written only after the packages are extracted and the list is checked, since is_installed
  // relies on this file. A failed write takes the same undo path as a refused list.
  if (list.ok && !write_file_list(data + file_list_name(name), list.list_text, &error)) {
    engine::Log::error("AppBackgroundDownload>> " + error);
    list.ok = false;
  }
  if (!list.ok) {
    // The packages are still on disk here, as RollBackUnZip is given their paths; that is why they
    // are deleted only after the list is written. The failure is reported once, after the undo.
    for (const auto& [package, folder] : extracted) {
      engine::Task child = RollBackUnZip(package, folder);
      co_await std::move(child);
      if (!current(gen)) co_return;
    }
    fail(name, params);
    co_return;
  }
  const std::string packages[] = {name + "lua.zip", name + ".zip", name + "raw.zip"};
  for (int i = 0; i < 3; ++i) {
    std::error_code ec;
    // All three names are tried, whatever kinds were requested, so a package left from an earlier
    // run goes too. A missing file makes remove() return false, and an error lands in ec without
    // stopping the install. The waits spread the deletions over several frames.
    if (std::filesystem::remove(data + packages[i], ec)) co_await engine::next_frame();
    if (i > 0) co_await engine::next_frame();
    if (!current(gen)) co_return;
  }
  std::vector<std::pair<std::string, std::string>> done{{"food_id", name},
                                                        {"download_time", std::to_string(now_ms() - started)}};
  send_analytics_event("download_completed", done);
  report_progress(progress_.finish());
  if (!current(gen)) co_return;
  if (auto cb = OnBGDComplete) cb(name);
  // OnBGDComplete may have cancelled or started another list; going on would then move that list's
  // index.
  if (!current(gen)) co_return;
  // Has to stay the last step: the next sequence runs under the same generation, so current(gen)
  // could not tell this run from it.
  CheckStartNewDownload();
}

}  // namespace sprout
