/*
 * Answers GET and HEAD requests with the files below one root folder. The constructor hangs its
 * hooks on the HTTP server: the adjuster may drop a request's ranges, the pre-routing handler
 * turns other methods away, and the catch-all route maps the path with resolve() and streams the
 * file from an open descriptor. The logger then writes one line. bind() has to succeed before
 * run() or start(), which both listen on the socket it bound. Worker threads and the log setters
 * share the log settings under one mutex.
 */
#include "tools/serve/static_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/io/file_util.h"
#include "tools/serve/byte_ranges.h"
#include "engine/core/text.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;

// The file a content provider reads from; closed when the response is done.
struct OpenFile {
  int fd = -1;
  // Runs when the last shared pointer goes. The content provider holds one, so the descriptor
  // stays open while the response streams; an early 404 return closes it at once.
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

std::string content_type(const std::string& path) {
  auto ends = [&](const char* ext) {
    std::string e = ext;
    // The size test comes first because the subtraction would wrap for a path shorter than the
    // extension.
    return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
  };
  if (ends(".txt") || ends(".lua") || ends(".csv")) return "text/plain; charset=utf-8";
  if (ends(".json")) return "application/json";
  if (ends(".zip")) return "application/zip";
  if (ends(".png")) return "image/png";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  return "application/octet-stream";
}

}  // namespace

struct StaticServer::Impl {
  fs::path root;  // canonical
  GuardedServer server;
  std::string host = "127.0.0.1";
  int port = 0;
  LogLine log = [](const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
  };
  // Guards `log` and `log_every_request`, and is held while the sink runs so that lines from
  // several connections come one at a time. A sink must not call the log setters: the mutex is not
  // recursive.
  std::mutex log_mutex;
  bool log_every_request = true;
  std::thread thread;
};

StaticServer::StaticServer(std::string root) : impl_(std::make_unique<Impl>()) {
  std::error_code ec;
  // resolve() compares canonical file paths with this root as text, so links in the root must be
  // followed too. With a root "/srv/link" that points to "/data/tree", files come back as
  // "/data/tree/..." and would fail the test.
  impl_->root = fs::canonical(root, ec);
  if (ec) impl_->root = fs::absolute(root);
  auto& s = impl_->server;
  s.set_keep_alive_max_count(100000);
  // httplib's default asks for SO_REUSEPORT, with which a second server on the same port starts
  // too and the kernel splits the clients between them. SO_REUSEADDR alone still allows a
  // restart while the last run's connections linger.
  s.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  s.set_tcp_nodelay(true);

  // Too many ranges, or overlapping ones, are answered with the whole file once.
  s.set_request_adjuster([this](httplib::Request& req) {
    if (req.ranges.empty()) return;
    std::string file = resolve(req.path);
    std::error_code ec;
    // A path that names no file is left alone here; the route answers it with 404.
    uint64_t size = file.empty() ? 0 : fs::file_size(file, ec);
    if (file.empty() || ec || ranges_worth_serving(req.ranges, size)) return;
    // The parsed ranges and the raw header go together, so what follows sees a plain request for
    // the whole file.
    req.ranges.clear();
    req.headers.erase("Range");
  });
  s.set_refused_hook([this](const std::string& client) {
    // Refusals are logged even when `log_every_request` is false. The dashes stand where a request
    // line has its method and target.
    std::lock_guard lock(impl_->log_mutex);
    if (impl_->log) {
      impl_->log(client + " - - 503 0 refused: " + std::to_string(impl_->server.limits().max_connections) +
                 " connections open");
    }
  });

  s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "GET" && req.method != "HEAD") {
      res.status = 405;
      res.set_header("Allow", "GET, HEAD");
      res.set_content("method not allowed\n", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  s.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::string file = resolve(req.path);
    if (file.empty()) {
      res.status = 404;
      res.set_content("not found\n", "text/plain");
      return;
    }
    auto open = std::make_shared<OpenFile>();
    // Open first, then take the size from the descriptor: size and content belong to the same file
    // even if the path is replaced meanwhile.
    open->fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (open->fd < 0 || ::fstat(open->fd, &st) != 0) {
      res.status = 404;
      res.set_content("not found\n", "text/plain");
      return;
    }
    size_t size = static_cast<size_t>(st.st_size);
    res.set_header("Accept-Ranges", "bytes");
    // httplib calls the provider until the announced length is out. Each call sends at most 64
    // KiB, so a 150000-byte file takes 65536, 65536 and 18928 bytes when every read is full.
    res.set_content_provider(size, content_type(file), [open](size_t offset, size_t length, httplib::DataSink& sink) {
      char buffer[64 * 1024];
      size_t want = std::min(length, sizeof buffer);
      ssize_t n = ::pread(open->fd, buffer, want, static_cast<off_t>(offset));
      if (n <= 0) return false;  // the file shrank under us: end the response
      return sink.write(buffer, static_cast<size_t>(n));
    });
  });

  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    long long bytes = 0;
    // A HEAD answer announces the file's length but carries no body, so it counts as 0 bytes.
    if (req.method != "HEAD") {
      std::string length = res.get_header_value("Content-Length");
      bytes = length.empty() ? static_cast<long long>(res.body.size()) : std::atoll(length.c_str());
    }
    const auto& connection = GuardedServer::current();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - connection.request_start).count();
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.1fms", ms);
    std::string target = req.target.empty() ? req.path : req.target;
    std::string client = req.remote_addr.empty() ? connection.client : req.remote_addr;
    std::string line = client + " " + req.method + " " + engine::printable(target, 300) + " " + std::to_string(res.status) +
                       " " + std::to_string(bytes) + " " + timing;
    std::lock_guard lock(impl_->log_mutex);
    if (impl_->log && (impl_->log_every_request || res.status >= 400)) impl_->log(line);
  });
}

StaticServer::~StaticServer() {
  // The thread uses `impl_`, so it must end before the members go; destroying a joinable
  // std::thread would also terminate the program. After run() there is no thread to join.
  stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void StaticServer::set_limits(const ConnectionLimits& limits) { impl_->server.set_limits(limits); }

// An empty function turns logging off; both places that log test for it.
void StaticServer::set_log(LogLine log) {
  std::lock_guard lock(impl_->log_mutex);
  impl_->log = std::move(log);
}

void StaticServer::set_log_every_request(bool every) {
  std::lock_guard lock(impl_->log_mutex);
  impl_->log_every_request = every;
}

bool StaticServer::bind(const std::string& host, int port, std::string* error) {
  impl_->host = host;
  if (port == 0) {
    int p = impl_->server.bind_to_any_port(host);
    if (p <= 0) {
      if (error) *error = "cannot bind " + host + " to a free port";
      return false;
    }
    impl_->port = p;
    impl_->server.widen_backlog();
    return true;
  }
  if (!impl_->server.bind_to_port(host, port)) {
    // Saved at once, since building the message may change errno.
    const int why = errno;
    if (error && why == EADDRINUSE) {
      *error = "port " + std::to_string(port) + " on " + host + " is in use by another server";
    } else if (error) {
      *error = "cannot bind " + host + ":" + std::to_string(port) + ": " + std::strerror(why);
    }
    return false;
  }
  impl_->port = port;
  impl_->server.widen_backlog();
  return true;
}

int StaticServer::port() const { return impl_->port; }

std::string StaticServer::url() const {
  std::string host = impl_->host.find(':') != std::string::npos ? "[" + impl_->host + "]" : impl_->host;
  return "http://" + host + ":" + std::to_string(impl_->port) + "/";
}

void StaticServer::run() { impl_->server.listen_after_bind(); }

// Needs a successful bind() first. The wait ends after 2000 sleeps of a millisecond even if the
// server never runs, so a failed listen does not hang the caller. Waiting also matters to stop(),
// which does nothing while the server is not running.
void StaticServer::start() {
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  // Returns once the server accepts connections.
  for (int i = 0; i < 2000 && !impl_->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StaticServer::stop() {
  if (impl_->server.is_running()) impl_->server.stop();
}

std::string StaticServer::resolve(const std::string& request_path) const {
  std::string rel = request_path;
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  // The updater sends paths as they are; a "%2F" style server arrives here already decoded.
  if (rel.empty() || !engine::is_safe_relative_path(rel) || rel.back() == '/') return "";
  std::error_code ec;
  fs::path candidate = impl_->root / rel;
  // Follows every link and fails for a path that does not exist, which ends as "" as well.
  fs::path real = fs::canonical(candidate, ec);
  if (ec) return "";
  // A symbolic link inside the tree must not lead out of it.
  std::string r = impl_->root.native();
  // With the slash, a root "/data/tree" does not match its neighbour "/data/tree-old/a.txt". A
  // root of "/" has it already.
  if (r.empty() || r.back() != '/') r += '/';
  const std::string& c = real.native();
  if (c.size() <= r.size() || c.compare(0, r.size(), r) != 0) return "";
  if (!fs::is_regular_file(real, ec)) return "";
  return real.string();
}

}  // namespace sprout::tools
