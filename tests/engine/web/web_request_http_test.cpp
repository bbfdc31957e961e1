// Web requests over http and https against the loopback test server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "tests/engine/web/web_test_helpers.h"
#include "tests/support/http_test_server.h"

namespace sprout::engine {
namespace {

using test::Fault;
using test::HttpTestServer;
using web_test::RecordingHandler;
using web_test::as_string;
using web_test::pattern;
using web_test::wait_done;

class WebRequestHttp : public ::testing::Test {
 protected:
  WebSystem web;
  HttpTestServer server;
};

// A port on which nothing listens: bound, then closed again.
uint16_t closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Catches a request that reports done, status or length too early, or keeps a wrong body.
TEST_F(WebRequestHttp, InMemoryBodyArrivesWithStatusAndLength) {
  const std::string body = pattern(100000);
  server.add("/file.bin", body);
  auto request = WebRequest::get(server.url("/file.bin"));
  request->send();
  EXPECT_FALSE(request->is_done());
  EXPECT_TRUE(request->keep_waiting());
  EXPECT_EQ(request->status(), 0);

  ASSERT_TRUE(wait_done(web, *request));
  EXPECT_FALSE(request->keep_waiting());
  EXPECT_EQ(request->status(), 200);
  EXPECT_FALSE(request->has_network_error());
  EXPECT_FALSE(request->has_http_error());
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->content_length(), static_cast<int64_t>(body.size()));
  EXPECT_EQ(request->downloaded_bytes(), body.size());
  EXPECT_FLOAT_EQ(request->progress(), 1.0f);
  EXPECT_EQ(request->text(), body);
  EXPECT_EQ(web.active_count(), 0u);

  // Aborting a finished request must not turn it into a failure.
  request->abort();
  EXPECT_EQ(request->error(), "");
  EXPECT_FALSE(request->has_network_error());
}

struct FaultCase {
  Fault fault;
  double timeout;
  bool network_error;
  long status;
  const char* error_start;  // expected beginning of error()
  size_t received;          // bytes expected in memory (SIZE_MAX: do not check)
};

// Catches a fault that hangs the request, passes for success, or reports the wrong kind of
// error; each case runs with the body in memory and through a stream handler.
TEST_F(WebRequestHttp, EveryServerFaultEndsTheRequestWithItsError) {
  const std::string body = pattern(4000);
  server.set_trickle(64, std::chrono::milliseconds(10));  // 4000 bytes take about 0.6 s
  const FaultCase cases[] = {
      {Fault::DropMidBody, 5, true, 200, "Connection closed before the body was complete", SIZE_MAX},
      {Fault::Stall, 0.4, true, 200, "Request timeout", SIZE_MAX},
      {Fault::Status404, 5, false, 404, "HTTP/1.1 404 Not Found", SIZE_MAX},
      {Fault::Status500, 5, false, 500, "HTTP/1.1 500 Internal Server Error", SIZE_MAX},
      {Fault::Status206, 5, false, 206, "", 2000},
      {Fault::WrongLength, 5, true, 200, "Connection closed before the body was complete", SIZE_MAX},
      {Fault::Trickle, 0.2, true, 200, "Request timeout", SIZE_MAX},
      {Fault::NoResponse, 5, true, 0, "Received no data in response", 0},
  };
  for (const FaultCase& c : cases) {
    for (bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(test::fault_name(c.fault)) + (streamed ? " streamed" : " in memory"));
      const std::string path = std::string("/") + test::fault_name(c.fault);
      server.add(path, body);
      server.add_fault(path, c.fault);
      auto request = WebRequest::get(server.url(path));
      request->set_timeout(c.timeout);
      auto handler = std::make_shared<RecordingHandler>();
      if (streamed) request->set_stream_handler(handler, 512);
      request->send();
      ASSERT_TRUE(wait_done(web, *request, 10));
      EXPECT_EQ(request->has_network_error(), c.network_error);
      EXPECT_EQ(request->has_http_error(), c.status >= 400);
      EXPECT_EQ(request->status(), c.status);
      EXPECT_EQ(request->error().rfind(c.error_start, 0), 0u) << request->error();
      if (c.network_error) {
        EXPECT_EQ(handler->completed, 0);
      } else {
        EXPECT_EQ(handler->completed, streamed ? 1 : 0);
      }
      std::string got = streamed ? handler->bytes : request->text();
      if (c.received != SIZE_MAX) {
        EXPECT_EQ(got.size(), c.received);
      }
      if (c.status >= 400) {
        EXPECT_FALSE(got.empty()) << "the error body is delivered like any other";
      } else {
        EXPECT_EQ(got, body.substr(0, got.size())) << "delivered bytes must be a prefix of the body";
      }
    }
  }
  EXPECT_EQ(web.active_count(), 0u);
}

// Catches a body past the size limit being kept or handed on (an endless answer costing
// unbounded memory), a body within it being refused, and the failure not saying why; each
// case runs in memory and streamed.
TEST_F(WebRequestHttp, BodySizeLimitEndsLargerAnswers) {
  const std::string body = pattern(5000);
  struct Case {
    const char* name;
    Fault fault;
    uint64_t limit;
    bool refused;
  } cases[] = {
      {"announced length within the limit", Fault::None, 5000, false},
      {"announced length over the limit", Fault::None, 4999, true},
      {"endless body", Fault::Endless, 100000, true},
      {"no limit set", Fault::None, 0, false},
  };
  for (const Case& c : cases) {
    for (bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (streamed ? " streamed" : " in memory"));
      const std::string path = "/limit-" + std::string(test::fault_name(c.fault));
      server.add(path, body);
      if (c.fault != Fault::None) server.add_fault(path, c.fault);
      auto request = WebRequest::get(server.url(path));
      request->set_max_body(c.limit);
      auto handler = std::make_shared<RecordingHandler>();
      if (streamed) request->set_stream_handler(handler, 4096);
      request->send();
      ASSERT_TRUE(wait_done(web, *request, 10));
      EXPECT_EQ(request->has_network_error(), c.refused) << request->error();
      std::string got = streamed ? handler->bytes : request->text();
      if (c.refused) {
        EXPECT_EQ(request->error().rfind(WebRequest::kTooLargeError, 0), 0u) << request->error();
        EXPECT_LE(got.size(), c.limit);
        EXPECT_EQ(handler->completed, 0);
      } else {
        EXPECT_EQ(got, body);
      }
    }
  }
  EXPECT_EQ(web.active_count(), 0u);
}

// Catches chunks that are lost, repeated, reordered, larger than the buffer, or delivered
// before the announced length; one case arrives at once, the other trickles across frames.
TEST_F(WebRequestHttp, StreamHandlerGetsExactBytesThroughSmallBuffer) {
  struct Case {
    const char* path;
    size_t size;
    bool trickle;
  };
  server.set_trickle(50, std::chrono::milliseconds(5));
  for (const Case& c : {Case{"/big", 300000, false}, Case{"/slow", 1000, true}}) {
    SCOPED_TRACE(c.path);
    const std::string body = pattern(c.size, 3);
    server.add(c.path, body);
    if (c.trickle) server.add_fault(c.path, Fault::Trickle);
    auto handler = std::make_shared<RecordingHandler>();
    auto request = WebRequest::get(server.url(c.path));
    request->set_stream_handler(handler, 7);
    request->send();
    ASSERT_TRUE(wait_done(web, *request));
    EXPECT_FALSE(request->has_network_error()) << request->error();
    EXPECT_EQ(handler->bytes, body);
    EXPECT_LE(handler->largest_chunk, 7u);
    EXPECT_EQ(handler->announced, static_cast<int64_t>(c.size));
    EXPECT_EQ(handler->length_calls, 1);
    EXPECT_FALSE(handler->chunk_before_length);
    EXPECT_FALSE(handler->chunk_after_complete);
    EXPECT_EQ(handler->completed, 1);
    EXPECT_TRUE(request->data().empty()) << "a streamed body must not be kept in memory";
    EXPECT_EQ(request->downloaded_bytes(), c.size);
  }
}

// Catches an abort that leaves the transfer running, or reports anything but "Request aborted".
TEST_F(WebRequestHttp, AbortMidBodyStopsAtOnce) {
  server.add("/stall", pattern(200000));
  server.add_fault("/stall", Fault::Stall);
  auto handler = std::make_shared<RecordingHandler>();
  auto request = WebRequest::get(server.url("/stall"));
  request->set_stream_handler(handler, 4096);
  request->send();
  ASSERT_TRUE(web_test::run_until(web, [&] { return request->downloaded_bytes() > 0; }));
  request->abort();
  EXPECT_TRUE(request->is_done());
  EXPECT_TRUE(request->has_network_error());
  EXPECT_EQ(request->error(), "Request aborted");
  EXPECT_EQ(request->status(), 200);
  EXPECT_EQ(web.active_count(), 0u);
  size_t seen = handler->bytes.size();
  web.poll();
  web.idle(0.02);
  EXPECT_EQ(handler->bytes.size(), seen);
  EXPECT_EQ(handler->completed, 0);

  // Before send, abort simply ends the request.
  auto unsent = WebRequest::get(server.url("/stall"));
  unsent->abort();
  EXPECT_TRUE(unsent->is_done());
  EXPECT_EQ(unsent->error(), "Request aborted");
  unsent->send();
  EXPECT_EQ(server.request_count("/stall"), 1u);
}

// Catches bytes that arrived but sat in the stream buffer being lost when the owner gives up
// on a stalled transfer (a later ranged request would then skip them).
TEST_F(WebRequestHttp, AbortHandsOverTheBytesThatArrived) {
  const std::string body = pattern(200000);
  server.add("/stall", body);
  server.add_fault("/stall", Fault::Stall);
  auto handler = std::make_shared<RecordingHandler>();
  auto request = WebRequest::get(server.url("/stall"));
  request->set_stream_handler(handler, 1 << 20);  // larger than what arrives
  request->send();
  ASSERT_TRUE(web_test::run_until(web, [&] { return request->downloaded_bytes() >= body.size() / 2; }));
  request->abort();
  EXPECT_EQ(handler->bytes.size(), body.size() / 2);
  EXPECT_TRUE(handler->bytes == body.substr(0, handler->bytes.size()));
}

// Catches a resumed request that can't tell which copy it continues or where the answer starts:
// the validators and the first byte of Content-Range are read from the final response, and a
// response without them leaves them empty.
TEST_F(WebRequestHttp, ReadsValidatorsAndContentRange) {
  const std::string body = pattern(1000);
  server.add("/tagged", body);
  server.set_etag("/tagged", "\"v1\"");
  server.add("/plain", body);
  struct Case {
    const char* path;
    int64_t first;  // -1: no range asked
    const char* etag;
    long status;
    int64_t range_first;
  } cases[] = {
      {"/tagged", -1, "\"v1\"", 200, -1},
      {"/tagged", 400, "\"v1\"", 206, 400},
      {"/plain", 10, "", 206, 10},
      {"/plain", -1, "", 200, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.first));
    auto request = WebRequest::get(server.url(c.path));
    if (c.first >= 0) request->set_range(static_cast<uint64_t>(c.first));
    request->send();
    ASSERT_TRUE(wait_done(web, *request));
    EXPECT_EQ(request->status(), c.status);
    EXPECT_EQ(request->etag(), c.etag);
    EXPECT_EQ(request->last_modified(), "");
    EXPECT_EQ(request->content_range_first(), c.range_first);
    EXPECT_EQ(request->text(), body.substr(c.first < 0 ? 0 : static_cast<size_t>(c.first)));
  }
}

// Catches a handler's "stop" being ignored, or data delivered after it.
TEST_F(WebRequestHttp, HandlerReturningFalseStopsTheTransfer) {
  server.add("/big", pattern(500000));
  auto handler = std::make_shared<RecordingHandler>();
  handler->stop_after = 1000;
  auto request = WebRequest::get(server.url("/big"));
  request->set_stream_handler(handler, 100);
  request->send();
  ASSERT_TRUE(wait_done(web, *request));
  EXPECT_TRUE(request->has_network_error());
  EXPECT_EQ(request->error(), "Request aborted");
  EXPECT_EQ(handler->bytes.size(), 1000u);
  EXPECT_EQ(handler->completed, 0);
}

// Catches curl being re-entered (send or abort from inside a handler callback), which curl
// refuses and which would corrupt the running list.
TEST_F(WebRequestHttp, HandlerMaySendAndAbortFromItsCallback) {
  server.add("/a", pattern(50000, 1));
  server.add("/b", pattern(3000, 2));
  server.add("/c", pattern(50000, 4));
  server.add_fault("/c", Fault::Stall);
  auto other = WebRequest::get(server.url("/c"));
  other->send();
  std::shared_ptr<WebRequest> spawned;
  auto handler = std::make_shared<RecordingHandler>();
  std::weak_ptr<WebRequest> self;
  handler->on_receive = [&](size_t) {
    if (!spawned) {
      spawned = WebRequest::get(server.url("/b"));
      spawned->send();
      other->abort();
    }
    if (handler->bytes.size() >= 20000) self.lock()->abort();
    return true;
  };
  auto request = WebRequest::get(server.url("/a"));
  self = request;
  request->set_stream_handler(handler, 1000);
  request->send();
  ASSERT_TRUE(wait_done(web, *request));
  EXPECT_EQ(request->error(), "Request aborted");
  EXPECT_EQ(handler->bytes, pattern(50000, 1).substr(0, handler->bytes.size()));
  EXPECT_LE(handler->bytes.size(), 21000u);
  ASSERT_TRUE(wait_done(web, *other));
  EXPECT_EQ(other->error(), "Request aborted");
  ASSERT_TRUE(spawned);
  ASSERT_TRUE(wait_done(web, *spawned));
  EXPECT_EQ(spawned->text(), pattern(3000, 2));
}

struct HeaderCase {
  const char* name;
  std::function<void(WebRequest&)> setup;
  std::function<void(const test::RecordedRequest&, const WebRequest&)> check;
};

// Catches request headers that are not sent as asked: declined compression, ranges, custom
// headers, and the compression curl offers by default.
TEST_F(WebRequestHttp, SendsTheHeadersAsked) {
  const std::string body = pattern(100);
  server.add("/h", body);
  const HeaderCase cases[] = {
      {"default offers compression",
       [](WebRequest&) {},
       [](const test::RecordedRequest& seen, const WebRequest&) {
         ASSERT_NE(seen.header("Accept-Encoding"), nullptr);
         EXPECT_NE(*seen.header("Accept-Encoding"), "");
       }},
      {"empty Accept-Encoding declines compression",
       [](WebRequest& r) { r.set_header("Accept-Encoding", ""); },
       [](const test::RecordedRequest& seen, const WebRequest&) {
         EXPECT_EQ(seen.header("Accept-Encoding"), nullptr);
       }},
      {"custom header",
       [](WebRequest& r) {
         r.set_header("X-Sprout", "one");
         r.set_header("x-sprout", "two");
       },
       [](const test::RecordedRequest& seen, const WebRequest&) {
         ASSERT_NE(seen.header("X-Sprout"), nullptr);
         EXPECT_EQ(*seen.header("X-Sprout"), "two");
       }},
      {"closed range",
       [](WebRequest& r) { r.set_range(3, 9); },
       [&](const test::RecordedRequest& seen, const WebRequest& r) {
         ASSERT_NE(seen.header("Range"), nullptr);
         EXPECT_EQ(*seen.header("Range"), "bytes=3-9");
         EXPECT_EQ(r.status(), 206);
         EXPECT_EQ(r.text(), body.substr(3, 7));
       }},
      {"open range",
       [](WebRequest& r) { r.set_range(95); },
       [&](const test::RecordedRequest& seen, const WebRequest& r) {
         ASSERT_NE(seen.header("Range"), nullptr);
         EXPECT_EQ(*seen.header("Range"), "bytes=95-");
         EXPECT_EQ(r.status(), 206);
         EXPECT_EQ(r.text(), body.substr(95));
       }},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = server.requests().size();
    auto request = WebRequest::get(server.url("/h"));
    c.setup(*request);
    request->send();
    ASSERT_TRUE(wait_done(web, *request));
    EXPECT_FALSE(request->has_network_error()) << request->error();
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), before + 1);
    c.check(seen.back(), *request);
  }
}

// Catches header injection: a value with a line break must never reach the wire.
TEST_F(WebRequestHttp, RejectsHeadersWithLineBreaks) {
  server.add("/h", "x");
  for (auto [name, value] : {std::pair<std::string, std::string>{"X-A", "1\r\nX-Injected: yes"},
                             {"X-B\r\nX-Injected", "2"}, {"Bad Name", "3"}}) {
    auto request = WebRequest::get(server.url("/h"));
    request->set_header(name, value);
    request->send();
    ASSERT_TRUE(wait_done(web, *request));
    EXPECT_TRUE(request->has_network_error());
    EXPECT_EQ(request->error(), "Invalid request header");
  }
  EXPECT_EQ(server.request_count("/h"), 0u);
}

// Catches redirects not followed, and a server being able to redirect a request onto the disk.
TEST_F(WebRequestHttp, FollowsRedirectsOnlyToNetworkSchemes) {
  server.add("/target", "moved here");
  server.add_redirect("/moved", server.url("/target"));
  server.add_redirect("/to-disk", "file:///etc/hostname");
  auto moved = WebRequest::get(server.url("/moved"));
  moved->send();
  ASSERT_TRUE(wait_done(web, *moved));
  EXPECT_EQ(moved->status(), 200);
  EXPECT_EQ(moved->text(), "moved here");

  auto to_disk = WebRequest::get(server.url("/to-disk"));
  to_disk->send();
  ASSERT_TRUE(wait_done(web, *to_disk));
  EXPECT_TRUE(to_disk->has_network_error());
  EXPECT_EQ(to_disk->error().rfind("Unsupported URL scheme", 0), 0u) << to_disk->error();
  EXPECT_NE(to_disk->status(), 200);
}

// Catches a failed connection or TLS handshake that hangs, or passes as success (including a
// plain-HTTP server answering an https URL, which must never be accepted).
TEST_F(WebRequestHttp, UnreachableOrUntrustedHostsFail) {
  server.add("/x", "plain");
  const std::string urls[] = {
      "https://127.0.0.1:" + std::to_string(closed_port()) + "/x",
      "http://127.0.0.1:" + std::to_string(closed_port()) + "/x",
      "https://127.0.0.1:" + std::to_string(server.port()) + "/x",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    auto request = WebRequest::get(url);
    request->set_timeout(5);
    request->send();
    ASSERT_TRUE(wait_done(web, *request, 10));
    EXPECT_TRUE(request->has_network_error());
    EXPECT_EQ(request->status(), 0);
    EXPECT_FALSE(request->error().empty());
    EXPECT_TRUE(request->data().empty());
  }
}

// Catches unsupported or empty URLs reaching curl, and send() without a web system crashing.
TEST_F(WebRequestHttp, BadUrlsFailCleanly) {
  for (const char* url : {"ftp://127.0.0.1/x", "", "nonsense"}) {
    SCOPED_TRACE(url);
    auto request = WebRequest::get(url);
    request->send();
    ASSERT_TRUE(wait_done(web, *request));
    EXPECT_TRUE(request->has_network_error());
    EXPECT_FALSE(request->error().empty());
  }
}

// Catches a fire-and-forget request being destroyed (or crashing) while its transfer runs.
TEST_F(WebRequestHttp, DroppingTheLastReferenceLetsTheRequestFinish) {
  server.set_trickle(100, std::chrono::milliseconds(5));
  server.add("/slow", pattern(2000));
  server.add_fault("/slow", Fault::Trickle);
  auto handler = std::make_shared<RecordingHandler>();
  std::weak_ptr<WebRequest> weak;
  {
    auto request = WebRequest::get(server.url("/slow"));
    request->set_stream_handler(handler, 64);
    request->send();
    weak = request;
  }
  EXPECT_FALSE(weak.expired());
  ASSERT_TRUE(web_test::run_until(web, [&] { return handler->completed > 0; }));
  EXPECT_EQ(handler->bytes, pattern(2000));
  EXPECT_TRUE(weak.expired()) << "the system must release a finished request";
  EXPECT_EQ(web.active_count(), 0u);
}

// Catches a destroyed web system leaving requests pending forever or not restoring the
// previously installed one.
TEST_F(WebRequestHttp, DestroyingTheSystemAbortsItsRequests) {
  server.add("/stall", pattern(100000));
  server.add_fault("/stall", Fault::Stall);
  std::shared_ptr<WebRequest> request;
  {
    WebSystem inner;
    EXPECT_EQ(&WebSystem::current(), &inner);
    request = WebRequest::get(server.url("/stall"));
    request->send();
    ASSERT_TRUE(web_test::run_until(inner, [&] { return request->downloaded_bytes() > 0; }));
  }
  EXPECT_EQ(&WebSystem::current(), &web);
  EXPECT_TRUE(request->is_done());
  EXPECT_EQ(request->error(), "Request aborted");
}

}  // namespace
}  // namespace sprout::engine
