// An httplib server that slow or idle clients cannot starve. httplib bounds only each single
// read and write; a client that sends its request a byte at a time, or opens more connections
// than there are worker threads, would hold every thread. This server
//   - gives each request a deadline: its head and body must be in within `request_timeout` of
//     its first byte, however slowly they trickle;
//   - closes a connection whose read or write makes no progress for `stall_timeout`, and a
//     kept-alive connection idle for `idle_timeout`;
//   - serves at most `max_connections` connections at once, each on its own thread, and answers
//     further ones at once with "503" and closes them, so a new client never queues behind
//     stalled ones.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>

namespace sprout::tools {

struct ConnectionLimits {
  // Threads are made only as connections need them, so a high cap costs nothing until used;
  // it must cover a few updaters' parallel downloads on kept-alive connections, each of which
  // holds its thread until it has been idle for `idle_timeout`.
  int max_connections = 256;
  std::chrono::milliseconds request_timeout{10000};
  std::chrono::milliseconds stall_timeout{5000};
  std::chrono::milliseconds idle_timeout{2000};
};

class GuardedServer : public httplib::Server {
 public:
  // The connection the calling worker thread serves (for loggers, which httplib calls on it;
  // a request cut off by a time-out reaches the logger without its client address).
  struct Connection {
    std::string client;
    std::chrono::steady_clock::time_point request_start;  // the first byte of the current request
  };
  static const Connection& current();

  // Called with the client's address for each connection refused at the cap.
  using RefusedHook = std::function<void(const std::string& client)>;

  // The limits take effect at the next listen.
  explicit GuardedServer(ConnectionLimits limits = {});
  void set_refused_hook(RefusedHook hook) { refused_ = std::move(hook); }
  void set_limits(const ConnectionLimits& limits) { limits_ = limits; }
  const ConnectionLimits& limits() const { return limits_; }

  // Call after binding: httplib listens with a backlog of 5, so a burst of connections (a few
  // stalled clients and an updater's parallel downloads) would wait on SYN retries.
  void widen_backlog();

  // Called with each parsed request before it is routed; it may adjust it.
  void set_request_adjuster(std::function<void(httplib::Request&)> adjust) { adjust_ = std::move(adjust); }

 private:
  bool process_and_close_socket(socket_t sock) override;
  void refuse(socket_t sock);

  ConnectionLimits limits_;
  RefusedHook refused_;
  std::function<void(httplib::Request&)> adjust_;
};

}  // namespace sprout::tools
