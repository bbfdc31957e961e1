// Link and picture markup, matched by hand: the two patterns are simple, and a regular
// expression engine would cost more to build than the whole scan.
#include "app/link_markup.h"

namespace sprout {
namespace {

constexpr std::string_view kLinkOpen = "<a href=";
constexpr std::string_view kLinkClose = "</a>";
constexpr std::string_view kQuadOpen = "<quad name=";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A link element starting at `at`: its id, label and end (one past "</a>"). False when the
// text there is no complete element.
bool match_link(std::string_view text, size_t at, std::string_view* id, std::string_view* label, size_t* end) {
  if (text.substr(at, kLinkOpen.size()) != kLinkOpen) return false;
  size_t id_start = at + kLinkOpen.size();
  size_t p = id_start;
  while (p < text.size() && text[p] != '>' && !is_space(text[p])) ++p;
  if (p == id_start || p >= text.size() || text[p] != '>') return false;
  size_t label_start = p + 1;
  size_t close = text.find(kLinkClose, label_start);
  if (close == std::string_view::npos) return false;
  *id = text.substr(id_start, p - id_start);
  *label = text.substr(label_start, close - label_start);
  *end = close + kLinkClose.size();
  return true;
}

// A number of the form digits, optional "." and digits (at least one digit after the point,
// or at least one digit when there is none), optional "%". Returns the end, or npos.
size_t match_number(std::string_view text, size_t p) {
  size_t a = p;
  while (a < text.size() && is_digit(text[a])) ++a;
  if (a < text.size() && text[a] == '.') {
    size_t b = a + 1;
    while (b < text.size() && is_digit(text[b])) ++b;
    if (b == a + 1) return std::string_view::npos;
    a = b;
  } else if (a == p) {
    return std::string_view::npos;
  }
  if (a < text.size() && text[a] == '%') ++a;
  return a;
}

// " size=" S " width=" W " />" from `p`; the end or npos.
size_t match_quad_tail(std::string_view text, size_t p, std::string_view* size, std::string_view* width) {
  constexpr std::string_view kSize = " size=";
  constexpr std::string_view kWidth = " width=";
  constexpr std::string_view kEnd = " />";
  if (text.substr(p, kSize.size()) != kSize) return std::string_view::npos;
  size_t s = p + kSize.size();
  size_t s_end = match_number(text, s);
  if (s_end == std::string_view::npos || text.substr(s_end, kWidth.size()) != kWidth) return std::string_view::npos;
  size_t w = s_end + kWidth.size();
  size_t w_end = match_number(text, w);
  if (w_end == std::string_view::npos || text.substr(w_end, kEnd.size()) != kEnd) return std::string_view::npos;
  *size = text.substr(s, s_end - s);
  *width = text.substr(w, w_end - w);
  return w_end + kEnd.size();
}

// A picture tag at `at`. The name is the shortest run (at least one character, no line break)
// after which the rest of the tag matches.
bool match_quad(std::string_view text, size_t at, QuadSpan* out, size_t* end) {
  if (text.substr(at, kQuadOpen.size()) != kQuadOpen) return false;
  size_t name_start = at + kQuadOpen.size();
  for (size_t name_end = name_start + 1; name_end <= text.size(); ++name_end) {
    if (text[name_end - 1] == '\n') return false;
    std::string_view size, width;
    size_t tail = match_quad_tail(text, name_end, &size, &width);
    if (tail == std::string_view::npos) continue;
    out->name = std::string(text.substr(name_start, name_end - name_start));
    out->size = std::string(size);
    out->width = std::string(width);
    *end = tail;
    return true;
  }
  return false;
}

}  // namespace

LinkMarkup parse_link_markup(std::string_view text) {
  LinkMarkup out;
  out.shown.reserve(text.size());
  size_t copied = 0;
  size_t pos = 0;
  while ((pos = text.find(kLinkOpen, pos)) != std::string_view::npos) {
    std::string_view id, label;
    size_t end = 0;
    if (!match_link(text, pos, &id, &label, &end)) {
      ++pos;
      continue;
    }
    out.shown.append(text.substr(copied, pos - copied));
    LinkSpan link;
    link.id = std::string(id);
    link.start = static_cast<int>(out.shown.size());
    out.shown.append(label);
    link.end = static_cast<int>(out.shown.size());
    out.links.push_back(std::move(link));
    copied = pos = end;
  }
  out.shown.append(text.substr(copied));

  // Pictures are found in what is shown, since that is where the renderer keeps their boxes.
  const std::string_view shown = out.shown;
  pos = 0;
  while ((pos = shown.find(kQuadOpen, pos)) != std::string_view::npos) {
    QuadSpan quad;
    size_t end = 0;
    if (!match_quad(shown, pos, &quad, &end)) {
      ++pos;
      continue;
    }
    quad.index = static_cast<int>(pos);
    quad.length = static_cast<int>(end - pos);
    out.quads.push_back(std::move(quad));
    pos = end;
  }
  return out;
}

}  // namespace sprout
