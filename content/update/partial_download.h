// The part of a package that arrived before a transfer broke off. It is named by the digest
// the package must end with (local + "." + md5 + ".part"), so bytes of another version of the
// package are never continued, and its "tag" beside it (the same name + ".tag") holds the
// server's validator (ETag or Last-Modified) of the copy those bytes came from. A later try, in
// the same run or the next one, asks only for the rest, on condition that the server's copy is
// still that one.
#pragma once

#include <string>

#include "content/downloader/single_streaming_web_request.h"

namespace sprout {

class PartialDownload {
 public:
  PartialDownload(std::string local, const std::string& md5);

  const std::string& path() const { return path_; }
  // Where to continue: the part's size and its validator; nothing when either is missing.
  CustomDownloader::StreamResume resume_point() const;
  // Records the validator of the copy the part's bytes come from; an empty one drops the tag,
  // so those bytes will not be continued.
  void save_validator(const std::string& validator) const;
  // Deletes the part and its tag.
  void drop() const;
  // Deletes parts of `local` left by downloads of other digests.
  void drop_others() const;

 private:
  std::string local_;
  std::string path_;
  std::string tag_path_;
};

}  // namespace sprout
