// UI text: FreeType glyphs laid out in the element's rectangle with rich-text markup (see
// rich_text.h). The laid-out characters are exposed as glyph boxes keyed by their byte offset
// in the text as set (tags included), so a component that finds links or inline pictures in
// the markup can hit-test them against what is shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace sprout::engine {

class Font;

class Text : public Graphic {
 public:
  const char* type_name() const override { return "Text"; }

  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  // Null uses the default font.
  std::shared_ptr<Font> font() const;
  void set_font(std::shared_ptr<Font> font) { font_ = std::move(font); }
  int font_size() const { return settings_.font_size; }
  void set_font_size(int size) { settings_.font_size = size; }
  FontStyle font_style() const { return settings_.font_style; }
  void set_font_style(FontStyle s) { settings_.font_style = s; }
  float line_spacing() const { return settings_.line_spacing; }
  void set_line_spacing(float s) { settings_.line_spacing = s; }
  TextAnchor alignment() const { return settings_.alignment; }
  void set_alignment(TextAnchor a) { settings_.alignment = a; }
  HorizontalWrapMode horizontal_overflow() const { return settings_.horizontal_overflow; }
  void set_horizontal_overflow(HorizontalWrapMode m) { settings_.horizontal_overflow = m; }
  VerticalWrapMode vertical_overflow() const { return settings_.vertical_overflow; }
  void set_vertical_overflow(VerticalWrapMode m) { settings_.vertical_overflow = m; }
  bool support_rich_text() const { return settings_.rich_text; }
  void set_support_rich_text(bool on) { settings_.rich_text = on; }

  // The layout for the current text, settings and rectangle (recomputed when any changed).
  // Empty without a font.
  const TextLayout& layout();
  const std::vector<GlyphBox>& glyphs() { return layout().glyphs; }
  // The box of the character at byte offset `index`, or null when it is a tag, a line break,
  // cut off, or out of range.
  const GlyphBox* glyph_at_index(int index);
  // The byte offset of the character whose box holds `local` (the rectangle's space), or -1.
  int character_index_at(glm::vec2 local);
  // The same for a screen point, through this text's canvas camera.
  int character_index_at_screen(glm::vec2 screen);

  // Size the text would take unwrapped (width) and wrapped at the current width (height).
  float preferred_width();
  float preferred_height();

  void populate(std::vector<UIQuad>& out, float pixels_per_unit) override;

 private:
  struct Key {
    std::string text;
    const Font* font = nullptr;
    TextSettings settings;
    Rect rect;
  };
  bool key_matches(const Font* font, const Rect& rect) const;

  std::string text_;
  std::shared_ptr<Font> font_;
  TextSettings settings_;
  TextLayout layout_;
  Key key_;
  bool have_layout_ = false;
};

}  // namespace sprout::engine
