// Builds zip archives in memory for the io tests, including ones no honest packer makes
// (names that climb out, symbolic links), and reads folder trees back for comparison.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sprout::test {

struct ZipTestEntry {
  std::string name;
  std::string data;
  bool dir = false;      // added as a folder entry ("name/")
  bool symlink = false;  // marked as a Unix symbolic link whose target is `data`
  bool store = false;    // no compression, so the data bytes appear as-is in the archive
};

std::vector<uint8_t> build_zip(const std::vector<ZipTestEntry>& entries);

// Offset of entry `position`'s data in an archive from build_zip (from its local header).
size_t zip_data_offset(const std::vector<uint8_t>& archive, size_t position);

// Offset of entry `position`'s record in the central directory (where readers take an
// entry's sizes and checksum from): CRC at +16, compressed size at +20, size at +24.
size_t zip_central_offset(const std::vector<uint8_t>& archive, size_t position);

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Every regular file below `root`, by path relative to it, with its content.
std::map<std::string, std::string> read_tree(const std::string& root);
// Every path (files, folders, anything) below `root`, relative to it.
std::vector<std::string> list_tree(const std::string& root);

}  // namespace sprout::test
