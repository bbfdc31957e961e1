// Anything a task can wait on: a web request, a load, a worker job. The scheduler asks
// keep_waiting() once per frame and resumes the task when it turns false.
#pragma once

namespace sprout::engine {

class WaitObject {
 public:
  virtual ~WaitObject() = default;
  virtual bool keep_waiting() const = 0;
};

}  // namespace sprout::engine
