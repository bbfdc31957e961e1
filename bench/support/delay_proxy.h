// A loopback TCP proxy that stands for a link with latency: each connection it accepts is
// joined to one it opens to the upstream port; requests pass at once, and every piece of an
// answer is held `delay` from its arrival before it goes on, so each request-answer turn takes
// `delay` longer while the throughput of a long answer is unchanged.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sprout::bench {

class DelayProxy {
 public:
  // Listens on a free loopback port; throws std::runtime_error when it cannot.
  DelayProxy(uint16_t upstream_port, std::chrono::milliseconds delay);
  // Cuts every connection and joins its threads.
  ~DelayProxy();
  DelayProxy(const DelayProxy&) = delete;
  DelayProxy& operator=(const DelayProxy&) = delete;

  uint16_t port() const { return port_; }

 private:
  struct Link;
  void accept_loop();

  uint16_t upstream_;
  std::chrono::milliseconds delay_;
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::unique_ptr<Link>> links_;
  std::thread acceptor_;
};

}  // namespace sprout::bench
