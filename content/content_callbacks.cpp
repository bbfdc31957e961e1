/*
 * Each notifier copies its std::function into a local, tests the copy and calls it, so clear() run
 * from inside a callback cannot destroy the closure still executing.
 */
#include "content/content_callbacks.h"

namespace sprout {

void ContentCallbacks::progress(float fraction) const {
  if (auto cb = OnProgress) cb(fraction);
}

void ContentCallbacks::complete(const std::string& app) const {
  if (auto cb = OnComplete) cb(app);
}

void ContentCallbacks::fail(const std::string& app) const {
  if (auto cb = OnFail) cb(app);
}

void ContentCallbacks::no_update() const {
  if (auto cb = OnNoUpdate) cb();
}

void ContentCallbacks::clear() {
  OnProgress = nullptr;
  OnComplete = nullptr;
  OnFail = nullptr;
  OnNoUpdate = nullptr;
}

}  // namespace sprout
