// LinkImageTextEx: UI text with tappable links and inline-picture placeholders (markup in
// link_markup.h). It is laid out and drawn as ordinary rich text with each link element
// replaced by its label; a click is tested against the glyph boxes of every link's label, in
// the order the links appear, and the first link hit has its id passed to callBackFunc.
//
//   auto* line = object->add_component<LinkImageTextEx>();
//   line->SetLinkText("Read the <a href=1>terms</a>.");
//   line->callBackFunc = [](const std::string& id) { ... };
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/link_markup.h"
#include "engine/render/rect.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/text.h"

namespace sprout {

class LinkImageTextEx : public engine::Text, public engine::PointerClickHandler {
 public:
  const char* type_name() const override { return "LinkImageTextEx"; }

  // The link callback: called with the id of the link under a click.
  std::function<void(const std::string&)> callBackFunc;

  // The text with its markup; the base text becomes what is shown.
  void SetLinkText(std::string text);
  const std::string& link_text() const { return source_; }

  const std::vector<LinkSpan>& links() const { return markup_.links; }
  const std::vector<QuadSpan>& quads() const { return markup_.quads; }

  // The glyph boxes of link `i`'s label, in the rectangle's space (y up); empty when the link
  // is not shown (cut off) or out of range.
  std::vector<engine::Rect> link_boxes(size_t i);
  // Where the renderer keeps picture `i`, in the rectangle's space; nullopt when cut off.
  std::optional<engine::Rect> quad_box(size_t i);

  // The id of the first link whose glyph boxes hold the point, nullopt for none.
  std::optional<std::string> link_at_local(glm::vec2 local);
  // The same for a screen point (origin bottom-left), through the canvas's event camera.
  std::optional<std::string> link_at_screen(glm::vec2 screen);

  // A click raises callBackFunc with the id of the link under it; elsewhere nothing happens.
  void on_pointer_click(engine::PointerEventData& e) override;

 private:
  std::string source_;
  LinkMarkup markup_;
};

}  // namespace sprout
