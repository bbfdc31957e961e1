// The installation tasks. The frame waits between copy, extraction and deletion keep the order
// and pace of the reports that the launch expects; the copy and the extraction themselves are
// pool jobs (content_jobs.h) that the task polls, so none of these frames waits on the disk.
#include "content/app_installer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "config/app_const.h"
#include "config/path_util.h"
#include "config/player_prefs.h"
#include "content/content_callbacks.h"
#include "content/content_layout.h"
#include "content/downloader/content_jobs.h"
#include "content/file_list.h"
#include "content/file_stream_writer.h"
#include "content/obfuscator.h"
#include "content/package_scope.h"
#include "content/temp_files.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/io/preferences.h"
#include "engine/io/zip_extract.h"
#include "engine/web/web_request.h"

namespace sprout {
namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::RuntimePlatform;
using engine::Task;

constexpr const char* kLog = "AppUpdateAndDownloader>> ";
constexpr const char* kAllSubApp = "AllSubApp";
// Slice of a streamed copy out of the APK; the web system reads 4 MiB per frame at most.
constexpr size_t kCopyBufferBytes = 1 << 20;

bool is_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

void remove_if_present(const std::string& path) {
  std::error_code ec;
  if (!fs::remove(path, ec) && ec) Log::warning(std::string(kLog) + "cannot delete " + path + ": " + ec.message());
}

// Copies beside the destination and renames over it: a killed process never leaves a
// destination that looks like a complete package but is not.
bool copy_replacing(const std::string& source, const std::string& destination, std::string& error) {
  const std::string temp = temp_path_beside(destination);
  std::error_code ec;
  fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, destination, ec);
  if (ec) {
    error = ec.message();
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  }
  return true;
}

bool request_failed(const engine::WebRequest& request) {
  return request.has_network_error() || request.has_http_error();
}

std::string request_error(const engine::WebRequest& request) {
  return request.error().empty() ? "status " + std::to_string(request.status()) : request.error();
}

// Unscrambles the writable data folder's scrambled copy of package `name`, if any, on a job.
Task unscramble(std::string name) {
  const std::string scrambled = Zel::Obfuscator::ScrambledCopyOf(name);
  if (scrambled.empty()) co_return;
  std::function<void()> job = [scrambled] { Zel::Obfuscator::DecodeFile(scrambled); };
  Task child = run_job(std::move(job));
  co_await std::move(child);
}

}  // namespace

AppInstaller::AppInstaller(engine::Component& owner, const ContentCallbacks& callbacks)
    : owner_(owner), callbacks_(callbacks) {}

engine::TaskHandle AppInstaller::InitGame() { return owner_.start_task(init_game()); }

engine::TaskHandle AppInstaller::InitSubApp() { return owner_.start_task(init_sub_app()); }

Task AppInstaller::extract(std::string package, std::string folder, bool required, std::string app,
                           bool* ok) const {
  *ok = !required;
  if (!is_file(package)) {
    if (required) Log::error(std::string(kLog) + "UnZip: package missing: " + package);
    co_return;
  }
  // What went wrong, written by the job alone while it runs.
  auto error = std::make_shared<std::string>();
  std::function<void()> job = [package, folder, app, parallel = parallel_extract_, error] {
    if (!app.empty()) {
      if (std::string foreign = package_scope_error(package, app); !foreign.empty()) {
        *error = package + ": " + foreign;
        return;
      }
    }
    engine::ZipExtractOptions options;
    options.parallel = parallel;
    options.pool = &content_worker_pool();
    engine::ZipExtractResult result = engine::extract_zip_file(package, folder, options);
    if (!result.ok) *error = result.error;
  };
  bool threw = false;
  {
    Task child = run_job(std::move(job), &threw);
    co_await std::move(child);
  }
  if (threw) *error = package + ": the extraction threw";
  if (!error->empty()) {
    Log::error(std::string(kLog) + "UnZip error: " + *error);
    *ok = false;
    co_return;
  }
  *ok = true;
}

Task AppInstaller::CopyFile(std::string source, std::string destination) {
  Log::info("CopyFile: " + source);
  std::string folder = fs::path(destination).parent_path().string();
  if (!folder.empty()) engine::make_dirs(folder);
  if (engine::Engine::current().profile().platform == RuntimePlatform::Android) {
    auto writer = std::make_shared<FileStreamWriter>(destination);
    if (!writer->ok()) {
      Log::error(std::string(kLog) + "CopyFile: cannot write " + destination + ": " + writer->error());
    } else {
      auto request = engine::WebRequest::get(local_request_url(source));
      request->set_stream_handler(writer, kCopyBufferBytes);
      request->send();
      co_await engine::wait_for(request);
      if (request_failed(*request)) {
        // Whatever a failed request delivered is not the package: the destination stays away.
        Log::error(std::string(kLog) + "CopyFile: cannot read " + source + ": " + request_error(*request));
        writer->abort();
      } else if (!writer->commit()) {
        Log::error(std::string(kLog) + "CopyFile: cannot write " + destination + ": " + writer->error());
      }
    }
    co_await engine::next_frame();
  } else if (is_file(source)) {
    auto error = std::make_shared<std::string>();
    std::function<void()> job = [source, destination, error] {
      if (!copy_replacing(source, destination, *error) && error->empty()) *error = "the copy failed";
    };
    bool threw = false;
    {
      Task child = run_job(std::move(job), &threw);
      co_await std::move(child);
    }
    if (threw) *error = "the copy threw";
    if (!error->empty()) {
      Log::error(std::string(kLog) + "CopyFile: cannot copy " + source + " to " + destination + ": " + *error);
    }
  }
  co_await engine::end_of_frame();
}

Task AppInstaller::init_game() {
  const engine::PlatformProfile profile = engine::Engine::current().profile();
  const std::string& data = profile.persistent_data_path;
  const std::string installed_list = data + "/" + file_list_name(MAINAPP);
  if (is_file(installed_list) && AppConst::resVersion() == player_prefs().get_int(kMiniVersionKey, 0)) {
    callbacks_.complete(MAINAPP);
    co_return;
  }

  const std::string list_url = PathUtil::streamingAssetPath() + file_list_name(MAINAPP);
  std::string list_text;
  {
    auto request = engine::WebRequest::get(local_request_url(list_url));
    request->send();
    co_await engine::wait_for(request);
    if (request_failed(*request)) {
      // Without the list nothing can be marked installed; the launch cannot go on either.
      Log::error(std::string(kLog) + "cannot read the packaged file list " + list_url + ": " + request_error(*request));
      callbacks_.fail(MAINAPP);
      co_return;
    }
    list_text = request->text();
  }
  log_file_list_issues(kLog + list_url, parse_file_list(list_text));

  bool ok = true;
  const bool android = profile.platform == RuntimePlatform::Android;
  const bool ios = profile.platform == RuntimePlatform::IPhonePlayer;
  for (const std::string& name : package_names(MAINAPP)) {
    const std::string target = data + "/" + name;
    remove_if_present(target);
    // Sources and destinations are named locals: GCC 12 destroys temporaries built inside a
    // co_await expression twice.
    const std::string scrambled = profile.streaming_assets_path + "/" + name + Zel::Obfuscator::encoded_file_suffix;
    const bool copy_scrambled = ios && is_file(scrambled);
    const std::string source = android          ? PathUtil::streamingAssetPath() + name
                               : copy_scrambled ? scrambled
                                                : profile.streaming_assets_path + "/" + name;
    const std::string destination = copy_scrambled ? target + Zel::Obfuscator::encoded_file_suffix : target;
    if (copy_scrambled) Log::info("####CopyEncodedFile: " + scrambled);
    co_await CopyFile(source, destination);
    if (copy_scrambled) {
      Task child = unscramble(name);
      co_await std::move(child);
    }
    co_await engine::next_frame();
    bool extracted = false;
    {
      Task child = extract(target, data, /*required=*/true, "", &extracted);
      co_await std::move(child);
    }
    if (!extracted) ok = false;
    co_await engine::next_frame();
    remove_if_present(target);
    if (ios) remove_if_present(target + Zel::Obfuscator::encoded_file_suffix);
    co_await engine::next_frame();
  }

  if (ok) {
    // The list goes in first and the version is stored last, once everything else is in: an
    // installation interrupted or failed at any point runs again at the next start (with the
    // version stored first, a process killed before the list was written kept the old list
    // over the new files for good).
    std::string error;
    if (!write_file_list(installed_list, list_text, &error)) {
      Log::error(std::string(kLog) + "cannot write " + installed_list + ": " + error);
      ok = false;
    } else {
      engine::Preferences& prefs = player_prefs();  // not held across waits: it follows the engine
      prefs.set_int(kMiniVersionKey, AppConst::resVersion());
      prefs.save();
    }
  }
  if (!ok) callbacks_.fail(MAINAPP);
  co_await engine::wait_seconds(0.1);
  callbacks_.complete(MAINAPP);
}

Task AppInstaller::init_sub_app() {
  const engine::PlatformProfile profile = engine::Engine::current().profile();
  const std::string& data = profile.persistent_data_path;
  const bool android = profile.platform == RuntimePlatform::Android;
  const std::vector<std::string> names =
      split_app_names(android ? AppConst::getAndroidLocalPro() : AppConst::getIosLocalPro());
  const float n = static_cast<float>(names.size());
  co_await engine::next_frame();

  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty()) continue;  // no packaged sub-app, or a stray comma: no app to install
    if (!is_safe_app_name(name)) {
      Log::error(std::string(kLog) + "sub-app name '" + name + "' cannot name a folder; skipped");
      callbacks_.fail(name);
      continue;
    }
    const std::string installed_list = data + "/" + file_list_name(name);
    if (is_file(installed_list)) continue;

    const std::string list_url = PathUtil::streamingAssetPath() + file_list_name(name);
    std::string list_text;
    {
      auto request = engine::WebRequest::get(local_request_url(list_url));
      request->send();
      co_await engine::wait_for(request);
      if (request_failed(*request)) {
        Log::warning(std::string(kLog) + "no packaged file list " + list_url + ": " + request_error(*request));
        continue;
      }
      list_text = request->text();
    }
    log_file_list_issues(kLog + list_url, parse_file_list(list_text));

    bool ok = true;
    const auto packages = package_names(name);
    for (size_t j = 0; j < packages.size(); ++j) {
      const std::string target = data + "/" + packages[j];
      remove_if_present(target);
      const std::string source = android ? PathUtil::streamingAssetPath() + packages[j]
                                         : profile.streaming_assets_path + "/" + packages[j];
      co_await CopyFile(source, target);
      co_await engine::next_frame();
      // The bundle package is the sub-app; its Lua and raw packages are optional.
      bool extracted = false;
      {
        Task child = extract(target, data, /*required=*/j == 1, name, &extracted);
        co_await std::move(child);
      }
      if (!extracted) ok = false;
      co_await engine::next_frame();
      remove_if_present(target);
      co_await engine::next_frame();
      callbacks_.progress(static_cast<float>(i) / n + static_cast<float>(j + 1) / 3.0f / n);
    }
    if (ok) {
      std::string error;
      if (!write_file_list(installed_list, list_text, &error)) {
        Log::error(std::string(kLog) + "cannot write " + installed_list + ": " + error);
        ok = false;
      }
    }
    if (!ok) callbacks_.fail(name);
  }
  co_await engine::wait_seconds(0.1);
  callbacks_.complete(kAllSubApp);
}

}  // namespace sprout
