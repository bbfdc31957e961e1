// The connection loop here replaces httplib's own (which bounds only single reads and writes);
// parsing, routing and writing responses stay httplib's, through its process_request.
//
// Threads: one worker per allowed connection, so every accepted connection is served at once.
// The accept thread counts live connections; past the cap it answers "503" itself and closes.
// Every wait polls in short slices and ends when the server stops, so stop() never waits for
// a slow client.
#include "tools/serve/guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sprout::tools {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPollSlice{100};

// Set on the accept thread while a connection past the cap is being turned away.
thread_local bool refusing = false;
thread_local GuardedServer::Connection connection;

// The address and port of the peer (or of this end) of `sock`; empty and 0 when unknown.
void endpoint(socket_t sock, bool peer, std::string& ip, int& port) {
  ip.clear();
  port = 0;
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  int rc = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                : ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
  if (rc != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  ip = text;
}

std::string client_of(socket_t sock) {
  std::string ip;
  int port;
  endpoint(sock, true, ip, port);
  return ip;
}

// Waits until `sock` is ready for `events`, the deadline passes or `stopped()` holds.
bool wait_ready(socket_t sock, short events, Clock::time_point deadline, const std::function<bool()>& stopped) {
  for (;;) {
    auto now = Clock::now();
    if (now >= deadline || stopped()) return false;
    auto slice = std::min<Clock::duration>(deadline - now, kPollSlice);
    pollfd p{sock, events, 0};
    int timeout_ms = static_cast<int>(std::chrono::duration_cast<milliseconds>(slice).count()) + 1;
    int rc = ::poll(&p, 1, timeout_ms);
    if (rc > 0) return true;  // readable, writable, closed or failed: the next call says which
    if (rc < 0 && errno != EINTR) return false;
  }
}

// A connection's socket with a read buffer (httplib reads request heads a byte at a time), the
// current request's deadline and the stall bound on every read and write.
class DeadlineStream : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, const ConnectionLimits& limits, std::function<bool()> stopped)
      : sock_(sock), limits_(limits), stopped_(std::move(stopped)) {}

  // Waits up to the idle time-out for the next request to begin; true when it has.
  bool next_request() {
    if (begin_ == end_) {
      if (!wait_ready(sock_, POLLIN, Clock::now() + limits_.idle_timeout, stopped_)) return false;
      if (!fill()) return false;
    }
    request_deadline_ = Clock::now() + limits_.request_timeout;
    return true;
  }

  bool is_readable() const override { return begin_ < end_ || wait_ready(sock_, POLLIN, read_deadline(), stopped_); }
  bool is_writable() const override { return wait_ready(sock_, POLLOUT, Clock::now() + limits_.stall_timeout, stopped_); }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      if (!wait_ready(sock_, POLLIN, read_deadline(), stopped_) || !fill()) return fail();
    }
    size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // The request has been read once its answer begins; from here on only stalls count.
    request_deadline_ = Clock::time_point::max();
    size_t done = 0;
    while (done < size) {
      if (!is_writable()) return fail();
      ssize_t n = ::send(sock_, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (n <= 0) return fail();
      done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { endpoint(sock_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { endpoint(sock_, false, ip, port); }
  socket_t socket() const override { return sock_; }

  // A read or write timed out or failed: the connection is done, whatever httplib answered.
  bool failed() const { return failed_; }

 private:
  ssize_t fail() {
    failed_ = true;
    return -1;
  }

  Clock::time_point read_deadline() const {
    return std::min(request_deadline_, Clock::now() + limits_.stall_timeout);
  }

  bool fill() {
    ssize_t n;
    do {
      n = ::recv(sock_, buffer_, sizeof buffer_, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    begin_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }

  socket_t sock_;
  const ConnectionLimits& limits_;
  std::function<bool()> stopped_;
  Clock::time_point request_deadline_ = Clock::time_point::max();
  char buffer_[16 * 1024];
  size_t begin_ = 0;
  size_t end_ = 0;
  bool failed_ = false;
};

// One thread per allowed connection; the accept thread turns away connections past the cap.
class ConnectionPool : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(int cap) : cap_(static_cast<size_t>(std::max(cap, 1))) {}
  ~ConnectionPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      if (live_ < cap_ && !shutdown_) {
        ++live_;
        jobs_.push_back(std::move(fn));
        // Threads are made as connections need them, up to one per allowed connection.
        if (idle_ < jobs_.size() && threads_.size() < cap_) threads_.emplace_back([this] { work(); });
        ready_.notify_one();
        return;
      }
    }
    // httplib's task closes the socket; marked, it answers "503" without reading the request.
    refusing = true;
    fn();
    refusing = false;
  }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      if (shutdown_) return;
      shutdown_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        ++idle_;
        ready_.wait(lock, [&] { return shutdown_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;
        fn = std::move(jobs_.front());
        jobs_.pop_front();
      }
      fn();
      std::lock_guard lock(mutex_);
      --live_;
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  const size_t cap_;
  size_t live_ = 0;  // connections queued or being served
  size_t idle_ = 0;  // threads waiting for a connection
  bool shutdown_ = false;
};

}  // namespace

const GuardedServer::Connection& GuardedServer::current() { return connection; }

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(limits) {
  new_task_queue = [this] { return new ConnectionPool(limits_.max_connections); };
}

void GuardedServer::widen_backlog() {
  socket_t sock = svr_sock_;
  if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);  // listening again only sets the backlog
}

void GuardedServer::refuse(socket_t sock) {
  static const char kBusy[] =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
      "Retry-After: 1\r\nConnection: close\r\n\r\nbusy\n";
  // A fresh socket's send buffer is empty: this never blocks the accept thread.
  (void)::send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (refused_) refused_(client_of(sock));
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  bool ok = true;
  if (refusing) {
    refuse(sock);
  } else {
    DeadlineStream stream(sock, limits_, [this] { return svr_sock_ == INVALID_SOCKET; });
    connection.client = client_of(sock);
    size_t left = keep_alive_max_count_;
    while (left > 0 && svr_sock_ != INVALID_SOCKET && stream.next_request()) {
      connection.request_start = Clock::now();
      bool closed = false;
      ok = process_request(stream, left == 1, closed, [this](httplib::Request& req) {
        if (adjust_) adjust_(req);
      });
      if (!ok || closed || stream.failed()) break;
      --left;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace sprout::tools
