/*
 * Relays loopback TCP connections to another port, passing requests on at once and holding answers
 * back for a fixed delay. An accept thread pairs each client with a new upstream socket in a Link.
 * There one thread copies requests, a second queues answer pieces with their due times and a third
 * writes them out. The queue has its own mutex per Link, apart from the one guarding the list of
 * links, which the destructor empties.
 */
#include "bench/support/delay_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <stdexcept>
#include <string>

namespace sprout::bench {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  return addr;
}

// send may take only part of the data, so this loops until all of it is written.
bool send_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void no_delay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

// One proxied connection: requests copied straight through; answers queued with the time they
// may leave and written by a thread of their own.
struct DelayProxy::Link {
  int client;
  int upstream;
  std::chrono::milliseconds delay;
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::pair<Clock::time_point, std::string>> held;  // an empty piece: the answer side ended
  std::thread requests, answers, writer;

  Link(int c, int u, std::chrono::milliseconds d) : client(c), upstream(u), delay(d) {
    // When the client stops sending, only the upstream's write side is shut, so answers still on
    // their way can arrive.
    requests = std::thread([this] {
      char buf[64 * 1024];
      ssize_t n;
      while ((n = ::recv(client, buf, sizeof buf, 0)) > 0) {
        if (!send_all(upstream, buf, static_cast<size_t>(n))) break;
      }
      ::shutdown(upstream, SHUT_WR);
    });
    answers = std::thread([this] {
      char buf[64 * 1024];
      ssize_t n;
      while ((n = ::recv(upstream, buf, sizeof buf, 0)) > 0) hold(std::string(buf, static_cast<size_t>(n)));
      // The end marker goes through the same queue, so the writer sends every earlier piece first.
      // Received pieces are never empty.
      hold({});
    });
    writer = std::thread([this] {
      for (;;) {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return !held.empty(); });
        auto [due, piece] = std::move(held.front());
        held.pop_front();
        // Unlocked before sleeping so that more pieces can be stamped meanwhile. With a 50 ms
        // delay, pieces read at 0 and 5 ms leave at about 50 and 55, not 50 and 100.
        lock.unlock();
        std::this_thread::sleep_until(due);
        if (piece.empty() || !send_all(client, piece.data(), piece.size())) break;
      }
      ::shutdown(client, SHUT_RDWR);
      ::shutdown(upstream, SHUT_RDWR);
    });
  }
  void hold(std::string piece) {
    std::lock_guard lock(mutex);
    held.emplace_back(Clock::now() + delay, std::move(piece));
    ready.notify_one();
  }
  ~Link() {
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(upstream, SHUT_RDWR);
    // The shutdowns wake threads blocked on the sockets. The descriptors are closed after the
    // joins, so no thread can touch a reused number.
    requests.join();
    answers.join();
    writer.join();
    ::close(client);
    ::close(upstream);
  }
};

DelayProxy::DelayProxy(uint16_t upstream_port, std::chrono::milliseconds delay)
    : upstream_(upstream_port), delay_(delay) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 lets the system pick a free port, which getsockname reads back.
  sockaddr_in addr = loopback(0);
  socklen_t len = sizeof addr;
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, SOMAXCONN) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (listen_fd_ >= 0) ::close(listen_fd_);
    throw std::runtime_error("DelayProxy: cannot listen on loopback");
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

void DelayProxy::accept_loop() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 100 ms limit lets the loop notice stopping_ when nobody connects.
    if (::poll(&p, 1, 100) <= 0) continue;
    int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = loopback(upstream_);
    if (upstream < 0 || ::connect(upstream, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(client);
      if (upstream >= 0) ::close(upstream);
      continue;
    }
    no_delay(client);
    no_delay(upstream);
    std::lock_guard lock(mutex_);
    links_.push_back(std::make_unique<Link>(client, upstream, delay_));
  }
}

DelayProxy::~DelayProxy() {
  stopping_ = true;
  // Joined first, so the acceptor can neither poll a closed socket nor add a link during the
  // clearing.
  acceptor_.join();
  ::close(listen_fd_);
  std::lock_guard lock(mutex_);
  links_.clear();
}

}  // namespace sprout::bench
