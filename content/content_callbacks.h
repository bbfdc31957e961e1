// The content updater's callback fields. Callers set them before starting an operation;
// an operation calls only those that are set. A callback may replace or clear any of them,
// itself included, while it runs (the launch page clears its completion callback from inside
// it), so each is copied before it is called.
#pragma once

#include <functional>
#include <string>

namespace sprout {

struct ContentCallbacks {
  std::function<void(float)> OnProgress;               // 0 to 1
  std::function<void(const std::string&)> OnComplete;  // the named app finished
  std::function<void(const std::string&)> OnFail;      // the named app failed
  std::function<void()> OnNoUpdate;                     // an update found nothing to download

  void progress(float fraction) const;
  void complete(const std::string& app) const;
  void fail(const std::string& app) const;
  void no_update() const;
  void clear();
};

}  // namespace sprout
