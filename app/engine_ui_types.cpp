// The engine's UI components, the camera and the Lua host under their content names. Only
// types nobody registered are added: when the engine or the binding registers its own, theirs
// stand.
#include "app/app_component_types.h"
#include "app/ui_type_fields.h"

#include <cmath>

#include "engine/bundle/component_fields.h"
#include "engine/bundle/component_registry.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "lua/lua_manager.h"

namespace sprout {
namespace {

using engine::FieldInfo;
using engine::FieldType;
using engine::FieldValue;
namespace fd = engine::field_detail;

// A field read and written through a getter and a setter of class C.
template <class C, class V, class Get, class Set>
FieldInfo prop(const char* name, FieldType type, Get get, Set set) {
  // Builds the setter and getter that the registry calls. Writing converts the stored value to V
  // and passes it to set; reading casts the result of get to V, so both directions use the same
  // type even where the component's getter returns something slightly different.
  return engine::accessor_field<C>(
      name, type,
      [set](C& c, const FieldValue& v) {
        V value{};
        // On a value of the wrong kind the component's setter is never called, and the false
        // result reports the refusal.
        if (!fd::read(v, value)) return false;
        set(c, value);
        return true;
      },
      [get](const C& c) { return fd::make(static_cast<V>(get(c))); });
}

// An enumeration stored as its number; values outside [lo, hi] do not fit.
template <class C, class E, class Get, class Set>
FieldInfo enum_prop(const char* name, int lo, int hi, Get get, Set set) {
  // The enumeration travels as an int in both directions. The bounds are captured with the setter,
  // so each field carries its own legal range.
  return engine::accessor_field<C>(
      name, FieldType::Int,
      [set, lo, hi](C& c, const FieldValue& v) {
        int value = 0;
        // The check comes before the cast, so no number outside the range reaches the component as
        // an enumeration. With bounds 0 and 2, a stored 2 is applied, while 3 or -1 returns false
        // and leaves the old value.
        if (!fd::read(v, value) || value < lo || value > hi) return false;
        set(c, static_cast<E>(value));
        return true;
      },
      [get](const C& c) { return fd::make(static_cast<int>(get(c))); });
}

// The accessors are written against Graphic, the base that image and text share, so one list
// serves both. Each call returns a new vector, to which the callers append their own fields.
std::vector<FieldInfo> graphic_fields_of_color() {
  return {
      prop<engine::Graphic, engine::Color>(
          "color", FieldType::Color, [](const engine::Graphic& g) { return g.color(); },
          [](engine::Graphic& g, engine::Color c) { g.set_color(c); }),
      prop<engine::Graphic, bool>(
          "raycastTarget", FieldType::Bool, [](const engine::Graphic& g) { return g.raycast_target(); },
          [](engine::Graphic& g, bool on) { g.set_raycast_target(on); }),
  };
}

// Looks the name up first and runs the registration only when it is unknown. This is what makes a
// repeated call harmless: the second time every name is found and nothing is replaced.
void add_if_missing(const char* name, const std::function<void()>& add) {
  if (!engine::ComponentRegistry::find(name)) add();
}

// Combines the fields of the plain Transform with the five that describe a rectangle, so content
// can set both kinds on a RectTransform.
std::vector<FieldInfo> rect_transform_fields() {
  using engine::RectTransform;
  std::vector<FieldInfo> f;
  // The list is copied from the registry. If "Transform" is not registered yet, the lookup gives
  // null and only the five rectangle fields remain, so that type has to be registered earlier for
  // its fields to be included.
  if (const auto* t = engine::ComponentRegistry::find("Transform")) f = t->fields;
  // Wraps a getter and setter pair given as member function pointers. The pointers are captured by
  // value because the returned field outlives this call.
  auto vec2 = [](const char* name, glm::vec2 (RectTransform::*get)() const, void (RectTransform::*set)(glm::vec2)) {
    return prop<RectTransform, glm::vec2>(
        name, FieldType::Vector2, [get](const RectTransform& r) { return (r.*get)(); },
        [set](RectTransform& r, glm::vec2 v) { (r.*set)(v); });
  };
  // The anchors come before position and size here. Keep in mind that both of the latter are
  // measured relative to the anchors when changing the order.
  f.push_back(vec2("anchorMin", &RectTransform::anchor_min, &RectTransform::set_anchor_min));
  f.push_back(vec2("anchorMax", &RectTransform::anchor_max, &RectTransform::set_anchor_max));
  f.push_back(vec2("pivot", &RectTransform::pivot, &RectTransform::set_pivot));
  f.push_back(vec2("anchoredPosition", &RectTransform::anchored_position, &RectTransform::set_anchored_position));
  f.push_back(vec2("sizeDelta", &RectTransform::size_delta, &RectTransform::set_size_delta));
  return f;
}

// Uses register_type with an explicit factory, which returns the new object as a Component
// pointer, because the field list is put together at run time from another type's entry.
void register_rect_transform() {
  engine::ComponentRegistry::register_type(
      "RectTransform", [] { return std::unique_ptr<engine::Component>(new engine::RectTransform()); },
      rect_transform_fields(), 0);
}

// The render mode is the one enumeration here and accepts 0 to 2. The sorting values, the override
// switch and the plane distance go straight to the canvas setters with no range check at this
// level.
void register_canvas() {
  using engine::Canvas;
  engine::ComponentRegistry::register_component<Canvas>(
      "Canvas",
      {
          enum_prop<Canvas, engine::RenderMode>(
              "renderMode", 0, 2, [](const Canvas& c) { return c.render_mode(); },
              [](Canvas& c, engine::RenderMode m) { c.set_render_mode(m); }),
          prop<Canvas, int>(
              "sortingOrder", FieldType::Int, [](const Canvas& c) { return c.sorting_order(); },
              [](Canvas& c, int v) { c.set_sorting_order(v); }),
          prop<Canvas, int>(
              "sortingLayerID", FieldType::Int, [](const Canvas& c) { return c.sorting_layer_id(); },
              [](Canvas& c, int v) { c.set_sorting_layer_id(v); }),
          prop<Canvas, bool>(
              "overrideSorting", FieldType::Bool, [](const Canvas& c) { return c.override_sorting(); },
              [](Canvas& c, bool v) { c.set_override_sorting(v); }),
          prop<Canvas, float>(
              "planeDistance", FieldType::Float, [](const Canvas& c) { return c.plane_distance(); },
              [](Canvas& c, float v) { c.set_plane_distance(v); }),
      });
}

// Both enumerations accept 0 to 2. The match value and the scale factor are passed on as they are
// stored, so any limits on them are up to the scaler itself.
void register_canvas_scaler() {
  using engine::CanvasScaler;
  engine::ComponentRegistry::register_component<CanvasScaler>(
      "CanvasScaler",
      {
          enum_prop<CanvasScaler, engine::ScaleMode>(
              "uiScaleMode", 0, 2, [](const CanvasScaler& s) { return s.ui_scale_mode(); },
              [](CanvasScaler& s, engine::ScaleMode m) { s.set_ui_scale_mode(m); }),
          prop<CanvasScaler, glm::vec2>(
              "referenceResolution", FieldType::Vector2,
              [](const CanvasScaler& s) { return s.reference_resolution(); },
              [](CanvasScaler& s, glm::vec2 v) { s.set_reference_resolution(v); }),
          enum_prop<CanvasScaler, engine::ScreenMatchMode>(
              "screenMatchMode", 0, 2, [](const CanvasScaler& s) { return s.screen_match_mode(); },
              [](CanvasScaler& s, engine::ScreenMatchMode m) { s.set_screen_match_mode(m); }),
          prop<CanvasScaler, float>(
              "matchWidthOrHeight", FieldType::Float, [](const CanvasScaler& s) { return s.match_width_or_height(); },
              [](CanvasScaler& s, float v) { s.set_match_width_or_height(v); }),
          prop<CanvasScaler, float>(
              "scaleFactor", FieldType::Float, [](const CanvasScaler& s) { return s.scale_factor(); },
              [](CanvasScaler& s, float v) { s.set_scale_factor(v); }),
      });
}

void register_canvas_group() {
  using engine::CanvasGroup;
  engine::ComponentRegistry::register_component<CanvasGroup>(
      "CanvasGroup",
      {
          prop<CanvasGroup, float>(
              "alpha", FieldType::Float, [](const CanvasGroup& g) { return g.alpha(); },
              [](CanvasGroup& g, float v) { g.set_alpha(v); }),
          prop<CanvasGroup, bool>(
              "interactable", FieldType::Bool, [](const CanvasGroup& g) { return g.interactable(); },
              [](CanvasGroup& g, bool v) { g.set_interactable(v); }),
          prop<CanvasGroup, bool>(
              "blocksRaycasts", FieldType::Bool, [](const CanvasGroup& g) { return g.blocks_raycasts(); },
              [](CanvasGroup& g, bool v) { g.set_blocks_raycasts(v); }),
          prop<CanvasGroup, bool>(
              "ignoreParentGroups", FieldType::Bool, [](const CanvasGroup& g) { return g.ignore_parent_groups(); },
              [](CanvasGroup& g, bool v) { g.set_ignore_parent_groups(v); }),
      });
}

// Starts from the shared colour and raycast fields, then adds the sprite and the fill settings.
// Only the sprite needs a hand-written accessor, because one asset sets two things on the image.
void register_image() {
  using engine::UIImage;
  std::vector<FieldInfo> f = graphic_fields_of_color();
  // The field takes a sprite asset but the image is given a texture and a UV rectangle. Its getter
  // returns an empty value, so code that reads fields back learns nothing about the current
  // sprite.
  f.push_back(engine::accessor_field<UIImage>(
      "sprite", FieldType::Asset,
      [](UIImage& image, const FieldValue& v) {
        std::shared_ptr<engine::Sprite> sprite;
        // An asset of another kind is refused here and the current texture stays.
        if (!fd::read(v, sprite)) return false;
        // The rectangle selects the sprite's part of its texture, so a sprite from an atlas shows
        // only its own area. A null sprite is a valid value and clears the texture.
        if (sprite) {
          image.set_texture(sprite->texture(), sprite->uv_rect());
        } else {
          image.set_texture(nullptr);
        }
        return true;
      },
      [](const UIImage&) { return FieldValue{}; }, FieldType::None, engine::AssetKind::Sprite));
  // Four image types are accepted, 0 to 3; a stored 4 is refused and the type stays.
  f.push_back(enum_prop<UIImage, engine::ImageType>(
      "type", 0, 3, [](const UIImage& i) { return i.type(); }, [](UIImage& i, engine::ImageType t) { i.set_type(t); }));
  f.push_back(enum_prop<UIImage, engine::FillMethod>(
      "fillMethod", 0, 4, [](const UIImage& i) { return i.fill_method(); },
      [](UIImage& i, engine::FillMethod m) { i.set_fill_method(m); }));
  // A plain int rather than an enumeration, so no range is checked on this path, unlike the fill
  // method above, which must be 0 to 4.
  f.push_back(prop<UIImage, int>(
      "fillOrigin", FieldType::Int, [](const UIImage& i) { return i.fill_origin(); },
      [](UIImage& i, int o) { i.set_fill_origin(o); }));
  f.push_back(prop<UIImage, float>(
      "fillAmount", FieldType::Float, [](const UIImage& i) { return i.fill_amount(); },
      [](UIImage& i, float a) { i.set_fill_amount(a); }));
  f.push_back(prop<UIImage, bool>(
      "preserveAspect", FieldType::Bool, [](const UIImage& i) { return i.preserve_aspect(); },
      [](UIImage& i, bool on) { i.set_preserve_aspect(on); }));
  // The content name is "Image", not the class name UIImage, and lookups use the content name.
  engine::ComponentRegistry::register_component<UIImage>("Image", std::move(f));
}

// Adds the "text" string to the shared style list. The string is kept out of that list because a
// link text supplies its own version, which goes through a different setter.
void register_text() {
  std::vector<FieldInfo> f = text_style_fields();
  f.push_back(prop<engine::Text, std::string>(
      "text", FieldType::String, [](const engine::Text& t) { return t.text(); },
      [](engine::Text& t, std::string s) { t.set_text(std::move(s)); }));
  engine::ComponentRegistry::register_component<engine::Text>("Text", std::move(f));
}

// The clear flags start at 1, not 0, so a stored 0 is refused and the camera keeps its flags. The
// other fields are handed over without a check, including a size or field of view of zero.
void register_camera() {
  using engine::Camera;
  engine::ComponentRegistry::register_component<Camera>(
      "Camera",
      {
          prop<Camera, bool>(
              "orthographic", FieldType::Bool, [](const Camera& c) { return c.orthographic(); },
              [](Camera& c, bool v) { c.set_orthographic(v); }),
          prop<Camera, float>(
              "orthographicSize", FieldType::Float, [](const Camera& c) { return c.orthographic_size(); },
              [](Camera& c, float v) { c.set_orthographic_size(v); }),
          prop<Camera, float>(
              "fieldOfView", FieldType::Float, [](const Camera& c) { return c.field_of_view(); },
              [](Camera& c, float v) { c.set_field_of_view(v); }),
          prop<Camera, float>(
              "depth", FieldType::Float, [](const Camera& c) { return c.depth(); },
              [](Camera& c, float v) { c.set_depth(v); }),
          prop<Camera, int>(
              "cullingMask", FieldType::Int, [](const Camera& c) { return c.culling_mask(); },
              [](Camera& c, int v) { c.set_culling_mask(v); }),
          prop<Camera, engine::Color>(
              "backgroundColor", FieldType::Color, [](const Camera& c) { return c.background_color(); },
              [](Camera& c, engine::Color v) { c.set_background_color(v); }),
          enum_prop<Camera, engine::CameraClearFlags>(
              "clearFlags", 1, 4, [](const Camera& c) { return c.clear_flags(); },
              [](Camera& c, engine::CameraClearFlags v) { c.set_clear_flags(v); }),
      });
}

}  // namespace

// Lists everything about a text's look but not the string itself, so each text type can add its
// own "text" field. The accessors take a Text, so a component that uses them has to derive from
// it.
std::vector<FieldInfo> text_style_fields() {
  using engine::Text;
  std::vector<FieldInfo> f = graphic_fields_of_color();
  f.push_back(prop<Text, int>(
      "fontSize", FieldType::Int, [](const Text& t) { return t.font_size(); },
      [](Text& t, int v) { t.set_font_size(v); }));
  f.push_back(enum_prop<Text, engine::FontStyle>(
      "fontStyle", 0, 3, [](const Text& t) { return t.font_style(); },
      [](Text& t, engine::FontStyle s) { t.set_font_style(s); }));
  f.push_back(prop<Text, float>(
      "lineSpacing", FieldType::Float, [](const Text& t) { return t.line_spacing(); },
      [](Text& t, float v) { t.set_line_spacing(v); }));
  // Nine anchors, 0 to 8, three rows of three positions.
  f.push_back(enum_prop<Text, engine::TextAnchor>(
      "alignment", 0, 8, [](const Text& t) { return t.alignment(); },
      [](Text& t, engine::TextAnchor a) { t.set_alignment(a); }));
  f.push_back(enum_prop<Text, engine::HorizontalWrapMode>(
      "horizontalOverflow", 0, 1, [](const Text& t) { return t.horizontal_overflow(); },
      [](Text& t, engine::HorizontalWrapMode m) { t.set_horizontal_overflow(m); }));
  f.push_back(enum_prop<Text, engine::VerticalWrapMode>(
      "verticalOverflow", 0, 1, [](const Text& t) { return t.vertical_overflow(); },
      [](Text& t, engine::VerticalWrapMode m) { t.set_vertical_overflow(m); }));
  f.push_back(prop<Text, bool>(
      "supportRichText", FieldType::Bool, [](const Text& t) { return t.support_rich_text(); },
      [](Text& t, bool on) { t.set_support_rich_text(on); }));
  return f;
}

// Every entry is tested separately, so if only "Canvas" is known already, the others are still
// added. The lookups happen at call time: a type registered elsewhere has to be there before this
// runs to be kept.
void register_engine_ui_types() {
  add_if_missing("RectTransform", register_rect_transform);
  add_if_missing("Canvas", register_canvas);
  add_if_missing("CanvasScaler", register_canvas_scaler);
  add_if_missing("CanvasGroup", register_canvas_group);
  add_if_missing("GraphicRaycaster", [] {
    engine::ComponentRegistry::register_component<engine::GraphicRaycaster>("GraphicRaycaster");
  });
  add_if_missing("Image", register_image);
  add_if_missing("Text", register_text);
  add_if_missing("EventSystem", [] {
    // The drag threshold is the one setting content can give the event system here.
    engine::ComponentRegistry::register_component<engine::EventSystem>(
        "EventSystem", {prop<engine::EventSystem, int>(
                           "pixelDragThreshold", FieldType::Int,
                           [](const engine::EventSystem& e) { return e.pixel_drag_threshold(); },
                           [](engine::EventSystem& e, int v) { e.set_pixel_drag_threshold(v); })});
  });
  add_if_missing("Camera", register_camera);
  add_if_missing("LuaManager", [] { engine::ComponentRegistry::register_component<LuaManager>("LuaManager"); });
}

}  // namespace sprout
