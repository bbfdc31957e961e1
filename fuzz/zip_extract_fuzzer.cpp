// Downloaded packages are extracted into the data folder, and their entry names are outside
// input. Whatever the bytes, nothing is written outside the target folder, no link is
// created, and a failed extraction says why.
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/io/zip_extract.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

// A folder of this process that holds only the target folder; memory-backed when possible.
fs::path work_folder() {
  std::error_code ec;
  fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("sprout-fuzz-zip-extract-" + std::to_string(getpid()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sprout::fuzz::check;
  static const fs::path work = work_folder();
  const fs::path target = work / "target";
  fs::remove_all(work);
  fs::create_directories(target);

  auto result = sprout::engine::extract_zip_memory({data, size}, target.string());
  check(result.ok || !result.error.empty(), "a failed extraction says why");

  for (const auto& entry : fs::directory_iterator(work)) {
    check(entry.path() == target, "nothing is written beside the target folder");
  }
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    check(!entry.is_symlink(), "no link is created");
  }
  fs::remove_all(work);
  return 0;
}
