// One GET request: its curl easy handle (http, https) or local source (file, jar), and the path
// of its body into memory or through the fixed stream buffer. WebSystem decides when each step
// runs; everything here happens on the main thread.
#include "engine/web/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/web/engine_web.h"
#include "engine/web/local_source.h"
#include "engine/web/web_system.h"
#include "engine/core/text.h"

namespace sprout::engine {
namespace {

// Large enough for curl to hand over loopback and LAN data in few calls, small enough that many
// parallel small requests stay cheap.
constexpr long kCurlBufferBytes = 64 * 1024;
// Going past this ends the transfer with CURLE_TOO_MANY_REDIRECTS, which describe turns into
// "Redirect limit exceeded".
constexpr long kMaxRedirects = 10;

// Folds ASCII letters only and so does not depend on the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A header name is an HTTP token; anything else could smuggle extra header lines.
bool valid_header_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Bytes above 127 are refused whether char is signed (they are negative, so below the space)
    // or unsigned (caught by the second test).
    if (c <= ' ' || c >= 127 || c == ':') return false;
  }
  return true;
}

bool valid_header_value(std::string_view value) {
  // The length 3 is given explicitly so that the NUL belongs to the set; a plain literal would end
  // before it. A CR or LF would end the header line early.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool is_http_url(std::string_view url) {
  auto starts = [&](std::string_view prefix) {
    return url.size() >= prefix.size() && iequals(url.substr(0, prefix.size()), prefix);
  };
  return starts("http://") || starts("https://");
}

// A stable leading phrase per failure kind, then curl's detail.
std::string describe(CURLcode code, const char* detail) {
  const char* head;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: head = "Cannot resolve destination host"; break;
    case CURLE_COULDNT_CONNECT: head = "Cannot connect to destination host"; break;
    case CURLE_OPERATION_TIMEDOUT: head = "Request timeout"; break;
    case CURLE_PARTIAL_FILE: head = "Connection closed before the body was complete"; break;
    case CURLE_GOT_NOTHING: head = "Received no data in response"; break;
    case CURLE_RECV_ERROR: head = "Failed to receive data"; break;
    case CURLE_SEND_ERROR: head = "Failed to send data"; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: head = "Unable to complete SSL connection"; break;
    case CURLE_TOO_MANY_REDIRECTS: head = "Redirect limit exceeded"; break;
    case CURLE_UNSUPPORTED_PROTOCOL: head = "Unsupported URL scheme"; break;
    case CURLE_URL_MALFORMAT: head = "Malformed URL"; break;
    case CURLE_BAD_CONTENT_ENCODING: head = "Cannot decode the response body"; break;
    default: head = curl_easy_strerror(code); break;
  }
  std::string out = head;
  std::string_view more = detail ? trim(detail) : std::string_view();
  // The error buffer starts out empty, so when curl adds no detail the phrase stands alone without
  // a colon.
  if (!more.empty()) {
    out += ": ";
    out += more;
  }
  return out;
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::get(std::string url) {
  // Made as a shared pointer because send calls shared_from_this, which needs an existing owner.
  return std::make_shared<WebRequest>(Private{}, std::move(url));
}

WebRequest::WebRequest(Private, std::string url) : url_(std::move(url)) {}

// Covers a request dropped before it finished; after a finish there is nothing left to release.
WebRequest::~WebRequest() { release_transfer(); }

// Names match without regard to case, so a second "accept" replaces the value of "Accept", which
// keeps its place and first spelling.
void WebRequest::set_header(std::string name, std::string value) {
  for (auto& header : headers_) {
    if (iequals(header.first, name)) {
      header.second = std::move(value);
      return;
    }
  }
  headers_.emplace_back(std::move(name), std::move(value));
}

// Zero, negative and NaN values all become 0, which leaves the total time unlimited.
void WebRequest::set_timeout(double seconds) { timeout_ = seconds > 0 ? seconds : 0; }

// Both ends are inclusive, and a negative last means up to the end of the body.
void WebRequest::set_range(uint64_t first, int64_t last) {
  has_range_ = true;
  range_first_ = first;
  range_last_ = last;
}

void WebRequest::set_stream_handler(std::shared_ptr<StreamHandler> handler, size_t buffer_size) {
  // After send the buffer is already allocated with buffer_size_, so neither may change any more.
  if (state_ != State::Unsent) return;
  handler_ = std::move(handler);
  // At least one byte: with a size of 0 the loop in accept would copy nothing and never end.
  buffer_size_ = std::max<size_t>(buffer_size, 1);
}

void WebRequest::send() {
  if (state_ != State::Unsent) return;
  // While an engine runs its own web system carries the request; without one, the installed system.
  WebSystem* system = nullptr;
  if (Engine::has_current()) {
    system = &web_system_of(Engine::current());
  } else if (WebSystem::has_current()) {
    system = &WebSystem::current();
  }
  if (!system) {
    finish_error("No web system is running");
    return;
  }
  // Left uninitialised, since the handler is only given the first buffer_fill_ bytes, all of them
  // written before.
  if (handler_) buffer_ = std::make_unique_for_overwrite<uint8_t[]>(buffer_size_);
  system->start(shared_from_this());
}

void WebRequest::abort() {
  // A finished request keeps its result.
  if (state_ == State::Done) return;
  if (state_ == State::Unsent || system_ == nullptr) {
    finish_aborted();
    return;
  }
  // What did arrive still reaches the handler: a download that is given up can continue later.
  flush_buffer();
  // Set after the flush, because flush_buffer delivers nothing once this is true. From here on
  // write_callback refuses further bytes.
  aborted_ = true;
  system_->abort(this);
}

std::string WebRequest::text() const { return std::string(data_.begin(), data_.end()); }

float WebRequest::progress() const {
  // A finished request counts as complete even if its body was empty or its length unknown.
  if (is_done() && !network_error_) return 1.0f;
  if (content_length_ <= 0) return 0.0f;
  // Capped because decoded bytes are counted against the announced length, which for a compressed
  // body is the smaller one.
  return std::min(1.0f, static_cast<float>(static_cast<double>(downloaded_) /
                                           static_cast<double>(content_length_)));
}

bool WebRequest::is_local() const { return LocalSource::is_local_url(url_); }

// Prepares the handle without running it. On false the request has already ended with an error and
// holds no handle.
bool WebRequest::begin_http() {
  if (!is_http_url(url_)) {
    finish_error(url_.empty() ? "Malformed URL: empty" : "Unsupported URL scheme");
    return false;
  }
  // Checked before the handle exists; one bad header fails the whole request.
  for (const auto& [name, value] : headers_) {
    if (!valid_header_name(name) || !valid_header_value(value)) {
      finish_error("Invalid request header");
      return false;
    }
  }
  CURL* easy = curl_easy_init();
  if (easy == nullptr) {
    finish_error("Cannot create the transfer");
    return false;
  }
  easy_ = easy;
  curl_error_ = std::make_unique<char[]>(CURL_ERROR_SIZE);
  // Cleared so that describe finds an empty text if curl writes none. Curl keeps the pointer, so
  // the buffer must outlive the handle.
  curl_error_[0] = '\0';

  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  // Lets code that only has the easy handle get back to this request.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curl_error_.get());
  // Keeps curl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // file:// and jar:// are served by LocalSource; curl speaks only the network schemes, and a
  // redirect can never lead a request onto the local disk.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Sprout");
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kCurlBufferBytes);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::write_callback);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::header_callback);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  // Together with the next line this ends a transfer that stays below 1 byte per second for
  // kStallSeconds, while a long download that keeps moving goes on.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kStallSeconds);
  if (timeout_ > 0) {
    // Limits the whole transfer. Curl takes 0 as no limit, so 0.0004 seconds is raised from 0 to 1
    // millisecond.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(timeout_ * 1000.0)));
  }
  if (has_range_) {
    // First 100 and last 199 give "100-199"; without a last byte it is "100-".
    std::string range = std::to_string(range_first_) + "-";
    if (range_last_ >= 0) range += std::to_string(range_last_);
    curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());  // curl copies option strings
  }

  bool encoding_chosen = false;
  for (const auto& [name, value] : headers_) {
    if (iequals(name, "Accept-Encoding")) {
      // Curl both sends this header and decodes the body; an empty value leaves both out.
      encoding_chosen = true;
      if (!value.empty()) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, value.c_str());
      continue;
    }
    // "Name:" with nothing after it also removes a header curl would add by itself.
    std::string line = value.empty() ? name + ":" : name + ": " + value;
    // Curl copies the line into the list, so the local string may go.
    header_list_ = curl_slist_append(header_list_, line.c_str());
  }
  if (!encoding_chosen) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  // The list itself is not copied and must live as long as the handle, hence the member that
  // release_transfer frees.
  if (header_list_ != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_list_);
  return true;
}

size_t WebRequest::write_callback(char* ptr, size_t size, size_t count, void* self) {
  auto* request = static_cast<WebRequest*>(self);
  size_t len = size * count;
  // Any result other than len makes curl stop with a write error; finish_http then tells the
  // reason from too_large_ and aborted_.
  if (request->aborted_ || !request->accept(reinterpret_cast<const uint8_t*>(ptr), len)) {
    return CURL_WRITEFUNC_ERROR;
  }
  return len;
}

size_t WebRequest::header_callback(char* ptr, size_t size, size_t count, void* self) {
  size_t len = size * count;
  static_cast<WebRequest*>(self)->header_line(ptr, len);
  return len;
}

// Gets one header line at a time, not null-terminated, for each response on the way, redirects and
// 1xx included.
void WebRequest::header_line(const char* line, size_t len) {
  std::string_view text = trim(std::string_view(line, len));
  if (text.size() > 5 && iequals(text.substr(0, 5), "HTTP/")) {
    // A new response begins (the first one, or the next after a redirect).
    size_t space = text.find(' ');
    if (space == std::string_view::npos) return;
    // "HTTP/1.1 206 Partial Content" gives "206". The text is trimmed, so at least one character
    // follows the space.
    std::string_view digits = text.substr(space + 1, 3);
    long code = 0;
    auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (parsed.ec != std::errc() || code < 200) return;  // 1xx: the real response follows
    // What an earlier response in a redirect chain set is cleared, or its length and tags would be
    // taken for those of the final one.
    status_ = code;
    content_length_ = -1;
    encoded_body_ = false;
    etag_.clear();
    last_modified_.clear();
    content_range_first_ = -1;
    if (code >= 400) {
      // An HTTP error status leaves its status line as the error text; network_error_ is not set
      // for it, since the transfer itself can still succeed.
      error_ = std::string(text);
    } else {
      error_.clear();
    }
    return;
  }
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return;
  std::string_view name = trim(text.substr(0, colon));
  std::string_view value = trim(text.substr(colon + 1));
  if (iequals(name, "Content-Length")) {
    uint64_t length = 0;
    auto parsed = std::from_chars(value.data(), value.data() + value.size(), length);
    // The whole value must be a number that fits the signed field, where negative means unknown. A
    // value like "12abc" leaves the length unknown.
    if (parsed.ec == std::errc() && parsed.ptr == value.data() + value.size() &&
        length <= static_cast<uint64_t>(INT64_MAX)) {
      content_length_ = static_cast<int64_t>(length);
    }
  } else if (iequals(name, "Content-Encoding")) {
    // Remembered for finish_success: curl decodes such a body, so its byte count need not match
    // Content-Length.
    encoded_body_ = !value.empty() && !iequals(value, "identity");
  } else if (iequals(name, "ETag")) {
    etag_ = std::string(value);
  } else if (iequals(name, "Last-Modified")) {
    last_modified_ = std::string(value);
  } else if (iequals(name, "Content-Range")) {
    // "bytes FIRST-LAST/TOTAL"
    constexpr std::string_view unit = "bytes ";
    if (value.size() > unit.size() && iequals(value.substr(0, unit.size()), unit)) {
      std::string_view rest = value.substr(unit.size());
      uint64_t first = 0;
      auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), first);
      if (parsed.ec == std::errc() && parsed.ptr != rest.data() + rest.size() && *parsed.ptr == '-' &&
          first <= static_cast<uint64_t>(INT64_MAX)) {
        content_range_first_ = static_cast<int64_t>(first);
      }
    }
  }
}

void WebRequest::announce_length() {
  // Called from several places, also for empty bodies; the flag keeps the handler from hearing the
  // length twice.
  if (length_announced_ || !handler_ || content_length_ < 0) return;
  length_announced_ = true;
  handler_->content_length(static_cast<uint64_t>(content_length_));
}

bool WebRequest::over_limit(uint64_t more) {
  if (max_body_ == 0) return false;
  // The announced length refuses a body before any of it is kept; the running count below covers
  // bodies without a length or ones that grow in decoding. With a limit of 100 and 90 received, 10
  // more pass and 11 do not.
  bool announced_over = content_length_ >= 0 && static_cast<uint64_t>(content_length_) > max_body_;
  if (!announced_over && downloaded_ + more <= max_body_) return false;
  too_large_ = true;
  return true;
}

bool WebRequest::accept(const uint8_t* bytes, size_t len) {
  // A chunk that would cross the limit is refused whole, and none of it is counted.
  if (over_limit(len)) return false;
  if (system_ != nullptr) system_->received_bytes_ += len;
  if (!handler_) {
    data_.insert(data_.end(), bytes, bytes + len);
    downloaded_ += len;
    return true;
  }
  announce_length();
  while (len > 0) {
    // Cuts curl's chunk to the free space. With a buffer of 100 filled to 60, a chunk of 250 is
    // taken as 40, 100, 100 and 10, and the last 10 wait for the next chunk or the final flush.
    size_t take = std::min(len, buffer_size_ - buffer_fill_);
    std::copy_n(bytes, take, buffer_.get() + buffer_fill_);
    buffer_fill_ += take;
    downloaded_ += take;
    bytes += take;
    len -= take;
    if (buffer_fill_ == buffer_size_ && !flush_buffer()) return false;
    if (aborted_) return false;  // the handler aborted its own request
  }
  return true;
}

// False means the transfer must stop. True does not rule out an abort, as the handler may call
// abort() and still return true, so callers check aborted_ too.
bool WebRequest::flush_buffer() {
  if (buffer_fill_ == 0 || !handler_ || aborted_) return !aborted_;
  size_t len = buffer_fill_;
  // Emptied before the call, so an abort() from inside receive, which flushes again, does not
  // deliver the same bytes twice.
  buffer_fill_ = 0;
  if (!handler_->receive(buffer_.get(), len)) {
    aborted_ = true;
    return false;
  }
  return true;
}

void WebRequest::finish_http(int curl_code) {
  auto code = static_cast<CURLcode>(curl_code);
  // Our own reasons are tested before curl's code, which for both would merely report a failed
  // write.
  if (too_large_) {
    finish_error(std::string(kTooLargeError) + " of " + std::to_string(max_body_) + " bytes");
    return;
  }
  if (aborted_) {
    finish_aborted();
    return;
  }
  if (code != CURLE_OK) {
    // Hand over what did arrive; the caller decides what to do with a partial body.
    flush_buffer();
    if (aborted_) {
      finish_aborted();
      return;
    }
    finish_error(describe(code, curl_error_ ? curl_error_.get() : nullptr));
    return;
  }
  finish_success();
}

// Reads at most budget bytes per call, so a large file does not hold up the main thread. True
// means the request has ended, well or not; false asks for another call.
bool WebRequest::step_local(size_t budget) {
  if (aborted_) {
    finish_aborted();
    return true;
  }
  std::string error;
  if (!local_opened_) {
    local_opened_ = true;
    local_ = LocalSource::open(url_, error);
    if (!local_) {
      finish_error(error);
      return true;
    }
    uint64_t size = local_->size();
    local_left_ = size;
    status_ = 200;
    // A range whose last byte lies before its first is ignored, and the whole file is served with
    // status 200.
    if (has_range_ && (range_last_ < 0 || static_cast<uint64_t>(range_last_) >= range_first_)) {
      // Also catches an empty file, so size - 1 below cannot wrap around.
      if (range_first_ >= size) {
        status_ = 416;
        error_ = "Requested range not satisfiable";
        // Nothing is left to read, so the request ends through finish_success with an empty body
        // and status 416.
        local_left_ = 0;
      } else {
        uint64_t last = range_last_ < 0 ? size - 1
                                        : std::min<uint64_t>(static_cast<uint64_t>(range_last_), size - 1);
        if (!local_->skip(range_first_, error)) {
          finish_error(error);
          return true;
        }
        status_ = 206;
        content_range_first_ = static_cast<int64_t>(range_first_);
        // For 1000 bytes, the range 200 to 299 leaves 100; 990 to 5000 is cut to 999 and leaves
        // 10.
        local_left_ = last - range_first_ + 1;
      }
    }
    content_length_ = static_cast<int64_t>(local_left_);
    // The size is known here, so a body over the limit fails before memory is reserved or a byte
    // is read.
    if (over_limit(local_left_)) {
      finish_error(std::string(kTooLargeError) + " of " + std::to_string(max_body_) + " bytes");
      return true;
    }
    if (!handler_) data_.reserve(local_left_);
  }

  while (local_left_ > 0 && budget > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(local_left_, budget));
    uint8_t* dst;
    size_t before = data_.size();
    if (handler_) {
      announce_length();
      // Never 0, because a full buffer is flushed below before the next round; a read of 0 bytes
      // would look like the end of the file.
      want = std::min(want, buffer_size_ - buffer_fill_);
      dst = buffer_.get() + buffer_fill_;
    } else {
      // Grows by the wanted amount so the source can write straight into the body, then shrinks to
      // what was really read.
      data_.resize(before + want);
      dst = data_.data() + before;
    }
    int64_t got = local_->read(dst, want, error);
    // Bytes are still owed here, so 0 means the file became shorter after its size was taken.
    if (got <= 0) {
      if (!handler_) data_.resize(before);
      finish_error(got < 0 ? error : "File ended before its announced length");
      return true;
    }
    size_t n = static_cast<size_t>(got);
    if (handler_) {
      buffer_fill_ += n;
    } else {
      data_.resize(before + n);
    }
    downloaded_ += n;
    local_left_ -= n;
    budget -= std::min(budget, n);
    if (handler_ && buffer_fill_ == buffer_size_ && (!flush_buffer() || aborted_)) {
      finish_aborted();
      return true;
    }
  }
  // The budget ran out first; the open source and the counters carry over to the next call.
  if (local_left_ > 0) return false;
  finish_success();
  return true;
}

void WebRequest::finish_success() {
  if (handler_) {
    // A body without bytes has not been announced yet; then the last, partly filled buffer goes
    // out.
    announce_length();
    if (!flush_buffer() || aborted_) {
      finish_aborted();
      return;
    }
  }
  // Curl already fails a body cut short; this also catches a server that sends more or less
  // than it announced where curl cannot tell. Decoded bodies have their own length.
  if (!encoded_body_ && content_length_ >= 0 && downloaded_ != static_cast<uint64_t>(content_length_)) {
    finish_error("Received " + std::to_string(downloaded_) + " bytes of the announced " +
                 std::to_string(content_length_));
    return;
  }
  // Moved out so it outlives the cleanup. State is Done before complete() runs, and no member is
  // used after it, so the handler finds a finished request.
  std::shared_ptr<StreamHandler> handler = std::move(handler_);
  release_transfer();
  state_ = State::Done;
  system_ = nullptr;
  if (handler) handler->complete();
}

void WebRequest::finish_aborted() { finish_error(kAbortedError); }

// Ends the request without calling complete(). The status and the bytes received so far stay
// readable.
void WebRequest::finish_error(std::string message) {
  release_transfer();
  handler_.reset();
  state_ = State::Done;
  system_ = nullptr;
  network_error_ = true;
  error_ = std::move(message);
}

void WebRequest::release_transfer() {
  if (easy_ != nullptr) {
    // The handle goes first, as it still points to the header list and the error buffer freed
    // below. The null checks make repeated calls harmless.
    curl_easy_cleanup(static_cast<CURL*>(easy_));
    easy_ = nullptr;
  }
  if (header_list_ != nullptr) {
    curl_slist_free_all(header_list_);
    header_list_ = nullptr;
  }
  curl_error_.reset();
  local_.reset();
  buffer_.reset();
  buffer_fill_ = 0;
}

}  // namespace sprout::engine
