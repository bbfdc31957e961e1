/*
 * Protects the previous output by building the new one in a hidden sibling of OUT and renaming it
 * into place. The constructor refuses an OUT that must not be replaced and creates the staging
 * folder, the caller fills staging(), and commit() moves it. The destructor removes whatever
 * staging_ still names: the unfinished pack if commit() never ran or threw, the old output after a
 * swap, nothing once staging_ was cleared.
 */
#include "tools/pack/output_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/io/file_util.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;

// weakly_canonical() resolves links in the part that exists and accepts a missing tail, so SRC and
// OUT compare by real location even before OUT exists.
fs::path normal(const std::string& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  fs::path canon = fs::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : canon;
}

// Compares whole path components, so /a/bc is not inside /a/b, as it would be by string prefix.
bool inside_or_same(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

OutputFolder::OutputFolder(const std::string& out_dir, const std::string& source_dir, bool force) {
  fs::path out = normal(out_dir);
  fs::path src = normal(source_dir);
  if (out.filename().empty()) out = out.parent_path();
  if (inside_or_same(src, out)) {
    throw PackUsageError("OUT (" + out.string() + ") is or contains SRC; replacing it would delete the sources");
  }
  std::error_code ec;
  if (fs::exists(out, ec)) {
    if (!fs::is_directory(out, ec)) throw PackUsageError("OUT (" + out.string() + ") exists and is not a folder");
    bool empty = fs::is_empty(out, ec);
    bool earlier = fs::exists(out / kReportName, ec);
    if (!empty && !earlier && !force) {
      throw PackUsageError("OUT (" + out.string() + ") is not empty and holds no " + kReportName +
                           " of an earlier pack; pass --force to replace it anyway");
    }
  }
  if (!engine::make_dirs(out.parent_path().string())) {
    throw PackError("cannot create the folder " + out.parent_path().string());
  }
  out_ = out.string();
  std::string templ = (out.parent_path() / ("." + out.filename().string() + ".pack-XXXXXX")).string();
  if (!mkdtemp(templ.data())) {
    throw PackError("cannot create a staging folder beside OUT: " + std::string(std::strerror(errno)));
  }
  staging_ = templ;
}

OutputFolder::~OutputFolder() {
  if (staging_.empty()) return;
  std::error_code ec;
  fs::remove_all(staging_, ec);
}

void OutputFolder::commit() {
  std::error_code ec;
  if (!fs::exists(out_, ec)) {
    if (::rename(staging_.c_str(), out_.c_str()) != 0) {
      throw PackError("cannot move the output into place at " + out_ + ": " + std::strerror(errno));
    }
    staging_.clear();
    committed_ = true;
    return;
  }
  // One atomic swap: readers see the old output or the new one. The old one is left at the
  // staging path and removed with it.
  if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, out_.c_str(), RENAME_EXCHANGE) == 0) {
    committed_ = true;
    return;  // the destructor removes the old output
  }
  // A file system without the swap: move the old output aside first.
  std::string aside = staging_ + ".old";
  // OUT is missing between this rename and the next; `aside` keeps the old tree ready to be put
  // back.
  if (::rename(out_.c_str(), aside.c_str()) != 0) {
    throw PackError("cannot move the old output " + out_ + " aside: " + std::strerror(errno));
  }
  if (::rename(staging_.c_str(), out_.c_str()) != 0) {
    // Saved because the rename back may change errno.
    int err = errno;
    ::rename(aside.c_str(), out_.c_str());
    throw PackError("cannot move the output into place at " + out_ + ": " + std::strerror(err));
  }
  staging_.clear();
  committed_ = true;
  // `ec` is dropped: the new output is already in place, so a leftover old tree doesn't fail the
  // pack.
  fs::remove_all(aside, ec);
}

}  // namespace sprout::tools
