// Lays out UI text in a rectangle: rich-text runs, line breaks, word wrapping, alignment and
// vertical truncation, giving one box per shown character. Boxes are in the rectangle's space
// (y up); a character's box is its cell, from the pen position to the next one across and
// from the bottom to the top of its line, so the boxes of a line touch and cover it.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/rect.h"

namespace sprout::engine {

class Font;

// Numbered as content stores them.
enum class TextAnchor {
  UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
  MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
  LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct TextSettings {
  int font_size = 14;
  FontStyle font_style = FontStyle::Normal;
  float line_spacing = 1.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontal_overflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical_overflow = VerticalWrapMode::Truncate;
  bool rich_text = true;
};

struct GlyphBox {
  int index = 0;   // byte offset of the character in the source text, tags included
  int length = 1;  // its byte length there
  char32_t code = 0;
  Rect box;        // the character's cell
  float baseline = 0;
  int line = 0;
  int pixel_size = 0;
  bool bold = false;
  bool italic = false;
  bool is_quad = false;  // a <quad/> placeholder
  bool has_color = false;
  Color color = Color::white();
};

struct TextLine {
  float top = 0;
  float bottom = 0;
  float baseline = 0;
  float width = 0;  // without trailing spaces
  int first_glyph = 0;
  int glyph_count = 0;
};

struct TextLayout {
  std::vector<GlyphBox> glyphs;  // in text order; line breaks and cut-off lines have none
  std::vector<TextLine> lines;
  float width = 0;   // widest line
  float height = 0;  // all lines, including any cut off
};

TextLayout layout_text(Font& font, std::string_view text, const TextSettings& settings, Rect rect);

}  // namespace sprout::engine
