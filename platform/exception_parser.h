// Splits a stack trace text into frames. Two line shapes are understood: with file
// information ("Ns.Class.Method (args) (at path/File.cs:42)") and without ("Ns.Class.Method
// (args)"); the first line decides which one the whole text is parsed with.
//
// The shapes are the patterns
//   without file: ([^\s]+)\.([^\s\.]+)\s?\(.*\)
//   with file:    the same, then " .*[/|\\](.+):(\d+)"
// searched the way a backtracking regular expression engine searches them (leftmost start,
// greedy groups), with groups class, method, file and line. The text comes from outside, so it
// is read by a linear scanner instead of a regex engine, and lines longer than
// kMaxLineLength are not frames.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

class ExceptionParser {
 public:
  // Each frame has the keys "class", "method", "file" and "line".
  using Frame = std::map<std::string, std::string>;
  enum class Expression { kWithFile, kWithoutFile };

  // Far longer than any real frame line; longer lines yield no frame.
  static constexpr size_t kMaxLineLength = 4096;

  std::vector<Frame> ParseStackTraceString(const std::string& text) const;
  // One frame, or none when the line does not match.
  static std::optional<Frame> ParseFrameString(Expression expression, std::string_view line);
};

}  // namespace sprout::platform
