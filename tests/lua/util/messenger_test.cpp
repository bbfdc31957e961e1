// The message bus: listeners by name, removal during a dispatch, permanent messages that survive
// Cleanup, and the MessengerHelper that runs Cleanup when its object goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "lua/util/messenger.h"
#include "lua/util/messenger_helper.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

class MessengerTest : public test::EngineTest {
 protected:
  MessengerTest() { Messenger::Reset(); }
  ~MessengerTest() override { Messenger::Reset(); }
  std::vector<std::string> calls;
};

// Catches arguments lost, listeners of one name called for another, and removal by id failing.
TEST_F(MessengerTest, DispatchReachesTheListenersOfThatName) {
  int id = Messenger::AddListener("coins", [&](const Messenger::Args& a) {
    calls.push_back("a" + std::to_string(static_cast<int>(std::get<double>(a.at(0)))));
  });
  Messenger::AddListener("coins", [&](const Messenger::Args&) { calls.push_back("b"); });
  Messenger::AddListener("lives", [&](const Messenger::Args&) { calls.push_back("lives"); });
  Messenger::DispatchEvent("coins", {10.0});
  EXPECT_EQ(calls, (std::vector<std::string>{"a10", "b"}));
  EXPECT_TRUE(Messenger::RemoveListener("coins", id));
  EXPECT_FALSE(Messenger::RemoveListener("coins", id));
  EXPECT_FALSE(Messenger::RemoveListener("nobody", id));
  calls.clear();
  Messenger::DispatchEvent("coins", {1.0});
  Messenger::DispatchEvent("nobody");
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

// Catches a listener removed during a dispatch still being called, and one added during it
// being called in the same dispatch.
TEST_F(MessengerTest, ListenersChangedDuringADispatch) {
  int second = 0;
  Messenger::AddListener("tick", [&](const Messenger::Args&) {
    calls.push_back("first");
    Messenger::RemoveListener("tick", second);
    Messenger::AddListener("tick", [&](const Messenger::Args&) { calls.push_back("late"); });
  });
  second = Messenger::AddListener("tick", [&](const Messenger::Args&) { calls.push_back("second"); });
  Messenger::DispatchEvent("tick");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

// Catches a listener that removes itself being destroyed while it still runs.
TEST_F(MessengerTest, ListenerRemovingItselfKeepsRunning) {
  int id = 0;
  std::string tag(64, 'x');  // big enough to live on the heap with the listener
  id = Messenger::AddListener("once", [&, tag](const Messenger::Args&) {
    Messenger::RemoveListener("once", id);
    Messenger::Cleanup();
    calls.push_back(tag);
  });
  Messenger::DispatchEvent("once");
  EXPECT_EQ(calls, std::vector<std::string>{tag});
  EXPECT_FALSE(Messenger::HasEventListener("once"));
}

// Catches Cleanup dropping permanent messages or keeping the others, and HasEventListener
// answering for a message whose last listener went.
TEST_F(MessengerTest, CleanupKeepsOnlyPermanentMessages) {
  int id = Messenger::AddListener("stage", [&](const Messenger::Args&) { calls.push_back("stage"); });
  Messenger::AddListener("app", [&](const Messenger::Args&) { calls.push_back("app"); });
  Messenger::MarkAsPermanent("app");
  Messenger::MarkAsPermanent("app");
  EXPECT_TRUE(Messenger::HasEventListener("stage"));
  Messenger::Cleanup();
  EXPECT_FALSE(Messenger::HasEventListener("stage"));
  EXPECT_TRUE(Messenger::HasEventListener("app"));
  Messenger::DispatchEvent("stage");
  Messenger::DispatchEvent("app");
  EXPECT_EQ(calls, (std::vector<std::string>{"app"}));
  EXPECT_FALSE(Messenger::RemoveListener("stage", id));

  int last = Messenger::AddListener("once", [](const Messenger::Args&) {});
  Messenger::RemoveListener("once", last);
  EXPECT_FALSE(Messenger::HasEventListener("once"));
}

// Catches the helper not cleaning up when its object is destroyed or disabled, and its object
// not surviving a scene change.
TEST_F(MessengerTest, HelperCleansUpWhenDisabledAndPersists) {
  engine::GameObject* go = engine::GameObject::create("Messenger");
  go->add_component<MessengerHelper>();
  EXPECT_EQ(go->scene(), engine::Engine::current().scenes().dont_destroy_on_load_scene());
  Messenger::AddListener("stage", [](const Messenger::Args&) {});
  go->set_active(false);
  EXPECT_FALSE(Messenger::HasEventListener("stage"));
  go->set_active(true);
  Messenger::AddListener("stage", [](const Messenger::Args&) {});
  go->destroy();
  run_frames(1);
  EXPECT_FALSE(Messenger::HasEventListener("stage"));
}

}  // namespace
}  // namespace sprout
