#include "content/downloader/single_streaming_web_request.h"

#include "content/downloader/shared_file.h"
#include "content/downloader/single_streaming_downloader.h"
#include "engine/core/log.h"
#include "engine/web/web_request.h"

namespace sprout::CustomDownloader {

SingleStreamingWebRequest::SingleStreamingWebRequest(std::string url, std::string local_file, int64_t expected_size,
                                                     double stall_seconds, uint64_t max_bytes)
    : url_(std::move(url)), local_file_(std::move(local_file)), file_(std::make_shared<SharedFile>()) {
  stall_.set_limit(stall_seconds);
  handler_ = std::make_shared<SingleStreamingDownloader>(file_, expected_size);
  if (!file_->create_fresh(local_file_)) {
    engine::Log::error("SingleStreamingWebRequest:" + file_->error());
    IsError_ = true;
    finished_ = true;
    return;
  }
  request_ = engine::WebRequest::get(url_);
  request_->set_header("Accept-Encoding", "");
  request_->set_max_body(max_bytes);
  request_->set_stream_handler(handler_, kBufferBytes);
  request_->send();
}

SingleStreamingWebRequest::~SingleStreamingWebRequest() { Dispose(); }

void SingleStreamingWebRequest::fail(const std::string& why) const {
  engine::Log::info("SingleStreamingWebRequest:" + why);
  IsError_ = true;
  finished_ = true;
}

bool SingleStreamingWebRequest::keep_waiting() const {
  if (finished_) return false;
  if (auto cb = OnProgress) {
    cb(Progress());
    // The callback may have cancelled the download (and so the waiting task): from here on
    // nothing must resume into it.
    if (disposed_) return true;
  }
  auto& r = *request_;
  if (!r.is_done() && stall_.stalled(r.downloaded_bytes())) r.abort();
  long status = r.status();
  if (!r.has_http_error() && (status <= 0 || status == 200)) {
    if (!r.is_done()) return true;
    if (status <= 0) {
      fail(std::to_string(status) + " " + r.error());
    } else if (r.has_network_error()) {
      fail(std::to_string(status) + " " + r.error());
    } else if (handler_->write_failed()) {
      fail(std::to_string(status) + " " + file_->error());
    } else if (handler_->announced() >= 0 && handler_->written() != static_cast<uint64_t>(handler_->announced())) {
      fail(std::to_string(status) + " received " + std::to_string(handler_->written()) + " of " +
           std::to_string(handler_->announced()) + " bytes");
    } else {
      finished_ = true;
    }
    return false;
  }
  fail(std::to_string(status));
  return false;
}

float SingleStreamingWebRequest::Progress() const { return handler_->progress(); }

void SingleStreamingWebRequest::Dispose() {
  disposed_ = true;
  file_->close();
  if (request_ && !request_->is_done()) request_->abort();
}

uint64_t SingleStreamingWebRequest::ReceivedBytes() const { return handler_->written(); }

long SingleStreamingWebRequest::Status() const { return request_ ? request_->status() : 0; }

}  // namespace sprout::CustomDownloader
