// The launch page's layout: a 1280 x 720 reference canvas that scales with the screen.
#include "app/launch_page_scene.h"

#include "app/link_image_text_ex.h"
#include "app/main_app_launch_page_manager.h"
#include "app/scene_camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace sprout {

// Builds the launch page in code: a camera, an event system and one scaling canvas with a
// background, a title in two languages and the consent line. Rectangles are placed by anchors, as
// fractions of their parent, so the layout follows the screen's shape. The page manager is added
// last, once the objects it refers to exist. The two href values tell the links in this text
// apart.
const char* const kEnglishConsent =
    "Tap to continue and you agree to our<color=#FCE23E><a href=1> Terms of Use</a></color> and "
    "<color=#FCE23E><a href=2>Privacy Policy</a></color>.";

namespace {

using engine::GameObject;
using engine::RectTransform;

RectTransform* rect_of(GameObject* go) { return RectTransform::of(*go); }

// A child rectangle stretched over the parent with the given anchors.
GameObject* area(const char* name, engine::Transform* parent, glm::vec2 anchor_min, glm::vec2 anchor_max) {
  GameObject* go = RectTransform::create_object(name, parent);
  RectTransform* rt = rect_of(go);
  rt->set_anchors(anchor_min, anchor_max);
  // A zero size delta makes the rectangle exactly the span between its anchors.
  rt->set_size_delta({0.0f, 0.0f});
  rt->set_anchored_position({0.0f, 0.0f});
  return go;
}

engine::Text* label(GameObject* go, const std::string& text, int size, engine::Color color) {
  auto* t = go->add_component<engine::Text>();
  t->set_text(text);
  t->set_font_size(size);
  t->set_font_style(engine::FontStyle::Bold);
  t->set_alignment(engine::TextAnchor::MiddleCenter);
  t->set_color(color);
  // Labels take no taps, so they cannot catch one meant for something else.
  t->set_raycast_target(false);
  return t;
}

}  // namespace

int add_launch_page_scene(engine::SceneManager& scenes) {
  // Passes the builder as a function and returns the number that add_scene gives.
  return scenes.add_scene(kLaunchPageSceneName, build_launch_page);
}

void build_launch_page(engine::Scene&) {
  create_main_camera();

  GameObject::create("EventSystem")->add_component<engine::EventSystem>();

  GameObject* canvas_go = RectTransform::create_object("LaunchPage");
  auto* canvas = canvas_go->add_component<engine::Canvas>();
  canvas->set_render_mode(engine::RenderMode::ScreenSpaceOverlay);
  auto* scaler = canvas_go->add_component<engine::CanvasScaler>();
  scaler->set_ui_scale_mode(engine::ScaleMode::ScaleWithScreenSize);
  scaler->set_reference_resolution({1280.0f, 720.0f});
  // Weighs width and height equally when the screen's shape differs from the reference.
  scaler->set_match_width_or_height(0.5f);
  canvas_go->add_component<engine::GraphicRaycaster>();

  GameObject* background = area("Background", &canvas_go->transform(), {0.0f, 0.0f}, {1.0f, 1.0f});
  auto* bg = background->add_component<engine::UIImage>();
  bg->set_color(engine::Color(0.47f, 0.74f, 0.33f, 1.0f));
  // The background covers the whole canvas, so as a raycast target it could receive taps anywhere.
  bg->set_raycast_target(false);

  // The title in both languages; the page shows one.
  GameObject* title = area("Title", &canvas_go->transform(), {0.0f, 0.45f}, {1.0f, 0.85f});
  label(area("en", &title->transform(), {0.0f, 0.0f}, {1.0f, 1.0f}), "Sprout", 120, engine::Color::white());
  GameObject* cn = area("cn", &title->transform(), {0.0f, 0.0f}, {1.0f, 1.0f});
  label(cn, "小芽乐园", 120, engine::Color::white());
  // Both titles fill the same rectangle, so one has to start hidden or they would overlap.
  cn->set_active(false);

  // On the 1280 x 720 reference this is 1152 wide and 72 high. The line keeps its raycast setting,
  // unlike the other graphics here, because its links must receive taps.
  GameObject* consent = area("Consent", &canvas_go->transform(), {0.05f, 0.06f}, {0.95f, 0.16f});
  auto* line = consent->add_component<LinkImageTextEx>();
  line->set_font_size(30);
  line->set_alignment(engine::TextAnchor::MiddleCenter);
  line->set_color(engine::Color::white());
  line->SetLinkText(kEnglishConsent);

  auto* page = canvas_go->add_component<MainAppLaunchPageManager>();
  // Despite its name, _linkTrans refers to the title object, the parent of "en" and "cn"; the
  // consent line goes to _link.
  page->_linkTrans = engine::Ref<GameObject>(title);
  page->_link = engine::Ref<LinkImageTextEx>(line);
}

}  // namespace sprout
