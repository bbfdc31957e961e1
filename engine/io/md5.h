// MD5 digests as the content formats write them: 32 lower-case hexadecimal digits. The one
// digest code of the system: downloads are checked with it and scripts hash strings and files
// through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sprout::engine {

// Incremental MD5 over bytes fed in order.
class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void update(const void* data, size_t len);
  // The digest of everything fed so far as lower-case hex; the hasher is reset afterwards.
  std::string hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string md5_hex(std::span<const uint8_t> bytes);
std::string md5_hex(std::string_view text);

// Why a file could not be hashed: `opening` tells a file that could not be opened (missing, a
// folder, no access) from one that failed while being read; `code` is the errno value.
struct FileDigestError {
  bool opening = false;
  int code = 0;
};

// The digest of a whole file, or nullopt (with `error` filled when given).
std::optional<std::string> md5_file_hex(const std::string& path, FileDigestError* error = nullptr);

// Two digests name the same bytes: equal hex digits, compared without regard to case. A
// digest of the wrong length or with a non-hex character never matches.
bool same_digest(std::string_view a, std::string_view b);

}  // namespace sprout::engine
