// The frame loop drives web requests: a task waiting on a request resumes when it is done,
// on the virtual clock and on the real one.
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/task.h"
#include "engine/web/web_request.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/http_test_server.h"

namespace sprout::engine {
namespace {

class Host : public Component {};

class EngineWebTest : public test::EngineTest {
 public:
  test::HttpTestServer server;
  std::string body;
  bool done = false;

  Task fetch(std::string url) {
    auto request = WebRequest::get(std::move(url));
    request->send();
    co_await wait_for(std::shared_ptr<const WaitObject>(request));
    body = request->text();
    done = true;
  }
};

// Guards that the engine polls requests each frame without anyone else calling poll().
TEST_F(EngineWebTest, TaskResumesWhenRequestCompletes) {
  server.add("/hello", std::string("hello from the server"));
  auto* host = GameObject::create("host")->add_component<Host>();
  host->start_task(fetch(server.url("/hello")));
  ASSERT_TRUE(run_until_io([&] { return done; }));
  EXPECT_EQ(body, "hello from the server");
}

// Guards the real-time loop: idling between frames progresses transfers.
TEST_F(EngineWebTest, RealtimeLoopCompletesRequests) {
  restart_engine([](EngineOptions& o) { o.realtime = true; });
  server.add("/big", std::string(4 << 20, 'x'));
  auto* host = GameObject::create("host")->add_component<Host>();
  host->start_task(fetch(server.url("/big")));
  ASSERT_TRUE(run_until_io([&] { return done; }));
  EXPECT_EQ(body.size(), size_t{4 << 20});
}

}  // namespace
}  // namespace sprout::engine
