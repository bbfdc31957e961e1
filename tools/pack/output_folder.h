// The output folder of a pack. Everything is built in a staging folder beside OUT and moved
// into place only when the whole pack succeeded, so OUT is always either the previous complete
// output or the new one, never a half-written tree. An existing OUT is replaced only when it is
// empty or an earlier pack's output (it holds pack-report.json), unless forced.
#pragma once

#include <stdexcept>
#include <string>

#include "tools/pack/pack_error.h"

namespace sprout::tools {

class OutputFolder {
 public:
  static constexpr const char* kReportName = "pack-report.json";

  // Checks that OUT may be replaced and that it neither is nor contains SRC, then creates the
  // staging folder. Throws PackUsageError or PackError.
  OutputFolder(const std::string& out_dir, const std::string& source_dir, bool force);
  // Removes the staging folder unless committed.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::string& staging() const { return staging_; }
  const std::string& out() const { return out_; }
  // Moves the staging folder to OUT, swapping it with an existing OUT in one step where the
  // file system allows, and removes the old output. Throws PackError.
  void commit();

 private:
  std::string out_;
  std::string staging_;
  bool committed_ = false;
};

}  // namespace sprout::tools
