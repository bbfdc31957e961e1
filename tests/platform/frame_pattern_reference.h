// The exception parser's frame patterns as regular expressions searched by std::regex: the
// reference its scanner is checked against, by its test and by its fuzzer. Short lines only;
// a regex engine recurses per character. Frames are written "class|method|file|line".
#pragma once

#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/exception_parser.h"

namespace sprout::test {

class FramePatternReference {
 public:
  using Expression = platform::ExceptionParser::Expression;

  // The first match of the line, or "none".
  std::string frame(Expression e, const std::string& line) const {
    std::smatch m;
    if (!std::regex_search(line, m, pattern(e))) return "none";
    bool with_file = e == Expression::kWithFile;
    std::string file = with_file ? m[3].str() : m[1].str();
    std::string line_no = with_file ? m[4].str() : "0";
    if (file == "<filename unknown>") file = m[1].str(), line_no = "0";
    return m[1].str() + "|" + m[2].str() + "|" + file + "|" + line_no;
  }

  // What ParseStackTraceString gives, one frame per line: the first line's match count picks
  // the expression for every line.
  std::string stack(const std::string& text) const {
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
      size_t nl = text.find('\n', start);
      lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    Expression chosen;
    if (count(Expression::kWithFile, lines[0]) == 1) {
      chosen = Expression::kWithFile;
    } else if (count(Expression::kWithoutFile, lines[0]) == 1) {
      chosen = Expression::kWithoutFile;
    } else {
      return "";
    }
    std::string out;
    for (const auto& line : lines) {
      std::string f = frame(chosen, line);
      if (f != "none") out += f + "\n";
    }
    return out;
  }

  // The scanner's answers in the same form.
  static std::string scanned_frame(Expression e, const std::string& line) {
    auto f = platform::ExceptionParser::ParseFrameString(e, line);
    return f ? (*f)["class"] + "|" + (*f)["method"] + "|" + (*f)["file"] + "|" + (*f)["line"] : "none";
  }
  static std::string scanned_stack(const std::string& text) {
    std::string out;
    for (const auto& f : platform::ExceptionParser().ParseStackTraceString(text)) {
      out += f.at("class") + "|" + f.at("method") + "|" + f.at("file") + "|" + f.at("line") + "\n";
    }
    return out;
  }

 private:
  const std::regex& pattern(Expression e) const { return e == Expression::kWithFile ? with_file_ : without_file_; }
  size_t count(Expression e, const std::string& line) const {
    const std::regex& re = pattern(e);
    return static_cast<size_t>(std::distance(std::sregex_iterator(line.begin(), line.end(), re), std::sregex_iterator()));
  }

  std::regex with_file_{R"(([^\s]+)\.([^\s\.]+)\s?\(.*\) .*[/|\\](.+):(\d+))"};
  std::regex without_file_{R"(([^\s]+)\.([^\s\.]+)\s?\(.*\))"};
};

}  // namespace sprout::test
