// A download that streams one URL straight into a file through a fixed 256 KiB buffer, so a
// large package never sits in memory. It starts at once; a task waits on it, then reads
// IsError() and calls Dispose().
//
// It fails on an HTTP error status, on any status other than 200, without a response, when
// the transfer breaks or stalls, when fewer bytes arrive than the server announced, and when
// the file can't be written. It never deletes the file; that is the owner's call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "content/downloader/base_custom_web_request.h"
#include "content/downloader/stall_watch.h"

namespace sprout::engine {
class WebRequest;
}

namespace sprout::CustomDownloader {

class SharedFile;
class SingleStreamingDownloader;

// Where an earlier, interrupted transfer of the same file stopped: the first `bytes` bytes of
// the local file are kept and only the rest is asked for ("Range"), on condition that the
// server's copy still carries `validator` (its ETag or Last-Modified, sent as "If-Range"). A
// server whose copy changed answers 200 with the whole file, which then replaces the kept
// bytes. Without a validator the file starts afresh.
struct StreamResume {
  uint64_t bytes = 0;
  std::string validator;
};

class SingleStreamingWebRequest : public BaseCustomWebRequest {
 public:
  static constexpr size_t kBufferBytes = 262144;

  // Deletes `local_file` if present and creates it anew (unless `resume` keeps its start); `expected_size` (0 when unknown)
  // drives the progress until the server announces a length. `max_bytes` > 0 bounds the body:
  // a server that announces or sends more fails the download at once.
  SingleStreamingWebRequest(std::string url, std::string local_file, int64_t expected_size, double stall_seconds = 0,
                            uint64_t max_bytes = 0, StreamResume resume = {});
  ~SingleStreamingWebRequest() override;

  // Called once when the response begins, with its validator ("" when it has none) and whether
  // the file starts afresh (true unless a ranged request was answered 206 from the kept end).
  std::function<void(const std::string& validator, bool fresh)> OnResponse;

  // Calls OnProgress, then waits while the request runs with no status yet, status 200, or
  // (when resuming) 206.
  bool keep_waiting() const override;
  float Progress() const override;
  void Dispose() override;

  // Bytes in the file so far, the kept ones included.
  uint64_t ReceivedBytes() const;
  // Bytes that came over the wire in this transfer.
  uint64_t TransferredBytes() const;
  // The bytes of an earlier transfer were kept and continued.
  bool Resumed() const { return resumed_; }
  // The file could not be written (a full disk, for one).
  bool WriteFailed() const;
  long Status() const;
  const std::string& Url() const { return url_; }
  const std::string& LocalFile() const { return local_file_; }

 private:
  void fail(const std::string& why) const;
  // Decides, when the response begins, whether the kept bytes stay.
  bool accept_response();

  std::string url_;
  std::string local_file_;
  std::shared_ptr<SharedFile> file_;
  std::shared_ptr<SingleStreamingDownloader> handler_;
  std::shared_ptr<engine::WebRequest> request_;
  mutable StallWatch stall_;
  mutable bool finished_ = false;
  uint64_t resume_from_ = 0;
  bool resumed_ = false;
  bool disposed_ = false;
};

}  // namespace sprout::CustomDownloader
