// Components registered for the prefab and registry tests, with a field of every kind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/color.h"

namespace sprout::engine::test {

// Defines two components and a list record that together cover the kinds of field a document can
// set, plus a guard object that registers them by name. Documents and registry calls reach the
// members through the names given at registration, not through the C++ names. Mover also records
// what it saw when it woke, which lets tests check that fields are set before awake().
class Follower : public Component {
 public:
  const char* type_name() const override { return "Follower"; }
  float gap = 0;
};

// A record held in a list: members read by name, those left out keep their defaults.
struct Stop {
  std::string label;
  float wait = 1;
  Ref<GameObject> at;
};
// The parameter is unnamed and never read; its type alone selects this overload for Stop.
inline std::vector<RecordMember<Stop>> record_members(const Stop*) {
  return {record_member("label", &Stop::label), record_member("wait", &Stop::wait), record_member("at", &Stop::at)};
}

class Mover : public Component {
 public:
  const char* type_name() const override { return "Mover"; }
  // Takes copies at this moment, because the live fields would look right later even if they were
  // set too late.
  void awake() override {
    woke = true;
    awake_speed = speed;
    awake_saw_target = static_cast<bool>(target);
  }

  // Tests rely on this default and the one for lives: after refused values they expect 1 and 3 to
  // be unchanged.
  float speed = 1;
  int lives = 3;
  bool flying = false;
  std::string label;
  glm::vec2 size{0};
  glm::vec3 offset{0};
  Color tint = Color::white();
  Ref<GameObject> target;
  Ref<Follower> buddy;
  std::vector<Ref<GameObject>> waypoints;
  std::vector<float> weights;
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<TextAsset> notes;
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<Prefab> spawn;
  std::vector<Stop> stops;

  // These three are not registered as fields, so a document cannot set them and only awake()
  // changes them.
  bool woke = false;
  float awake_speed = 0;
  bool awake_saw_target = false;
};

// Registers both for the life of the object.
struct TestComponentTypes {
  TestComponentTypes() {
    ComponentRegistry::register_component<Follower>("Follower", {member_field("gap", &Follower::gap)});
    ComponentRegistry::register_component<Mover>(
        "Mover", {
                     member_field("speed", &Mover::speed),
                     member_field("lives", &Mover::lives),
                     member_field("flying", &Mover::flying),
                     member_field("label", &Mover::label),
                     member_field("size", &Mover::size),
                     member_field("offset", &Mover::offset),
                     member_field("tint", &Mover::tint),
                     member_field("target", &Mover::target),
                     member_field("buddy", &Mover::buddy),
                     member_field("waypoints", &Mover::waypoints),
                     member_field("weights", &Mover::weights),
                     member_field("texture", &Mover::texture),
                     member_field("sprite", &Mover::sprite),
                     member_field("notes", &Mover::notes),
                     member_field("clip", &Mover::clip),
                     member_field("spawn", &Mover::spawn),
                     member_field("stops", &Mover::stops),
                 });
  }
  // The registry is reached through static calls and outlives this object, so the types have to be
  // removed by name.
  ~TestComponentTypes() {
    ComponentRegistry::unregister_type("Mover");
    ComponentRegistry::unregister_type("Follower");
  }
};

}  // namespace sprout::engine::test
