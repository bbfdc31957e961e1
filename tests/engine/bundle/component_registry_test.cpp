// The component registry and member fields: values in and out by name (the path the Lua
// binding takes), refusals of values that do not fit, and creating components by type name.
#include "engine/registry/component_registry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bundle/text_asset.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "tests/engine/bundle/prefab_test_components.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using test::Follower;
using test::Mover;

class RegistryTest : public sprout::test::EngineTest {
 protected:
  test::TestComponentTypes types_;
};

// Catches: a member type whose value is lost or altered on the way in or out.
TEST_F(RegistryTest, FieldsRoundTripByName) {
  GameObject* go = GameObject::create("go");
  auto* mover = go->add_component<Mover>();
  auto* follower = go->add_component<Follower>();
  auto text = std::make_shared<TextAsset>(TextAsset{"t", {1, 2}});

  struct Case {
    const char* field;
    FieldValue value;
  };
  FieldValue asset = FieldValue::of_asset({});
  asset.asset.kind = AssetKind::Text;
  asset.asset.text = text;
  const Case cases[] = {
      {"speed", FieldValue::of_float(2.5)},
      {"lives", FieldValue::of_int(-4)},
      {"flying", FieldValue::of_bool(true)},
      {"label", FieldValue::of_string("名前")},
      {"size", FieldValue::of_vector(FieldType::Vector2, {1, 2, 0, 0})},
      {"offset", FieldValue::of_vector(FieldType::Vector3, {1, 2, 3, 0})},
      {"tint", FieldValue::of_vector(FieldType::Color, {0.5f, 0.25f, 1, 0.75f})},
      {"target", FieldValue::of_object(go)},
      {"buddy", FieldValue::of_component(follower)},
      {"weights", FieldValue::of_list({FieldValue::of_float(1), FieldValue::of_float(3)})},
      {"notes", asset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_TRUE(ComponentRegistry::set_field(*mover, c.field, c.value));
    FieldValue back = ComponentRegistry::get_field(*mover, c.field);
    EXPECT_EQ(back.type, c.value.type);
    EXPECT_EQ(back.b, c.value.b);
    EXPECT_EQ(back.i, c.value.i);
    EXPECT_EQ(back.f, c.value.f);
    EXPECT_EQ(back.s, c.value.s);
    EXPECT_EQ(back.v, c.value.v);
    EXPECT_EQ(back.object.get(), c.value.object.get());
    EXPECT_EQ(back.component.get(), c.value.component.get());
    EXPECT_EQ(back.asset.text, c.value.asset.text);
    EXPECT_EQ(back.list.size(), c.value.list.size());
  }
  EXPECT_EQ(mover->notes, text);
  EXPECT_EQ(mover->buddy.get(), follower);

  // The descriptions say what the Lua binding needs to convert values.
  const ComponentType* type = ComponentRegistry::find("Mover");
  ASSERT_TRUE(type);
  EXPECT_EQ(type->field("waypoints")->type, FieldType::List);
  EXPECT_EQ(type->field("waypoints")->element, FieldType::GameObject);
  EXPECT_EQ(type->field("sprite")->asset_kind, AssetKind::Sprite);
  EXPECT_EQ(type->field("buddy")->type, FieldType::Component);
  EXPECT_TRUE(type->field("buddy")->accepts(*follower));
  EXPECT_FALSE(type->field("buddy")->accepts(*mover));
}

// Catches: a setter that takes a value of another type, range or class and writes garbage.
TEST_F(RegistryTest, ValuesThatDoNotFitAreRefused) {
  GameObject* go = GameObject::create("go");
  auto* mover = go->add_component<Mover>();
  auto* other_mover = go->add_component<Mover>();
  FieldValue wrong_asset = FieldValue::of_asset({});
  wrong_asset.asset.kind = AssetKind::Text;
  wrong_asset.asset.text = std::make_shared<TextAsset>();
  struct Case {
    const char* field;
    FieldValue value;
  };
  const Case cases[] = {
      {"speed", FieldValue::of_string("1")},
      {"lives", FieldValue::of_float(1.0)},
      {"lives", FieldValue::of_int(int64_t{1} << 40)},
      {"flying", FieldValue::of_int(1)},
      {"target", FieldValue::of_component(mover)},
      {"buddy", FieldValue::of_component(other_mover)},
      {"texture", wrong_asset},
      {"weights", FieldValue::of_list({FieldValue::of_string("x")})},
      {"no_such_field", FieldValue::of_int(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_FALSE(ComponentRegistry::set_field(*mover, c.field, c.value));
  }
  EXPECT_FLOAT_EQ(mover->speed, 1.0f);
  EXPECT_EQ(mover->lives, 3);
  EXPECT_FALSE(mover->buddy);
  // A component of a class the field does not belong to is refused too.
  const FieldInfo* speed = ComponentRegistry::find("Mover")->field("speed");
  EXPECT_FALSE(speed->set(go->transform(), FieldValue::of_float(9)));
}

// Catches: the built-in Transform missing from the registry, or its fields not reaching the
// transform.
TEST_F(RegistryTest, TransformIsRegistered) {
  GameObject* go = GameObject::create("go");
  Transform& t = go->transform();
  EXPECT_TRUE(ComponentRegistry::set_field(t, "localPosition", FieldValue::of_vector(FieldType::Vector3, {1, 2, 3, 0})));
  EXPECT_TRUE(ComponentRegistry::set_field(t, "localScale", FieldValue::of_vector(FieldType::Vector3, {2, 2, 2, 0})));
  EXPECT_TRUE(ComponentRegistry::set_field(t, "localEulerAngles", FieldValue::of_vector(FieldType::Vector3, {0, 0, 90, 0})));
  EXPECT_EQ(t.local_position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(t.local_scale(), glm::vec3(2, 2, 2));
  EXPECT_NEAR(t.local_euler_angles().z, 90.0f, 1e-3);
  // A quaternion is normalised on the way in; a zero one is refused.
  EXPECT_TRUE(ComponentRegistry::set_field(t, "localRotation", FieldValue::of_vector(FieldType::Vector4, {0, 0, 0, 2})));
  EXPECT_NEAR(t.local_rotation().w, 1.0f, 1e-6);
  EXPECT_FALSE(ComponentRegistry::set_field(t, "localRotation", FieldValue::of_vector(FieldType::Vector4, {0, 0, 0, 0})));
}

// Catches: components made by name without their frame callbacks, or transforms and unknown
// types added anyway.
TEST_F(RegistryTest, AddComponentByTypeName) {
  struct Ticker : Component {
    const char* type_name() const override { return "Ticker"; }
    void update() override { ++ticks; }
    int ticks = 0;
  };
  ComponentRegistry::register_component<Ticker>("Ticker");
  GameObject* go = GameObject::create("go");
  auto* ticker = dynamic_cast<Ticker*>(ComponentRegistry::add_component(*go, "Ticker"));
  ASSERT_TRUE(ticker);
  run_frames(3);
  EXPECT_EQ(ticker->ticks, 3);
  EXPECT_EQ(ComponentRegistry::find_for(*ticker), ComponentRegistry::find("Ticker"));

  EXPECT_FALSE(ComponentRegistry::add_component(*go, "Nope"));
  EXPECT_TRUE(log_->contains("unknown component type 'Nope'"));
  EXPECT_FALSE(ComponentRegistry::add_component(*go, "Transform"));
  EXPECT_TRUE(log_->contains("is a transform"));
  EXPECT_TRUE(ComponentRegistry::unregister_type("Ticker"));
  EXPECT_FALSE(ComponentRegistry::find("Ticker"));
}

}  // namespace
}  // namespace sprout::engine
