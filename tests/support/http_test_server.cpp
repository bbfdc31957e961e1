// Raw-socket HTTP/1.1 server with fault injection; see http_test_server.h.
#include "tests/support/http_test_server.h"
#include "engine/core/text.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace sprout::test {
namespace {

// Serves registered byte strings over real loopback sockets and misbehaves on request, so client
// code can be tested against broken transfers. accept_loop gives each accepted connection its own
// thread running serve, which cuts request heads out of the byte stream, logs them and hands them
// to respond. respond works on a copy of the path's route, picks status and byte window, then lets
// faults and queued cuts decide how much is sent and how the connection ends. Its boolean result
// tells serve whether to keep the connection. Routes, log, counters and the connection set share
// one mutex, while the stop flag and a pipe wake blocked threads at shutdown.
constexpr size_t kMaxRequestHead = 64 * 1024;

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Accepts only a complete unsigned decimal: the end check rejects "12x", and signs, empty text and
// values beyond 64 bits fail as well.
bool parse_number(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  auto parsed = std::from_chars(text.data(), text.data() + text.size(), out);
  return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

// Parses a single "bytes=a-b", "bytes=a-" or "bytes=-n" range against `size`. Returns false for
// a header we ignore (then the whole body is served); `satisfiable` is false past the end.
bool parse_range(std::string_view value, uint64_t size, uint64_t& first, uint64_t& last,
                 bool& satisfiable) {
  value = engine::trim(value);
  if (value.substr(0, 6) != "bytes=") return false;
  value.remove_prefix(6);
  // Several ranges would need a multipart answer, so such a header is ignored.
  if (value.find(',') != std::string_view::npos) return false;
  size_t dash = value.find('-');
  if (dash == std::string_view::npos) return false;
  std::string_view a = value.substr(0, dash);
  std::string_view b = value.substr(dash + 1);
  satisfiable = true;
  if (a.empty()) {
    uint64_t suffix = 0;
    if (!parse_number(b, suffix)) return false;
    // "bytes=-0", or any suffix of an empty body, selects no bytes and ends up as 416.
    if (suffix == 0 || size == 0) {
      satisfiable = false;
      return true;
    }
    // With size 100, "bytes=-30" gives 70 to 99, and "bytes=-500" is clamped to the whole body, 0
    // to 99.
    first = size - std::min(suffix, size);
    last = size - 1;
    return true;
  }
  if (!parse_number(a, first)) return false;
  if (b.empty()) {
    // The zero case keeps size - 1 from wrapping around; an empty body is then rejected by the
    // check against size below.
    last = size == 0 ? 0 : size - 1;
  } else if (!parse_number(b, last) || last < first) {
    return false;
  }
  if (first >= size) {
    satisfiable = false;
    return true;
  }
  // An end past the body is shortened, not refused: "bytes=90-200" of 100 bytes gives 90 to 99.
  last = std::min(last, size - 1);
  return true;
}

// A ranged request without "If-Range", or with the copy's current ETag, gets its range.
bool if_range_holds(const RecordedRequest& request, const std::string& etag) {
  const std::string* condition = request.header("if-range");
  // Without an ETag on the route, a request carrying If-Range cannot match and gets the full body.
  return condition == nullptr || (!etag.empty() && *condition == etag);
}

}  // namespace

const char* fault_name(Fault f) {
  switch (f) {
    case Fault::None: return "None";
    case Fault::DropMidBody: return "DropMidBody";
    case Fault::Stall: return "Stall";
    case Fault::Status404: return "Status404";
    case Fault::Status500: return "Status500";
    case Fault::Status206: return "Status206";
    case Fault::WrongLength: return "WrongLength";
    case Fault::Trickle: return "Trickle";
    case Fault::NoResponse: return "NoResponse";
    case Fault::Endless: return "Endless";
    case Fault::ResetMidBody: return "ResetMidBody";
    case Fault::IgnoreRange: return "IgnoreRange";
  }
  // Reached by values with several bits set, such as Stall | Trickle, which equal no single
  // enumerator.
  return "Combined";
}

// Lowers only the searched name, because serve() stores names in lower case already. The first of
// several equal headers wins, and the pointer stays valid only while the request's header list is
// unchanged.
const std::string* RecordedRequest::header(std::string_view name) const {
  std::string key = engine::ascii_lower(name);
  for (const auto& [n, v] : headers) {
    if (n == key) return &v;
  }
  return nullptr;
}

HttpTestServer::HttpTestServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("HttpTestServer: socket failed");
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads back which one it was.
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0) {
    ::close(listen_fd_);
    throw std::runtime_error("HttpTestServer: cannot listen on 127.0.0.1");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // A throwing constructor gets no destructor call, so the listening socket is closed by hand on
  // this path.
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    ::close(listen_fd_);
    throw std::runtime_error("HttpTestServer: pipe failed");
  }
  // Started last, since the thread uses the listening socket and the pipe at once. Connections can
  // already queue from listen() on, so url() is usable as soon as the constructor returns.
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpTestServer::~HttpTestServer() {
  stopping_ = true;
  // The pipe is never read, so every poll on it wakes from now on.
  char byte = 'x';
  (void)!::write(stop_pipe_[1], &byte, 1);
  // Once the acceptor has ended, nothing adds to connections_ or workers_ any more, so the steps
  // below see the final sets.
  acceptor_.join();
  {
    // Unblocks workers stuck in send() to a client that stopped reading.
    std::lock_guard lock(mutex_);
    // Shut down, not closed: the descriptor still belongs to its worker, which closes it in
    // forget_connection().
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  // Joined without the mutex, because workers need it in forget_connection() to finish; holding it
  // here would deadlock.
  for (auto& worker : workers_) worker.join();
  ::close(listen_fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::string HttpTestServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::add(const std::string& path, std::string body) {
  std::lock_guard lock(mutex_);
  // Replaces only the body; faults, redirect, ETag and queued cuts of the path stay. A response in
  // progress keeps the old bytes alive through its own shared pointer.
  routes_[path].body = std::make_shared<const std::string>(std::move(body));
}

void HttpTestServer::add(const std::string& path, const std::vector<uint8_t>& body) {
  add(path, std::string(body.begin(), body.end()));
}

void HttpTestServer::add_fault(const std::string& path, Fault faults) {
  std::lock_guard lock(mutex_);
  // Creates the route when the path is new, which turns its answer from 404 into one with an empty
  // body unless a fault says otherwise.
  Route& route = routes_[path];
  route.faults = route.faults | faults;
}

void HttpTestServer::set_etag(const std::string& path, std::string etag) {
  std::lock_guard lock(mutex_);
  routes_[path].etag = std::move(etag);
}

void HttpTestServer::cut_next(const std::string& path, uint64_t offset, Cut how) {
  std::lock_guard lock(mutex_);
  routes_[path].cuts.emplace_back(offset, how);
}

void HttpTestServer::clear_faults(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Clears the fault flags only; queued cuts, the redirect and the ETag remain.
  routes_[path].faults = Fault::None;
}

uint64_t HttpTestServer::body_bytes_sent(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = sent_.find(path);
  return it == sent_.end() ? 0 : it->second;
}

void HttpTestServer::add_redirect(const std::string& path, std::string location) {
  std::lock_guard lock(mutex_);
  routes_[path].redirect = std::move(location);
}

void HttpTestServer::set_trickle(size_t bytes, std::chrono::milliseconds pause) {
  std::lock_guard lock(mutex_);
  // A piece of zero bytes would make send_body() loop without progress.
  trickle_bytes_ = std::max<size_t>(bytes, 1);
  trickle_pause_ = pause;
}

size_t HttpTestServer::request_count(const std::string& path) const {
  std::lock_guard lock(mutex_);
  // Compares the whole request target, so "/a?x=1" does not count for "/a".
  return static_cast<size_t>(std::count_if(log_.begin(), log_.end(),
                                           [&](const RecordedRequest& r) { return r.path == path; }));
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void HttpTestServer::accept_loop() {
  while (!stopping_) {
    // Waits without a timeout on both descriptors; the byte the destructor writes to the pipe is
    // what ends an idle wait.
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0 || stopping_) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Headers and body go out in separate sends; without this, Nagle's algorithm and the
    // client's delayed ACK add 40 ms to every response.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The descriptor is registered before its thread starts, so the worker's later erase finds it.
    // Threads of finished connections stay in workers_ until the destructor joins them.
    std::lock_guard lock(mutex_);
    connections_.insert(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

// Erasing and closing under one lock matters: the kernel may reuse the number right after close(),
// and the destructor must not shut down a descriptor through a stale entry.
void HttpTestServer::forget_connection(int fd) {
  std::lock_guard lock(mutex_);
  connections_.erase(fd);
  ::close(fd);
}

// Polls the stop pipe instead of sleeping, so a long pause does not delay the destructor.
bool HttpTestServer::pause(std::chrono::milliseconds wait) {
  pollfd fd = {stop_pipe_[0], POLLIN, 0};
  ::poll(&fd, 1, static_cast<int>(wait.count()));
  return !stopping_;
}

void HttpTestServer::serve(int fd) {
  // Outlives a single request: bytes received beyond one head stay here and begin the next one on
  // a kept-alive connection.
  std::string pending;
  char chunk[8192];
  while (!stopping_) {
    size_t end = pending.find("\r\n\r\n");
    if (end == std::string::npos) {
      // Not HTTP (a TLS handshake, say): hang up at once instead of waiting for a header end.
      if (pending.size() > kMaxRequestHead || (!pending.empty() && (pending[0] < 'A' || pending[0] > 'Z'))) {
        break;
      }
      pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      // An interrupted poll leaves revents at zero, so the checks below simply start another
      // round.
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if (fds[1].revents != 0) break;
      if (fds[0].revents == 0) continue;
      ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
      // Zero means the client closed its side, a negative value an error; both end the connection.
      if (got <= 0) break;
      pending.append(chunk, static_cast<size_t>(got));
      continue;
    }
    // Views into pending, valid only until the erase below, so the recorded request copies its
    // strings.
    std::string_view head(pending.data(), end);
    RecordedRequest request;
    size_t line_end = head.find("\r\n");
    std::string_view line = head.substr(0, line_end);
    size_t sp1 = line.find(' ');
    size_t sp2 = line.find(' ', sp1 == std::string_view::npos ? 0 : sp1 + 1);
    // For "GET /a HTTP/1.1" the two spaces delimit the method "GET" and the path "/a"; a line
    // without both is hung up on.
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos) break;
    request.method = std::string(line.substr(0, sp1));
    request.path = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    size_t pos = line_end == std::string_view::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      size_t next = head.find("\r\n", pos);
      // The last header has no line break of its own here, because head stops before the blank
      // line.
      if (next == std::string_view::npos) next = head.size();
      std::string_view header = head.substr(pos, next - pos);
      // Splits at the first colon only, so a value such as "localhost:80" stays whole.
      size_t colon = header.find(':');
      if (colon != std::string_view::npos) {
        request.headers.emplace_back(engine::ascii_lower(engine::trim(header.substr(0, colon))),
                                     std::string(engine::trim(header.substr(colon + 1))));
      }
      pos = next + 2;
    }
    pending.erase(0, end + 4);
    {
      std::lock_guard lock(mutex_);
      // Logged before the answer goes out, so requests() already holds a request whose response
      // the client has seen, and NoResponse requests count too.
      log_.push_back(request);
    }
    const std::string* connection = request.header("connection");
    bool client_closes = connection != nullptr && engine::ascii_lower(*connection) == "close";
    if (!respond(fd, request) || client_closes) break;
  }
  forget_connection(fd);
}

bool HttpTestServer::send_all(int fd, const char* data, size_t len) {
  while (len > 0) {
    // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished client
    // into an error return instead of a SIGPIPE that would kill the test process.
    ssize_t sent = ::send(fd, data, len, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += sent;
    len -= static_cast<size_t>(sent);
  }
  return true;
}

bool HttpTestServer::send_body(int fd, const char* data, size_t len, bool trickle) {
  if (!trickle) return send_all(fd, data, len);
  size_t piece;
  std::chrono::milliseconds wait;
  {
    // Read once per body, so a set_trickle() call during a transfer affects later responses only.
    std::lock_guard lock(mutex_);
    piece = trickle_bytes_;
    wait = trickle_pause_;
  }
  while (len > 0) {
    size_t n = std::min(piece, len);
    if (!send_all(fd, data, n)) return false;
    data += n;
    len -= n;
    // No pause follows the last piece: by default 200 bytes go out as 64, 64, 64 and 8 with three
    // pauses.
    if (len > 0 && !pause(wait)) return false;
  }
  return true;
}

bool HttpTestServer::respond(int fd, const RecordedRequest& request) {
  Route route;
  bool known;
  std::optional<std::pair<uint64_t, Cut>> cut;
  {
    // Copies the route and releases the lock before sending, so a slow or stalled response does
    // not block other connections or the test's own calls.
    std::lock_guard lock(mutex_);
    auto it = routes_.find(request.path);
    known = it != routes_.end();
    if (known) {
      route = it->second;
      if (!it->second.cuts.empty()) {
        // The cut is used up by this request even when the answer turns out to be an error or ends
        // before the offset.
        cut = it->second.cuts.front();
        it->second.cuts.pop_front();
      }
    }
  }
  const Fault f = route.faults;
  if (has_fault(f, Fault::NoResponse)) return false;

  int status = 200;
  std::string extra;
  std::string error_body;
  const std::string* body = route.body.get();
  uint64_t first = 0;
  uint64_t count = body->size();
  // The order of these branches is the precedence: 404 beats 500, then the redirect, then
  // Status206, and only then is a Range header considered.
  if (!known || has_fault(f, Fault::Status404)) {
    status = 404;
  } else if (has_fault(f, Fault::Status500)) {
    status = 500;
  } else if (!route.redirect.empty()) {
    status = 302;
    extra += "Location: " + route.redirect + "\r\n";
  } else if (has_fault(f, Fault::Status206)) {
    status = 206;
    // For a 10-byte body this sends 5 bytes under "bytes 0-4/10".
    count = body->size() / 2;
    extra += "Content-Range: bytes 0-" + std::to_string(count == 0 ? 0 : count - 1) + "/" +
             std::to_string(body->size()) + "\r\n";
  } else if (const std::string* range = request.header("range");
             range != nullptr && !has_fault(f, Fault::IgnoreRange) && if_range_holds(request, route.etag)) {
    uint64_t last = 0;
    bool satisfiable = true;
    if (parse_range(*range, body->size(), first, last, satisfiable)) {
      if (satisfiable) {
        status = 206;
        // Both ends are inclusive: 10 to 19 is 10 bytes.
        count = last - first + 1;
        extra += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                 std::to_string(body->size()) + "\r\n";
      } else {
        status = 416;
        extra += "Content-Range: bytes */" + std::to_string(body->size()) + "\r\n";
      }
    }
  }
  if (status != 200 && status != 206) {
    error_body = std::to_string(status) + " " + reason(status) + "\n";
    body = &error_body;
    // The window must be reset with the body, since a refused range may have left first beyond the
    // short error text.
    first = 0;
    count = error_body.size();
  }

  // Takes over before the length is announced, so cuts and the other transfer faults below do not
  // apply to it.
  if (has_fault(f, Fault::Endless) && status == 200) return send_endless(fd, *body);

  // A cut counts only when it falls inside the bytes being answered: for bytes 100 to 149, offset
  // 150 or later leaves the response whole.
  const bool cut_here = cut && (status == 200 || status == 206) && cut->first < first + count;
  const bool reset = has_fault(f, Fault::ResetMidBody) || (cut_here && cut->second == Cut::Reset);
  const bool drop = has_fault(f, Fault::DropMidBody) || reset;
  const bool stall = has_fault(f, Fault::Stall) || (cut_here && cut->second == Cut::Stall);
  const bool wrong_length = has_fault(f, Fault::WrongLength);
  const bool closes = drop || stall || wrong_length || cut_here;
  // The client waits for 100 bytes that never come and sees the connection close early.
  uint64_t announced = count + (wrong_length ? 100 : 0);
  uint64_t to_send = (drop || stall) ? count / 2 : count;
  // Overrides the half-body rule and converts the file offset to one within the window: for bytes
  // 100 to 199, a cut at 130 sends 30 bytes and a cut at 50 sends none.
  if (cut_here) to_send = std::min(count, cut->first > first ? cut->first - first : 0);
  if (!route.etag.empty() && (status == 200 || status == 206)) extra += "ETag: " + route.etag + "\r\n";

  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
  head += "Content-Length: " + std::to_string(announced) + "\r\n";
  head += "Content-Type: application/octet-stream\r\n";
  head += extra;
  head += closes ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  if (!send_all(fd, head.data(), head.size())) return false;
  // HEAD gets the same headers, including the length, but no body.
  if (request.method != "HEAD" &&
      !send_body(fd, body->data() + first, static_cast<size_t>(to_send), has_fault(f, Fault::Trickle))) {
    return false;
  }
  if (request.method != "HEAD" && body != &error_body) {
    std::lock_guard lock(mutex_);
    // Counts bytes handed to the socket, not those the client read; a failed send, an error text
    // and Endless bodies add nothing.
    sent_[request.path] += to_send;
  }
  if (reset) {
    linger hard{1, 0};  // close() now sends RST instead of FIN
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    // Returning false leads serve() to forget_connection(), whose close() carries out the reset.
    return false;
  }
  if (stall) {
    // Silent until the client gives up (closes) or the server stops.
    char sink[256];
    while (!stopping_) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if (fds[1].revents != 0) break;
      // Anything the client still sends is read and dropped, so that its close shows up as a
      // result of zero or less.
      if (fds[0].revents != 0 && ::recv(fd, sink, sizeof sink, 0) <= 0) break;
    }
  }
  return !closes;
}

bool HttpTestServer::send_endless(int fd, const std::string& body) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
  if (!send_all(fd, head.data(), head.size())) return false;
  // An empty body is replaced by zeros, as appending it below would never reach 64 KiB. Others are
  // repeated whole, so a 30000-byte body becomes a 90000-byte piece and the pattern continues
  // evenly across pieces.
  std::string piece = body.empty() ? std::string(65536, '\0') : body;
  while (piece.size() < 65536) piece += body;
  constexpr uint64_t kGiveUp = uint64_t{1} << 30;
  for (uint64_t sent = 0; sent < kGiveUp && !stopping_; sent += piece.size()) {
    if (!send_all(fd, piece.data(), piece.size())) break;
  }
  // No length was announced, so closing the connection is the only end the client can see.
  return false;
}

}  // namespace sprout::test
