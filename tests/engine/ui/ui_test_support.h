// A UI scene for tests: an engine on the virtual clock with a 400 x 300 screen, an event
// system, and helpers that build canvases and images and record the pointer events they get.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/input/input_timeline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {

// Writes "name:event" for every pointer event it gets.
class PointerRecorder : public engine::Component,
                        public engine::PointerEnterHandler,
                        public engine::PointerExitHandler,
                        public engine::PointerDownHandler,
                        public engine::PointerUpHandler,
                        public engine::PointerClickHandler,
                        public engine::BeginDragHandler,
                        public engine::DragHandler,
                        public engine::EndDragHandler,
                        public engine::DropHandler {
 public:
  // The log is borrowed, so it must outlive this component. Recorders given the same log
  // interleave their entries in the order the events arrive.
  PointerRecorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void on_pointer_enter(engine::PointerEventData&) override { add("enter"); }
  void on_pointer_exit(engine::PointerEventData&) override { add("exit"); }
  void on_pointer_down(engine::PointerEventData& e) override {
    add("down");
    // The event data comes by reference, so the flag is still set for the caller once the down
    // handler returns, before the pointer has moved.
    if (start_drag_on_down) e.dragging = true;
  }
  void on_pointer_up(engine::PointerEventData&) override { add("up"); }
  void on_pointer_click(engine::PointerEventData&) override { add("click"); }
  void on_begin_drag(engine::PointerEventData&) override { add("begin_drag"); }
  void on_drag(engine::PointerEventData& e) override {
    add("drag");
    // Log entries carry no coordinates, so the newest drag position is kept here and each drag
    // event overwrites it.
    last_drag_position = e.position;
  }
  void on_end_drag(engine::PointerEventData&) override { add("end_drag"); }
  void on_drop(engine::PointerEventData&) override { add("drop"); }

  // Off by default; a test sets it on the recorder before the press it should affect.
  bool start_drag_on_down = false;
  glm::vec2 last_drag_position{0.0f};

 private:
  void add(const char* what) { log_->push_back(name_ + ":" + what); }
  std::vector<std::string>* log_;
  std::string name_;
};

class UITest : public EngineTest {
 protected:
  // The screen size is fixed before any canvas is made, because the tests' pixel positions assume
  // 400 x 300. The event system must exist too, since hit_names uses the current one without a
  // null check.
  UITest() {
    engine().profile().screen_width = 400;
    engine().profile().screen_height = 300;
    auto* es = engine::GameObject::create("EventSystem");
    es->add_component<engine::EventSystem>();
  }

  // A root overlay canvas with a ray caster.
  engine::Canvas* make_canvas(const std::string& name, int sorting_order = 0, bool raycaster = true) {
    auto* go = engine::RectTransform::create_object(name);
    auto* c = go->add_component<engine::Canvas>();
    c->set_sorting_order(sorting_order);
    // Without this component the canvas's graphics never show up in hit_names, which lets a test
    // cover that case.
    if (raycaster) go->add_component<engine::GraphicRaycaster>();
    return c;
  }

  // An image whose rectangle is `rect` (x, y, width, height in parent units from the parent's
  // lower-left corner).
  engine::UIImage* make_image(const std::string& name, engine::Transform& parent, engine::Rect rect,
                              engine::Color color = engine::Color::white()) {
    auto* go = engine::RectTransform::create_object(name, &parent);
    auto* rt = engine::RectTransform::of(*go);
    // With both anchors and the pivot at the lower-left corner, size delta is the plain size and
    // anchored position the plain offset. So {40, 20, 60, 30} spans x 40 to 100 and y 20 to 50 in
    // the parent; stretched anchors would add the parent's size.
    rt->set_anchors(glm::vec2(0.0f), glm::vec2(0.0f));
    rt->set_pivot(glm::vec2(0.0f));
    rt->set_size_delta(glm::vec2(rect.width, rect.height));
    rt->set_anchored_position(glm::vec2(rect.x, rect.y));
    auto* img = go->add_component<engine::UIImage>();
    img->set_color(color);
    return img;
  }

  PointerRecorder* record(engine::GameObject& go, const std::string& name) {
    return go.add_component<PointerRecorder>(&events_, name);
  }

  // The timeline is shared with the input system, so events a test adds to the returned pointer
  // reach the source already registered. Each call adds another source.
  std::shared_ptr<engine::InputTimeline> play(engine::PointerDevice device = engine::PointerDevice::Touch) {
    auto t = std::make_shared<engine::InputTimeline>(device);
    engine::InputSystem::current().add_source(t);
    return t;
  }

  // Keeps the order of raycast_all, topmost first, and returns an empty list on a miss. Objects
  // are told apart by name only, so give them distinct names.
  std::vector<std::string> hit_names(glm::vec2 screen) {
    std::vector<std::string> out;
    for (auto& r : engine::EventSystem::current()->raycast_all(screen)) out.push_back(r.game_object->name());
    return out;
  }

  // One log for all recorders made by record(), so order across objects can be checked; it grows
  // until a test clears it.
  std::vector<std::string> events_;
};

}  // namespace sprout::test
