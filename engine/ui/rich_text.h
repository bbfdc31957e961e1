// Rich-text markup of UI text: <color=#rrggbb[aa]> or a colour name, <b>, <i>, <size=N>,
// <material=N> (accepted, no effect) with their closing tags, and <quad size=N width=W ... />,
// a placeholder box of size x (size * width) that draws nothing (inline pictures go there).
// Tags produce no characters; a tag that is not one of these, or a closing tag with nothing to
// close, is shown as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"

namespace sprout::engine {

struct RichChar {
  char32_t code = 0;
  int index = 0;   // byte offset of the character in the source text (UTF-8)
  int length = 1;  // its length in bytes there
  bool has_color = false;
  Color color = Color::white();
  int size = 0;    // pixel size from <size>; 0 for the text's own size
  bool bold = false;
  bool italic = false;
  bool quad = false;
  float quad_size = 0;   // for quads: height in pixels
  float quad_width = 1;  // and width as a multiple of it
};

// The characters of `text`; with `rich` false every byte sequence is a character.
std::vector<RichChar> parse_rich_text(std::string_view text, bool rich);
// The text without its tags (what is shown), quads as U+FFFC.
std::string strip_rich_text(std::string_view text);
// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name (red, white, ...); false otherwise.
bool parse_html_color(std::string_view text, Color* out);

}  // namespace sprout::engine
