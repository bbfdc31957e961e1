// Zel.Obfuscator: the file scrambler of the iOS build. The packaging step scrambles the three
// main-app packages (a byte-wise exclusive or with one key byte) and stores each under its
// name + "|gogogo"; the installer undoes it while copying them into the writable data folder.
// The key is a build setting shared by both sides: SPROUT_OBFUSCATOR_KEY at compile time,
// changeable at run time (the packer's command line, tests) with set_encode_key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifndef SPROUT_OBFUSCATOR_KEY
#define SPROUT_OBFUSCATOR_KEY 0x5A
#endif

namespace sprout::Zel {

class Obfuscator {
 public:
  static constexpr uint8_t kDefaultEncodeKey = static_cast<uint8_t>(SPROUT_OBFUSCATOR_KEY);
  static constexpr const char* encoded_file_suffix = "|gogogo";

  static uint8_t encode_key();
  static void set_encode_key(uint8_t key);

  // The packages scrambled for iOS: "lua.zip", "mainapp.zip", "mainappraw.zip".
  static const std::vector<std::string>& willEncodeFiles();
  // application data path + "/../proj.ios_mac/Data/Raw": the iOS project's packaged files.
  static std::string iOSDataRawPath();

  // Scrambling and unscrambling are the same operation.
  static void Scramble(std::span<uint8_t> bytes, uint8_t key);

  // iOS only: if the writable data folder holds `file_name` + suffix, unscrambles it into
  // `file_name` and deletes the scrambled copy. Logs "####encodedFilename: " and
  // "####encodedFilePath: ".
  static void DecodeFiles(std::string_view file_name);
  // The first half of DecodeFiles, for a caller that unscrambles on another thread: logs the
  // same lines and returns the scrambled copy's path, or empty when there is none (or off iOS).
  // Main thread (it reads the engine's profile).
  static std::string ScrambledCopyOf(std::string_view file_name);
  // Unscrambles `path`; when it ends with the suffix the result replaces the name without the
  // suffix and the scrambled file is deleted. Returns false (logged) when the file can't be
  // read or the result can't be written.
  static bool DecodeFile(const std::string& path);
  // Scrambles `path` into `path` + suffix and deletes `path`. False (logged) on failure.
  static bool EncodeFile(const std::string& path);
  // Scrambles every file in `folder` and below whose name equals one of `names`. Returns the
  // number of files scrambled. A missing folder scrambles nothing.
  static size_t EncodeDirectory(const std::string& folder, const std::vector<std::string>& names);
  // EncodeDirectory(iOSDataRawPath(), willEncodeFiles()): the packaging step for iOS.
  static size_t EncodeDirectory();
};

}  // namespace sprout::Zel
