// Base of the streaming download primitives (one stream into a file, or ranged blocks in
// parallel): a wait object with a progress callback, an error flag and Dispose.
#pragma once

#include <functional>

#include "engine/core/wait_object.h"

namespace sprout::CustomDownloader {

class BaseCustomWebRequest : public engine::WaitObject {
 public:
  // Called once per frame while a task waits on the request, with Progress().
  std::function<void(float)> OnProgress;

  bool IsError() const { return IsError_; }
  // 0 to 1.
  virtual float Progress() const = 0;
  // Closes the file and releases the request(s); errors of either are ignored.
  virtual void Dispose() = 0;

 protected:
  mutable bool IsError_ = false;
};

}  // namespace sprout::CustomDownloader
