// Helpers for the packer tests: the fixture source trees (text files under fixtures/, with
// pictures and sounds generated here), a quiet pack run, and independent readers for what a
// pack wrote (zip entries, MD5 through OpenSSL directly).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/pack/packer.h"

namespace sprout::test {

// Copies fixtures/<name> to `dest`.
void copy_fixture(const std::string& name, const std::string& dest);
// Adds the hub fixture's pictures and sound: Hero.png (8x8), Tiles.png (8x4), Button.png (6x6)
// and click.wav to mainapp/bundles/mainapp_comm/, and the three launch tracks bgmN.wav to
// mainapp/bundles/mainapp_bgmN/.
void add_hub_media(const std::string& src);

std::vector<uint8_t> png_bytes(int width, int height, uint8_t shade);
std::vector<uint8_t> wav_bytes(int frames);

// A pack with no progress output.
tools::PackResult pack_quietly(const std::string& src, const std::string& out, bool force = false, size_t threads = 0);

void write_file(const std::string& path, const std::string& text);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::string read_file_text(const std::string& path);
std::vector<uint8_t> read_file_bytes(const std::string& path);

// MD5 as 32 lower-case hex digits, computed here with OpenSSL's EVP interface.
std::string md5_of_bytes(const std::vector<uint8_t>& bytes);
std::string md5_of_file(const std::string& path);

// Entry names in archive order (folders end in "/").
std::vector<std::string> zip_entry_names(const std::string& path);
// File entries and their bytes.
std::map<std::string, std::vector<uint8_t>> zip_files(const std::string& path);

// Every file below `dir`, as "/"-separated paths relative to it, sorted.
std::vector<std::string> files_below(const std::string& dir);

}  // namespace sprout::test
