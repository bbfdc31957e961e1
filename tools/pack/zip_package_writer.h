// Writes a content package: a zip archive whose entry names are paths relative to the data
// folder. The installer creates a folder only from its folder entry and needs it before the
// files inside it, so every folder (each ancestor of each file) gets an entry, placed before
// its contents. Entries carry a fixed time stamp, so the same content gives the same bytes and
// the same MD5 in the meta files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sprout::tools {

class ZipPackageWriter {
 public:
  // `entry` is "/"-separated and relative ("lua/lua_comm.bundle"); `source` the file on disk.
  void add_file(std::string entry, std::string source);
  // A folder entry even when no file lies in it ("mainappraw").
  void add_folder(std::string entry);

  // The entry names in archive order, folders ending in "/".
  std::vector<std::string> entry_names() const;
  // Writes the archive to `path` (replacing it). False with `error` set on failure. Entries are
  // deflated on up to `threads` threads (the caller's and the engine's pool); the bytes written
  // do not depend on the count.
  bool write(const std::string& path, std::string* error, size_t threads = 1) const;

 private:
  struct File {
    std::string entry;
    std::string source;
  };
  std::vector<File> files_;
  std::vector<std::string> folders_;
};

}  // namespace sprout::tools
