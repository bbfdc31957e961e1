// A GET request on the main thread: http and https through the web system's curl multi handle,
// file:// and jar:file:// (an entry inside a zip archive, as package assets are inside an APK)
// read from disk in slices by the same system. Either the body is kept in memory or it streams
// to a StreamHandler through one fixed buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/wait_object.h"
#include "engine/web/stream_handler.h"

struct curl_slist;

namespace sprout::engine {

class LocalSource;
class WebSystem;

// Lifetime: once sent, the web system holds a reference until the request is done, so dropping
// the last caller reference does not stop it; it runs to its end (or its time-out) and is then
// released together with its handler. Destroying the web system aborts every running request.
class WebRequest : public WaitObject, public std::enable_shared_from_this<WebRequest> {
  struct Private {
    explicit Private() = default;
  };

 public:
  // Text of error() after abort(), and after a stream handler stopped the transfer.
  static constexpr const char* kAbortedError = "Request aborted";

  static std::shared_ptr<WebRequest> get(std::string url);

  WebRequest(Private, std::string url);
  ~WebRequest() override;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return url_; }

  // Adds a request header (replacing one of the same name). An empty value means the header is
  // not sent at all; for "Accept-Encoding" it also declines compression, so byte counts match
  // the announced length. Without an "Accept-Encoding" header every encoding curl can decode is
  // offered and the body arrives decoded. Names or values with line breaks make send() fail.
  void set_header(std::string name, std::string value);

  // Whole-request time-out in seconds (0, the default, means none). Independently, a connection
  // not made within kStallSeconds, or a transfer that receives nothing for kStallSeconds, fails,
  // so a silent server never hangs a request. Local reads have no time-out.
  void set_timeout(double seconds);
  static constexpr long kStallSeconds = 60;

  // Largest body accepted, in bytes (0, the default, means no limit). A larger announced length,
  // or more bytes than the limit arriving, ends the request with a network error whose text
  // begins with kTooLargeError; no more than the limit is ever kept or handed to a handler.
  void set_max_body(uint64_t bytes) { max_body_ = bytes; }
  static constexpr const char* kTooLargeError = "Body larger than the limit";

  // Asks for bytes first..last inclusive ("Range: bytes=first-last"); last < 0 means to the end.
  // Local files honour it too and answer 206.
  void set_range(uint64_t first, int64_t last = -1);

  // Streams the body to `handler` in chunks of at most `buffer_size` bytes through a buffer
  // allocated once at send(). A partly filled buffer is delivered when full, at the end of each
  // WebSystem::poll() and at the end of the body. No body is kept in memory.
  void set_stream_handler(std::shared_ptr<StreamHandler> handler, size_t buffer_size);

  // Starts the transfer on the running engine's web system (where no engine runs, on
  // WebSystem::current()). Local reads progress on the following polls.
  // A second call does nothing.
  void send();

  // Stops the transfer: done, network error, error() "Request aborted". Bytes already received
  // still reach the stream handler first. Does nothing once done.
  void abort();

  bool is_done() const { return state_ == State::Done; }
  // The HTTP status of the final response; 0 until a response line arrived. Local reads: 200,
  // or 206 for a range.
  long status() const { return status_; }
  // The transfer failed: no connection, time-out, stall, dropped body, missing file, abort.
  bool has_network_error() const { return network_error_; }
  // The response status is 400 or above (known as soon as the response line arrived).
  bool has_http_error() const { return status_ >= 400; }
  // "" when fine; the response line (e.g. "HTTP/1.1 404 Not Found") for an HTTP error; the
  // failure's description for a network error.
  const std::string& error() const { return error_; }

  // In-memory body (empty when a stream handler was set).
  const std::vector<uint8_t>& data() const { return data_; }
  std::string text() const;

  // The announced body length, -1 while unknown.
  int64_t content_length() const { return content_length_; }
  // The final response's "ETag" and "Last-Modified" values, "" when it sent none. Either one,
  // sent back as "If-Range", lets a later ranged request resume only the same copy.
  const std::string& etag() const { return etag_; }
  const std::string& last_modified() const { return last_modified_; }
  // The first byte of a 206 answer's "Content-Range", -1 without one (or one that doesn't parse).
  int64_t content_range_first() const { return content_range_first_; }
  uint64_t downloaded_bytes() const { return downloaded_; }
  // 1 when finished without a network error, else downloaded / announced length (0 if unknown).
  float progress() const;

  bool keep_waiting() const override { return !is_done(); }

 private:
  friend class WebSystem;
  enum class State { Unsent, Running, Done };

  // --- driven by WebSystem, always on the main thread ---
  bool is_local() const;
  // Prepares the curl easy handle; false (and the request done with an error) on bad input.
  bool begin_http();
  void* easy() const { return easy_; }
  // The easy handle was removed from the multi handle; `curl_code` is its CURLcode.
  void finish_http(int curl_code);
  // Reads up to `budget` bytes of a local source; true when the request is done.
  bool step_local(size_t budget);
  // Delivers a partly filled stream buffer; false when the handler stopped the transfer.
  bool flush_buffer();
  void finish_aborted();
  void finish_error(std::string message);
  // True (and the request marked too large) when `more` bytes would pass max_body_.
  bool over_limit(uint64_t more);

  bool accept(const uint8_t* bytes, size_t len);
  void announce_length();
  void header_line(const char* line, size_t len);
  void finish_success();
  void release_transfer();
  static size_t write_callback(char* ptr, size_t size, size_t count, void* self);
  static size_t header_callback(char* ptr, size_t size, size_t count, void* self);

  std::string url_;
  std::vector<std::pair<std::string, std::string>> headers_;
  double timeout_ = 0;
  uint64_t range_first_ = 0;
  int64_t range_last_ = -1;
  bool has_range_ = false;

  uint64_t max_body_ = 0;
  bool too_large_ = false;  // the body passed max_body_; the transfer ends at once

  std::shared_ptr<StreamHandler> handler_;
  size_t buffer_size_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t buffer_fill_ = 0;
  bool length_announced_ = false;

  State state_ = State::Unsent;
  bool aborted_ = false;  // set by abort() or a stopping handler; the transfer ends at once
  WebSystem* system_ = nullptr;

  void* easy_ = nullptr;
  curl_slist* header_list_ = nullptr;
  std::unique_ptr<char[]> curl_error_;
  bool encoded_body_ = false;  // the response had a Content-Encoding, so lengths differ

  std::unique_ptr<LocalSource> local_;
  bool local_opened_ = false;
  uint64_t local_left_ = 0;

  long status_ = 0;
  bool network_error_ = false;
  std::string error_;
  std::vector<uint8_t> data_;
  int64_t content_length_ = -1;
  std::string etag_;
  std::string last_modified_;
  int64_t content_range_first_ = -1;
  uint64_t downloaded_ = 0;
};

}  // namespace sprout::engine
