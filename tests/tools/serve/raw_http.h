// Plain-socket HTTP for the dev server's tests: requests exactly as written (no client-side
// clean-up of paths or headers), and clients that misbehave on purpose.
#pragma once

#include <chrono>
#include <map>
#include <string>

namespace sprout::test {

struct RawResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

// A connected loopback socket, or -1.
int connect_loopback(int port);

// One request exactly as written, read to the close (at most 5 s between bytes).
RawResponse raw_request(int port, const std::string& method, const std::string& target,
                        const std::string& extra_headers = "");

// Reads `fd` until the peer closes it or `within` passes; true when the peer closed it. With
// `within` 0 it tells whether the peer has closed it already.
bool closed_by_peer(int fd, std::chrono::milliseconds within);

}  // namespace sprout::test
