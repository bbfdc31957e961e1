// Named messages, multicast events and scene loading.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

class Listener : public Component {
 public:
  Listener() {
    on_message("OnPing", [this](const MessageValue&) { got.push_back("ping"); });
    on_message("OnText", [this](const MessageValue& v) { got.push_back("text:" + message_text(v)); });
  }
  std::vector<std::string> got;
};

using MessageTest = test::EngineTest;

// Guards dispatch: every component declaring the name gets it, with or without an argument;
// an unknown name needs no receiver.
TEST_F(MessageTest, DispatchToDeclaringComponents) {
  auto* go = GameObject::create("[PluginManager]");
  auto* a = go->add_component<Listener>();
  auto* b = go->add_component<Listener>();
  EXPECT_TRUE(go->send_message("OnPing"));
  EXPECT_TRUE(go->send_message("OnText", std::string("yes")));
  EXPECT_FALSE(go->send_message("OnNobody"));
  EXPECT_EQ(a->got, (std::vector<std::string>{"ping", "text:yes"}));
  EXPECT_EQ(b->got, a->got);
}

// Guards a handler that throws: logged with the component type, the other receivers still run.
TEST_F(MessageTest, ThrowingHandlerIsContained) {
  struct Thrower : Component {
    const char* type_name() const override { return "Thrower"; }
    Thrower() {
      on_message("OnPing", [](const MessageValue&) { throw std::runtime_error("boom"); });
    }
  };
  auto* go = GameObject::create("x");
  go->add_component<Thrower>();
  auto* l = go->add_component<Listener>();
  go->send_message("OnPing");
  EXPECT_EQ(l->got.size(), 1u);
  EXPECT_TRUE(log_->contains("Thrower.message: boom"));
}

struct Touch {
  int finger = 0;
  float x = 0;
};

class Keeper : public Component {
 public:
  Keeper() {
    on_message("OnHit", [this](const MessageValue& v) { last = v; ++calls; });
  }
  MessageValue last;
  int calls = 0;
};

// Guards the payload kinds beyond text: an object (that reads null once destroyed), a record
// found only under its own type, and an array whose items keep their kinds.
TEST_F(MessageTest, ObjectsRecordsAndArraysReachTheReceiver) {
  auto* go = GameObject::create("Target");
  auto* k = go->add_component<Keeper>();
  auto* other = GameObject::create("Other");

  go->send_message("OnHit", MessageValue::of_object(other));
  EXPECT_EQ(k->last.object(), other);
  EXPECT_EQ(message_text(k->last), "Other");

  go->send_message("OnHit", MessageRecord::of(Touch{2, 1.5f}));
  ASSERT_TRUE(k->last.record<Touch>());
  EXPECT_EQ(k->last.record<Touch>()->finger, 2);
  EXPECT_EQ(k->last.record<int>(), nullptr);

  go->send_message("OnHit", MessageValue::of_array({MessageValue::of_object(other), int64_t{3}, std::string("s")}));
  const MessageArray* items = k->last.array();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 3u);
  EXPECT_EQ((*items)[0].object(), other);
  EXPECT_EQ(std::get<int64_t>((*items)[1]), 3);
  EXPECT_EQ(std::get<std::string>((*items)[2]), "s");

  go->send_message("OnHit", MessageValue::of_object(other));
  engine().world().destroy_immediate(other);
  EXPECT_EQ(k->last.object(), nullptr);
}

// Guards BroadcastMessage: the object and everything below it hear it, parents first, and a
// child destroyed by an earlier receiver is skipped.
TEST_F(MessageTest, BroadcastReachesTheTreeAndSkipsDestroyedChildren) {
  auto* root = GameObject::create("Root");
  auto* a = GameObject::create("A", &root->transform());
  auto* b = GameObject::create("B", &a->transform());
  auto* gone = GameObject::create("Gone", &root->transform());
  std::vector<std::string> order;
  struct Recorder : Component {
    std::vector<std::string>* order;
    GameObject* kill = nullptr;
    explicit Recorder(std::vector<std::string>* o) : order(o) {
      on_message("OnWave", [this](const MessageValue&) {
        order->push_back(game_object().name());
        if (kill) Engine::current().world().destroy_immediate(kill);
      });
    }
  };
  root->add_component<Recorder>(&order)->kill = gone;
  a->add_component<Recorder>(&order);
  b->add_component<Recorder>(&order);
  gone->add_component<Recorder>(&order);
  EXPECT_TRUE(root->broadcast_message("OnWave"));
  EXPECT_EQ(order, (std::vector<std::string>{"Root", "A", "B"}));
  EXPECT_FALSE(b->broadcast_message("OnNobody"));
}

// Guards a handler that unsubscribes itself while running: its captures must stay alive.
TEST(EventTest, HandlerUnsubscribesItself) {
  Event<> ev;
  int id = 0;
  auto big = std::make_shared<std::string>("captured state");
  std::string seen;
  id = ev.subscribe([&, big] {
    ev.unsubscribe(id);
    seen = *big;  // reads the capture after unsubscribing
  });
  ev.invoke();
  ev.invoke();
  EXPECT_EQ(seen, "captured state");
  EXPECT_TRUE(ev.empty());
}

// Guards multicast events: several handlers, unsubscribe during invoke skips the removed one.
TEST(EventTest, SubscribeUnsubscribeDuringInvoke) {
  Event<int> ev;
  std::vector<int> seen;
  int second = 0;
  ev.subscribe([&](int v) {
    seen.push_back(v);
    ev.unsubscribe(second);
  });
  second = ev.subscribe([&](int v) { seen.push_back(v * 10); });
  ev.invoke(1);
  ev.invoke(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(ev.size(), 1u);
}

using SceneTest = test::EngineTest;

// Guards single and additive loads: old objects go, survivors stay, the notification names the mode.
TEST_F(SceneTest, SingleAndAdditiveLoads) {
  auto& sm = engine().scenes();
  sm.add_scene("launch", [](Scene&) { GameObject::create("launch-object"); });
  sm.add_scene("hub", [](Scene&) { GameObject::create("hub-object"); });
  std::vector<std::string> loaded;
  sm.scene_loaded.subscribe([&](Scene& s, LoadSceneMode m) {
    loaded.push_back(s.name + (m == LoadSceneMode::Single ? ":single" : ":additive") + ":" +
                     std::to_string(s.build_index));
  });
  auto* keeper = GameObject::create("keeper");
  sm.dont_destroy_on_load(keeper);
  sm.load_scene("launch");
  EXPECT_TRUE(loaded.empty()) << "loads take effect in the next frame";
  run_frames(1);
  EXPECT_NE(GameObject::find("launch-object"), nullptr);
  EXPECT_EQ(sm.active_scene()->name, "launch");
  sm.load_scene(1, LoadSceneMode::Additive);
  run_frames(1);
  EXPECT_NE(GameObject::find("launch-object"), nullptr);
  EXPECT_NE(GameObject::find("hub-object"), nullptr);
  EXPECT_EQ(sm.active_scene()->name, "launch");
  sm.load_scene("hub");
  run_frames(1);
  EXPECT_EQ(GameObject::find("launch-object"), nullptr);
  EXPECT_NE(GameObject::find("hub-object"), nullptr);
  EXPECT_NE(GameObject::find("keeper"), nullptr);
  EXPECT_EQ(loaded, (std::vector<std::string>{"launch:single:0", "hub:additive:1", "hub:single:1"}));
  sm.load_scene("missing");
  EXPECT_TRUE(log_->contains("Scene 'missing' couldn't be loaded"));
}

}  // namespace
}  // namespace sprout::engine
