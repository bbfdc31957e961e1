// Splits a stack trace text into frames. Two line shapes are understood: with file
// information ("Ns.Class.Method (args) (at path/File.cs:42)") and without ("Ns.Class.Method
// (args)"); the first line decides which one the whole text is parsed with.
#pragma once

#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace sprout::platform {

class ExceptionParser {
 public:
  // Each frame has the keys "class", "method", "file" and "line".
  using Frame = std::map<std::string, std::string>;

  // Groups of both expressions: 1 class, 2 method; with file information also 3 file, 4 line.
  static const std::regex& frame_with_file();
  static const std::regex& frame_without_file();

  std::vector<Frame> ParseStackTraceString(const std::string& text) const;
  // One frame, or none when the line does not match.
  static std::optional<Frame> ParseFrameString(const std::regex& expression, const std::string& line);
};

}  // namespace sprout::platform
