#include "content/update/download_session.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "config/app_const.h"
#include "content/content_layout.h"
#include "content/downloader/base_custom_web_request.h"
#include "content/downloader/md5.h"
#include "content/downloader/simple_download.h"
#include "content/downloader/single_streaming_web_request.h"
#include "content/package_meta.h"
#include "content/update/content_platform.h"
#include "content/update/content_settings.h"
#include "content/update/growing_file_digest.h"
#include "content/update/signed_fetch.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/core/text.h"

namespace sprout {
namespace {

using CustomDownloader::SimpleDownload;
using CustomDownloader::SingleStreamingWebRequest;

// Outside text in a log line: control bytes escaped and the length bounded.
bool not_there(long status) { return status == 404 || status == 403; }

}  // namespace

std::string data_folder() { return engine::Engine::current().profile().persistent_data_path; }

std::string resolve_local_path(const std::string& local) {
  const std::string data = data_folder();
  std::string path = local.find(data) == std::string::npos ? data + "/" + local : local;
  const std::string prefix = data + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) return "";
  if (!engine::is_safe_relative_path(std::string_view(path).substr(prefix.size()))) return "";
  return path;
}

void DownloadSession::SetConfigUrl(const std::vector<ConfigUrls>& entries) {
  _currRemote.urls = entries;
  _currRemote.test_urls = entries;
  if (!entries.empty()) _currUrls = entries.front();
}

std::vector<ConfigUrls> DownloadSession::builtin_servers() {
  const auto& s = content_settings();
  const auto& urls = sdk_is_in_cn() ? s.china_server_urls : s.server_urls;
  std::vector<ConfigUrls> out;
  for (const auto& url : urls) out.push_back(ConfigUrls{url, "/", ""});
  return out;
}

std::string DownloadSession::GetResRootPath(int version) const { return sprout::GetResRootPath(version); }

std::string DownloadSession::EncodeURL(const std::string& path) const {
  return sprout::EncodeURL(path, _currUrls.slash);
}

void DownloadSession::ToastServer() const {
  std::string text = "Download From:" + _currUrls.url;
  if (AppConst::DebugMode) sdk_toast(text);
  engine::Log::info(text);
}

std::shared_ptr<SimpleDownload> DownloadSession::start_plain(const std::string& url, double timeout,
                                                             uint64_t max_bytes) {
  auto request = std::make_shared<SimpleDownload>(url, content_settings().stall_seconds, timeout, max_bytes);
  _request = request;
  return request;
}

engine::Task DownloadSession::fetch_file_list(std::string app, int version, ListFetch* out) {
  *out = ListFetch{};
  out->url = file_list_url(_currUrls, GetResRootPath(version), app, list_cache_stamp());
  engine::Log::info("Download..." + out->url);
  auto request = start_plain(out->url, 0, content_settings().list_max_bytes);
  {
    auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(request));
    co_await wait;
  }
  if (request->isError()) {
    if (!request->ErrorText().empty()) engine::Log::warning("Download... " + request->ErrorText() + ": " + out->url);
  } else {
    out->text = request->Text();
    out->ok = true;
  }
  release_plain(request);
  if (!out->ok || !lists_are_signed()) co_return;
  // A build with a list key takes no list without its signature.
  SignedListCheck check;
  {
    std::string signature_url =
        listed_file_url(_currUrls, GetResRootPath(version), file_list_name(app) + kSignatureSuffix, list_cache_stamp());
    engine::Task child = check_signed_download(*this, signature_url, out->text, "file list " + app, app, &check);
    co_await std::move(child);
  }
  out->ok = check.ok && keep_list_signature(app, check.signature);
}

void DownloadSession::release_plain(const std::shared_ptr<SimpleDownload>& request) {
  request->Dispose();
  if (_request == request) _request.reset();
}

void DownloadSession::release_requests() {
  if (auto custom = std::move(_customReq)) custom->Dispose();
  _customReq.reset();
  if (auto plain = std::move(_request)) plain->Dispose();
  _request.reset();
}

engine::Task DownloadSession::CheckURL(std::string app, int version, bool list_probe, bool* ok) {
  *ok = false;
  const std::string root = GetResRootPath(app == MAINAPP ? AppConst::wrapVersion() : version);
  if (!AppConst::config().testLocalUrl && !sdk_is_in_cn()) {
    std::string text = sdk_main_app_urls();
    if (!text.empty()) {
      std::string error;
      if (auto parsed = parse_remote_config(text, &error)) {
        _currRemote = std::move(*parsed);
      } else {
        engine::Log::error("============RemoteConfig Error==============");
        engine::Log::error(engine::printable(text, 4000, true));
        engine::Log::error(error);
        engine::Log::error("============RemoteConfig Error==============");
      }
    }
  }
  // A copy: a callback during the probe may hand over other lists.
  const std::vector<ConfigUrls> entries = AppConst::DebugMode ? _currRemote.test_urls : _currRemote.urls;
  const ContentSettings settings = content_settings();
  for (const ConfigUrls& entry : entries) {
    if (entry.url.empty()) continue;
    for (int attempt = 0; attempt < settings.probe_attempts; ++attempt) {
      std::string url = list_probe ? list_probe_url(entry, root, app) : probe_url(entry, root, app);
      engine::Log::info("CheckURL:" + url);
      auto request = start_plain(url, settings.probe_timeout_seconds,
                                 list_probe ? settings.list_max_bytes : settings.meta_max_bytes);
      {
        auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(request));
        co_await wait;
      }
      bool answered = !request->isError();
      release_plain(request);
      if (answered) {
        _currUrls = entry;
        ToastServer();
        *ok = true;
        co_return;
      }
      co_await engine::wait_real_seconds(settings.probe_retry_seconds);
    }
  }
  if (auto cb = on_probe_failed) cb();
}

engine::Task DownloadSession::DownLoad(TransferRequest req, TransferResult* out) {
  *out = TransferResult{};
  engine::Log::info("Download..." + req.server_path + "   " + req.local_path);
  const std::string local = resolve_local_path(req.local_path);
  if (local.empty()) {
    engine::Log::error("Download... refused a local path outside the data folder: " + req.local_path);
    co_return;
  }
  // The server stays the one chosen when the transfer began, whatever a later probe picks.
  const ConfigUrls server = _currUrls;
  const std::string root = req.use_root ? req.root : GetResRootPath(_currentVersion);
  const double stall = content_settings().stall_seconds;
  std::string url = server_file_url(server, root, req.server_path);
  _totalSize = 0;

  std::optional<PackageMeta> meta;
  bool meta_not_there = false;
  if (req.is_zip) {
    auto request = start_plain(with_suffix(server, url + ".txt"), 0, content_settings().meta_max_bytes);
    {
      auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(request));
      co_await wait;
    }
    if (!request->isError()) {
      _zipMeta = request->Text();
      std::string why;
      meta = parse_package_meta(_zipMeta, &why);
      if (!meta) engine::Log::warning("Download... meta file ignored (" + why + "): " + url + ".txt");
    } else {
      meta_not_there = not_there(request->Status());
    }
    release_plain(request);
    if (lists_are_signed()) {
      // A build with a list key fetches no package without a meta file signed by that key.
      SignedListCheck check;
      if (meta) {
        engine::Task child = check_signed_download(*this, with_suffix(server, url + ".txt" + kSignatureSuffix), _zipMeta,
                                                   "meta file", "", &check);
        co_await std::move(child);
      } else {
        engine::Log::error("AppUpdateAndDownload>> package refused (no meta file to check its signature): " + url);
      }
      if (!check.ok) co_return;
    }
    if (meta) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(local, ec)) {
        std::string digest;
        {
          engine::Task child = digest_file_job(local, &digest);
          co_await std::move(child);
        }
        if (CustomDownloader::same_digest(digest, meta->md5)) {
          engine::Log::info("Download...和本地相同:" + local);
          out->ok = true;
          out->same_as_local = true;
          co_return;
        }
      }
      _totalSize = meta->size;
    }
  }

  url = with_suffix(server, url);
  engine::Log::info("Download..." + url);
  std::filesystem::path parent = std::filesystem::path(local).parent_path();
  engine::make_dirs(parent.string());
  const std::string target = req.pending ? local + "_" : local;

  // A package may not grow past the size its meta file states (0 would mean no bound; one byte
  // more than an empty package fails the size check below anyway).
  const uint64_t max_bytes = meta ? std::max<uint64_t>(static_cast<uint64_t>(meta->size), 1) : 0;
  auto stream = std::make_shared<SingleStreamingWebRequest>(url, target, _totalSize, stall, max_bytes);
  auto follower = std::make_shared<GrowingFileDigest>(target);
  if (meta) follower->start();
  {
    auto progress = req.progress;
    SingleStreamingWebRequest* raw = stream.get();
    stream->OnProgress = [progress, raw, follower](float p) {
      if (follower->started()) follower->advance(raw->ReceivedBytes());
      if (progress) progress(p);
    };
  }
  _customReq = stream;
  {
    auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(stream));
    co_await wait;
  }
  bool failed = stream->IsError();
  const long status = stream->Status();
  const uint64_t written = stream->ReceivedBytes();
  stream->OnProgress = nullptr;
  stream->Dispose();
  if (_customReq == stream) _customReq.reset();

  if (!failed && meta) {
    // The server promised these bytes: anything else (an error page answered with 200, a
    // short or altered body) is a failed download, never a package to extract.
    std::string digest;
    if (written != static_cast<uint64_t>(meta->size)) {
      engine::Log::warning("Download... size check failed:" + local + " got " + std::to_string(written) +
                           " bytes, meta file says " + std::to_string(meta->size));
      failed = true;
    } else {
      if (follower->started()) {
        follower->finish(written);
        {
          engine::Task child = follower->wait();
          co_await std::move(child);
        }
        digest = follower->digest();
      }
      if (digest.empty()) {
        engine::Task child = digest_file_job(target, &digest);
        co_await std::move(child);
      }
      if (!CustomDownloader::same_digest(digest, meta->md5)) {
        engine::Log::warning("Download... MD5 check failed:" + local + " got " + digest + ", meta file says " +
                             meta->md5);
        failed = true;
      }
    }
  }
  follower->cancel();
  std::error_code ec;
  if (failed) {
    std::filesystem::remove(target, ec);
    out->absent = (!req.is_zip || (!meta && meta_not_there)) && not_there(status);
    co_return;
  }
  if (req.pending) {
    std::filesystem::rename(target, local, ec);
    if (ec) {
      engine::Log::error("Download... cannot move " + target + " to " + local + ": " + ec.message());
      std::filesystem::remove(target, ec);
      co_return;
    }
  }
  out->ok = true;
}

}  // namespace sprout
