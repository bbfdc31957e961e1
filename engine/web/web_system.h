// Drives every web request of the process from the main thread. The frame loop calls poll()
// once per frame and, when it runs in real time, idle() in place of sleeping until the next
// frame, so transfers run at network speed rather than at frame rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sprout::engine {

class WebRequest;

class WebSystem {
 public:
  // Bytes a local (file or jar) read advances per request and poll, so that a large local file
  // neither stalls one frame nor needs a worker thread.
  static constexpr size_t kLocalStepBytes = 4u << 20;

  // Installs itself as current(); the previous one comes back when this one is destroyed.
  WebSystem();
  // Aborts every running request (each ends with "Request aborted"). Systems are destroyed in
  // the reverse order of their creation, and never from inside a stream handler.
  ~WebSystem();
  WebSystem(const WebSystem&) = delete;
  WebSystem& operator=(const WebSystem&) = delete;

  // The installed system; the process stops with a message if there is none.
  static WebSystem& current();
  static bool has_current();

  // Non-blocking: progresses every transfer, delivers received chunks (flushing partly filled
  // stream buffers) and marks finished requests done. Does nothing when called from inside a
  // stream handler.
  void poll();

  // Waits up to `seconds` for network activity, progressing transfers as data arrives, and
  // returns at the deadline. With nothing running it simply sleeps. Handlers see full buffers
  // here; partly filled ones wait for the next poll(). Does nothing inside a stream handler.
  void idle(double seconds);

  // Requests sent and not yet done.
  size_t active_count() const { return running_.size() + deferred_starts_.size(); }

  // Body bytes received over the network (http and https) by every request so far; local
  // reads are not counted.
  uint64_t received_bytes() const { return received_bytes_; }

 private:
  friend class WebRequest;

  // Called by WebRequest::send() and abort(). Inside handler callbacks both are deferred until
  // the system's current step ends, because curl forbids changing the multi handle from its
  // callbacks and the running list may be being walked.
  void start(std::shared_ptr<WebRequest> request);
  void abort(WebRequest* request);

  void start_now(const std::shared_ptr<WebRequest>& request);
  void abort_now(WebRequest* request);
  void perform();
  // Advances local reads; true if any is still running afterwards.
  bool step_local();
  void flush_buffers();
  void end_step();
  void remove_running(WebRequest* request);

  void* multi_ = nullptr;
  WebSystem* previous_ = nullptr;
  int busy_ = 0;
  std::vector<std::shared_ptr<WebRequest>> running_;
  std::vector<std::shared_ptr<WebRequest>> deferred_starts_;
  std::vector<std::shared_ptr<WebRequest>> deferred_aborts_;
  uint64_t received_bytes_ = 0;
};

}  // namespace sprout::engine
