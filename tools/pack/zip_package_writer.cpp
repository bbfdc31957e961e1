#include "tools/pack/zip_package_writer.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "tools/pack/deflated_entry.h"
#include "tools/pack/parallel_jobs.h"

namespace sprout::tools {
namespace {

// Input deflated ahead of libzip, held in memory until the archive is written.
constexpr uint64_t kPredeflateBytes = 256u << 20;

// 2000-01-01 00:00:00 in MS-DOS date and time fields, as the bundles use.
constexpr uint16_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
constexpr uint16_t kDosTime = 0;

// Deflating these again only costs time.
bool compressed_already(const std::string& entry) {
  size_t dot = entry.rfind('.');
  if (dot == std::string::npos || entry.find('/', dot) != std::string::npos) return false;
  std::string ext = entry.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "ogg" || ext == "mp3" || ext == "zip" || ext == "gz" ||
         ext == "mp4";
}

// Deflating data that does not shrink only costs time (a bundle of pictures is mostly PNG
// stored as it is), so a sample from the start of the file decides.
bool worth_deflating(const std::string& path) {
  constexpr size_t kSample = 128 * 1024;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return true;  // libzip reports the read error
  std::vector<unsigned char> sample(kSample);
  size_t n = std::fread(sample.data(), 1, sample.size(), f);
  std::fclose(f);
  if (n < 1024) return true;
  uLongf packed = compressBound(static_cast<uLong>(n));
  std::vector<unsigned char> out(packed);
  if (compress2(out.data(), &packed, sample.data(), static_cast<uLong>(n), 1) != Z_OK) return true;
  return packed < n * 9 / 10;
}

}  // namespace

void ZipPackageWriter::add_file(std::string entry, std::string source) {
  files_.push_back({std::move(entry), std::move(source)});
}

void ZipPackageWriter::add_folder(std::string entry) {
  while (!entry.empty() && entry.back() == '/') entry.pop_back();
  if (!entry.empty()) folders_.push_back(std::move(entry));
}

std::vector<std::string> ZipPackageWriter::entry_names() const {
  std::set<std::string> folders;
  auto add_parents = [&](const std::string& path, bool include_self) {
    size_t end = include_self ? path.size() : path.rfind('/');
    if (end == std::string::npos) return;
    for (size_t slash = path.find('/'); slash != std::string::npos && slash < end; slash = path.find('/', slash + 1)) {
      folders.insert(path.substr(0, slash) + "/");
    }
    folders.insert(path.substr(0, end) + "/");
  };
  for (const auto& f : files_) add_parents(f.entry, false);
  for (const auto& f : folders_) add_parents(f, true);
  // A folder name is a prefix of the names inside it, so plain byte order puts every folder
  // before its contents.
  std::vector<std::string> names(folders.begin(), folders.end());
  for (const auto& f : files_) names.push_back(f.entry);
  std::sort(names.begin(), names.end());
  return names;
}

bool ZipPackageWriter::write(const std::string& path, std::string* error, size_t threads) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  std::vector<std::string> names = entry_names();
  // libzip deletes an archive that would have no entries instead of writing it.
  if (names.empty()) return fail("a package needs at least one entry");
  std::map<std::string, std::string> sources;
  for (const auto& f : files_) {
    if (!sources.emplace(f.entry, f.source).second) return fail("entry '" + f.entry + "' added twice");
  }

  // The files, in index order up to kPredeflateBytes of input, are deflated up front in
  // parallel and held until the archive is closed; the rest, and files too large to hold, are
  // left to libzip. The split depends only on the sizes, so the bytes never depend on threads.
  std::vector<const std::string*> files;
  for (const auto& name : names) {
    if (name.back() != '/') files.push_back(&name);
  }
  std::vector<DeflatedEntry> deflated(files.size());
  std::vector<char> predeflated(files.size(), 0);
  uint64_t taken = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(sources.at(*files[i]), ec);
    if (ec || size > DeflatedEntry::kMaxBytes || compressed_already(*files[i]) || taken + size > kPredeflateBytes) continue;
    taken += size;
    predeflated[i] = 1;
  }
  run_parallel(files.size(), threads, [&](size_t i) {
    if (predeflated[i] && !deflated[i].deflate(sources.at(*files[i]))) predeflated[i] = 0;
  });
  std::map<std::string, DeflatedEntry*> ready;
  for (size_t i = 0; i < files.size(); ++i) {
    if (predeflated[i]) ready[*files[i]] = &deflated[i];
  }

  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    std::string why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return fail(why);
  }
  auto abandon = [&](const std::string& why) {
    std::string text = why + ": " + zip_strerror(archive);
    zip_discard(archive);
    return fail(text);
  };
  for (const auto& name : names) {
    zip_int64_t index = -1;
    if (name.back() == '/') {
      index = zip_dir_add(archive, name.substr(0, name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8);
      if (index < 0) return abandon("cannot add folder '" + name + "'");
    } else {
      auto pre = ready.find(name);
      bool use_pre = pre != ready.end() && !pre->second->better_stored();
      zip_source_t* src = use_pre ? pre->second->source(archive) : zip_source_file(archive, sources.at(name).c_str(), 0, -1);
      if (!src) return abandon("cannot read '" + sources.at(name) + "'");
      index = zip_file_add(archive, name.c_str(), src, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        zip_source_free(src);
        return abandon("cannot add '" + name + "'");
      }
      bool deflate = pre != ready.end() ? use_pre : !compressed_already(name) && worth_deflating(sources.at(name));
      if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                   0) != 0) {
        return abandon("cannot set the compression of '" + name + "'");
      }
    }
    if (zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), kDosTime, kDosDate, 0) != 0) {
      return abandon("cannot set the time of '" + name + "'");
    }
  }
  if (zip_close(archive) != 0) return abandon("cannot write the archive");
  return true;
}

}  // namespace sprout::tools
