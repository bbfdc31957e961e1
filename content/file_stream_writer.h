// A web request's body streamed into a file: written beside the target and renamed over it
// once the whole body has arrived, so the target is either replaced whole or left as it was.
#pragma once

#include <string>

#include "engine/io/atomic_file_writer.h"
#include "engine/web/stream_handler.h"

namespace sprout {

class FileStreamWriter : public engine::StreamHandler {
 public:
  // Opens the temp file at once; ok() tells whether that worked.
  explicit FileStreamWriter(std::string target_path);

  bool ok() const { return error_.empty(); }
  // The whole body arrived and was written to the temp file.
  bool body_complete() const { return body_complete_; }
  const std::string& error() const { return error_; }
  // Renames the temp over the target. Only the caller knows whether the request succeeded
  // (an HTTP error body also completes), so replacing the target is its call. False (with
  // error() set) when the body is incomplete or the rename failed; the temp is then dropped.
  bool commit();
  // Drops the temp file; the target is untouched. Also done at destruction without commit().
  void abort();

  bool receive(const uint8_t* data, size_t len) override;
  void complete() override;

 private:
  std::string target_;
  engine::AtomicFileWriter writer_;
  std::string error_;
  bool body_complete_ = false;
};

}  // namespace sprout
