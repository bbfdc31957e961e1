// Scripts' Instantiate, messages with every payload kind, the engine random generator and the
// layer names, through the bound classes.
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/bundle/prefab.h"
#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/message.h"
#include "engine/core/transform.h"
#include "lua/binding/lua_box.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace sprout::test {
namespace {

// Drives the bound object, message, random and layer calls from Lua snippets and checks the
// outcome from both sides. Objects made in C++ are published to scripts as globals, scripts act on
// them, and the results come back as Lua expressions or through a receiver component that records
// what it was sent. Messages run synchronously, so a test can read the recorded payload as soon as
// the script call returns. Layer settings are shared by the whole process and are put back by the
// test that changes them.
class Keeper : public engine::Component {
 public:
  // The payload is copied into the component because the test inspects it after the send has
  // returned. The counter is needed as well: a stale value from an earlier message would look like
  // a delivery.
  Keeper() {
    on_message("OnHit", [this](const engine::MessageValue& v) {
      last = v;
      ++calls;
    });
  }
  engine::MessageValue last;
  int calls = 0;
};

class BindingObjectsTest : public LuaTest {
 protected:
  // Publishes an engine object as a Lua global. The handle is pushed with the class info of the
  // base Object, yet the scripts call GameObject members on it, so these tests also rely on the
  // push finding the derived class. lua_setglobal pops the value, which leaves the stack balanced.
  void global(const char* name, engine::Object* o) {
    lua::push_ref(L(), o, lua::class_info<engine::Object>());
    lua_setglobal(L(), name);
  }
};

// Catches: Instantiate missing a variant, copying without the registry fields, naming the copy
// like its original, or handing back the original's component instead of the copy's.
TEST_F(BindingObjectsTest, InstantiateCopiesObjectsAndComponents) {
  // The four calls cover a plain copy, a copy under a parent, a copy at a pose and a copy made
  // through a component. The ship sits at local x 1 under a holder at x 10, so its local and world
  // positions differ and a mix-up between them shows.
  run(R"(
    holder = GameObject.New("Holder")
    holder.transform.position = Vector3.New(10, 0, 0)
    ship = GameObject.New("Ship")
    ship.transform:SetParent(holder.transform, false)
    ship.transform.localPosition = Vector3.New(1, 0, 0)
    ship.layer = 5
    canvas = ship:AddComponent(Canvas)
    canvas.sortingOrder = 4
    child = GameObject.New("Hull")
    child.transform:SetParent(ship.transform, false)

    a = Object.Instantiate(ship)
    b = GameObject.Instantiate(ship, holder.transform)
    c = Object.Instantiate(ship, Vector3.New(0, 3, 0), Quaternion.identity)
    d = Object.Instantiate(canvas)
  )");
  EXPECT_EQ(string("a.name"), "Ship(Clone)");
  EXPECT_TRUE(boolean("a ~= ship and a.transform.parent == nil and a.layer == 5"));
  // The unparented copy keeps the world position, 10 + 1 = 11, not the local 1.
  EXPECT_TRUE(boolean("(a.transform.position - Vector3.New(11, 0, 0)).magnitude < 1e-4"));
  EXPECT_TRUE(boolean("a.transform.childCount == 1 and a.transform:GetChild(0).name == 'Hull'"));
  EXPECT_TRUE(boolean("a:GetComponent(Canvas).sortingOrder == 4"));
  EXPECT_TRUE(boolean("b.transform.parent == holder.transform"));
  // Under the holder it is the local position that is kept, so this copy stands at world x 11 too.
  EXPECT_TRUE(boolean("(b.transform.localPosition - Vector3.New(1, 0, 0)).magnitude < 1e-4"));
  EXPECT_TRUE(boolean("(c.transform.position - Vector3.New(0, 3, 0)).magnitude < 1e-4"));
  EXPECT_TRUE(boolean("d ~= canvas and d.sortingOrder == 4 and d.gameObject.name == 'Ship(Clone)'"));
  EXPECT_TRUE(boolean("d.gameObject ~= ship"));
  for (const char* code : {"Object.Instantiate(nil)", "Object.Instantiate(Vector3.zero)",
                           "Object.Instantiate(ship, 5)"}) {
    // Only the fact that an error is raised is checked here, not its wording.
    EXPECT_FALSE(run_error(code).empty()) << code;
  }
}

// Catches: a prefab handle refused by Instantiate, or its instance placed off the asked pose.
TEST_F(BindingObjectsTest, InstantiateMakesPrefabInstances) {
  std::string error;
  auto prefab = engine::Prefab::parse(
      R"({"format": "sprout-prefab", "version": 1, "objects": [{"name": "Star",
          "transform": {"fields": {"localPosition": [1, 2, 0]}}, "children": [{"name": "Glow"}]}]})",
      "Star", &error);
  ASSERT_TRUE(prefab) << error;
  lua::push_shared_ptr(L(), prefab);
  lua_setglobal(L(), "star");
  // The prefab root has local position (1, 2, 0). Without a parent that is also its world
  // position; under the parent at y 10 it becomes (1, 12, 0). The explicit position of s3 is in
  // world space, so the parent's offset must not be added to it.
  run(R"(
    parent = GameObject.New("Sky")
    parent.transform.position = Vector3.New(0, 10, 0)
    s1 = Object.Instantiate(star)
    s2 = Object.Instantiate(star, parent.transform)
    s3 = Object.Instantiate(star, Vector3.New(5, 5, 5), Quaternion.identity, parent.transform)
  )");
  EXPECT_EQ(string("star.name"), "Star");
  EXPECT_EQ(string("s1.name"), "Star(Clone)");
  EXPECT_TRUE(boolean("s1.transform.childCount == 1"));
  EXPECT_TRUE(boolean("(s1.transform.position - Vector3.New(1, 2, 0)).magnitude < 1e-4"));
  EXPECT_TRUE(boolean("(s2.transform.position - Vector3.New(1, 12, 0)).magnitude < 1e-4"));
  EXPECT_TRUE(boolean("s3.transform.parent == parent.transform"));
  EXPECT_TRUE(boolean("(s3.transform.position - Vector3.New(5, 5, 5)).magnitude < 1e-4"));
}

// Catches: a payload kind lost or changed on its way from a script to a C++ receiver.
TEST_F(BindingObjectsTest, SendMessageCarriesEveryPayloadKind) {
  auto* go = engine::GameObject::create("Target");
  auto* k = go->add_component<Keeper>();
  global("target", go);
  using V = engine::MessageValue;
  struct Case {
    const char* arg;
    // A plain function pointer is enough because the lambdas capture nothing; the target object is
    // therefore handed in as a parameter.
    bool (*check)(const V& v, engine::GameObject* go);
  };
  // Each arg is Lua source pasted into the call. Whole numbers must arrive as int64_t and
  // fractions as double, and an empty table counts as an empty array. std::get throws if the
  // variant holds another kind, so a wrong number type fails the test as well.
  const Case cases[] = {
      {"nil", [](const V& v, engine::GameObject*) { return std::holds_alternative<std::monostate>(v); }},
      {"true", [](const V& v, engine::GameObject*) { return std::get<bool>(v); }},
      {"3", [](const V& v, engine::GameObject*) { return std::get<int64_t>(v) == 3; }},
      {"2.5", [](const V& v, engine::GameObject*) { return std::get<double>(v) == 2.5; }},
      {"'hi'", [](const V& v, engine::GameObject*) { return std::get<std::string>(v) == "hi"; }},
      {"target", [](const V& v, engine::GameObject* go) { return v.object() == go; }},
      {"target.transform", [](const V& v, engine::GameObject* go) { return v.object() == &go->transform(); }},
      {"Vector3.New(1, 2, 3)", [](const V& v, engine::GameObject*) {
         return v.record<glm::vec3>() && *v.record<glm::vec3>() == glm::vec3(1, 2, 3);
       }},
      {"Color.red", [](const V& v, engine::GameObject*) { return v.record<engine::Color>() && v.record<engine::Color>()->r == 1; }},
      {"{}", [](const V& v, engine::GameObject*) { return v.array() && v.array()->empty(); }},
      {"{1, 'a', {true, target}}", [](const V& v, engine::GameObject* go) {
         const auto* a = v.array();
         if (!a || a->size() != 3 || std::get<int64_t>((*a)[0]) != 1 || std::get<std::string>((*a)[1]) != "a") return false;
         const auto* inner = (*a)[2].array();
         return inner && inner->size() == 2 && std::get<bool>((*inner)[0]) && (*inner)[1].object() == go;
       }},
  };
  for (const auto& c : cases) {
    int before = k->calls;
    // SendMessage returns true when a receiver took the message; the unknown name after the loop
    // gives false.
    EXPECT_TRUE(boolean(std::string("target:SendMessage('OnHit', ") + c.arg + ")")) << c.arg;
    EXPECT_EQ(k->calls, before + 1) << c.arg;
    EXPECT_TRUE(c.check(k->last, go)) << c.arg;
  }
  EXPECT_FALSE(boolean("target:SendMessage('OnNobody', 1)"));
}

// Catches: a value that cannot cross (a function, a map, a table holding itself, a huge array)
// crashing, looping, or arriving as something else instead of being refused.
TEST_F(BindingObjectsTest, SendMessageRefusesWhatCannotCross) {
  auto* go = engine::GameObject::create("Target");
  auto* k = go->add_component<Keeper>();
  global("target", go);
  struct Case {
    const char* code;
    const char* error;
  };
  // A table with named keys is refused even when it also has array items. The table that holds
  // itself ends at the nesting limit instead of recursing forever, and 70000 items go over the
  // size limit.
  const Case cases[] = {
      {"target:SendMessage('OnHit', print)", "nil, boolean, number, string, object, record or array"},
      {"target:SendMessage('OnHit', {a = 1})", "must be an array"},
      {"target:SendMessage('OnHit', {1, 2, x = 3})", "must be an array"},
      {"local t = {}; t[1] = t; target:SendMessage('OnHit', t)", "nested deeper"},
      {"local t = {}; for i = 1, 70000 do t[i] = i end; target:SendMessage('OnHit', t)", "at most"},
      {"target:SendMessage('OnHit', {coroutine.create(print)})", "message array items are"},
  };
  for (const auto& c : cases) {
    std::string err = run_error(c.code);
    EXPECT_NE(err.find(c.error), std::string::npos) << c.code << ": " << err;
  }
  // Refusal happens before delivery: not even a partly converted array reaches the receiver.
  EXPECT_EQ(k->calls, 0);
}

// Catches: BroadcastMessage from scripts missing children, or not offered on components.
TEST_F(BindingObjectsTest, BroadcastMessageReachesChildren) {
  auto* root = engine::GameObject::create("Root");
  auto* child = engine::GameObject::create("Child", &root->transform());
  auto* a = root->add_component<Keeper>();
  auto* b = child->add_component<Keeper>();
  global("root", root);
  EXPECT_TRUE(boolean("root:BroadcastMessage('OnHit', 'wave')"));
  // Sent through the transform, the message still starts at its game object, so root and child
  // each count two calls.
  EXPECT_TRUE(boolean("root.transform:BroadcastMessage('OnHit', 7)"));
  EXPECT_EQ(a->calls, 2);
  EXPECT_EQ(b->calls, 2);
  EXPECT_EQ(std::get<int64_t>(b->last), 7);
}

// Catches: a seed from scripts that does not repeat the run, or Range mixing up its integer and
// float forms.
TEST_F(BindingObjectsTest, RandomRepeatsUnderASeed) {
  // Each draw joins 20 integers, one Random.value and one float range into a string, so a single
  // comparison covers the whole sequence. The seed property and InitState must start the same
  // sequence. With whole-number arguments the upper bound is excluded: Range(0, 3) gives 0, 1 or
  // 2.
  run(R"(
    local function draw()
      local out = {}
      for i = 1, 20 do out[#out + 1] = Random.Range(1, 100) end
      out[#out + 1] = Random.value
      out[#out + 1] = Random.Range(0.5, 1.5)
      return table.concat(out, ",")
    end
    Random.seed = 1234
    first = draw()
    Random.InitState(1234)
    second = draw()
    Random.seed = -5
    third = draw()
    ints_only = true
    for i = 1, 200 do
      local v = Random.Range(0, 3)
      if v ~= math.floor(v) or v < 0 or v > 2 then ints_only = false end
    end
  )");
  EXPECT_EQ(string("first"), string("second"));
  EXPECT_NE(string("first"), string("third"));
  // The seed reads back as it was set, although many numbers have been drawn since.
  EXPECT_EQ(number("Random.seed"), -5);
  EXPECT_TRUE(boolean("ints_only"));
  EXPECT_FALSE(run_error("Random.Range(0, 1/0)").empty());
}

// Catches: layer lookups from scripts that miss, and an unknown name that yields a bad mask.
TEST_F(BindingObjectsTest, LayerNamesBothWays) {
  engine::LayerSettings s = engine::LayerSettings::defaults();
  s.object_layers[9] = "Sticker";
  s.sorting_layers = {{"Default", 0}, {"Front", 3}};
  ASSERT_TRUE(engine::Layers::configure(s));
  EXPECT_EQ(number("LayerMask.NameToLayer('Sticker')"), 9);
  EXPECT_EQ(string("LayerMask.LayerToName(5)"), "UI");
  // A mask has one bit per layer number: Default is layer 0 and Sticker layer 9, giving 1 + 512.
  // The table form below gives 1 << 5 = 32 for UI.
  EXPECT_EQ(number("LayerMask.GetMask('Default', 'Sticker')"), 1 + 512);
  EXPECT_EQ(number("LayerMask.GetMask({'UI'})"), 32);
  EXPECT_EQ(number("LayerMask.NameToLayer('Nope')"), -1);
  // An unknown name adds no bit and is logged, so the -1 from NameToLayer never gets into the
  // mask.
  EXPECT_EQ(number("LayerMask.GetMask('Nope', 'UI')"), 32);
  EXPECT_TRUE(log_->contains("Layers: unknown layer name 'Nope'"));
  EXPECT_EQ(number("SortingLayer.NameToID('Front')"), 3);
  EXPECT_EQ(string("SortingLayer.IDToName(3)"), "Front");
  // A sorting layer's value is its place in the list, counted from 0, not its ID: Front has ID 3
  // but value 1.
  EXPECT_EQ(number("SortingLayer.GetLayerValueFromName('Front')"), 1);
  EXPECT_TRUE(boolean("SortingLayer.IsValid(0) and not SortingLayer.IsValid(2)"));
  EXPECT_TRUE(boolean("#SortingLayer.layers == 2 and SortingLayer.layers[2].name == 'Front'"));
  // The fallback 0 is also the ID of Default, so only the log entry tells an unknown name from a
  // real match.
  EXPECT_EQ(number("SortingLayer.NameToID('Middle')"), 0);
  EXPECT_TRUE(log_->contains("Layers: unknown sorting layer name 'Middle'"));
  engine::Layers::reset();
}

}  // namespace
}  // namespace sprout::test
