// How the packer reports trouble. A problem that makes the output wrong is a PackError, thrown
// where it is found and caught once by the packer, which then discards everything it built; a
// problem the output survives is a warning, collected and shown as it happens.
#pragma once

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sprout::tools {

class PackError : public std::runtime_error {
 public:
  explicit PackError(const std::string& what) : std::runtime_error(what) {}
};

// A problem with the command's arguments rather than with the content.
class PackUsageError : public PackError {
 public:
  explicit PackUsageError(const std::string& what) : PackError(what) {}
};

// Warnings of one pack run, in the order they were found.
struct PackWarnings {
  std::vector<std::string> lines;
  // Called with each warning as it is added (the command line prints it at once).
  std::function<void(const std::string&)> on_warning;

  // A warning already given (a file shared by two versions of an app) is not repeated.
  void warn(std::string line) {
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) return;
    if (on_warning) on_warning(line);
    lines.push_back(std::move(line));
  }
};

}  // namespace sprout::tools
