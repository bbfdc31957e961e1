// A download that streams one URL straight into a file through a fixed 256 KiB buffer, so a
// large package never sits in memory. It starts at once; a task waits on it, then reads
// IsError() and calls Dispose().
//
// It fails on an HTTP error status, on any status other than 200, without a response, when
// the transfer breaks or stalls, when fewer bytes arrive than the server announced, and when
// the file can't be written. It never deletes the file; that is the owner's call.
#pragma once

#include <cstdint>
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

class SingleStreamingWebRequest : public BaseCustomWebRequest {
 public:
  static constexpr size_t kBufferBytes = 262144;

  // Deletes `local_file` if present and creates it anew; `expected_size` (0 when unknown)
  // drives the progress until the server announces a length. `max_bytes` > 0 bounds the body:
  // a server that announces or sends more fails the download at once.
  SingleStreamingWebRequest(std::string url, std::string local_file, int64_t expected_size, double stall_seconds = 0,
                            uint64_t max_bytes = 0);
  ~SingleStreamingWebRequest() override;

  // Calls OnProgress, then waits while the request runs with no status yet or status 200.
  bool keep_waiting() const override;
  float Progress() const override;
  void Dispose() override;

  // Bytes written to the file so far.
  uint64_t ReceivedBytes() const;
  long Status() const;
  const std::string& Url() const { return url_; }
  const std::string& LocalFile() const { return local_file_; }

 private:
  void fail(const std::string& why) const;

  std::string url_;
  std::string local_file_;
  std::shared_ptr<SharedFile> file_;
  std::shared_ptr<SingleStreamingDownloader> handler_;
  std::shared_ptr<engine::WebRequest> request_;
  mutable StallWatch stall_;
  mutable bool finished_ = false;
  bool disposed_ = false;
};

}  // namespace sprout::CustomDownloader
