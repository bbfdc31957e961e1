/*
 * Fetches one URL into memory with a request the constructor sends. keep_waiting() is polled until
 * the request is done or has failed, then finish() settles the verdict once; later polls return
 * false without touching it. The accessors read straight from the request.
 */
#include "content/downloader/simple_download.h"

#include "engine/web/web_request.h"

namespace sprout::CustomDownloader {

SimpleDownload::SimpleDownload(std::string url, double stall_seconds, double timeout_seconds, uint64_t max_bytes)
    : url_(std::move(url)) {
  _request = engine::WebRequest::get(url_);
  _request->set_max_body(max_bytes);
  // Declines compression, so the byte count is the announced length.
  _request->set_header("Accept-Encoding", "");
  if (timeout_seconds > 0) _request->set_timeout(timeout_seconds);
  stall_.set_limit(stall_seconds);
  _request->send();
}

SimpleDownload::~SimpleDownload() { Dispose(); }

bool SimpleDownload::keep_waiting() const {
  if (!_isLoading) return false;
  auto& r = *_request;
  if (!r.is_done() && stall_.stalled(r.downloaded_bytes())) r.abort();
  bool failed = r.has_http_error() || r.has_network_error();
  if (!r.is_done() && !failed) return true;
  finish();
  return false;
}

void SimpleDownload::finish() const {
  _isLoading = false;
  auto& r = *_request;
  // A negative length means none was announced, and the check is skipped. With 1000 announced and
  // 400 received the body is short.
  bool short_body = r.content_length() >= 0 && r.downloaded_bytes() != static_cast<uint64_t>(r.content_length());
  isError_ = r.has_http_error() || r.has_network_error() || r.status() != 200 || (r.is_done() && short_body);
}

const std::vector<uint8_t>& SimpleDownload::Data() const { return _request->data(); }

std::string SimpleDownload::Text() const { return _request->text(); }

long SimpleDownload::Status() const { return _request->status(); }

const std::string& SimpleDownload::ErrorText() const { return _request->error(); }

void SimpleDownload::Dispose() {
  if (_request && !_request->is_done()) _request->abort();
  // Disposing before the verdict counts as an error; a verdict already reached stays as it is.
  if (_isLoading) {
    _isLoading = false;
    isError_ = true;
  }
}

}  // namespace sprout::CustomDownloader
