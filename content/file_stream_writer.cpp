#include "content/file_stream_writer.h"

#include <span>

namespace sprout {

FileStreamWriter::FileStreamWriter(std::string target_path) : target_(std::move(target_path)) {
  if (!writer_.open(target_, &error_) && error_.empty()) error_ = "cannot create " + target_;
}

bool FileStreamWriter::receive(const uint8_t* data, size_t len) {
  if (!ok()) return false;
  if (!writer_.write(std::span<const uint8_t>(data, len), &error_)) {
    if (error_.empty()) error_ = "cannot write " + target_;
    writer_.abort();
    return false;
  }
  return true;
}

void FileStreamWriter::complete() { body_complete_ = ok(); }

bool FileStreamWriter::commit() {
  if (!body_complete_) {
    if (error_.empty()) error_ = "the body did not arrive whole";
    writer_.abort();
    return false;
  }
  // No fsync: the file is a package copy that is extracted and deleted right after; a copy
  // lost to a power cut is simply made again at the next start.
  if (!writer_.commit(false, &error_)) {
    if (error_.empty()) error_ = "cannot replace " + target_;
    return false;
  }
  return true;
}

void FileStreamWriter::abort() { writer_.abort(); }

}  // namespace sprout
