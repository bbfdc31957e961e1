// A linear scanner that finds exactly the match a backtracking engine would find for the two
// frame patterns (see the header), without backtracking.
//
// How the greedy search resolves, for a match starting at s:
// - class is [^\s]+ from s up to a ".": the last "." of the non-space run wins whose method
//   and rest match; if none does, no start inside the same run can match either.
// - method is [^\s.]+ after that "."; the longest first: it ends at the run's end when a
//   single white space and "(" follow, else before a "(" inside it, the last such first.
// - "\(.*\)" then needs a ")" after the "(" before the next line break ("." stops at CR and
//   LF); the last one ends the match.
// - With file information, "\) .*[/|\\](.+):(\d+)" resolves right to left: the line number
//   follows the last ":"+digit, the file starts after the last separator at least two
//   characters before that ":", and the ") " is the last one at least two characters before
//   that separator.
// Every "last x before i" is a table built once per line, so a search is linear.
#include "platform/exception_parser.h"

namespace sprout::platform {
namespace {

constexpr size_t kNone = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_line_break(char c) { return c == '\n' || c == '\r'; }
bool is_separator(char c) { return c == '/' || c == '|' || c == '\\'; }

struct Span {
  size_t begin = 0;
  size_t end = 0;
};

struct Match {
  Span cls;
  Span method;
  std::optional<Span> file;
  Span line;
  size_t end = 0;  // one past the last matched character
};

class FrameScanner {
 public:
  FrameScanner(std::string_view line, bool with_file) : s_(line), with_file_(with_file) {
    const size_t n = s_.size();
    next_break_.assign(n + 1, n);
    for (size_t i = n; i-- > 0;) next_break_[i] = is_line_break(s_[i]) ? i : next_break_[i + 1];
    last_close_ = last_before([&](size_t i) { return s_[i] == ')'; });
    if (!with_file_) return;
    last_close_space_ = last_before([&](size_t i) { return s_[i] == ')' && i + 1 < n && s_[i + 1] == ' '; });
    last_separator_ = last_before([&](size_t i) { return is_separator(s_[i]); });
    last_colon_digit_ = last_before([&](size_t i) { return s_[i] == ':' && i + 1 < n && is_digit(s_[i + 1]); });
  }

  // The leftmost match at or after `from`.
  std::optional<Match> search(size_t from) const {
    const size_t n = s_.size();
    size_t start = from;
    while (start < n) {
      if (is_space(s_[start])) {
        ++start;
        continue;
      }
      size_t run_end = start;
      while (run_end < n && !is_space(s_[run_end])) ++run_end;
      for (size_t dot = run_end - 1; dot > start; --dot) {
        if (s_[dot] != '.') continue;
        if (auto m = after_dot(dot)) {
          m->cls = {start, dot};
          return m;
        }
      }
      start = run_end;
    }
    return std::nullopt;
  }

 private:
  // Table t with t[i] = the last position j < i where pred(j) holds, kNone when there is none.
  template <typename Pred>
  std::vector<size_t> last_before(Pred pred) const {
    std::vector<size_t> table(s_.size() + 1, kNone);
    for (size_t i = 0; i < s_.size(); ++i) table[i + 1] = pred(i) ? i : table[i];
    return table;
  }

  // The method and everything after it, for a class ending at the "." at `dot`.
  std::optional<Match> after_dot(size_t dot) const {
    const size_t n = s_.size();
    size_t run_end = dot + 1;
    while (run_end < n && !is_space(s_[run_end]) && s_[run_end] != '.') ++run_end;
    if (run_end == dot + 1) return std::nullopt;
    if (run_end + 1 < n && is_space(s_[run_end]) && s_[run_end + 1] == '(') {
      if (auto m = after_paren(run_end + 1)) {
        m->method = {dot + 1, run_end};
        return m;
      }
    }
    for (size_t paren = run_end - 1; paren >= dot + 2; --paren) {
      if (s_[paren] != '(') continue;
      if (auto m = after_paren(paren)) {
        m->method = {dot + 1, paren};
        return m;
      }
    }
    return std::nullopt;
  }

  // The arguments' closing ")" and, with file information, the rest, for "(" at `paren`.
  std::optional<Match> after_paren(size_t paren) const {
    const size_t stop = next_break_[paren + 1];
    Match m;
    if (!with_file_) {
      size_t close = last_close_[stop];
      if (close == kNone || close <= paren) return std::nullopt;
      m.end = close + 1;
      return m;
    }
    size_t colon = last_colon_digit_[stop];
    if (colon == kNone || colon <= paren) return std::nullopt;
    size_t separator = last_separator_[colon - 1];
    if (separator == kNone || separator <= paren) return std::nullopt;
    size_t close = last_close_space_[separator - 1];
    if (close == kNone || close <= paren) return std::nullopt;
    size_t digits_end = colon + 1;
    while (digits_end < s_.size() && is_digit(s_[digits_end])) ++digits_end;
    m.file = Span{separator + 1, colon};
    m.line = {colon + 1, digits_end};
    m.end = digits_end;
    return m;
  }

  std::string_view s_;
  bool with_file_;
  std::vector<size_t> next_break_;
  std::vector<size_t> last_close_;
  std::vector<size_t> last_close_space_;
  std::vector<size_t> last_separator_;
  std::vector<size_t> last_colon_digit_;
};

bool with_file(ExceptionParser::Expression expression) {
  return expression == ExceptionParser::Expression::kWithFile;
}

// True when the expression matches the line exactly once (matches do not overlap).
bool matches_once(ExceptionParser::Expression expression, std::string_view line) {
  if (line.size() > ExceptionParser::kMaxLineLength) return false;
  FrameScanner scanner(line, with_file(expression));
  auto first = scanner.search(0);
  return first && !scanner.search(first->end);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  // The device's line separator is a line feed.
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

}  // namespace

std::vector<ExceptionParser::Frame> ExceptionParser::ParseStackTraceString(const std::string& text) const {
  std::vector<Frame> frames;
  std::vector<std::string_view> lines = split_lines(text);
  Expression chosen;
  if (matches_once(Expression::kWithFile, lines[0])) {
    chosen = Expression::kWithFile;
  } else if (matches_once(Expression::kWithoutFile, lines[0])) {
    chosen = Expression::kWithoutFile;
  } else {
    return frames;
  }
  for (auto line : lines) {
    if (auto frame = ParseFrameString(chosen, line)) frames.push_back(std::move(*frame));
  }
  return frames;
}

std::optional<ExceptionParser::Frame> ExceptionParser::ParseFrameString(Expression expression,
                                                                      std::string_view line) {
  if (line.size() > kMaxLineLength) return std::nullopt;
  auto m = FrameScanner(line, with_file(expression)).search(0);
  if (!m) return std::nullopt;
  auto text = [&](Span span) { return std::string(line.substr(span.begin, span.end - span.begin)); };
  std::string cls = text(m->cls);
  std::string file = m->file ? text(*m->file) : cls;
  std::string line_no = m->file ? text(m->line) : "0";
  if (file == "<filename unknown>") {
    file = cls;
    line_no = "0";
  }
  return Frame{{"class", cls}, {"method", text(m->method)}, {"file", file}, {"line", line_no}};
}

}  // namespace sprout::platform
