// A loopback HTTP/1.1 server for network tests: serves byte strings by path on 127.0.0.1 with a
// free port, honours single byte ranges, keeps connections alive, records every request, and
// injects faults per path. One thread accepts, one thread serves each connection; the
// destructor ends all of them, stalled connections included.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace sprout::test {

enum class Fault : uint32_t {
  None = 0,
  DropMidBody = 1u << 0,  // announce the full length, send half the body, close
  Stall = 1u << 1,        // send the headers and half the body, then stay silent with the connection open
  Status404 = 1u << 2,    // answer 404 with a short text body
  Status500 = 1u << 3,    // answer 500 with a short text body
  Status206 = 1u << 4,    // answer 206 with only the first half, though no range was asked for
  WrongLength = 1u << 5,  // announce more bytes than the body has, send the body, close
  Trickle = 1u << 6,      // send the body in small pieces with pauses (see set_trickle)
  NoResponse = 1u << 7,   // read the request and close without answering
  Endless = 1u << 8,      // answer 200 without a length and repeat the body (or zeros) until the
                          // client closes; the server gives up after 1 GiB
  ResetMidBody = 1u << 9, // announce the full length, send half the body, reset the connection (RST)
  IgnoreRange = 1u << 10, // answer every request 200 with the whole body, a "Range" header or not
};

constexpr Fault operator|(Fault a, Fault b) {
  return static_cast<Fault>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool has_fault(Fault set, Fault f) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(f)) != 0;
}
const char* fault_name(Fault f);

struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case

  // The value of a header (name matched without regard to case), nullptr when absent.
  const std::string* header(std::string_view name) const;
};

class HttpTestServer {
 public:
  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const;

  // Serves `body` at `path` (replacing what was there) with status 200.
  void add(const std::string& path, std::string body);
  void add(const std::string& path, const std::vector<uint8_t>& body);
  // Adds faults to a path; a path without a body serves an empty one.
  void add_fault(const std::string& path, Fault faults);
  // Answers `path` with 302 to `location`.
  void add_redirect(const std::string& path, std::string location);
  // Sends "ETag: <etag>" with the path's answers; a request whose "If-Range" differs from it
  // gets the whole body (200) instead of its range. Call again with add() to change the copy.
  void set_etag(const std::string& path, std::string etag);
  // The next request of `path` gets its body only up to absolute byte `offset` (counted from the
  // file's start, whatever range it asked for), then the connection closes, is reset, or stays
  // open and silent. Cuts queue up: each one is used by one request, in order.
  enum class Cut { Close, Reset, Stall };
  void cut_next(const std::string& path, uint64_t offset, Cut how = Cut::Close);
  // Takes the faults off a path.
  void clear_faults(const std::string& path);
  // Body bytes sent for `path` so far, over all requests.
  uint64_t body_bytes_sent(const std::string& path) const;

  // Piece size and pause of Fault::Trickle (default 64 bytes every 10 ms).
  void set_trickle(size_t bytes, std::chrono::milliseconds pause);

  size_t request_count(const std::string& path) const;
  std::vector<RecordedRequest> requests() const;

 private:
  struct Route {
    std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
    Fault faults = Fault::None;
    std::string redirect;
    std::string etag;
    std::deque<std::pair<uint64_t, Cut>> cuts;
  };

  void accept_loop();
  void serve(int fd);
  // Answers one request; false when the connection must close afterwards.
  bool respond(int fd, const RecordedRequest& request);
  bool send_all(int fd, const char* data, size_t len);
  bool send_body(int fd, const char* data, size_t len, bool trickle);
  // Fault::Endless; always ends the connection.
  bool send_endless(int fd, const std::string& body);
  // Sleeps up to `wait`, waking early when the server stops; false when it stops.
  bool pause(std::chrono::milliseconds wait);
  void forget_connection(int fd);

  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;

  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, uint64_t> sent_;
  std::vector<RecordedRequest> log_;
  std::set<int> connections_;
  std::vector<std::thread> workers_;
  size_t trickle_bytes_ = 64;
  std::chrono::milliseconds trickle_pause_{10};
};

}  // namespace sprout::test
