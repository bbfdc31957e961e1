// A real static file server for integration tests and benchmarks: nginx (Debian's nginx-light)
// on a free loopback port with a temporary configuration, run in the foreground as one
// process (no master, no privilege drop) and stopped in the destructor. It serves `root`
// as-is: ranges, Content-Length and percent-decoding as production servers do, query strings
// ignored. Does not depend on GoogleTest, so benchmarks can compile it in.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace sprout::test {

// A loopback port that was free a moment ago (another process may take it before it is bound).
uint16_t free_loopback_port();
// True when something accepts connections on the loopback port.
bool loopback_port_open(uint16_t port);

class NginxServer {
 public:
  // The nginx binary, or "" when none is installed.
  static std::string binary();
  static bool available() { return !binary().empty(); }

  // Starts serving `root`. Throws std::runtime_error (with nginx's error log) when nginx is
  // missing or does not come up within a few seconds.
  explicit NginxServer(std::string root);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const;
  const std::string& root() const { return root_; }
  // The server's error log so far.
  std::string error_log() const;

 private:
  bool start_once(std::string* why);
  void stop();

  std::string root_;
  std::string prefix_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace sprout::test
