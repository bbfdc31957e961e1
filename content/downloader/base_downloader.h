// Base of the in-memory download primitive: a wait object whose error flag the waiting task
// reads once the wait is over.
#pragma once

#include "engine/core/wait_object.h"

namespace sprout::CustomDownloader {

class BaseDownloader : public engine::WaitObject {
 public:
  bool isError() const { return isError_; }
  // Releases what the download holds. Nothing here.
  virtual void Dispose() {}

 protected:
  // Set from keep_waiting(), which the scheduler calls through a const reference.
  mutable bool isError_ = false;
};

}  // namespace sprout::CustomDownloader
