// The markup of text with tappable links and inline pictures, as the consent line uses it:
//
//   Tap to agree to the <color=#FCE23E><a href=1>Terms of Use</a></color>.
//   <quad name=star size=32 width=1 />
//
// A link is "<a href=" id ">" label "</a>": the id is a run of characters without ">", line
// breaks or white space, the label is everything up to the first "</a>" after it (line breaks
// included). What is shown keeps the label in place of the whole element; every other tag
// (colours, sizes, pictures) stays for the text renderer. A picture is
// "<quad name=N size=S width=W />" with S and W numbers that may end in "%"; it stays in the
// shown text, where the renderer keeps a box for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sprout {

struct LinkSpan {
  std::string id;
  int start = 0;  // byte range of the label in the shown text
  int end = 0;
};

struct QuadSpan {
  std::string name;
  std::string size;
  std::string width;
  int index = 0;   // byte offset of the "<quad" tag in the shown text
  int length = 0;  // its byte length there
};

struct LinkMarkup {
  std::string shown;  // the text handed to the renderer
  std::vector<LinkSpan> links;
  std::vector<QuadSpan> quads;
};

LinkMarkup parse_link_markup(std::string_view text);

}  // namespace sprout
