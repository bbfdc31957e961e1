// Readers behind file:// and jar:file:// URLs. A jar URL names an entry inside a zip archive:
// "jar:file://" + archive path + "!/" + entry, which is how package assets inside an APK are
// addressed. Paths are taken literally (no percent-decoding), as the callers build them by
// concatenation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sprout::engine {

class LocalSource {
 public:
  virtual ~LocalSource() = default;

  static bool is_local_url(const std::string& url);
  // Opens the file or archive entry a local URL names; nullptr with `error` set on failure.
  static std::unique_ptr<LocalSource> open(const std::string& url, std::string& error);

  virtual uint64_t size() const = 0;
  // Moves past `count` bytes from the current position; false with `error` set on failure.
  virtual bool skip(uint64_t count, std::string& error) = 0;
  // Reads up to `len` bytes; returns the count (0 at the end) or -1 with `error` set.
  virtual int64_t read(uint8_t* dst, size_t len, std::string& error) = 0;
};

// Implemented in file_source.cpp and jar_source.cpp.
std::unique_ptr<LocalSource> open_file_source(const std::string& path, std::string& error);
std::unique_ptr<LocalSource> open_jar_source(const std::string& archive, const std::string& entry,
                                             std::string& error);

}  // namespace sprout::engine
