/*
 * Keeps a Box2D world in step with the components and turns its contact callbacks into handler
 * calls. Fixtures carry their collider in their user data, so contact_changed can count touching
 * fixtures per collider pair in pairs_. After each step, dispatch compares those counts with the
 * last step's, copies what handlers need into Happening records and only then calls out through
 * deliver. Everything passed across handler calls is a Ref, read again before use, because a
 * handler may destroy what comes next.
 */
#include "engine/physics/physics_2d_world.h"

#include <algorithm>
#include <exception>
#include <string>

#include <box2d/box2d.h>

#include "engine/core/engine.h"
#include "engine/core/engine_service.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace sprout::engine {

namespace {

// Only the address matters: it is the key under which the engine finds this service.
const int kServiceKey = 0;

// Gives null for a fixture that carries no collider, so callers that may meet one check the
// result.
Collider2D* collider_of(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

b2Vec2 to_b2(glm::vec2 v) { return {v.x, v.y}; }
glm::vec2 to_glm(b2Vec2 v) { return {v.x, v.y}; }

enum class Moment { Enter, Stay, Exit };

// Everything a dispatch needs is read from Box2D before the first handler runs: a handler that
// disables a collider frees its contacts.
struct Happening {
  Moment moment;
  bool trigger;
  Ref<Collider2D> a, b;
  Collision2D for_a, for_b;
};

// The components of `c`'s object, and of its rigidbody's object when that is another one,
// that listen; taken before any is called so that handlers may change the objects.
std::vector<Ref<Component>> listeners_of(Collider2D* c) {
  std::vector<Ref<Component>> out;
  auto take = [&](GameObject& go) {
    for (auto& comp : go.components()) {
      // Listening is a matter of also deriving from Physics2DListener, which the cast finds at run
      // time. Components already marked for destruction are passed over.
      if (dynamic_cast<Physics2DListener*>(comp.get()) && !comp->destroy_pending()) out.emplace_back(comp.get());
    }
  };
  take(c->game_object());
  // With a collider on a child and the body on its parent, both objects hear of the contact; with
  // both on one object the test keeps its listeners from being called twice.
  if (Rigidbody2D* rb = c->attachedRigidbody(); rb && &rb->game_object() != &c->game_object()) take(rb->game_object());
  return out;
}

template <class F>
void call_guarded(Component* c, const char* callback, F&& f) {
  try {
    // The cast is not checked, so c has to be a listener; the lists built here and in dispatch
    // hold nothing else. A std::exception from one handler is logged and the next listener still
    // gets its call.
    f(*dynamic_cast<Physics2DListener*>(c));
  } catch (const std::exception& e) {
    Log::error(std::string("Physics2D: ") + c->type_name() + "." + callback + ": " + e.what());
  }
}

Collision2D record_for(Collider2D* self, Collider2D* other, b2Contact* contact) {
  Collision2D rec;
  rec.collider = self;
  rec.otherCollider = other;
  rec.rigidbody = self ? self->attachedRigidbody() : nullptr;
  rec.otherRigidbody = other ? other->attachedRigidbody() : nullptr;
  if (self && other && self->body() && other->body()) {
    // The velocity of the other body as seen from self, read after the step has been solved: self
    // at (2, 0) and other at (-1, 0) give (-3, 0).
    rec.relativeVelocity = to_glm(other->body()->GetLinearVelocity() - self->body()->GetLinearVelocity());
  }
  if (contact) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    // Box2D's normal points from fixture A to fixture B. It is negated when self is B, so in each
    // record it points from self towards the other collider.
    bool flipped = collider_of(contact->GetFixtureA()) != self;
    glm::vec2 normal = to_glm(wm.normal) * (flipped ? -1.0f : 1.0f);
    int n = contact->GetManifold()->pointCount;
    for (int i = 0; i < n; ++i) rec.contacts.push_back({to_glm(wm.points[i]), normal, wm.separations[i]});
  }
  return rec;
}

void deliver(const Happening& h, Collider2D* self, Collider2D* other, const Collision2D& rec) {
  if (!self) return;
  if (h.trigger) {
    // Read again for each listener, so if one handler destroys the other collider, the later ones
    // receive null and not a dangling pointer.
    Ref<Collider2D> other_ref(other);
    for (auto& l : listeners_of(self)) {
      Component* c = l.get();
      if (!c) continue;
      switch (h.moment) {
        case Moment::Enter: call_guarded(c, "on_trigger_enter_2d", [&](auto& x) { x.on_trigger_enter_2d(other_ref.get()); }); break;
        case Moment::Stay: call_guarded(c, "on_trigger_stay_2d", [&](auto& x) { x.on_trigger_stay_2d(other_ref.get()); }); break;
        case Moment::Exit: call_guarded(c, "on_trigger_exit_2d", [&](auto& x) { x.on_trigger_exit_2d(other_ref.get()); }); break;
      }
    }
    return;
  }
  for (auto& l : listeners_of(self)) {
    Component* c = l.get();
    if (!c) continue;
    switch (h.moment) {
      case Moment::Enter: call_guarded(c, "on_collision_enter_2d", [&](auto& x) { x.on_collision_enter_2d(rec); }); break;
      case Moment::Stay: call_guarded(c, "on_collision_stay_2d", [&](auto& x) { x.on_collision_stay_2d(rec); }); break;
      case Moment::Exit: call_guarded(c, "on_collision_exit_2d", [&](auto& x) { x.on_collision_exit_2d(rec); }); break;
    }
  }
}

}  // namespace

class Physics2DWorld::Listener final : public b2ContactListener, public b2DestructionListener {
 public:
  explicit Listener(Physics2DWorld& w) : world_(w) {}
  void BeginContact(b2Contact* c) override { world_.contact_changed(c->GetFixtureA(), c->GetFixtureB(), +1); }
  void EndContact(b2Contact* c) override { world_.contact_changed(c->GetFixtureA(), c->GetFixtureB(), -1); }
  // Box2D calls this when destroying a body takes its joints along, so that the component does not
  // keep a pointer to the freed joint.
  void SayGoodbye(b2Joint* joint) override {
    if (auto* j = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer)) j->forget_joint();
  }
  void SayGoodbye(b2Fixture*) override {}

 private:
  Physics2DWorld& world_;
};

Physics2DWorld& Physics2DWorld::of(Engine& engine) {
  if (auto found = find_engine_service(engine, &kServiceKey)) return *static_cast<Physics2DWorld*>(found.get());
  auto service = std::make_shared<Physics2DWorld>(engine);
  Physics2DWorld* raw = service.get();
  Engine* e = &engine;
  install_engine_service(engine, &kServiceKey, service, FramePhase::PhysicsStep,
                         [raw, e] { raw->step(static_cast<float>(e->time().fixed_delta_time)); });
  return *raw;
}

Physics2DWorld& Physics2DWorld::current() { return of(Engine::current()); }

// The initializers lean on the declaration order: settings_ comes before world_, so its gravity is
// set when the world reads it.
Physics2DWorld::Physics2DWorld(Engine& engine)
    : engine_(&engine), world_(std::make_unique<b2World>(to_b2(settings_.gravity))), listener_(std::make_unique<Listener>(*this)) {
  world_->SetContactListener(listener_.get());
  world_->SetDestructionListener(listener_.get());
}

Physics2DWorld::~Physics2DWorld() {
  // Components that outlive the world (none should) must not reach into it.
  for (Collider2D* c : colliders_) c->detach();
  // Members go in reverse order, listener_ before world_, so the world must let go of the listener
  // first.
  world_->SetContactListener(nullptr);
  world_->SetDestructionListener(nullptr);
}

// Gravity has to be changed here: writing it through settings() alone does not reach the Box2D
// world.
void Physics2DWorld::set_gravity(glm::vec2 g) {
  settings_.gravity = g;
  world_->SetGravity(to_b2(g));
}

b2Body* Physics2DWorld::ground() {
  if (!ground_) {
    b2BodyDef def;
    ground_ = world_->CreateBody(&def);
  }
  return ground_;
}

// The lists hold plain pointers, so a component must remove itself before it dies.
void Physics2DWorld::add(Collider2D* c) { colliders_.push_back(c); }
void Physics2DWorld::remove(Collider2D* c) { std::erase(colliders_, c); }
void Physics2DWorld::add(Rigidbody2D* r) { bodies_.push_back(r); }
void Physics2DWorld::remove(Rigidbody2D* r) { std::erase(bodies_, r); }
void Physics2DWorld::add(Joint2D* j) { joints_.push_back(j); }
void Physics2DWorld::remove(Joint2D* j) { std::erase(joints_, j); }

// Bodies move first and joints connect last, so a new joint meets bodies already at their
// transforms. A joint without a Box2D joint is tried on each call unless it is broken.
void Physics2DWorld::sync_transforms() {
  for (Rigidbody2D* r : bodies_) r->sync_from_transform();
  for (Collider2D* c : colliders_) c->sync();
  for (Joint2D* j : joints_) {
    if (!j->joint() && !j->broken()) j->connect();
  }
}

void Physics2DWorld::contact_changed(b2Fixture* fa, b2Fixture* fb, int delta) {
  Collider2D* a = collider_of(fa);
  Collider2D* b = collider_of(fb);
  if (!a || !b || a == b) return;
  // Box2D may report the fixtures either way round; orders 7 and 3 both ways give the key (3, 7).
  if (a->order() > b->order()) std::swap(a, b);
  auto key = std::make_pair(a->order(), b->order());
  auto it = pairs_.find(key);
  if (it == pairs_.end()) {
    if (delta < 0) return;
    it = pairs_.emplace(key, Pair{a, b, 0, false, false}).first;
  }
  // A polygon of two pieces resting on a box counts to 2; when one piece lifts, 1 remains and the
  // pair still touches.
  it->second.touching = std::max(0, it->second.touching + delta);
  it->second.trigger = fa->IsSensor() || fb->IsSensor();
}

void Physics2DWorld::step(float seconds) {
  // Written this way round so that NaN is turned away along with zero and negative lengths.
  if (!(seconds > 0)) return;
  sync_transforms();
  world_->Step(seconds, settings_.velocity_iterations, settings_.position_iterations);
  for (Rigidbody2D* r : bodies_) r->write_to_transform();
  // The break test gets the inverse step length, 50 for a step of 0.02 s.
  float inv_dt = 1.0f / seconds;
  for (Joint2D* j : joints_) {
    if (j->check_break(inv_dt)) broken_.emplace_back(j);
  }
  dispatch();
}

void Physics2DWorld::dispatch() {
  // A touching contact per pair, for the contact points.
  std::map<std::pair<uint64_t, uint64_t>, b2Contact*> touching;
  for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching()) continue;
    Collider2D* a = collider_of(c->GetFixtureA());
    Collider2D* b = collider_of(c->GetFixtureB());
    if (!a || !b) continue;
    // emplace keeps the first contact found, so a pair with several touching fixtures reports the
    // points of one of them.
    touching.emplace(std::minmax(a->order(), b->order()), c);
  }
  // Settle every pair first: handlers may change contacts (disabling a collider ends them).
  std::vector<Happening> happenings;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& p = it->second;
    bool now = p.touching > 0;
    if (now || p.was_touching) {
      // A count of 1 after none is Enter, then Stay while it is above 0, then Exit at 0. A pair
      // that began and ended between two dispatches has neither flag and is erased without an
      // event.
      Moment m = !p.was_touching ? Moment::Enter : now ? Moment::Stay : Moment::Exit;
      auto t = touching.find(it->first);
      // An Exit has no contact, so its record carries no points.
      b2Contact* contact = now && t != touching.end() ? t->second : nullptr;
      Collider2D* a = p.a.get();
      Collider2D* b = p.b.get();
      happenings.push_back({m, p.trigger, p.a, p.b, record_for(a, b, contact), record_for(b, a, contact)});
    }
    p.was_touching = now;
    it = now ? std::next(it) : pairs_.erase(it);
  }
  for (const Happening& h : happenings) {
    // Refs are read at each call, so a collider destroyed by an earlier handler is skipped by
    // deliver.
    deliver(h, h.a.get(), h.b.get(), h.for_a);
    deliver(h, h.b.get(), h.a.get(), h.for_b);
  }
  std::vector<Ref<Joint2D>> broken;
  // Emptied before any handler runs, so the loop below walks a list that nothing else can change.
  broken.swap(broken_);
  for (auto& ref : broken) {
    Joint2D* j = ref.get();
    if (!j) continue;
    std::vector<Ref<Component>> listeners;
    for (auto& comp : j->game_object().components()) {
      if (dynamic_cast<Physics2DListener*>(comp.get())) listeners.emplace_back(comp.get());
    }
    for (auto& l : listeners) {
      if (Component* c = l.get()) call_guarded(c, "on_joint_break_2d", [&](auto& x) { x.on_joint_break_2d(ref.get()); });
    }
    // A handler may already have destroyed the joint, hence the second look.
    if (Joint2D* still = ref.get()) still->destroy();
  }
}

}  // namespace sprout::engine
