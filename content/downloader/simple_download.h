// A one-shot GET whose body is kept in memory, for file lists, meta files and the small
// content files an update fetches. It starts at once; a task waits on it and then reads
// isError() and Data().
//
//   auto d = std::make_shared<SimpleDownload>(url);
//   co_await engine::wait_for(d);
//   if (!d->isError()) use(d->Data());
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/downloader/base_downloader.h"
#include "content/downloader/stall_watch.h"

namespace sprout::engine {
class WebRequest;
}

namespace sprout::CustomDownloader {

class SimpleDownload : public BaseDownloader {
 public:
  // `stall_seconds` > 0 ends the request when nothing arrives for that long; `timeout_seconds`
  // > 0 bounds the whole request; `max_bytes` > 0 bounds the body (a larger one is an error
  // and is never held whole in memory).
  explicit SimpleDownload(std::string url, double stall_seconds = 0, double timeout_seconds = 0,
                          uint64_t max_bytes = 0);
  ~SimpleDownload() override;

  // Waits while the request runs without an error. It ends as an error on an HTTP error
  // status, without any response, on a broken or short transfer, and on any status other
  // than 200 (a partial answer to a plain GET is not the file).
  bool keep_waiting() const override;

  const std::vector<uint8_t>& Data() const;
  std::string Text() const;
  // The response status (0 without a response) and the request's error text.
  long Status() const;
  const std::string& ErrorText() const;
  const std::string& Url() const { return url_; }

  // Aborts the request if it still runs.
  void Dispose() override;

 private:
  void finish() const;

  std::string url_;
  std::shared_ptr<engine::WebRequest> _request;
  mutable bool _isLoading = true;
  mutable StallWatch stall_;
};

}  // namespace sprout::CustomDownloader
