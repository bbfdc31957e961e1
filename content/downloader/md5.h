// MD5 digests as the content formats write them: 32 lower-case hexadecimal digits. Used to
// check downloaded bytes against the digest a file list or a package meta file promises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sprout::CustomDownloader {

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
// The digest of a whole file, or nullopt when it can't be opened or read.
std::optional<std::string> md5_file_hex(const std::string& path);

// Two digests name the same bytes: equal hex digits, compared without regard to case. A
// digest of the wrong length or with a non-hex character never matches.
bool same_digest(std::string_view a, std::string_view b);

}  // namespace sprout::CustomDownloader
