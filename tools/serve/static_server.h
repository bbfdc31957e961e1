// The development content server behind `sprout serve`: serves the server tree that `sprout
// pack` writes (version folders with file lists, files, packages and meta files) over HTTP on
// a local address. GET and HEAD, single and up to 8 byte ranges, an exact Content-Length, one
// log line per request, query strings ignored (the updater adds cache-defeating ones), "%2F"
// decoded like "/" (storage-bucket style paths). It never serves anything outside its root:
// paths with "..", absolute paths, backslashes and NUL are refused, and a symbolic link that
// leads out of the root answers 404. Slow and idle clients are bounded (guarded_server.h).
//
// Production content belongs on a static server or CDN (docs/serving.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tools/serve/guarded_server.h"

namespace sprout::tools {

class StaticServer {
 public:
  using LogLine = std::function<void(const std::string& line)>;

  // `root` must be an existing folder.
  explicit StaticServer(std::string root);
  ~StaticServer();
  StaticServer(const StaticServer&) = delete;
  StaticServer& operator=(const StaticServer&) = delete;

  // Connection cap and time-outs; before bind().
  void set_limits(const ConnectionLimits& limits);

  // One line per request: "<client> <method> <target> <status> <bytes> <ms>ms". Default: stdout.
  void set_log(LogLine log);
  // With `every` false only failed requests (status 400 and above) and refused connections
  // reach the log. Default: every request.
  void set_log_every_request(bool every);

  // Binds `host`:`port` (0: a free port). False with `error` set when it can't, among others
  // when another server listens on that port already (the port is never shared).
  bool bind(const std::string& host, int port, std::string* error = nullptr);
  int port() const;
  // "http://host:port/".
  std::string url() const;

  // Serves until stop(); blocking.
  void run();
  // Serves on a thread of its own until stop() or destruction.
  void start();
  void stop();

  // Maps a decoded request path ("/android/test/1/app.txt") to a file below the root; "" when
  // the path is not allowed or names no regular file inside the root.
  std::string resolve(const std::string& request_path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sprout::tools
