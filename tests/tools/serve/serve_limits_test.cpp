// `sprout serve` under clients that misbehave: slow and stalled connections, more of them than
// the server takes, and Range requests that ask for more bytes than the file holds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "tests/tools/serve/raw_http.h"
#include "tools/serve/static_server.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const std::string kPartial = "GET /android/test/1/app.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n";

class ServeLimitsTest : public ::testing::Test {
 protected:
  ServeLimitsTest() {
    fs::create_directories(tree_ / "android/test/1");
    std::ofstream(tree_ / "android/test/1/app.txt") << "0123456789";
    big_.resize(200000);
    for (size_t i = 0; i < big_.size(); ++i) big_[i] = static_cast<char>('a' + i % 26);
    std::ofstream(tree_ / "android/test/1/big.bin", std::ios::binary) << big_;
  }
  ~ServeLimitsTest() override {
    server_.reset();  // stops while the stalled clients are still connected
    for (int fd : clients_) ::close(fd);
  }
  void start(const tools::ConnectionLimits& limits) {
    server_ = std::make_unique<tools::StaticServer>(tree_.str());
    server_->set_limits(limits);
    server_->set_log([this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
    std::string error;
    ASSERT_TRUE(server_->bind("127.0.0.1", 0, &error)) << error;
    server_->start();
  }
  // Opens `n` connections that send part of a request head and then say nothing more.
  void stall(int n) {
    for (int i = 0; i < n; ++i) {
      int fd = connect_loopback(server_->port());
      ASSERT_GE(fd, 0);
      ::send(fd, kPartial.data(), kPartial.size(), MSG_NOSIGNAL);
      clients_.push_back(fd);
    }
    std::this_thread::sleep_for(milliseconds(100));  // let the server accept them all
  }
  int port() const { return server_->port(); }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  TempDir tree_;
  std::string big_;
  std::vector<int> clients_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::unique_ptr<tools::StaticServer> server_;
};

// Guards against stalled connections starving the server: with 16 of them open (more than
// httplib's own thread pool holds) a normal client is answered while they are all still open,
// not only once the server has dropped them.
TEST_F(ServeLimitsTest, StalledClientsBelowTheCapDoNotDelayOthers) {
  start({.max_connections = 32, .request_timeout = milliseconds(60000), .stall_timeout = milliseconds(60000)});
  stall(16);
  auto r = raw_request(port(), "GET", "/android/test/1/app.txt");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "0123456789");
  for (int fd : clients_) EXPECT_FALSE(closed_by_peer(fd, milliseconds(0)));
}

// Guards the default cap against an updater's parallel downloads: 50 kept-alive connections,
// each idle after its answer, are all kept (none refused and closed), and a newcomer is served.
TEST_F(ServeLimitsTest, DefaultCapKeepsManyIdleKeptAliveConnections) {
  start({});
  const std::string request = "GET /android/test/1/app.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  for (int i = 0; i < 50; ++i) {
    int fd = connect_loopback(port());
    ASSERT_GE(fd, 0);
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    clients_.push_back(fd);
  }
  std::this_thread::sleep_for(milliseconds(300));  // answered; a refused one would be closed by now
  for (int fd : clients_) EXPECT_FALSE(closed_by_peer(fd, milliseconds(0)));
  auto r = raw_request(port(), "GET", "/android/test/1/app.txt");
  EXPECT_EQ(r.status, 200);
  for (const auto& line : lines()) EXPECT_EQ(line.find(" 503 "), std::string::npos) << line;
}

// Guards the cap and the time-outs: past the cap a client is refused at once (not left
// waiting), the stalled connections are closed after the request time-out, and then normal
// clients are served again; every one of them leaves a log line naming its client.
TEST_F(ServeLimitsTest, PastTheCapClientsAreRefusedUntilStalledOnesTimeOut) {
  start({.max_connections = 4, .request_timeout = milliseconds(1500), .stall_timeout = milliseconds(1500)});
  stall(4);
  auto refused = raw_request(port(), "GET", "/android/test/1/app.txt");
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.headers["connection"], "close");
  for (int fd : clients_) EXPECT_TRUE(closed_by_peer(fd, milliseconds(10000)));
  auto served = raw_request(port(), "GET", "/android/test/1/app.txt");
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, "0123456789");
  auto l = lines();
  ASSERT_FALSE(l.empty());
  EXPECT_NE(l.front().find(" 503 0 refused: 4 connections open"), std::string::npos) << l.front();
  // The cut-off requests are logged too, with their client.
  for (const auto& line : l) EXPECT_EQ(line.rfind("127.0.0.1 ", 0), 0u) << line;
}

// Guards against a client that trickles its request a byte at a time, each byte well inside
// the stall time-out: the whole request still has a deadline.
TEST_F(ServeLimitsTest, TricklingRequestHasADeadline) {
  start({.max_connections = 4, .request_timeout = milliseconds(600), .stall_timeout = milliseconds(5000)});
  int fd = connect_loopback(port());
  ASSERT_GE(fd, 0);
  clients_.push_back(fd);
  bool closed = false;
  for (int i = 0; i < 100 && !closed; ++i) {
    char byte = kPartial[static_cast<size_t>(i) % kPartial.size()];
    if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) break;
    closed = closed_by_peer(fd, milliseconds(100));
  }
  EXPECT_TRUE(closed || closed_by_peer(fd, milliseconds(5000)));
}

// Guards a kept-alive connection that never sends its next request: it is closed after the
// idle time-out instead of holding a connection slot for good.
TEST_F(ServeLimitsTest, IdleKeptAliveConnectionIsClosed) {
  start({.max_connections = 4, .idle_timeout = milliseconds(300)});
  int fd = connect_loopback(port());
  ASSERT_GE(fd, 0);
  clients_.push_back(fd);
  std::string req = "GET /android/test/1/app.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(closed_by_peer(fd, milliseconds(10000)));
}

// Guards against a client that asks for a large file and never reads it: the stalled write
// ends the connection, so its slot is free again for others.
TEST_F(ServeLimitsTest, ClientThatStopsReadingIsDropped) {
  std::ofstream(tree_ / "android/test/1/huge.bin", std::ios::binary) << std::string(32u << 20, 'h');
  start({.max_connections = 1, .stall_timeout = milliseconds(300)});
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int small = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port()));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  clients_.push_back(fd);
  std::string req = "GET /android/test/1/huge.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  int status = 0;
  for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
    status = raw_request(port(), "GET", "/android/test/1/app.txt").status;
    if (status != 200) std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_EQ(status, 200);
}

// Guards against range amplification: too many ranges, or ranges that overlap, get the whole
// file once; a few disjoint ranges are still answered range by range.
TEST_F(ServeLimitsTest, RangeRequestsNeverAskForMoreThanTheFile) {
  start({});
  std::string fifty = "bytes=0-199999";
  for (int i = 1; i < 50; ++i) fifty += ",0-199999";
  std::string disjoint8 = "bytes=0-9";
  for (int i = 1; i < 8; ++i) disjoint8 += "," + std::to_string(i * 1000) + "-" + std::to_string(i * 1000 + 9);
  std::string disjoint9 = disjoint8 + ",9000-9009";
  struct Case {
    const char* name;
    std::string range;
    int status;
  };
  const std::vector<Case> cases = {
      {"fifty ranges", fifty, 200},
      {"nine disjoint ranges", disjoint9, 200},
      {"two overlapping ranges", "bytes=0-99,50-149", 200},
      {"an open range and a suffix over the same bytes", "bytes=100-,-10", 200},
      {"a range inside another", "bytes=0-999,10-19", 200},
      {"eight disjoint ranges", disjoint8, 206},
      {"adjacent ranges", "bytes=0-4,5-9", 206},
      {"one range", "bytes=10-19", 206},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = raw_request(port(), "GET", "/android/test/1/big.bin", "Range: " + c.range + "\r\n");
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(r.body.size(), big_.size());
      EXPECT_TRUE(r.body == big_);
      EXPECT_EQ(r.headers["content-length"], std::to_string(big_.size()));
    } else {
      EXPECT_LT(r.body.size(), 4096u);
      EXPECT_EQ(r.headers["content-length"], std::to_string(r.body.size()));
    }
  }
}

}  // namespace
}  // namespace sprout::test
