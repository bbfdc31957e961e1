// Progress of a pack run on the terminal: a bar redrawn in place when the output is a
// terminal, one line per phase when it is a file or a pipe (logs stay readable), or nothing.
// Work is counted in units (one per source file, package and server folder) known up front.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace sprout::tools {

class PackProgress {
 public:
  enum class Style { Bar, Lines, Quiet };

  PackProgress(Style style, std::FILE* out);
  // Bar when `out` is a terminal, else Lines.
  static Style style_for(std::FILE* out);

  void begin(size_t total_units);
  // A new stage of the work ("mainapp 2: asset bundles"); a line of its own in Lines style.
  void phase(std::string_view label);
  // Moves on by `units`; `detail` names the item just done. Safe from any thread.
  void advance(size_t units, std::string_view detail = {});
  // Prints a line (a warning) to `stream` without tearing the bar.
  void message(std::FILE* stream, std::string_view line);
  // Completes the bar and ends its line.
  void finish();

  size_t done() const;
  size_t total() const { return total_; }

 private:
  void draw_locked(bool force);
  int percent_locked() const;

  Style style_;
  std::FILE* out_;
  mutable std::mutex mutex_;
  size_t total_ = 0;
  size_t done_ = 0;
  std::string phase_;
  std::string detail_;
  bool bar_shown_ = false;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace sprout::tools
