/*
 * Names temp files and deletes the leftovers of runs that ended early. temp_path_beside writes the
 * process id into the name, is_temp_file_name reads it back, and sweep_stale_files uses it to
 * spare the files of its own process. The two name functions must agree on the format, or the
 * sweep no longer recognises the temp files.
 */
#include "content/temp_files.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "content/file_list.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace sprout {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTempMark = ".tmp-";

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Every path the installed lists at the top of `data_dir` name.
std::unordered_set<std::string> listed_paths(const std::string& data_dir) {
  std::unordered_set<std::string> listed;
  std::error_code ec;
  for (fs::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".txt") continue;
    auto text = engine::read_text(it->path().string());
    if (!text) continue;
    for (auto& entry : parse_file_list(*text).entries) listed.insert(std::move(entry.path));
  }
  return listed;
}

}  // namespace

// For "/data/hub.txt" in process 4321 the first name is "/data/.hub.txt.tmp-4321-0". The atomic
// counter keeps names apart when several threads ask for the same target.
std::string temp_path_beside(const std::string& target) {
  static std::atomic<uint64_t> counter{0};
  fs::path path(target);
  std::string name = path.filename().string();
  // Keep the name under the usual 255-byte limit.
  if (name.size() > 200) name.resize(200);
  fs::path temp = path.parent_path() / ("." + name + std::string(kTempMark) + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter.fetch_add(1)));
  return temp.string();
}

bool is_temp_file_name(std::string_view name, long* pid) {
  if (name.size() < 2 || name.front() != '.') return false;
  // The last mark counts, as the final name may contain ".tmp-" itself. A mark at index 1 would
  // leave no name between the leading dot and the mark.
  size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark < 2) return false;
  std::string_view tail = name.substr(mark + kTempMark.size());
  size_t dash = tail.find('-');
  if (dash == std::string_view::npos) return false;
  std::string_view id = tail.substr(0, dash);
  // ".hub.txt.tmp-4321-0" splits into "4321" and "0"; a missing number or a second dash fails
  // here.
  if (!all_digits(id) || !all_digits(tail.substr(dash + 1))) return false;
  if (pid) std::from_chars(id.data(), id.data() + id.size(), *pid);
  return true;
}

size_t sweep_stale_files(const std::string& data_dir) {
  std::error_code ec;
  if (!fs::is_directory(data_dir, ec)) return 0;
  const std::unordered_set<std::string> listed = listed_paths(data_dir);
  const long self = static_cast<long>(::getpid());
  // Paths are collected first and deleted after the walk, so the deletions don't change folders
  // the iterator is still reading.
  std::vector<fs::path> stale;
  fs::recursive_directory_iterator it(data_dir, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    long pid = 0;
    if (is_temp_file_name(name, &pid)) {
      if (pid != self) stale.push_back(it->path());
    } else if (name.back() == '_') {
      std::string rel = it->path().lexically_relative(data_dir).generic_string();
      // "img/a.png_" is looked up both as it stands and as "img/a.png": a listed file may itself
      // end in "_", and the pending copy of a listed file stays.
      if (!listed.count(rel) && !listed.count(rel.substr(0, rel.size() - 1))) stale.push_back(it->path());
    }
  }
  size_t removed = 0;
  uint64_t bytes = 0;
  for (const fs::path& path : stale) {
    std::error_code size_ec;
    // The size has to be read while the file still exists. It has its own error code, so a failed
    // read only leaves the file out of the byte total.
    uint64_t size = fs::file_size(path, size_ec);
    if (fs::remove(path, ec)) {
      ++removed;
      if (!size_ec) bytes += size;
    }
  }
  if (removed > 0) {
    engine::Log::info("Content>> removed " + std::to_string(removed) + " files left by an interrupted run (" +
                      std::to_string(bytes) + " bytes)");
  }
  return removed;
}

}  // namespace sprout
