// Shared pieces of the web request tests: a bounded wait that drives the system like the frame
// loop does, a handler that records what it is given, and deterministic test bodies.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/web/stream_handler.h"
#include "engine/web/web_request.h"
#include "engine/web/web_system.h"

namespace sprout::engine::web_test {

// Runs frames (poll, then idle 10 ms) until the request is done or `limit` seconds pass.
inline bool wait_done(WebSystem& web, const WebRequest& request, double limit = 20.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  while (!request.is_done() && std::chrono::steady_clock::now() < end) {
    web.poll();
    if (!request.is_done()) web.idle(0.01);
  }
  return request.is_done();
}

// Runs frames until `done()` or `limit` seconds pass.
inline bool run_until(WebSystem& web, const std::function<bool()>& done, double limit = 20.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  while (!done() && std::chrono::steady_clock::now() < end) {
    web.poll();
    if (!done()) web.idle(0.01);
  }
  return done();
}

// Bytes that differ from their neighbours, so a lost, repeated or swapped chunk shows.
inline std::string pattern(size_t size, unsigned seed = 1) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 31 + i / 251 + seed * 7) & 0xFF);
  return out;
}

inline std::string as_string(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class RecordingHandler : public StreamHandler {
 public:
  bool receive(const uint8_t* data, size_t len) override {
    if (len > largest_chunk) largest_chunk = len;
    if (!length_calls) chunk_before_length = true;
    if (completed) chunk_after_complete = true;
    bytes.append(reinterpret_cast<const char*>(data), len);
    ++chunks;
    if (on_receive) return on_receive(len);
    return bytes.size() < stop_after;
  }
  void content_length(uint64_t length) override {
    announced = static_cast<int64_t>(length);
    ++length_calls;
  }
  void complete() override { ++completed; }

  std::string bytes;
  size_t chunks = 0;
  size_t largest_chunk = 0;
  int64_t announced = -1;
  int length_calls = 0;
  int completed = 0;
  bool chunk_before_length = false;
  bool chunk_after_complete = false;
  size_t stop_after = SIZE_MAX;              // returns false once this many bytes arrived
  std::function<bool(size_t)> on_receive;    // replaces the stop_after rule when set
};

}  // namespace sprout::engine::web_test
