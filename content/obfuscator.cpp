// Files are transformed in slices through an atomic writer, so a package of a hundred
// megabytes is never held whole in memory and a killed process leaves either the scrambled or
// the plain file complete, never half of one.
#include "content/obfuscator.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/atomic_file_writer.h"
#include "engine/core/text.h"

namespace sprout::Zel {
namespace {

namespace fs = std::filesystem;

std::atomic<uint8_t> g_key{Obfuscator::kDefaultEncodeKey};

class InputFile {
 public:
  explicit InputFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~InputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // Bytes read, 0 at the end, -1 on error.
  ssize_t read(uint8_t* dst, size_t len) {
    for (;;) {
      ssize_t n = ::read(fd_, dst, len);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

 private:
  int fd_;
};

// Reads `from`, scrambles each slice and writes `to` atomically. "cannot read" when `from`
// can't be opened: the caller stops there without a trace on disk.
bool transform(const std::string& from, const std::string& to, const char* what, std::string& error) {
  InputFile in(from);
  if (!in.ok()) {
    error = "cannot read";
    return false;
  }
  engine::AtomicFileWriter out;
  if (!out.open(to, &error)) return false;
  std::vector<uint8_t> buffer(1 << 20);
  uint8_t key = Obfuscator::encode_key();
  for (;;) {
    ssize_t n = in.read(buffer.data(), buffer.size());
    if (n < 0) {
      error = std::string("read failed while ") + what;
      return false;  // the writer removes its temp
    }
    if (n == 0) break;
    std::span<uint8_t> slice(buffer.data(), static_cast<size_t>(n));
    Obfuscator::Scramble(slice, key);
    if (!out.write(std::span<const uint8_t>(slice), &error)) return false;
  }
  return out.commit(false, &error);
}

void remove_file(const std::string& path) {
  std::error_code ec;
  if (!fs::remove(path, ec) && ec) engine::Log::warning("Obfuscator>>> cannot delete " + path + ": " + ec.message());
}

}  // namespace

uint8_t Obfuscator::encode_key() { return g_key.load(std::memory_order_relaxed); }
void Obfuscator::set_encode_key(uint8_t key) { g_key.store(key, std::memory_order_relaxed); }

const std::vector<std::string>& Obfuscator::willEncodeFiles() {
  static const std::vector<std::string> files = {"lua.zip", "mainapp.zip", "mainappraw.zip"};
  return files;
}

std::string Obfuscator::iOSDataRawPath() {
  return engine::Engine::current().profile().data_path + "/../proj.ios_mac/Data/Raw";
}

void Obfuscator::Scramble(std::span<uint8_t> bytes, uint8_t key) {
  for (auto& b : bytes) b ^= key;
}

void Obfuscator::DecodeFiles(std::string_view file_name) {
  std::string path = ScrambledCopyOf(file_name);
  if (!path.empty()) DecodeFile(path);
}

std::string Obfuscator::ScrambledCopyOf(std::string_view file_name) {
  const auto& profile = engine::Engine::current().profile();
  if (profile.platform != engine::RuntimePlatform::IPhonePlayer) return {};
  std::string encoded_name = std::string(file_name) + encoded_file_suffix;
  engine::Log::info("####encodedFilename: " + encoded_name);
  std::string path = profile.persistent_data_path + "/" + encoded_name;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  engine::Log::info("####encodedFilePath: " + path);
  return path;
}

bool Obfuscator::DecodeFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;  // cannot be read: stop
  engine::Log::info("####will decode file: " + path);
  if (!std::string_view(path).ends_with(encoded_file_suffix)) {
    // Unscrambling a file under its plain name has nowhere to go: it would overwrite itself.
    return true;
  }
  std::string plain = path.substr(0, path.size() - std::string_view(encoded_file_suffix).size());
  std::string error;
  if (!transform(path, plain, "decoding", error)) {
    engine::Log::error("Obfuscator>>> cannot decode " + path + ": " + error);
    return false;
  }
  remove_file(path);
  return true;
}

bool Obfuscator::EncodeFile(const std::string& path) {
  engine::Log::info("####will encode file: " + path);
  std::string error;
  if (!transform(path, path + encoded_file_suffix, "encoding", error)) {
    if (error != "cannot read") engine::Log::error("Obfuscator>>> cannot encode " + path + ": " + error);
    return false;
  }
  remove_file(path);
  return true;
}

size_t Obfuscator::EncodeDirectory(const std::string& folder, const std::vector<std::string>& names) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return 0;
  std::vector<std::string> files;
  std::vector<std::string> subfolders;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_directory(type_ec) && !it->is_symlink(type_ec)) {
      subfolders.push_back(it->path().string());
    } else if (it->is_regular_file(type_ec)) {
      std::string name = it->path().filename().string();
      for (const auto& n : names) {
        if (name == n) {
          files.push_back(it->path().string());
          break;
        }
      }
    }
  }
  // Listed first, changed after: the scrambled files are new entries of the folder being read.
  size_t count = 0;
  for (const auto& f : files) count += EncodeFile(f) ? 1 : 0;
  for (const auto& sub : subfolders) count += EncodeDirectory(sub, names);
  return count;
}

size_t Obfuscator::EncodeDirectory() { return EncodeDirectory(iOSDataRawPath(), willEncodeFiles()); }

}  // namespace sprout::Zel
