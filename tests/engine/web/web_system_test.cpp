// The web system's frame-loop entry points: idle() waits and progresses, and requests need an
// installed system.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/engine/web/web_test_helpers.h"
#include "tests/support/http_test_server.h"

namespace sprout::engine {
namespace {

using Clock = std::chrono::steady_clock;
using web_test::RecordingHandler;
using web_test::pattern;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Catches idle() returning at once with nothing to do, which would make the real-time frame
// loop spin instead of sleeping.
TEST(WebSystem, IdleSleepsWhenNothingRuns) {
  WebSystem web;
  auto start = Clock::now();
  web.idle(0.05);
  EXPECT_GE(seconds_since(start), 0.045);
}

// Catches idle() that only sleeps: transfers must progress (and finish, with the last partial
// buffer flushed) while the frame loop idles, with no poll() at all.
TEST(WebSystem, IdleProgressesTransfersWithoutPoll) {
  WebSystem web;
  test::HttpTestServer server;
  const std::string body = pattern(300000);
  server.add("/f", body);
  auto handler = std::make_shared<RecordingHandler>();
  auto request = WebRequest::get(server.url("/f"));
  request->set_stream_handler(handler, 256 * 1024);
  request->send();
  auto start = Clock::now();
  while (!request->is_done() && seconds_since(start) < 5) web.idle(0.01);
  ASSERT_TRUE(request->is_done());
  EXPECT_EQ(handler->bytes, body);
  EXPECT_EQ(handler->completed, 1);
}

// Catches idle() overrunning its deadline while a transfer is stalled.
TEST(WebSystem, IdleReturnsAtItsDeadlineDuringAStall) {
  WebSystem web;
  test::HttpTestServer server;
  server.add("/stall", pattern(100000));
  server.add_fault("/stall", test::Fault::Stall);
  auto request = WebRequest::get(server.url("/stall"));
  request->send();
  for (int i = 0; i < 5; ++i) {
    auto start = Clock::now();
    web.idle(0.02);
    EXPECT_LT(seconds_since(start), 1.0);
  }
  EXPECT_FALSE(request->is_done());
  EXPECT_EQ(web.active_count(), 1u);
}

// Catches send() without an installed web system crashing or leaving the request pending.
TEST(WebSystem, SendWithoutASystemFails) {
  ASSERT_FALSE(WebSystem::has_current());
  auto request = WebRequest::get("http://127.0.0.1:1/x");
  request->send();
  EXPECT_TRUE(request->is_done());
  EXPECT_TRUE(request->has_network_error());
  EXPECT_EQ(request->error(), "No web system is running");
}

}  // namespace
}  // namespace sprout::engine
