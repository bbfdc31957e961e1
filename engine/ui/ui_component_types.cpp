// The UI components under their content names, with their serialized fields: RectTransform,
// Canvas, CanvasScaler, CanvasGroup, GraphicRaycaster, Image, RawImage, Text, EventSystem, and
// the controls Button, Slider and ScrollRect (scripts see the first two as deriving from
// "Selectable", which the Lua binding binds by itself).
#include <memory>

#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/text_fields.h"
#include "engine/ui/ui_image.h"

namespace sprout::engine {
namespace {

// Describes the UI components to the registry: each field list ties content names to getters and
// setters, and the registration block at the end hands the lists over with each component's name.
// Lists are composed by value, so the image and text lists begin with the graphic fields and the
// RectTransform list begins with a copy of Transform's. The strings are what content refers to, so
// they must stay as they are even when a C++ member is renamed.
std::vector<FieldInfo> graphic_fields() {
  return {
      property_field<Graphic, Color>("color", &Graphic::color, &Graphic::set_color),
      property_field<Graphic, bool>("raycastTarget", &Graphic::raycast_target, &Graphic::set_raycast_target),
  };
}

std::vector<FieldInfo> rect_transform_fields() {
  std::vector<FieldInfo> f;
  // Transform's fields are looked up when this function runs, so Transform has to be registered by
  // then; otherwise the list holds only the five fields added below. It is a copy, so fields added
  // to Transform afterwards do not appear here.
  if (const auto* t = ComponentRegistry::find("Transform")) f = t->fields;
  using R = RectTransform;
  f.push_back(property_field<R, glm::vec2>("anchorMin", &R::anchor_min, &R::set_anchor_min));
  f.push_back(property_field<R, glm::vec2>("anchorMax", &R::anchor_max, &R::set_anchor_max));
  f.push_back(property_field<R, glm::vec2>("pivot", &R::pivot, &R::set_pivot));
  f.push_back(property_field<R, glm::vec2>("anchoredPosition", &R::anchored_position, &R::set_anchored_position));
  f.push_back(property_field<R, glm::vec2>("sizeDelta", &R::size_delta, &R::set_size_delta));
  return f;
}

std::vector<FieldInfo> image_fields() {
  std::vector<FieldInfo> f = graphic_fields();
  // Write-only: the image keeps the sprite's texture and rectangle, not the sprite.
  f.push_back(accessor_field<UIImage>(
      "sprite", FieldType::Asset,
      [](UIImage& image, const FieldValue& v) {
        std::shared_ptr<Sprite> sprite;
        // A value that cannot be read as a sprite is refused before the image is touched, so the
        // picture already set stays. A successful read that yields null takes the other branch
        // below and clears the texture.
        if (!field_detail::read(v, sprite)) return false;
        if (sprite) {
          // The rectangle goes along with the texture, because a sprite can cover just a part of
          // it. The pair is taken now; pointing the field at another sprite means setting it
          // again.
          image.set_texture(sprite->texture(), sprite->uv_rect());
        } else {
          image.set_texture(nullptr);
        }
        return true;
      },
      [](const UIImage&) { return FieldValue{}; }, FieldType::None, AssetKind::Sprite));
  f.push_back(enum_field<UIImage, ImageType>("type", 0, 3, &UIImage::type, &UIImage::set_type));
  f.push_back(enum_field<UIImage, FillMethod>("fillMethod", 0, 4, &UIImage::fill_method, &UIImage::set_fill_method));
  f.push_back(property_field<UIImage, int>("fillOrigin", &UIImage::fill_origin, &UIImage::set_fill_origin));
  f.push_back(property_field<UIImage, float>("fillAmount", &UIImage::fill_amount, &UIImage::set_fill_amount));
  f.push_back(
      property_field<UIImage, bool>("preserveAspect", &UIImage::preserve_aspect, &UIImage::set_preserve_aspect));
  return f;
}

// The texture has a getter as well as a setter here, so unlike the sprite field of the image it
// can be read back.
std::vector<FieldInfo> raw_image_fields() {
  std::vector<FieldInfo> f = graphic_fields();
  f.push_back(property_field<RawImage, std::shared_ptr<Texture>>("texture", &RawImage::texture, &RawImage::set_texture));
  return f;
}

// The limits and rounding stand before the value, which matters to a caller that applies fields in
// list order: set_value() clamps to the limits in force. With the default range of 0 to 1, a value
// of 50 set first becomes 1, and raising the maximum to 100 later does not restore it. The value
// uses the notifying setter, so applying it can raise on_value_changed. The fill and handle
// rectangles are not fields and have to be given through their setters.
std::vector<FieldInfo> slider_fields() {
  using S = Slider;
  return {
      property_field<S, bool>("interactable", &S::interactable, &S::set_interactable),
      property_field<S, float>("minValue", &S::min_value, &S::set_min_value),
      property_field<S, float>("maxValue", &S::max_value, &S::set_max_value),
      property_field<S, bool>("wholeNumbers", &S::whole_numbers, &S::set_whole_numbers),
      property_field<S, float>("value", &S::value, &S::set_value),
      enum_field<S, SliderDirection>("direction", 0, 3, &S::direction, &S::set_direction),
  };
}

// Unlike the image and text lists, this one does not begin with graphic_fields(), so "color" and
// "raycastTarget" are not among its fields.
std::vector<FieldInfo> scroll_rect_fields() {
  using S = ScrollRect;
  return {
      property_field<S, bool>("horizontal", &S::horizontal, &S::set_horizontal),
      property_field<S, bool>("vertical", &S::vertical, &S::set_vertical),
      enum_field<S, MovementType>("movementType", 0, 2, &S::movement_type, &S::set_movement_type),
      property_field<S, float>("elasticity", &S::elasticity, &S::set_elasticity),
      property_field<S, bool>("inertia", &S::inertia, &S::set_inertia),
      property_field<S, float>("decelerationRate", &S::deceleration_rate, &S::set_deceleration_rate),
      property_field<S, float>("scrollSensitivity", &S::scroll_sensitivity, &S::set_scroll_sensitivity),
  };
}

}  // namespace

// Stands outside the unnamed namespace because text_fields.h declares it for other sources, while
// graphic_fields() stays local to this one. The Text setters bound here only store a value, so
// their order does not affect the result; the next layout() call sees the final settings.
std::vector<FieldInfo> text_style_fields() {
  std::vector<FieldInfo> f = graphic_fields();
  f.push_back(property_field<Text, int>("fontSize", &Text::font_size, &Text::set_font_size));
  f.push_back(enum_field<Text, FontStyle>("fontStyle", 0, 3, &Text::font_style, &Text::set_font_style));
  f.push_back(property_field<Text, float>("lineSpacing", &Text::line_spacing, &Text::set_line_spacing));
  // The numbers 0 and 8 are the first and last values of TextAnchor, as 0 and 3 are for FontStyle.
  // An enumerator added at the end needs the upper number raised with it. The layout derives row
  // and column from these values, so they cannot be reordered freely.
  f.push_back(enum_field<Text, TextAnchor>("alignment", 0, 8, &Text::alignment, &Text::set_alignment));
  f.push_back(enum_field<Text, HorizontalWrapMode>("horizontalOverflow", 0, 1, &Text::horizontal_overflow,
                                                   &Text::set_horizontal_overflow));
  f.push_back(enum_field<Text, VerticalWrapMode>("verticalOverflow", 0, 1, &Text::vertical_overflow,
                                                 &Text::set_vertical_overflow));
  f.push_back(
      property_field<Text, bool>("supportRichText", &Text::support_rich_text, &Text::set_support_rich_text));
  return f;
}

}  // namespace sprout::engine

SPROUT_COMPONENT_TYPES(EngineUI) {
  using namespace sprout::engine;
  // The second type argument names the base type, as Selectable does for Button and Slider below.
  // Image, RawImage and Text are registered without one, and the Graphic fields reach them through
  // their lists instead.
  ComponentRegistry::register_component<RectTransform, Transform>("RectTransform", rect_transform_fields());
  ComponentRegistry::register_component<Canvas>(
      "Canvas", {
                    enum_field<Canvas, RenderMode>("renderMode", 0, 2, &Canvas::render_mode, &Canvas::set_render_mode),
                    property_field<Canvas, int>("sortingOrder", &Canvas::sorting_order, &Canvas::set_sorting_order),
                    property_field<Canvas, int>("sortingLayerID", &Canvas::sorting_layer_id,
                                                &Canvas::set_sorting_layer_id),
                    property_field<Canvas, bool>("overrideSorting", &Canvas::override_sorting,
                                                 &Canvas::set_override_sorting),
                    property_field<Canvas, float>("planeDistance", &Canvas::plane_distance,
                                                  &Canvas::set_plane_distance),
                });
  using S = CanvasScaler;
  // S means CanvasScaler in this block, but Slider and ScrollRect in the helpers above, so a field
  // line copied between them would bind to a different class.
  ComponentRegistry::register_component<S>(
      "CanvasScaler", {
                          enum_field<S, ScaleMode>("uiScaleMode", 0, 2, &S::ui_scale_mode, &S::set_ui_scale_mode),
                          property_field<S, glm::vec2>("referenceResolution", &S::reference_resolution,
                                                       &S::set_reference_resolution),
                          enum_field<S, ScreenMatchMode>("screenMatchMode", 0, 2, &S::screen_match_mode,
                                                         &S::set_screen_match_mode),
                          property_field<S, float>("matchWidthOrHeight", &S::match_width_or_height,
                                                   &S::set_match_width_or_height),
                          property_field<S, float>("scaleFactor", &S::scale_factor, &S::set_scale_factor),
                      });
  using G = CanvasGroup;
  ComponentRegistry::register_component<G>(
      "CanvasGroup", {
                         property_field<G, float>("alpha", &G::alpha, &G::set_alpha),
                         property_field<G, bool>("interactable", &G::interactable, &G::set_interactable),
                         property_field<G, bool>("blocksRaycasts", &G::blocks_raycasts, &G::set_blocks_raycasts),
                         property_field<G, bool>("ignoreParentGroups", &G::ignore_parent_groups,
                                                 &G::set_ignore_parent_groups),
                     });
  // No field list is passed, so this entry offers the component by name with no fields of its own.
  ComponentRegistry::register_component<GraphicRaycaster>("GraphicRaycaster");
  // The content name differs from the class name UIImage; content depends on the string alone.
  ComponentRegistry::register_component<UIImage>("Image", image_fields());
  ComponentRegistry::register_component<RawImage>("RawImage", raw_image_fields());
  // Button and Slider each list "interactable" themselves, so a further field meant for both has
  // to be added in two places.
  ComponentRegistry::register_component<Button, Selectable>(
      "Button", {property_field<Button, bool>("interactable", &Button::interactable, &Button::set_interactable)});
  ComponentRegistry::register_component<Slider, Selectable>("Slider", slider_fields());
  ComponentRegistry::register_component<ScrollRect>("ScrollRect", scroll_rect_fields());
  // The shared style list is completed with "text" only here, which leaves other users of
  // text_style_fields() free to add a "text" field that reads another form. The list is moved into
  // the registry and must not be used after that.
  std::vector<FieldInfo> text = text_style_fields();
  text.push_back(property_field<Text, std::string>("text", &Text::text, &Text::set_text));
  ComponentRegistry::register_component<Text>("Text", std::move(text));
  ComponentRegistry::register_component<EventSystem>(
      "EventSystem", {property_field<EventSystem, int>("pixelDragThreshold", &EventSystem::pixel_drag_threshold,
                                                       &EventSystem::set_pixel_drag_threshold)});
}
