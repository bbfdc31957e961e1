// Prefab and scene documents: instantiation with fields and same-document references,
// asset references through bundles, what is logged and skipped, and malformed documents.
#include "engine/bundle/prefab.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/bundle/text_asset.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/texture.h"
#include "tests/engine/bundle/bundle_test_assets.h"
#include "tests/engine/bundle/prefab_test_components.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using test::Follower;
using test::Mover;

// Builds prefab documents as JSON text, parses them and compares the instantiated objects, or the
// logged warnings and parse errors, with what the text asked for. This helper wraps a list of root
// objects in the format and version envelope, and the fixture registers the component types the
// documents name. Asset tests take a longer path: a writer packs documents and assets into bytes,
// a bundle is loaded from those bytes, and the prefab comes out of the bundle. Faults in a
// document's structure are expected to fail the parse, while values that do not suit a field show
// up as warnings at instantiation.
std::string doc(const std::string& objects) {
  return R"({"format": "sprout-prefab", "version": 1, "objects": )" + objects + "}";
}

// Reference paths begin with the root's own name and go down by slashes, as in Ship/Tail/Tip. The
// Mover sits on the root but refers to children written after it, so references can only be
// resolved once the whole tree has been built. The second stop leaves out "wait" and "at" to
// exercise the record's defaults.
const std::string kShip = doc(R"([{
  "name": "Ship", "layer": 5, "tag": "Player",
  "transform": {"fields": {"localPosition": [1, 2, 3], "localScale": {"x": 2, "y": 2, "z": 2}}},
  "components": [{"type": "Mover", "fields": {
      "speed": 4.5, "lives": 7, "flying": true, "label": "hero", "size": [3, 4], "offset": [1, 0, -1],
      "tint": "#FF800040",
      "target": {"ref": "Ship/Engine"},
      "buddy": {"ref": "Ship/Tail"},
      "waypoints": [{"ref": "Ship"}, {"ref": "Ship/Tail/Tip"}, null],
      "weights": [0.5, 2],
      "stops": [{"label": "dock", "wait": 2.5, "at": {"ref": "Ship/Tail"}}, {"label": "sea"}]}}],
  "children": [
    {"name": "Engine", "active": false},
    {"name": "Tail", "components": [{"type": "Follower", "enabled": false, "fields": {"gap": 0.25}}],
     "children": [{"name": "Tip"}]}
  ]}])");

class PrefabTest : public sprout::test::EngineTest {
 protected:
  // Being a member of the fixture, this is constructed before each test body and destroyed after
  // it, so both types are registered whenever a document is instantiated.
  test::TestComponentTypes types_;

  // Uses EXPECT because ASSERT cannot return from a function that yields a value. A failed parse
  // therefore comes back as null, with the parser's message in the test output.
  std::shared_ptr<Prefab> parse(const std::string& json) {
    std::string error;
    auto p = Prefab::parse(json, "test", &error);
    EXPECT_TRUE(p) << error;
    return p;
  }
};

// Catches: fields not applied, references pointing into the document instead of the
// instance, or components woken before their fields were set.
TEST_F(PrefabTest, InstantiateSetsFieldsAndSameDocumentReferences) {
  auto prefab = parse(kShip);
  ASSERT_TRUE(prefab);
  GameObject* ship = prefab->instantiate();
  ASSERT_TRUE(ship);
  EXPECT_EQ(ship->name(), "Ship");
  EXPECT_EQ(ship->layer(), 5);
  EXPECT_EQ(ship->tag(), "Player");
  EXPECT_TRUE(ship->active_in_hierarchy());
  EXPECT_EQ(ship->transform().local_position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(ship->transform().local_scale(), glm::vec3(2, 2, 2));

  auto* mover = ship->get_component<Mover>();
  ASSERT_TRUE(mover);
  EXPECT_FLOAT_EQ(mover->speed, 4.5f);
  EXPECT_EQ(mover->lives, 7);
  EXPECT_TRUE(mover->flying);
  EXPECT_EQ(mover->label, "hero");
  EXPECT_EQ(mover->size, glm::vec2(3, 4));
  EXPECT_EQ(mover->offset, glm::vec3(1, 0, -1));
  // The colour text is read as red, green, blue, alpha: in #FF800040 the green byte is 0x80 = 128
  // and the alpha byte is 0x40 = 64, each divided by 255.
  EXPECT_FLOAT_EQ(mover->tint.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(mover->tint.a, 64.0f / 255.0f);
  EXPECT_EQ(mover->weights, (std::vector<float>{0.5f, 2.0f}));

  Transform* engine_t = ship->transform().find("Engine");
  Transform* tail_t = ship->transform().find("Tail");
  ASSERT_TRUE(engine_t && tail_t);
  // Only the child is inactive. The root stays active, and the lookup by name above still finds
  // the inactive child.
  EXPECT_FALSE(engine_t->game_object().active_self());
  // Compares addresses, so an equal-looking object from the document or from another instance
  // would not pass.
  EXPECT_EQ(mover->target.get(), &engine_t->game_object());
  auto* follower = tail_t->game_object().get_component<Follower>();
  ASSERT_TRUE(follower);
  EXPECT_FALSE(follower->enabled());
  EXPECT_FLOAT_EQ(follower->gap, 0.25f);
  // The reference names only the object Ship/Tail. The field's type, Follower, selects the
  // component on it, and a disabled component still qualifies.
  EXPECT_EQ(mover->buddy.get(), follower);
  ASSERT_EQ(mover->waypoints.size(), 3u);
  EXPECT_EQ(mover->waypoints[0].get(), ship);
  EXPECT_EQ(mover->waypoints[1].get(), &tail_t->find("Tip")->game_object());
  // A null in the list keeps its place as an empty reference, which is why the size is 3 and the
  // later checks can go by index.
  EXPECT_FALSE(mover->waypoints[2]);
  ASSERT_EQ(mover->stops.size(), 2u);
  EXPECT_EQ(mover->stops[0].label, "dock");
  EXPECT_FLOAT_EQ(mover->stops[0].wait, 2.5f);
  EXPECT_EQ(mover->stops[0].at.get(), &tail_t->game_object());
  EXPECT_EQ(mover->stops[1].label, "sea");
  EXPECT_FLOAT_EQ(mover->stops[1].wait, 1.0f);  // left out: the default
  EXPECT_FALSE(mover->stops[1].at);

  // Awake ran once the fields were in place.
  EXPECT_TRUE(mover->woke);
  // awake() copies the speed it sees. A value of 1, the member's default, would mean that it ran
  // before the fields were set.
  EXPECT_FLOAT_EQ(mover->awake_speed, 4.5f);
  EXPECT_TRUE(mover->awake_saw_target);

  // A second instance refers to its own objects.
  GameObject* other = prefab->instantiate();
  // The same prefab is instantiated twice. If resolved references were stored in the prefab, the
  // second ship's target would be the first ship's Engine.
  ASSERT_TRUE(other && other != ship);
  EXPECT_EQ(other->get_component<Mover>()->target.get(), &other->transform().find("Engine")->game_object());
}

// Catches: a parent that is ignored, or local values applied as world values under it.
TEST_F(PrefabTest, InstantiateUnderParentKeepsLocalValues) {
  GameObject* parent = GameObject::create("Parent");
  // The offset tells local from world values: local x 1 under a parent at x 10 gives world x 11.
  // Had the document's position been applied as a world value, local x would be -9.
  parent->transform().set_local_position({10, 0, 0});
  auto prefab = parse(kShip);
  GameObject* ship = prefab->instantiate(&parent->transform());
  ASSERT_TRUE(ship);
  EXPECT_EQ(ship->transform().parent(), &parent->transform());
  EXPECT_EQ(ship->transform().local_position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(ship->transform().position(), glm::vec3(11, 2, 3));
}

// Catches: an inactive root activated by instantiation, or its components woken anyway.
TEST_F(PrefabTest, InactiveRootStaysAsleep) {
  auto prefab = parse(doc(R"([{"name": "Off", "active": false, "components": [{"type": "Mover"}]}])"));
  GameObject* off = prefab->instantiate();
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->active_self());
  // The component exists and can be looked up while its object is inactive, but awake() is held
  // back until set_active(true) below.
  EXPECT_FALSE(off->get_component<Mover>()->woke);
  off->set_active(true);
  EXPECT_TRUE(off->get_component<Mover>()->woke);
}

// Catches: a scene document whose roots cannot refer to each other, or whose objects land
// outside the scene being loaded.
TEST_F(PrefabTest, SceneDocumentWithSeveralRoots) {
  auto scene_doc = parse(doc(R"([
    {"name": "Player", "children": [{"name": "Body"}]},
    {"name": "Camera", "components": [{"type": "Mover", "fields": {"target": {"ref": "Player/Body"}}}]}])"));
  ASSERT_TRUE(scene_doc);
  EXPECT_EQ(scene_doc->root_names(), (std::vector<std::string>{"Player", "Camera"}));
  // The lambda captures the shared pointer by value, so the document stays alive for as long as
  // the scene's loader is kept.
  engine().scenes().add_scene("Level", [scene_doc](Scene&) { scene_doc->instantiate_all(); });
  engine().scenes().load_scene("Level");
  // A frame runs before the lookups, so the checks do not depend on the load finishing inside
  // load_scene().
  run_frames(1);
  GameObject* camera = GameObject::find("Camera");
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->scene()->name, "Level");
  // The reference crosses from one root to a child of another, so all roots of a document must
  // share one set of paths when they are instantiated together.
  EXPECT_EQ(camera->get_component<Mover>()->target.get(), GameObject::find("Player/Body"));
}

// Catches: asset references that miss (case, kind, another loaded bundle) or that die with
// the bundle when it is unloaded without its objects.
TEST_F(PrefabTest, AssetReferencesResolveThroughBundles) {
  BundleWriter common("comm.bundle");
  common.add_texture("SharedTex", test::gradient_png(2, 2));
  // Loaded before the ships prefab, because the second Mover's "sharedtex" exists only in this
  // bundle and has to be found among the loaded ones.
  auto comm = AssetBundle::load_from_memory(common.to_bytes(), "comm.bundle");
  ASSERT_TRUE(comm);

  BundleWriter w("ships.bundle");
  w.add_texture("Hull", test::gradient_png(3, 3));
  w.add_text_asset("Notes", std::string_view("fly"));
  // Differs from the texture "Hull" only in case and kind. The reference "HULL" gives no kind, so
  // the field's own type has to pick the texture over this text.
  w.add_text_asset("hull", std::string_view("a text under the texture's name"));
  w.add_audio_clip("Boom", test::ramp_wav(10));
  w.add_prefab("Bullet", doc(R"([{"name": "Bullet"}])"));
  w.add_prefab("Ship", doc(R"([{"name": "Ship", "components": [
      {"type": "Mover", "fields": {"texture": {"asset": "HULL"}, "notes": {"asset": "notes", "kind": "text"},
                                   "clip": {"asset": "boom"}, "spawn": {"asset": "Bullet"}}},
      {"type": "Mover", "fields": {"texture": {"asset": "sharedtex"}}}]}])"));
  auto ships = AssetBundle::load_from_memory(w.to_bytes(), "ships.bundle");
  ASSERT_TRUE(ships);
  auto prefab = ships->load_prefab("ship");
  ASSERT_TRUE(prefab);
  // Both bundles are unloaded before anything is instantiated, keeping their objects. The prefab
  // must therefore already hold its assets, including the one from the other bundle; moving these
  // lines below instantiate() would stop testing that.
  ships->unload(false);
  comm->unload(false);

  GameObject* ship = prefab->instantiate();
  ASSERT_TRUE(ship);
  auto movers = ship->get_components<Mover>();
  // Two components of one type on the same object are both kept, and the indexes below rely on
  // them coming back in document order.
  ASSERT_EQ(movers.size(), 2u);
  ASSERT_TRUE(movers[0]->texture);
  EXPECT_EQ(movers[0]->texture->name(), "Hull");
  EXPECT_EQ(movers[0]->texture->width(), 3);
  ASSERT_TRUE(movers[0]->notes);
  EXPECT_EQ(movers[0]->notes->text(), "fly");
  ASSERT_TRUE(movers[0]->clip);
  EXPECT_EQ(movers[0]->clip->samples(), 10u);
  ASSERT_TRUE(movers[0]->spawn);
  EXPECT_EQ(movers[0]->spawn->root_names(), std::vector<std::string>{"Bullet"});
  ASSERT_TRUE(movers[1]->texture);
  EXPECT_EQ(movers[1]->texture->name(), "SharedTex");
  EXPECT_FALSE(log_->contains("skipped"));
}

// Catches: one bad component or field failing the whole instance, or being skipped silently.
TEST_F(PrefabTest, UnknownTypesAndBadFieldsAreLoggedAndSkipped) {
  struct Case {
    const char* fields;  // the Mover's fields
    const char* warning;
  };
  // Each entry pairs one faulty field with a piece of the warning it must cause. The two bad
  // "lives" values take different routes: 2.5 is not an integer at all, while 99999999999 is one
  // but exceeds the 2147483647 that a 32-bit int can hold.
  const Case cases[] = {
      {R"("warp": 9)", "Mover.warp: unknown field; skipped"},
      {R"("speed": "fast")", "Mover.speed: expected a number; skipped"},
      {R"("lives": 2.5)", "Mover.lives: expected an integer; skipped"},
      {R"("lives": 99999999999)", "Mover.lives: the value does not fit the field; skipped"},
      {R"("flying": 1)", "Mover.flying: expected true or false; skipped"},
      {R"("offset": [1, 2])", "Mover.offset: expected 3 numbers; skipped"},
      {R"("tint": "#GG0000")", "Mover.tint: expected a colour"},
      {R"("target": {"ref": "Ship/Nowhere"})", "Mover.target: no object at 'Ship/Nowhere' in this document; skipped"},
      {R"("target": "Ship")", "Mover.target: expected a reference"},
      {R"("buddy": {"ref": "Ship/Engine"})", "Mover.buddy: 'Ship/Engine' has no fitting component for this field"},
      {R"("buddy": {"ref": "Ship/Tail", "component": "Mover"})", "has no component 'Mover' for this field"},
      {R"("texture": {"asset": "missing"})", "Mover.texture: texture 'missing' not found; skipped"},
      {R"("texture": {"asset": "x", "kind": "text"})", "is referred to as text, but the field takes texture"},
      {R"("weights": [1, "two"])", "Mover.weights: item 1: expected a number; skipped"},
      {R"("waypoints": {"ref": "Ship"})", "Mover.waypoints: expected a list; skipped"},
      {R"("stops": [{"label": "a", "wiat": 2}])", "Mover.stops: item 0: unknown member 'wiat'; skipped"},
      {R"("stops": [{"label": "a"}, {"wait": "long"}])", "Mover.stops: item 1: member 'wait': expected a number"},
      {R"("stops": [["a", 2]])", "Mover.stops: item 0: expected an object of members; skipped"},
      {R"("stops": [{"at": {"ref": "Ship/Nowhere"}}])", "item 0: member 'at': no object at 'Ship/Nowhere'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    // Without this, a warning left by an earlier case could satisfy the checks of a later one.
    log_->clear();
    // The faulty field is spliced in after a good "label", which must survive it. The children
    // give the reference cases something to miss: Engine exists but has no Follower, and Tail has
    // a Follower but no Mover.
    auto prefab = parse(doc(std::string(R"([{"name": "Ship", "components": [
        {"type": "Mover", "fields": {"label": "kept", )") + c.fields + R"(}}],
        "children": [{"name": "Engine"}, {"name": "Tail", "components": [{"type": "Follower"}]}]}])"));
    ASSERT_TRUE(prefab);
    GameObject* ship = prefab->instantiate();
    ASSERT_TRUE(ship);
    auto* mover = ship->get_component<Mover>();
    ASSERT_TRUE(mover);
    EXPECT_EQ(mover->label, "kept");
    // On failure the last log entry is printed; the empty check is needed because back() on an
    // empty list is undefined.
    EXPECT_TRUE(log_->contains(c.warning)) << (log_->entries().empty() ? "" : log_->entries().back().message);
    EXPECT_TRUE(log_->contains("Prefab 'test': 'Ship' Mover."));
  }

  // Components and transforms that cannot be made.
  log_->clear();
  // The good Mover comes last, so it is only present if the loop goes on past both components that
  // cannot be made.
  auto prefab = parse(doc(R"([{"name": "Ship", "transform": {"type": "Mover"},
      "components": [{"type": "Rocket"}, {"type": "Transform"}, {"type": "Mover", "fields": {"lives": 1}}]}])"));
  GameObject* ship = prefab->instantiate();
  ASSERT_TRUE(ship);
  EXPECT_TRUE(log_->contains("Prefab 'test': 'Ship': unknown component type 'Rocket'; skipped"));
  EXPECT_TRUE(log_->contains("component type 'Transform' cannot be added to an object"));
  EXPECT_TRUE(log_->contains("'Mover' is not a transform type; a plain Transform is used"));
  ASSERT_TRUE(ship->get_component<Mover>());
  EXPECT_EQ(ship->get_component<Mover>()->lives, 1);
  // The two are the object's own transform and the Mover, which shows that neither refused entry
  // left anything behind.
  EXPECT_EQ(ship->components().size(), 2u);
}

// Catches: malformed documents that parse (and fail later, or crash), or errors that do not
// say what is wrong.
TEST_F(PrefabTest, MalformedDocumentsAreRefused) {
  std::string deep = R"({"name": "n"})";
  // Starts from one object and wraps it kMaxDepth + 1 times, which makes kMaxDepth + 2 nested
  // objects. With a limit of 3, for example, the document would be 5 deep.
  for (int i = 0; i < Prefab::kMaxDepth + 1; ++i) deep = R"({"name": "n", "children": [)" + deep + "]}";
  struct Case {
    std::string json;
    const char* error;
  };
  // The field "t" in the asset cases is not registered on Mover, yet the expected error is about
  // the asset reference. References are thus checked during the parse, before field names are
  // matched against the component type.
  const Case cases[] = {
      {"{\"format\": \"sprout-prefab\", ", "malformed JSON"},
      {"", "malformed JSON"},
      {doc(R"([{"name": "A", "layer": 1e400}])"), "malformed JSON"},  // too large for a double
      {"[1]", "not a JSON object"},
      {R"({"format": "sprout-scene", "version": 1, "objects": []})", "format is not 'sprout-prefab'"},
      {R"({"format": "sprout-prefab", "version": 3, "objects": []})", "unsupported version"},
      {R"({"format": "sprout-prefab", "version": 1, "objects": {}})", "'objects' is not a list"},
      {doc(R"([{"active": true}])"), "a root has no name"},
      {doc(R"([{"name": "A", "children": [5]}])"), "a child of 'A' is not an object"},
      {doc(R"([{"name": "A", "children": {}}])"), "'A': 'children' is not a list"},
      {doc(R"([{"name": "A", "layer": 40}])"), "'A': 'layer' is not a layer number"},
      {doc(R"([{"name": "A", "active": "yes"}])"), "'A': 'active' is not true or false"},
      {doc(R"([{"name": "A", "components": [{"fields": {}}]}])"), "'A': a component without a type"},
      {doc(R"([{"name": "A", "components": [{"type": "Mover", "fields": []}]}])"), "'fields' is not an object"},
      {doc(R"([{"name": "A", "components": [{"type": "Mover", "fields": {"t": {"asset": 3}}}]}])"), "an asset reference without a name"},
      {doc(R"([{"name": "A", "components": [{"type": "Mover", "fields": {"t": {"asset": "x", "kind": "mesh"}}}]}])"), "has an unknown kind"},
      {doc("[" + deep + "]"), "nested deeper than"},
  };
  for (const auto& c : cases) {
    // Cuts the text short so that the deeply nested document does not flood the failure output.
    SCOPED_TRACE(c.json.substr(0, 120));
    std::string error;
    // Calls the parser directly, since the fixture's helper reports a test failure when a document
    // is refused.
    EXPECT_FALSE(Prefab::parse(c.json, "bad", &error));
    EXPECT_NE(error.find("prefab 'bad': "), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Catches: a prefab of a bundle unloaded with its objects that still instantiates, and a
// prefab that refers to itself recursing or keeping itself alive.
TEST_F(PrefabTest, ReleasedAndSelfReferringPrefabs) {
  BundleWriter w;
  w.add_prefab("Loop", doc(R"([{"name": "Loop", "components": [{"type": "Mover", "fields": {"spawn": {"asset": "loop"}}}]}])"));
  auto bundle = AssetBundle::load_from_memory(w.to_bytes(), "loop.bundle");
  ASSERT_TRUE(bundle);
  // Watches the prefab without owning it, so the last check can tell whether anything else still
  // does.
  std::weak_ptr<Prefab> weak;
  {
    auto loop = bundle->load_prefab("Loop");
    ASSERT_TRUE(loop);
    weak = loop;
    // The self reference is reported while loading, before any instance is made.
    EXPECT_TRUE(log_->contains("prefab 'Loop' refers to itself"));
    GameObject* go = loop->instantiate();
    ASSERT_TRUE(go);
    // The reference to itself is left unresolved, so the field stays null and instantiation
    // reports it like a missing asset. This is what prevents a cycle of shared pointers.
    EXPECT_FALSE(go->get_component<Mover>()->spawn);
    EXPECT_TRUE(log_->contains("Mover.spawn: prefab 'loop' not found; skipped"));

    // Unloads the objects too, while the test still holds a pointer to the prefab. The pointer
    // remains usable, but instantiate() must return null and log the reason.
    bundle->unload(true);
    EXPECT_FALSE(loop->instantiate());
    EXPECT_TRUE(log_->contains("Prefab 'Loop': instantiated after its bundle was unloaded"));
  }
  // The block above has dropped the test's own pointer. The bundle variable is still in scope, so
  // expiry shows that neither it nor the prefab itself keeps an owning reference.
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace sprout::engine
