// Greedy line breaking: a line breaks after a space or next to a CJK character (those scripts
// have no spaces), and mid-word only when a word alone is wider than the line. Spaces at the
// end of a line hang past the edge instead of wrapping onto the next.
#include "engine/ui/text_layout.h"

#include <algorithm>

#include "engine/ui/font.h"
#include "engine/ui/rich_text.h"

namespace sprout::engine {
namespace {

// Turns text into placed boxes in successive passes: parse the markup, measure each character,
// split into lines, compute line metrics, drop lines that do not fit, then place the rest from the
// top down. The advance and size arrays run parallel to the parsed characters, so the passes share
// one index. Wrapping and placement use the same advances, which keeps the boxes in agreement with
// the chosen breaks.
bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }
bool is_cjk(char32_t c) { return c >= 0x2E80 && c < 0xA000 ? true : (c >= 0xF900 && c < 0xFB00) || (c >= 0xFF00 && c < 0xFFF0); }

// Indices count parsed characters, not bytes of the source text; equal ends mean an empty line.
struct Span {
  size_t begin;
  size_t end;  // exclusive, without the line feed
};

}  // namespace

TextLayout layout_text(Font& font, std::string_view text, const TextSettings& s, Rect rect) {
  TextLayout out;
  const auto chars = parse_rich_text(text, s.rich_text);
  const bool style_bold = s.font_style == FontStyle::Bold || s.font_style == FontStyle::BoldAndItalic;
  const bool style_italic = s.font_style == FontStyle::Italic || s.font_style == FontStyle::BoldAndItalic;
  const int base_size = std::max(s.font_size, 1);

  std::vector<float> advance(chars.size(), 0.0f);
  std::vector<int> size(chars.size(), base_size);
  for (size_t i = 0; i < chars.size(); ++i) {
    const RichChar& c = chars[i];
    size[i] = c.size > 0 ? c.size : base_size;
    if (c.code == '\n' || c.code == '\r') continue;
    if (c.quad) {
      float qs = c.quad_size > 0 ? c.quad_size : static_cast<float>(size[i]);
      advance[i] = qs * c.quad_width;
      continue;
    }
    char32_t code = c.code == '\t' ? U' ' : c.code;
    float a = font.glyph(code, size[i], style_bold || c.bold, style_italic || c.italic).advance;
    advance[i] = c.code == '\t' ? a * 4 : a;
  }

  // Break into lines.
  const bool wrap = s.horizontal_overflow == HorizontalWrapMode::Wrap && rect.width > 0;
  std::vector<Span> spans;
  size_t start = 0;
  size_t last_break = 0;  // where the next line would start; 0 or <= start means none yet
  float x = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i].code;
    if (c == '\n') {
      size_t end = i;
      // Drops the carriage return of a CR LF pair, so its size does not affect the line's height.
      if (end > start && chars[end - 1].code == '\r') --end;
      spans.push_back({start, end});
      start = i + 1;
      last_break = 0;
      x = 0;
      continue;
    }
    if (is_cjk(c) && i > start) last_break = i;
    // Requiring i > start leaves at least one character on each wrapped line, even when the
    // rectangle is narrower than that character. The small margin absorbs float rounding in the
    // summed advances.
    if (wrap && !is_space(c) && i > start && x + advance[i] > rect.width + 0.001f) {
      // With a width of 50 and advances of 10, "abc def" overflows at 'e' and is cut at index 4,
      // before 'd'. "abcdefg" has no break point and is cut at index 5, before 'f'.
      size_t cut = last_break > start ? last_break : i;
      spans.push_back({start, cut});
      start = cut;
      last_break = 0;
      x = 0;
      // The characters from the cut up to i have already been passed, so their width is carried
      // into the new line.
      for (size_t k = start; k < i; ++k) x += advance[k];
    }
    x += advance[i];
    if (is_space(c) || is_cjk(c)) last_break = i + 1;
  }
  // Runs even when nothing remains, so empty text has one line and "a" followed by a line feed has
  // two.
  spans.push_back({start, chars.size()});

  // Line metrics.
  struct LineInfo {
    Span span;
    float ascender, height, width;
  };
  std::vector<LineInfo> lines;
  for (const Span& sp : spans) {
    int max_size = 0;
    float width = 0, trailing = 0;
    for (size_t k = sp.begin; k < sp.end; ++k) {
      max_size = std::max(max_size, size[k]);
      width += advance[k];
      // Any other character resets the run, so only spaces at the end are taken off: "ab" and two
      // spaces at 10 each give a width of 20.
      trailing = is_space(chars[k].code) ? trailing + advance[k] : 0;
    }
    // An empty line has no character to take a size from and gets the base size, so it still has
    // height.
    if (max_size == 0) max_size = base_size;
    FontMetrics m = font.metrics(max_size);
    lines.push_back({sp, m.ascender, m.line_height * s.line_spacing, width - trailing});
  }
  for (const auto& l : lines) {
    out.height += l.height;
    out.width = std::max(out.width, l.width);
  }

  // Lines that do not fit the height are cut off.
  size_t shown = lines.size();
  // A rectangle of height 40 shows two lines of height 16, as a third would need 48 against a
  // limit of 40.5.
  if (s.vertical_overflow == VerticalWrapMode::Truncate && rect.height > 0) {
    float h = 0;
    shown = 0;
    while (shown < lines.size() && h + lines[shown].height <= rect.height + 0.5f) h += lines[shown++].height;
  }
  float shown_height = 0;
  for (size_t l = 0; l < shown; ++l) shown_height += lines[l].height;

  int anchor = static_cast<int>(s.alignment);
  // TextAnchor counts row by row, three columns each: LowerCenter is 7, giving column 1 and row 2.
  int column = anchor % 3;
  int row = anchor / 3;
  // Only shown lines count here: 40 units of text centred in a rectangle from 0 to 100 start at 70
  // and end at 30.
  float top = row == 0 ? rect.y_max() : row == 1 ? rect.y + (rect.height + shown_height) * 0.5f : rect.y + shown_height;

  for (size_t l = 0; l < shown; ++l) {
    const LineInfo& li = lines[l];
    TextLine tl;
    tl.top = top;
    tl.bottom = top - li.height;
    tl.baseline = top - li.ascender;
    tl.width = li.width;
    tl.first_glyph = static_cast<int>(out.glyphs.size());
    // The width leaves out trailing spaces, so they do not shift centred or right-aligned text;
    // their boxes stick out past it.
    float pen = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - li.width) * 0.5f : rect.x_max() - li.width;
    for (size_t k = li.span.begin; k < li.span.end; ++k) {
      const RichChar& c = chars[k];
      if (c.code == '\r') continue;
      GlyphBox g;
      g.index = c.index;
      g.length = c.length;
      g.code = c.code;
      g.box = Rect{pen, tl.bottom, advance[k], tl.top - tl.bottom};
      g.baseline = tl.baseline;
      g.line = static_cast<int>(l);
      g.pixel_size = size[k];
      g.bold = style_bold || c.bold;
      g.italic = style_italic || c.italic;
      g.is_quad = c.quad;
      g.has_color = c.has_color;
      g.color = c.color;
      out.glyphs.push_back(g);
      pen += advance[k];
    }
    tl.glyph_count = static_cast<int>(out.glyphs.size()) - tl.first_glyph;
    out.lines.push_back(tl);
    top = tl.bottom;
  }
  return out;
}

}  // namespace sprout::engine
