/*
 * Streams one URL into a file, either from the start or continuing after bytes kept from an
 * earlier transfer. The constructor opens the file, prepares the request and sends it last. When
 * the response begins, the handler calls back into accept_response(), which decides between
 * continuing, starting over and refusing the body. The waiting task polls keep_waiting(), which
 * watches for stalls and, once the request is done, checks the outcome and settles it.
 */
#include "content/downloader/single_streaming_web_request.h"

#include "content/downloader/shared_file.h"
#include "content/downloader/single_streaming_downloader.h"
#include "engine/core/log.h"
#include "engine/web/web_request.h"

namespace sprout::CustomDownloader {

SingleStreamingWebRequest::SingleStreamingWebRequest(std::string url, std::string local_file, int64_t expected_size,
                                                     double stall_seconds, uint64_t max_bytes, StreamResume resume)
    : url_(std::move(url)), local_file_(std::move(local_file)), file_(std::make_shared<SharedFile>()) {
  stall_.set_limit(stall_seconds);
  handler_ = std::make_shared<SingleStreamingDownloader>(file_, expected_size);
  // Without a validator there is no If-Range condition, and the rest of a changed file could be
  // joined to the old start.
  if (resume.validator.empty()) resume.bytes = 0;
  resume_from_ = resume.bytes;
  handler_->on_response = [this] { return accept_response(); };
  bool opened = resume_from_ > 0 ? file_->open_at(local_file_, resume_from_) : file_->create_fresh(local_file_);
  if (!opened) {
    engine::Log::error("SingleStreamingWebRequest:" + file_->error());
    IsError_ = true;
    finished_ = true;
    // request_ stays null from here on: finished_ keeps keep_waiting() from reaching it, and
    // Dispose() and Status() test for null.
    return;
  }
  request_ = engine::WebRequest::get(url_);
  request_->set_header("Accept-Encoding", "");
  request_->set_max_body(max_bytes);
  if (resume_from_ > 0) {
    // Must come before send(), so that the announced length is added to the kept bytes.
    handler_->start_at(resume_from_);
    request_->set_range(resume_from_);
    request_->set_header("If-Range", resume.validator);
  }
  request_->set_stream_handler(handler_, kBufferBytes);
  request_->send();
}

SingleStreamingWebRequest::~SingleStreamingWebRequest() { Dispose(); }

void SingleStreamingWebRequest::fail(const std::string& why) const {
  engine::Log::info("SingleStreamingWebRequest:" + why);
  IsError_ = true;
  finished_ = true;
}

// Runs inside the handler's first length or chunk, before anything is appended; returning false
// stops the body there.
bool SingleStreamingWebRequest::accept_response() {
  const engine::WebRequest& r = *request_;
  bool fresh = true;
  if (resume_from_ > 0 && r.status() == 206) {
    // The part has to start exactly at the kept end. After 600 kept bytes, one starting at 500
    // would put 100 bytes in twice.
    if (r.content_range_first() != static_cast<int64_t>(resume_from_)) {
      engine::Log::info("SingleStreamingWebRequest: range answer starts at " + std::to_string(r.content_range_first()) +
                        ", not at " + std::to_string(resume_from_));
      return false;
    }
    fresh = false;
    resumed_ = true;
  } else if (resume_from_ > 0 && r.status() == 200) {
    engine::Log::info("SingleStreamingWebRequest: the server sent the whole file, starting afresh: " + url_);
    // From now on this is a plain download, and keep_waiting() no longer accepts a 206.
    resume_from_ = 0;
    if (!handler_->restart()) return false;
  }
  // An error page, or a part nobody asked for, never reaches the file.
  if (r.status() != 200 && !resumed_) return false;
  // The ETag is preferred and Last-Modified stands in when there is none. The callback is run from
  // a copy, so it may replace OnResponse.
  if (auto cb = OnResponse) cb(!r.etag().empty() ? r.etag() : r.last_modified(), fresh);
  return true;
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
  // A status of 0 or less means no response so far, which is no failure while the request still
  // runs.
  const bool status_ok = status <= 0 || status == 200 || (resume_from_ > 0 && status == 206);
  if (!r.has_http_error() && status_ok) {
    if (!r.is_done()) return true;
    // A file that can't be written stops the transfer too; say which of the two failed.
    if (handler_->write_failed()) {
      fail(std::to_string(status) + " " + file_->error());
    } else if (status <= 0 || r.has_network_error()) {
      fail(std::to_string(status) + " " + r.error());
    } else if (handler_->announced() >= 0 && handler_->written() != static_cast<uint64_t>(handler_->announced())) {
      // Compares this body alone, without the kept bytes: after resuming at 600 with 400
      // announced, written() must be 400, not 1000.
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
  // Set before anything else, as keep_waiting() checks it after a callback that may have called
  // this.
  disposed_ = true;
  // Aborting first lets the bytes that already arrived reach the file.
  if (request_ && !request_->is_done()) request_->abort();
  file_->close();
}

// With 600 bytes kept and 150 received since, this gives 750 while TransferredBytes() gives 150.
uint64_t SingleStreamingWebRequest::ReceivedBytes() const { return handler_->file_bytes(); }

bool SingleStreamingWebRequest::WriteFailed() const { return handler_->write_failed(); }

uint64_t SingleStreamingWebRequest::TransferredBytes() const { return handler_->written(); }

long SingleStreamingWebRequest::Status() const { return request_ ? request_->status() : 0; }

}  // namespace sprout::CustomDownloader
