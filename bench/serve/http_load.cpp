/*
 * Fetches a list of paths over loopback and adds up the outcome. Each thread owns one Client,
 * which connects on its first request and keeps unread bytes between answers. The threads share
 * the path list and a few atomic counters, one of which hands out the next index, so no lock is
 * needed. The totals are read after all threads have been joined.
 */
#include "bench/serve/http_load.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>

namespace sprout::bench {
namespace {

int connect_to(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  // A server silent for ten seconds makes recv fail, which fill() treats like a closed connection,
  // so a thread cannot hang on it.
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One client connection with its read buffer.
class Client {
 public:
  explicit Client(uint16_t port) : port_(port) {}
  ~Client() { drop(); }

  // Fetches `path`; 0 when the connection broke before an answer (the caller may retry),
  // else the status, with the body's length in `body`.
  int get(const std::string& path, uint64_t& body, bool& reconnected) {
    reconnected = false;
    // Also taken on a client's first request, so first connections are included in the reconnect
    // count.
    if (fd_ < 0) {
      fd_ = connect_to(port_);
      if (fd_ < 0) return 0;
      reconnected = true;
    }
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
      drop();
      return 0;
    }
    size_t head_end;
    while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!fill()) return 0;
    }
    std::string head = buffer_.substr(0, head_end);
    buffer_.erase(0, head_end + 4);
    // The code starts after the nine characters of "HTTP/1.1 ". A shorter status line gives -1,
    // which counts as a failure and is not retried.
    int status = head.size() > 12 ? std::atoi(head.c_str() + 9) : -1;
    uint64_t length = 0;
    bool close_after = false;
    size_t pos = 0;
    while ((pos = head.find("\r\n", pos)) != std::string::npos) {
      pos += 2;
      const char* line = head.c_str() + pos;
      if (strncasecmp(line, "Content-Length:", 15) == 0) length = std::strtoull(line + 15, nullptr, 10);
      if (strncasecmp(line, "Connection: close", 17) == 0) close_after = true;
    }
    // The answer had already begun, so a break here returns -1 rather than 0 and fetch_all does
    // not ask again.
    while (buffer_.size() < length) {
      if (!fill()) return -1;
    }
    buffer_.erase(0, length);
    body = length;
    if (close_after) drop();
    return status;
  }

 private:
  bool fill() {
    char chunk[64 * 1024];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      drop();
      return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }
  // Clearing the buffer keeps leftovers of the old connection from being parsed as the next
  // answer.
  void drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
  }

  uint16_t port_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace

LoadResult fetch_all(uint16_t port, const std::vector<std::string>& paths, int connections) {
  std::atomic<size_t> next{0}, fetched{0}, failed{0}, reconnects{0};
  std::atomic<uint64_t> bytes{0};
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&] {
      Client client(port);
      // fetch_add gives each index to exactly one thread; a thread stops at its first index past
      // the end.
      for (size_t i; (i = next.fetch_add(1)) < paths.size();) {
        uint64_t body = 0;
        bool reconnected = false;
        int status = client.get(paths[i], body, reconnected);
        if (status == 0) status = client.get(paths[i], body, reconnected);  // kept-alive socket closed: once more
        if (reconnected) ++reconnects;
        if (status == 200) {
          ++fetched;
          bytes += body;
        } else {
          ++failed;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  LoadResult r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.fetched = fetched;
  r.failed = failed;
  r.reconnects = reconnects;
  r.body_bytes = bytes;
  return r;
}

}  // namespace sprout::bench
