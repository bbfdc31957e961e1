/*
 * Keeps a broken-off transfer as two files on disk, the bytes and their validator. The object
 * itself holds only paths, so each call looks at the disk afresh. A continuation needs both files
 * to be non-empty, which is why deleting the tag alone is enough to rule one out.
 */
#include "content/update/partial_download.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace sprout {
namespace {

constexpr const char* kPartSuffix = ".part";
constexpr const char* kTagSuffix = ".tag";

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// For local "a.zip" and digest "12ab" this gives "a.zip.12ab.part" and "a.zip.12ab.part.tag".
PartialDownload::PartialDownload(std::string local, const std::string& md5)
    : local_(std::move(local)), path_(local_ + "." + md5 + kPartSuffix), tag_path_(path_ + kTagSuffix) {}

CustomDownloader::StreamResume PartialDownload::resume_point() const {
  std::error_code ec;
  auto size = std::filesystem::file_size(path_, ec);
  if (ec || size == 0) return {};
  auto tag = engine::read_text(tag_path_);
  if (!tag || tag->empty()) return {};
  return {size, *tag};
}

void PartialDownload::save_validator(const std::string& validator) const {
  std::error_code ec;
  if (validator.empty()) {
    std::filesystem::remove(tag_path_, ec);
    return;
  }
  std::string error;
  if (!engine::write_file_atomic(tag_path_, validator, &error)) {
    engine::Log::warning("Download... cannot keep the resume tag " + tag_path_ + ": " + error);
  }
}

void PartialDownload::drop() const {
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  std::filesystem::remove(tag_path_, ec);
}

void PartialDownload::drop_others() const {
  const std::filesystem::path local(local_);
  // The final dot keeps the parts of a neighbour such as "a.zip2" from matching "a.zip".
  const std::string prefix = local.filename().string() + ".";
  std::error_code ec;
  std::filesystem::directory_iterator it(local.parent_path(), ec);
  if (ec) return;
  for (const auto& entry : it) {
    std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // Both endings are tested because a tag ends in ".part.tag", and the finished package or its
    // other companions must stay.
    if (!ends_with(name, kPartSuffix) && !ends_with(name, std::string(kPartSuffix) + kTagSuffix)) continue;
    if (entry.path().string() == path_ || entry.path().string() == tag_path_) continue;
    std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace sprout
