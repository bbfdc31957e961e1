// The MD5 of a file that is still being written: a worker job reads the file behind the
// writer, up to the length the main thread reports as written, so that a package is verified
// by the time its last byte arrives instead of being read again afterwards.
//
//   GrowingFileDigest d(path);           // after the file was created
//   d.start();
//   ... d.advance(bytes_written) each frame ...
//   d.finish(total);  co_await d.wait(); d.digest()
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/task.h"

namespace sprout {

class GrowingFileDigest {
 public:
  explicit GrowingFileDigest(std::string path);
  // Stops the job (it gives up at its next look at the flag).
  ~GrowingFileDigest();
  GrowingFileDigest(const GrowingFileDigest&) = delete;
  GrowingFileDigest& operator=(const GrowingFileDigest&) = delete;

  // Starts the job when a pool slot is free; false when none is (the caller then hashes the
  // finished file instead).
  bool start();
  bool started() const;
  // The first `bytes` bytes of the file are written. Main thread.
  void advance(uint64_t bytes);
  // The file is complete at `bytes`.
  void finish(uint64_t bytes);
  void cancel();

  // Waits (polling once per frame) until the job has hashed everything up to finish().
  engine::Task wait();
  // Empty when the file could not be read or the job was cancelled.
  std::string digest() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Hashes a whole file on the worker pool and waits for it. `out` is empty when the file can't
// be read.
engine::Task digest_file_job(std::string path, std::string* out);

}  // namespace sprout
