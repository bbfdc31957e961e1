// Receiver for a streamed response body. A request with a handler keeps no body in memory: the
// bytes pass through the request's fixed buffer and reach the handler on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sprout::engine {

class StreamHandler {
 public:
  virtual ~StreamHandler() = default;

  // One chunk of the body, at most the request's buffer size, in order. Return false to stop the
  // transfer; the request then ends with the error "Request aborted".
  virtual bool receive(const uint8_t* data, size_t len) = 0;

  // The body length the server announced, called once before the first chunk when known.
  virtual void content_length(uint64_t length) { (void)length; }

  // The whole body arrived (also after an HTTP error status whose body was read to its end).
  // Not called when the transfer fails or is aborted.
  virtual void complete() {}
};

}  // namespace sprout::engine
