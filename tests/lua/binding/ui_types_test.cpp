// The UI types, input and pointer events as scripts see them: control events and values,
// pictures, layout, canvases, touches of this frame, and event records that outlive the event.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/input/touch.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "lua/binding/lua_convert.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace sprout::test {
namespace {

class UiTypesTest : public LuaTest {
 protected:
  // A UI object under a screen-space canvas, as the global `name` in Lua.
  engine::GameObject* ui_object(const char* name) {
    if (!canvas_) {
      canvas_ = engine::RectTransform::create_object("Canvas");
      canvas_->add_component<engine::Canvas>();
    }
    engine::GameObject* go = engine::RectTransform::create_object(name, &canvas_->transform());
    lua::push(L(), go);
    lua_setglobal(L(), name);
    return go;
  }
  engine::GameObject* canvas_ = nullptr;
};

// Catches control events that scripts cannot subscribe to under content's names, a listener
// still called after removal, a slider value that skips the range or the event, and a
// non-interactable button that still clicks.
TEST_F(UiTypesTest, ControlsRaiseTheirEvents) {
  ui_object("buttonGo");
  ui_object("sliderGo");
  run(R"(
    clicks, values = 0, {}
    button = buttonGo:AddComponent(Button)
    local function onClick() clicks = clicks + 1 end
    button.onClick:AddListener(onClick)
    button:Press()
    button.onClick:RemoveListener(onClick)
    button:Press()
    button.onClick:AddListener(onClick)
    button.interactable = false
    button:Press()
    isSelectable = buttonGo:GetComponent(Selectable) == button

    slider = sliderGo:AddComponent(Slider)
    slider.minValue, slider.maxValue = 0, 10
    slider.onValueChanged:AddListener(function(v) values[#values + 1] = v end)
    slider.value = 4
    slider.value = 40
    slider:SetValueWithoutNotify(2)
  )");
  EXPECT_EQ(number("clicks"), 1);
  EXPECT_TRUE(boolean("isSelectable and not button:IsInteractable()"));
  EXPECT_EQ(string("table.concat(values, ',')"), "4,10");
  EXPECT_TRUE(boolean("slider.value == 2 and math.abs(slider.normalizedValue - 0.2) < 1e-6"));
  run("button.onClick:RemoveAllListeners(); button.interactable = true; button:Press()");
  EXPECT_EQ(number("clicks"), 1);
}

// Catches pictures that do not reach the image, layout members that do not reach the rect
// transform, corners in the wrong order, and canvas or group members missing.
TEST_F(UiTypesTest, PicturesLayoutAndCanvases) {
  ui_object("imageGo");
  ui_object("rawGo");
  ui_object("viewGo");
  ui_object("contentGo");
  run(R"(
    local tex = Texture2D(20, 10)
    sprite = Sprite.Create(tex, Rect.New(0, 0, 20, 10), Vector2(0.5, 0.5))
    image = imageGo:AddComponent(Image)
    image.sprite = sprite
    image.color = Color(1, 0, 0, 1)
    image.fillAmount = 0.5
    image:SetNativeSize()
    raw = rawGo:AddComponent(RawImage)
    raw.texture = tex
    raw.uvRect = Rect.New(0, 0, 0.5, 0.5)

    rt = imageGo:GetComponent(RectTransform)
    nativeSize = rt.sizeDelta
    rt:SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, 50)
    rt.pivot = Vector2(0, 0)
    corners = rt:GetLocalCorners()
    filled = {}
    rt:GetWorldCorners(filled)

    canvas = imageGo:GetComponentInParent(Canvas)
    group = imageGo:AddComponent(CanvasGroup)
    group.alpha = 0.25

    view = viewGo:AddComponent(ScrollRect)
    view.content = contentGo:GetComponent(RectTransform)
    view.velocity = Vector2(3, 4)
    view:StopMovement()
  )");
  const char* truths[] = {
      "image.sprite == sprite and image.mainTexture == sprite.texture and image.color == Color(1, 0, 0, 1)",
      "image.fillAmount == 0.5 and nativeSize == Vector2(20, 10)",
      "raw.texture == sprite.texture and raw.uvRect.width == 0.5",
      "rt.sizeDelta.x == 50 and rt.rect.width == 50 and rt.rect.x == 0",
      "#corners == 4 and corners[1] == Vector3(0, 0, 0) and corners[3] == Vector3(50, 10, 0)",
      "#filled == 4",
      "canvas ~= nil and canvas.isRootCanvas and canvas.rootCanvas == canvas and canvas.scaleFactor == 1",
      "canvas.worldCamera == nil and group.alpha == 0.25",
      "view.content == contentGo:GetComponent(RectTransform) and view.velocity == Vector2.zero",
      "not view.isDragging and view.movementType == ScrollRect.MovementType.Elastic",
  };
  for (const char* expr : truths) EXPECT_TRUE(boolean(expr)) << expr;
  run("camera = GameObject.New('c'):AddComponent(Camera); canvas.worldCamera = camera");
  EXPECT_TRUE(boolean("canvas.worldCamera == camera"));
  EXPECT_NE(run_error("rt:SetSizeWithCurrentAnchors(7, 1)").find("Axis"), std::string::npos);
}

// Catches touches not reported this frame, the wrong finger at an index, a touch index out of
// range that reads as a default touch instead of an error, and the pointer's position lost.
TEST_F(UiTypesTest, InputReportsThisFramesTouches) {
  auto& input = engine::InputSystem::of(engine());
  input.push({engine::RawPointerKind::TouchDown, 7, {10, 20}});
  input.push({engine::RawPointerKind::TouchDown, 8, {30, 40}});
  run_frames(1);
  run(R"(
    count = Input.touchCount
    t = Input.GetTouch(1)
    all = Input.touches
  )");
  EXPECT_EQ(number("count"), 2);
  EXPECT_TRUE(boolean("t.fingerId == 8 and t.position == Vector2(30, 40) and t.phase == TouchPhase.Began"));
  EXPECT_TRUE(boolean("#all == 2 and all[1].fingerId == 7 and Input.touchSupported"));
  EXPECT_TRUE(boolean("Input.mousePosition == Vector3(10, 20, 0) and Input.GetMouseButton(0)"));
  EXPECT_NE(run_error("Input.GetTouch(2)").find("out of range (touchCount 2)"), std::string::npos);
  input.push({engine::RawPointerKind::TouchMove, 7, {15, 20}});
  run_frames(1);
  EXPECT_TRUE(boolean("Input.GetTouch(0).phase == TouchPhase.Moved and Input.GetTouch(0).deltaPosition == Vector2(5, 0)"));
  EXPECT_TRUE(boolean("t.position == Vector2(30, 40)"));  // a touch read earlier is a copy
}

// Catches an event record that dangles once the event system's own goes, and objects in it
// that do not read as nil after they are destroyed.
TEST_F(UiTypesTest, PointerEventDataIsTheScriptsOwnCopy) {
  engine::GameObject* target = engine::GameObject::create("target");
  {
    engine::PointerEventData e;
    e.pointer_id = 3;
    e.position = {5, 6};
    e.press_position = {1, 2};
    e.click_count = 2;
    e.pointer_press = target;
    e.pointer_current_raycast.game_object = target;
    e.pointer_current_raycast.world_position = {1, 1, 0};
    lua::push(L(), e);
    lua_setglobal(L(), "ev");
  }
  const char* truths[] = {
      "ev.pointerId == 3 and ev.position == Vector2(5, 6) and ev.pressPosition == Vector2(1, 2)",
      "ev.clickCount == 2 and ev.button == PointerEventData.InputButton.Left and not ev.used",
      "ev.pointerPress.name == 'target' and ev.pointerCurrentRaycast.isValid",
      "ev.pointerCurrentRaycast.worldPosition == Vector3(1, 1, 0) and ev:IsPointerMoving() == false",
  };
  for (const char* expr : truths) EXPECT_TRUE(boolean(expr)) << expr;
  run("ev:Use()");
  EXPECT_TRUE(boolean("ev.used"));
  engine().world().destroy_immediate(target);
  EXPECT_TRUE(boolean("ev.pointerPress == nil and not ev.pointerCurrentRaycast.isValid"));
  EXPECT_TRUE(boolean("PointerEventData.New().pointerId == -1"));
}

}  // namespace
}  // namespace sprout::test
