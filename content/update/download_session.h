// The server side of one content downloader: its server lists, the chosen server, the app and
// version of the running operation, the running requests, and the two tasks every operation
// starts with: the availability probe and the transfer of one file. The content updater and
// the background downloader each own one, so they choose servers and transfer independently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/package_meta.h"
#include "content/remote_config.h"
#include "content/update/partial_download.h"
#include "content/server_paths.h"
#include "engine/core/task.h"

namespace sprout::CustomDownloader {
class BaseCustomWebRequest;
class SimpleDownload;
}  // namespace sprout::CustomDownloader

namespace sprout {

class DownloadSession {
 public:
  struct TransferResult {
    // The file is in place: downloaded whole and, where a meta file promised its bytes,
    // checked against that size and MD5 (or the local package already held them).
    bool ok = false;
    // The local package already held the promised bytes; nothing was fetched.
    bool same_as_local = false;
    // The server has no such file: the file and its meta file were both answered 404 or 403
    // (by every server of the list).
    bool absent = false;
    // Refused before any byte was written: the data folder's file system has too little room.
    bool no_space = false;
    // Body bytes that came over the wire, over all tries.
    uint64_t transferred = 0;
  };

  RemoteConfig _currRemote;
  ConfigUrls _currUrls;
  std::string _currentSonApp;
  int32_t _currentVersion = 1;
  // The running plain request (probe, meta file, file list) and streaming download, if any.
  std::shared_ptr<CustomDownloader::SimpleDownload> _request;
  std::shared_ptr<CustomDownloader::BaseCustomWebRequest> _customReq;
  int64_t _totalSize = 0;  // expected size of the running package download
  std::string _zipMeta;    // the last package meta text read

  // Called when every server failed the probe; the owner cancels and reports there.
  std::function<void()> on_probe_failed;

  // Makes `entries` both server lists and chooses the first one.
  void SetConfigUrl(const std::vector<ConfigUrls>& entries);
  // The built-in list: the China list when the SDK reports the China region, else the
  // storage bucket and the CDN (content_settings()); slash "/", no suffix.
  static std::vector<ConfigUrls> builtin_servers();

  // The version folder for the running platform and DebugMode.
  std::string GetResRootPath(int version) const;
  // `path` encoded for the chosen server.
  std::string EncodeURL(const std::string& path) const;
  // Logs "Download From:" + the chosen base URL, and shows it as a toast when DebugMode is on.
  void ToastServer() const;

  // Probes the servers of the current mode in order and keeps the first that answers.
  // `list_probe` probes app + ".txt" (the background downloader) instead of app + ".zip.txt".
  // The main app is probed at the configuration's wrapVersion whatever `version` says. On
  // failure calls on_probe_failed and leaves `ok` false.
  engine::Task CheckURL(std::string app, int version, bool list_probe, bool* ok);

  // The transfer of one file from the chosen server, below the version folder of
  // _currentVersion (or below `root` when `use_root`), into `local_path` (taken relative to the
  // writable data folder unless it lies inside it). A zip has its meta file read first: a
  // local package with the promised MD5 counts as done; otherwise the promised size drives
  // the progress and bounds the download, which is checked against size and MD5 before it
  // counts. With `pending` the file arrives as local + "_" and then replaces the local file.
  // A failed transfer leaves no file behind.
  struct TransferRequest {
    std::string server_path;
    std::string local_path;
    std::function<void(float)> progress;
    bool is_zip = false;
    bool pending = false;
    bool use_root = false;
    std::string root;
  };
  // A try that fails moves on to the next server with backoff (the content settings' failover
  // figures); each server that serves what is logged.
  engine::Task DownLoad(TransferRequest request, TransferResult* out);

  // The file list of `app` in the version folder of `version` on the chosen server, logged as
  // "Download..." + URL; when that server fails it, each other server of the list is asked once
  // and the one that serves it becomes the chosen server. `ok` is false on a transport error, a
  // status other than 200, or a list larger than the list cap of the content settings, and, in a
  // build with a list key, for a list whose signature is missing or refused (signed_fetch.h).
  struct ListFetch {
    bool ok = false;
    std::string url;
    std::string text;
  };
  engine::Task fetch_file_list(std::string app, int version, ListFetch* out);

  // A plain GET kept as _request; the stall limit from the content settings, `max_bytes` > 0
  // bounds the body.
  std::shared_ptr<CustomDownloader::SimpleDownload> start_plain(const std::string& url, double timeout,
                                                                uint64_t max_bytes);
  // Drops _request if it is still `request`.
  void release_plain(const std::shared_ptr<CustomDownloader::SimpleDownload>& request);

  // Releases the running streaming download and plain request (the cancel's part).
  void release_requests();

 private:
  struct AttemptResult {
    bool ok = false;
    bool not_there = false;
    bool write_failed = false;
    bool resumed = false;
    uint64_t transferred = 0;
  };
  // `first`, then the other servers of the current mode's list in order.
  std::vector<ConfigUrls> failover_order(const ConfigUrls& first) const;
  // One try of a transfer on `server`, into `part` when given (continuing its bytes), else
  // into `target`; checked against `meta` when given.
  engine::Task stream_once(ConfigUrls server, std::string root, const TransferRequest& req,
                           std::optional<PackageMeta> meta, const PartialDownload* part, std::string target,
                           AttemptResult* out);
};

// The writable data folder, without a trailing "/".
std::string data_folder();

// `local` as a path inside the writable data folder, or "" when it would name something
// outside it. A path that does not contain the folder is taken relative to it.
std::string resolve_local_path(const std::string& local);

}  // namespace sprout
