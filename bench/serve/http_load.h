// A keep-alive load generator: `connections` client threads, each on one HTTP/1.1 connection
// it keeps open, take the next path from a shared list until all are fetched, reading each
// answer whole (Content-Length) before sending the next request. A connection the server
// closes is reopened; any answer but 200 counts as a failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sprout::bench {

struct LoadResult {
  double seconds = 0;
  size_t fetched = 0;    // 200 answers with their whole body
  size_t failed = 0;     // other statuses, broken answers, refused connections
  size_t reconnects = 0;
  uint64_t body_bytes = 0;
};

LoadResult fetch_all(uint16_t port, const std::vector<std::string>& paths, int connections);

}  // namespace sprout::bench
