#include "content/update/download_session.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <chrono>

#include "config/app_const.h"
#include "content/content_layout.h"
#include "content/update/disk_space_check.h"
#include "content/downloader/base_custom_web_request.h"
#include "content/downloader/md5.h"
#include "content/downloader/simple_download.h"
#include "content/downloader/single_streaming_web_request.h"
#include "content/package_meta.h"
#include "content/update/content_platform.h"
#include "content/update/content_settings.h"
#include "content/update/growing_file_digest.h"
#include "content/update/partial_download.h"
#include "content/update/signed_fetch.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/io/zip_limits.h"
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
  // A list the chosen server fails is asked of each other server once; the one that serves it
  // becomes the chosen server, so the files it lists come from the same place.
  const std::vector<ConfigUrls> servers = failover_order(_currUrls);
  for (size_t i = 0; i < servers.size(); ++i) {
    if (i > 0) engine::Log::info("Download... trying " + servers[i].url + " for the list of " + app);
    out->url = file_list_url(servers[i], GetResRootPath(version), app, list_cache_stamp());
    engine::Log::info("Download..." + out->url);
    auto request = start_plain(out->url, 0, content_settings().list_max_bytes);
    {
      auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(request));
      co_await wait;
    }
    const bool failed = request->isError();
    if (failed) {
      if (!request->ErrorText().empty()) engine::Log::warning("Download... " + request->ErrorText() + ": " + out->url);
    } else {
      out->text = request->Text();
      out->ok = true;
    }
    release_plain(request);
    if (!failed) {
      if (i > 0) {
        _currUrls = servers[i];
        ToastServer();
      }
      if (lists_are_signed()) {
        // A build with a list key takes no list without its signature.
        SignedListCheck check;
        {
          std::string signature_url = listed_file_url(_currUrls, GetResRootPath(version),
                                                      file_list_name(app) + kSignatureSuffix, list_cache_stamp());
          engine::Task child = check_signed_download(*this, signature_url, out->text, "file list " + app, app, &check);
          co_await std::move(child);
        }
        out->ok = check.ok && keep_list_signature(app, check.signature);
      }
      co_return;
    }
  }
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

std::vector<ConfigUrls> DownloadSession::failover_order(const ConfigUrls& first) const {
  std::vector<ConfigUrls> order{first};
  for (const ConfigUrls& entry : AppConst::DebugMode ? _currRemote.test_urls : _currRemote.urls) {
    if (entry.url.empty() || entry.url == first.url) continue;
    order.push_back(entry);
  }
  return order;
}

engine::Task DownloadSession::DownLoad(TransferRequest req, TransferResult* out) {
  *out = TransferResult{};
  engine::Log::info("Download..." + req.server_path + "   " + req.local_path);
  const std::string local = resolve_local_path(req.local_path);
  if (local.empty()) {
    engine::Log::error("Download... refused a local path outside the data folder: " + req.local_path);
    co_return;
  }
  // The transfer starts on the server chosen when it began, whatever a later probe picks, and
  // moves on to the others of the list when that one fails.
  const std::vector<ConfigUrls> servers = failover_order(_currUrls);
  const std::string root = req.use_root ? req.root : GetResRootPath(_currentVersion);
  const ContentSettings settings = content_settings();
  _totalSize = 0;

  std::optional<PackageMeta> meta;
  bool meta_not_there = false;
  if (req.is_zip) {
    const std::string url = server_file_url(servers.front(), root, req.server_path);
    auto request = start_plain(with_suffix(servers.front(), url + ".txt"), 0, settings.meta_max_bytes);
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
        engine::Task child = check_signed_download(*this, with_suffix(servers.front(), url + ".txt" + kSignatureSuffix), _zipMeta,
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

  std::filesystem::path parent = std::filesystem::path(local).parent_path();
  engine::make_dirs(parent.string());
  const std::string target = req.pending ? local + "_" : local;
  // A package with a known digest arrives in its part file, which a later try continues.
  std::optional<PartialDownload> part;
  if (meta) {
    part.emplace(local, meta->md5);
    part->drop_others();
    const uint64_t kept = part->resume_point().bytes;
    const uint64_t size = static_cast<uint64_t>(meta->size);
    // The package itself, then its extraction, which takes at least as much again and leaves
    // the extraction's free-space margin untouched.
    const uint64_t needed = (size > kept ? size - kept : 0) + size + engine::ZipLimits{}.keep_free_bytes;
    if (!enough_disk_space(parent.string(), needed, "the package " + local)) {
      out->no_space = true;
      co_return;
    }
  }

  const auto began = std::chrono::steady_clock::now();
  const auto elapsed = [began] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  };
  std::minstd_rand jitter(static_cast<unsigned>(began.time_since_epoch().count()));
  const size_t max_attempts = servers.size() * static_cast<size_t>(std::max(1, settings.failover_rounds));
  size_t not_there_count = 0;
  bool only_not_there = true;
  double backoff = settings.failover_backoff_seconds;
  for (size_t attempt = 0; attempt < max_attempts; ++attempt) {
    const ConfigUrls& server = servers[attempt % servers.size()];
    if (attempt > 0) {
      double pause = backoff * (0.5 + std::uniform_real_distribution<double>(0, 1)(jitter) * 0.5);
      if (elapsed() + pause > settings.failover_budget_seconds) {
        engine::Log::warning("Download... gave up after " + std::to_string(attempt) + " tries: " + req.server_path);
        break;
      }
      engine::Log::info("Download... trying " + server.url + " for " + req.server_path);
      co_await engine::wait_real_seconds(pause);
      backoff = std::min(backoff * 2, settings.failover_backoff_seconds * 8);
    }
    AttemptResult result;
    {
      engine::Task child = stream_once(server, root, req, meta, part ? &*part : nullptr, target, &result);
      co_await std::move(child);
    }
    out->transferred += result.transferred;
    if (result.ok) {
      engine::Log::info("Download... served by " + server.url + ": " + req.server_path + " (" +
                        std::to_string(result.transferred) + " bytes" + (result.resumed ? ", resumed" : "") + ")");
      if (part) {
        std::error_code ec;
        std::filesystem::rename(part->path(), target, ec);
        part->drop();
        if (ec) {
          engine::Log::error("Download... cannot move " + part->path() + " to " + target + ": " + ec.message());
          co_return;
        }
      }
      if (req.pending) {
        std::error_code ec;
        std::filesystem::rename(target, local, ec);
        if (ec) {
          engine::Log::error("Download... cannot move " + target + " to " + local + ": " + ec.message());
          std::filesystem::remove(target, ec);
          co_return;
        }
      }
      out->ok = true;
      co_return;
    }
    only_not_there = only_not_there && result.not_there;
    if (result.not_there && ++not_there_count >= servers.size()) break;
    if (result.write_failed) co_return;  // a full disk does not get better on another server
  }
  // Every server asked said it has no such file.
  out->absent = only_not_there && (!req.is_zip || (!meta && meta_not_there));
}

engine::Task DownloadSession::stream_once(ConfigUrls server, std::string root, const TransferRequest& req,
                                          std::optional<PackageMeta> meta, const PartialDownload* part,
                                          std::string target, AttemptResult* out) {
  *out = AttemptResult{};
  const std::string url = with_suffix(server, server_file_url(server, root, req.server_path));
  engine::Log::info("Download..." + url);
  const std::string file = part ? part->path() : target;
  auto resume = part ? part->resume_point() : CustomDownloader::StreamResume{};
  if (part && meta && resume.bytes >= static_cast<uint64_t>(meta->size)) {
    // An earlier try got every byte and stopped before its check: there is nothing left to ask
    // for (a range past the end is refused), only the check.
    std::string digest;
    if (resume.bytes == static_cast<uint64_t>(meta->size)) {
      engine::Task child = digest_file_job(file, &digest);
      co_await std::move(child);
    }
    if (CustomDownloader::same_digest(digest, meta->md5)) {
      out->ok = true;
      co_return;
    }
    part->drop();
    resume = {};
  }

  // A package may not grow past the size its meta file states (0 would mean no bound; one byte
  // more than an empty package fails the size check below anyway).
  const uint64_t max_bytes = meta ? std::max<uint64_t>(static_cast<uint64_t>(meta->size), 1) : 0;
  auto stream = std::make_shared<SingleStreamingWebRequest>(url, file, _totalSize, content_settings().stall_seconds,
                                                            max_bytes, resume);
  auto follower = std::make_shared<GrowingFileDigest>(file);
  // Shared with the stream's callback, which may still run while a cancel releases the stream
  // after this task is gone.
  auto restarted = std::make_shared<bool>(false);
  if (meta) follower->start();
  {
    auto progress = req.progress;
    SingleStreamingWebRequest* raw = stream.get();
    stream->OnProgress = [progress, raw, follower](float p) {
      if (follower->started()) follower->advance(raw->ReceivedBytes());
      if (progress) progress(p);
    };
    if (part) {
      stream->OnResponse = [part = *part, restarted, resumed = resume.bytes > 0](const std::string& validator,
                                                                                bool fresh) {
        *restarted = fresh && resumed;
        part.save_validator(validator);
      };
    }
  }
  _customReq = stream;
  {
    auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(stream));
    co_await wait;
  }
  bool failed = stream->IsError();
  const long status = stream->Status();
  const uint64_t written = stream->ReceivedBytes();
  out->transferred = stream->TransferredBytes();
  out->resumed = stream->Resumed();
  out->write_failed = stream->WriteFailed();
  stream->OnProgress = nullptr;
  stream->OnResponse = nullptr;
  stream->Dispose();
  if (_customReq == stream) _customReq.reset();

  bool corrupt = false;
  if (!failed && meta) {
    // The server promised these bytes: anything else (an error page answered with 200, a
    // short or altered body) is a failed download, never a package to extract.
    std::string digest;
    if (written != static_cast<uint64_t>(meta->size)) {
      engine::Log::warning("Download... size check failed:" + file + " got " + std::to_string(written) +
                           " bytes, meta file says " + std::to_string(meta->size));
      failed = corrupt = true;
    } else {
      // The follower read the bytes an answer of the whole file replaced; hash the file again.
      if (follower->started() && !*restarted) {
        follower->finish(written);
        {
          engine::Task child = follower->wait();
          co_await std::move(child);
        }
        digest = follower->digest();
      }
      if (digest.empty()) {
        engine::Task child = digest_file_job(file, &digest);
        co_await std::move(child);
      }
      if (!CustomDownloader::same_digest(digest, meta->md5)) {
        engine::Log::warning("Download... MD5 check failed:" + file + " got " + digest + ", meta file says " +
                             meta->md5);
        failed = corrupt = true;
      }
    }
  }
  follower->cancel();
  if (failed) {
    out->not_there = not_there(status);
    // A server that refuses the range holds something shorter than the part: start afresh.
    if (status == 416) corrupt = true;
    // Bytes that broke off stay for the next try; bytes that add up to the wrong package,
    // or a file without a digest to check it by, go.
    if (part && !corrupt && !out->write_failed) {
      if (written == 0) part->drop();
    } else if (part) {
      part->drop();
    } else {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    co_return;
  }
  out->ok = true;
}

}  // namespace sprout
