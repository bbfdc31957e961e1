/*
 * Runs a private nginx child process for the lifetime of one object. The constructor makes a
 * temporary folder and calls start_once() up to five times; each attempt picks a port, writes a
 * configuration, spawns nginx and polls until the port accepts a connection. The configuration,
 * logs, pid file and nginx's own temporary folders all live under prefix_, so removing that folder
 * cleans up everything. pid_ is positive only while there is a child to reap, and stop() relies on
 * that.
 */
#include "tests/support/nginx_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace sprout::test {
namespace {

// nginx configuration strings: quoted, with quotes and backslashes escaped.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// The port stays zero in the bind, so the kernel picks a free one, and getsockname reads the
// choice back.
uint16_t free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

bool loopback_port_open(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

std::string NginxServer::binary() {
  for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return "";
}

// The root is made absolute because nginx would resolve a relative one against its prefix folder.
NginxServer::NginxServer(std::string root) : root_(std::filesystem::absolute(root).string()) {
  if (!available()) throw std::runtime_error("NginxServer: nginx is not installed (scripts/install-deps.sh)");
  // mkdtemp replaces the X's in place, so this must be a writable array.
  char pattern[] = "/tmp/sprout-nginx-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("NginxServer: cannot create a temporary folder");
  prefix_ = pattern;
  // nginx creates the last folder of each temp path itself, but not this parent.
  std::filesystem::create_directories(prefix_ + "/tmp");
  std::string why;
  // The free port may be taken between choosing it and nginx binding it: try a few.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (start_once(&why)) return;
  }
  // The log is read before its folder goes. A throwing constructor never runs the destructor, so
  // the folder is removed here.
  std::string log = error_log();
  std::error_code ec;
  std::filesystem::remove_all(prefix_, ec);
  throw std::runtime_error("NginxServer: " + why + "\n" + log);
}

NginxServer::~NginxServer() {
  stop();
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(prefix_, ec);
}

std::string NginxServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string NginxServer::error_log() const {
  std::ifstream in(prefix_ + "/error.log");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool NginxServer::start_once(std::string* why) {
  port_ = free_loopback_port();
  const std::string tmp = prefix_ + "/tmp";
  std::ofstream conf(prefix_ + "/nginx.conf");
  conf << "master_process off;\n"
       << "pid " << quoted(prefix_ + "/nginx.pid") << ";\n"
       << "error_log " << quoted(prefix_ + "/error.log") << " warn;\n"
       << "events { worker_connections 4096; }\n"
       << "http {\n"
       << "  access_log off;\n"
       << "  default_type application/octet-stream;\n"
       << "  sendfile on;\n"
       << "  tcp_nopush on;\n"
       << "  keepalive_requests 100000;\n"
       << "  client_body_temp_path " << quoted(tmp + "/body") << ";\n"
       << "  proxy_temp_path " << quoted(tmp + "/proxy") << ";\n"
       << "  fastcgi_temp_path " << quoted(tmp + "/fastcgi") << ";\n"
       << "  uwsgi_temp_path " << quoted(tmp + "/uwsgi") << ";\n"
       << "  scgi_temp_path " << quoted(tmp + "/scgi") << ";\n"
       << "  server {\n"
       << "    listen 127.0.0.1:" << port_ << ";\n"
       << "    root " << quoted(root_) << ";\n"
       << "    location / { try_files $uri =404; }\n"
       << "  }\n"
       << "}\n";
  // Closing flushes the text to disk before nginx reads it.
  conf.close();

  std::string bin = binary();
  // With "daemon off" nginx does not fork away, so the spawned pid stays the one to signal and
  // reap.
  std::vector<std::string> args = {
      bin, "-p", prefix_, "-c", prefix_ + "/nginx.conf", "-e", prefix_ + "/error.log", "-g", "daemon off;"};
  pid_t pid = spawn_child(args, current_environment(), "", prefix_ + "/stderr.log");
  if (pid < 0) {
    *why = "cannot start " + bin;
    return false;
  }
  pid_ = pid;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // WNOHANG gives 0 while nginx runs and its pid once it has exited. That exit is now reaped and
    // the number may be reused, so pid_ is cleared.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      *why = "nginx exited at start";
      return false;
    }
    if (loopback_port_open(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Ends the silent child before another attempt overwrites pid_.
  stop();
  *why = "nginx did not listen within 5 s";
  return false;
}

void NginxServer::stop() {
  // Also protects kill, where -1 or 0 would address many processes instead of one.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int status = 0;
  // SIGTERM gets 3 seconds; after that SIGKILL and a blocking wait leave no zombie.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pid_ = -1;
}

}  // namespace sprout::test
