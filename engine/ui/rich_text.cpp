// Rich-text markup parser: tags to character styles, with byte offsets kept.
#include "engine/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace sprout::engine {
namespace {

// One code point at `i`; malformed bytes read as U+FFFD of length 1.
char32_t decode_utf8(std::string_view s, size_t i, int* length) {
  // The high bits of the lead byte give the sequence length: 0xE4 >> 4 is 0xE, so three bytes. A
  // stray continuation byte matches no pattern and yields 0.
  auto b = static_cast<unsigned char>(s[i]);
  int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + static_cast<size_t>(n) > s.size()) {
    *length = 1;
    return n == 1 ? b : 0xFFFD;
  }
  // Keeps the payload bits of the lead byte; each continuation byte then adds six. For C3 A9 that
  // is (0x03 << 6) | 0x29 = 0xE9.
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < n; ++k) {
    auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    // Reporting length 1 here makes the caller resume at the very next byte, so a broken sequence
    // does not swallow a valid character after it.
    if ((cb & 0xC0) != 0x80) {
      *length = 1;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  *length = n;
  return c;
}

// The inverse of decode_utf8: the ranges pick one to four bytes, and each continuation byte
// carries six bits under the 0x80 marker.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string_view unquote(std::string_view v) {
  // Only a matching pair is removed; the size test keeps a lone quote from counting as both its
  // opening and closing mark.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

bool parse_float(std::string_view v, float* out) {
  v = unquote(v);
  if (v.empty()) return false;
  // strtof needs a terminated string, which a view into the markup does not provide.
  std::string s(v);
  char* end = nullptr;
  float f = std::strtof(s.c_str(), &end);
  // Only a missing number fails; trailing text is ignored, so "30px" reads as 30. On failure *out
  // stays untouched, which the quad defaults in apply_tag rely on.
  if (end == s.c_str()) return false;
  *out = f;
  return true;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of attribute `name` inside a tag body ("quad name=x size=30 width=1 /"), or empty.
std::string_view attribute(std::string_view body, std::string_view name) {
  size_t pos = 0;
  while ((pos = body.find(name, pos)) != std::string_view::npos) {
    // The name has to start the body or follow a space, so that a search for "width" does not
    // match the tail of a longer attribute name.
    bool starts = pos == 0 || body[pos - 1] == ' ';
    size_t eq = pos + name.size();
    if (starts && eq < body.size() && body[eq] == '=') {
      size_t end = body.find(' ', eq + 1);
      std::string_view v = body.substr(eq + 1, end == std::string_view::npos ? std::string_view::npos : end - eq - 1);
      // In "width=1/" the slash closing the tag sticks to the last value.
      if (!v.empty() && v.back() == '/') v.remove_suffix(1);
      return unquote(v);
    }
    pos = eq;
  }
  return {};
}

enum class TagKind { Color, Bold, Italic, Size, Material };

// One tag still open. The color field matters only for Color entries and size only for Size
// entries.
struct Open {
  TagKind kind;
  Color color;
  int size;
};

struct Style {
  bool has_color = false;
  Color color;
  int size = 0;
  bool bold = false;
  bool italic = false;
};

// Rebuilds the style from the bottom of the stack up, so the innermost color or size wins. Once a
// tag is erased, the next rebuild brings back the value of the enclosing one.
Style style_of(const std::vector<Open>& stack) {
  Style s;
  for (const auto& o : stack) {
    switch (o.kind) {
      case TagKind::Color:
        s.has_color = true;
        s.color = o.color;
        break;
      case TagKind::Bold:
        s.bold = true;
        break;
      case TagKind::Italic:
        s.italic = true;
        break;
      case TagKind::Size:
        s.size = o.size;
        break;
      case TagKind::Material:
        break;
    }
  }
  return s;
}

// Applies the tag in `body` (between '<' and '>'); false when it is no tag of ours. A quad
// fills `quad`.
bool apply_tag(std::string_view body, std::vector<Open>& stack, RichChar* quad) {
  if (body.empty()) return false;
  if (body.front() == '/') {
    std::string_view name = body.substr(1);
    TagKind kind;
    if (name == "color") kind = TagKind::Color;
    else if (name == "b") kind = TagKind::Bold;
    else if (name == "i") kind = TagKind::Italic;
    else if (name == "size") kind = TagKind::Size;
    else if (name == "material") kind = TagKind::Material;
    else return false;
    // Searches from the innermost tag outwards for the same kind, not just the top, so crossed
    // tags work: in "<b><i>x</b>y" the bold entry goes and y stays italic.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (it->kind == kind) {
        // A reverse iterator's base() points one element past the one it refers to; advancing it
        // first gives the forward iterator to the match itself.
        stack.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  if (body == "b") {
    stack.push_back({TagKind::Bold, {}, 0});
    return true;
  }
  if (body == "i") {
    stack.push_back({TagKind::Italic, {}, 0});
    return true;
  }
  if (body.starts_with("color=")) {
    Color c;
    if (!parse_html_color(unquote(body.substr(6)), &c)) return false;
    stack.push_back({TagKind::Color, c, 0});
    return true;
  }
  if (body.starts_with("size=")) {
    float f;
    // Zero is refused because RichChar::size uses 0 for the text's own size; a refused tag is
    // shown as written.
    if (!parse_float(body.substr(5), &f) || f <= 0) return false;
    stack.push_back({TagKind::Size, {}, static_cast<int>(std::lround(f))});
    return true;
  }
  if (body.starts_with("material=")) {
    // Pushed although it has no effect on style, so that the closing tag finds an entry and is
    // hidden too.
    stack.push_back({TagKind::Material, {}, 0});
    return true;
  }
  if (body.starts_with("quad ") && body.back() == '/') {
    quad->quad = true;
    float f;
    // A missing or unreadable attribute leaves the RichChar default in place: size 0, width 1.
    if (parse_float(attribute(body, "size"), &f)) quad->quad_size = f;
    if (parse_float(attribute(body, "width"), &f)) quad->quad_width = f;
    return true;
  }
  return false;
}

}  // namespace

// Writes *out only on success, so a caller can preset a fallback color.
bool parse_html_color(std::string_view text, Color* out) {
  if (text.empty()) return false;
  if (text.front() == '#') {
    std::string_view h = text.substr(1);
    int v[8];
    // Reads at most eight digits to stay within v; longer input is then turned down by the length
    // switch.
    for (size_t i = 0; i < h.size() && i < 8; ++i) {
      v[i] = hex(h[i]);
      if (v[i] < 0) return false;
    }
    // Joins two hex digits into one byte scaled to 0..1. The short forms pass the same digit
    // twice: #f80 becomes ff, 88, 00, so green is 136 / 255 = 0.533.
    auto ch = [](int hi, int lo) { return static_cast<float>(hi * 16 + lo) / 255.0f; };
    switch (h.size()) {
      case 3:
        *out = Color(ch(v[0], v[0]), ch(v[1], v[1]), ch(v[2], v[2]), 1.0f);
        return true;
      case 4:
        *out = Color(ch(v[0], v[0]), ch(v[1], v[1]), ch(v[2], v[2]), ch(v[3], v[3]));
        return true;
      case 6:
        *out = Color(ch(v[0], v[1]), ch(v[2], v[3]), ch(v[4], v[5]), 1.0f);
        return true;
      case 8:
        *out = Color(ch(v[0], v[1]), ch(v[2], v[3]), ch(v[4], v[5]), ch(v[6], v[7]));
        return true;
      default:
        return false;
    }
  }
  struct Named {
    const char* name;
    Color color;
  };
  static const Named kNames[] = {
      {"aqua", {0, 1, 1, 1}},           {"black", {0, 0, 0, 1}},        {"blue", {0, 0, 1, 1}},
      {"brown", {0.647f, 0.165f, 0.165f, 1}}, {"cyan", {0, 1, 1, 1}},   {"darkblue", {0, 0, 0.627f, 1}},
      {"fuchsia", {1, 0, 1, 1}},        {"green", {0, 0.502f, 0, 1}},   {"grey", {0.502f, 0.502f, 0.502f, 1}},
      {"gray", {0.502f, 0.502f, 0.502f, 1}}, {"lightblue", {0.678f, 0.847f, 0.902f, 1}}, {"lime", {0, 1, 0, 1}},
      {"magenta", {1, 0, 1, 1}},        {"maroon", {0.502f, 0, 0, 1}},  {"navy", {0, 0, 0.502f, 1}},
      {"olive", {0.502f, 0.502f, 0, 1}}, {"orange", {1, 0.647f, 0, 1}}, {"purple", {0.502f, 0, 0.502f, 1}},
      {"red", {1, 0, 0, 1}},            {"silver", {0.753f, 0.753f, 0.753f, 1}}, {"teal", {0, 0.502f, 0.502f, 1}},
      {"white", {1, 1, 1, 1}},          {"yellow", {1, 0.922f, 0.016f, 1}},
  };
  // Names match in any letter case because the table holds only lower-case keys.
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& n : kNames) {
    if (lower == n.name) {
      *out = n.color;
      return true;
    }
  }
  return false;
}

// Walks the bytes once, keeping a stack of open tags and the style derived from it. The style is
// recomputed only when a tag is accepted and is copied into each following character. Tags left
// open at the end simply apply to the rest of the text.
std::vector<RichChar> parse_rich_text(std::string_view text, bool rich) {
  std::vector<RichChar> out;
  // Every entry consumes at least one byte, so the byte count is an upper bound and the vector
  // does not reallocate.
  out.reserve(text.size());
  std::vector<Open> stack;
  Style style;
  size_t i = 0;
  while (i < text.size()) {
    if (rich && text[i] == '<') {
      size_t close = text.find('>', i + 1);
      size_t next_open = text.find('<', i + 1);
      // The '>' has to come before the next '<'. In "a < b <b>x" the first '<' is therefore an
      // ordinary character, and the later <b> is still recognised.
      if (close != std::string_view::npos && (next_open == std::string_view::npos || close < next_open)) {
        RichChar quad;
        if (apply_tag(text.substr(i + 1, close - i - 1), stack, &quad)) {
          style = style_of(stack);
          if (quad.quad) {
            // A quad is one character, U+FFFC, whose index and length cover the whole tag, so
            // offsets still map back to the source.
            quad.code = 0xFFFC;
            quad.index = static_cast<int>(i);
            quad.length = static_cast<int>(close - i + 1);
            quad.has_color = style.has_color;
            quad.color = style.color;
            quad.size = style.size;
            out.push_back(quad);
          }
          i = close + 1;
          continue;
        }
      }
    }
    // Reached for ordinary text and also for a '<' whose tag was rejected; in that case only the
    // '<' is consumed and the rest of the tag follows character by character.
    RichChar c;
    int len = 1;
    c.code = decode_utf8(text, i, &len);
    c.index = static_cast<int>(i);
    c.length = len;
    c.has_color = style.has_color;
    c.color = style.color;
    c.size = style.size;
    c.bold = style.bold;
    c.italic = style.italic;
    out.push_back(c);
    i += static_cast<size_t>(len);
  }
  return out;
}

std::string strip_rich_text(std::string_view text) {
  std::string out;
  // Malformed bytes were decoded to U+FFFD, so each comes out as that character's three bytes and
  // the result can be longer than the input.
  for (const auto& c : parse_rich_text(text, true)) append_utf8(out, c.code);
  return out;
}

}  // namespace sprout::engine
