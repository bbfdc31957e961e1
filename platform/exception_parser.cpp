// The expressions name their groups class, method, file and line; std::regex has no named
// groups, so they are numbered in that order.
#include "platform/exception_parser.h"

#include <iterator>

namespace sprout::platform {
namespace {

// The arguments part: "\s?\(.*\)".
constexpr const char* kArgs = R"(\s?\(.*\))";
// "class.method" followed by the arguments.
const std::string kWithoutFile = std::string(R"(([^\s]+)\.([^\s\.]+))") + kArgs;
// ... then " ", anything, a "/", "|" or "\", the file name, ":" and the line number.
const std::string kWithFile = kWithoutFile + R"( .*[/|\\](.+):(\d+))";

size_t match_count(const std::regex& re, const std::string& line) {
  return static_cast<size_t>(std::distance(std::sregex_iterator(line.begin(), line.end(), re), std::sregex_iterator()));
}

std::vector<std::string> split_lines(const std::string& text) {
  // The device's line separator is a line feed.
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

}  // namespace

const std::regex& ExceptionParser::frame_with_file() {
  static const std::regex re(kWithFile);
  return re;
}

const std::regex& ExceptionParser::frame_without_file() {
  static const std::regex re(kWithoutFile);
  return re;
}

std::vector<ExceptionParser::Frame> ExceptionParser::ParseStackTraceString(const std::string& text) const {
  std::vector<Frame> frames;
  std::vector<std::string> lines = split_lines(text);
  const std::regex* chosen = nullptr;
  if (match_count(frame_with_file(), lines[0]) == 1) {
    chosen = &frame_with_file();
  } else if (match_count(frame_without_file(), lines[0]) == 1) {
    chosen = &frame_without_file();
  } else {
    return frames;
  }
  for (const auto& line : lines) {
    if (auto frame = ParseFrameString(*chosen, line)) frames.push_back(std::move(*frame));
  }
  return frames;
}

std::optional<ExceptionParser::Frame> ExceptionParser::ParseFrameString(const std::regex& expression,
                                                                      const std::string& line) {
  std::smatch m;
  if (!std::regex_search(line, m, expression)) return std::nullopt;
  if (m.size() < 3 || !m[1].matched || !m[2].matched) return std::nullopt;
  std::string cls = m[1].str();
  bool has_file = m.size() > 4 && m[3].matched;
  std::string file = has_file ? m[3].str() : cls;
  std::string line_no = m.size() > 4 && m[4].matched ? m[4].str() : "0";
  if (file == "<filename unknown>") {
    file = cls;
    line_no = "0";
  }
  return Frame{{"class", cls}, {"method", m[2].str()}, {"file", file}, {"line", line_no}};
}

}  // namespace sprout::platform
