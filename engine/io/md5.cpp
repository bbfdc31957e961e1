// Files are read in large blocks through one buffer per thread: the update check hashes
// thousands of files on the worker pool, and the per-call cost stays small beside the hashing.
#include "engine/io/md5.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace sprout::engine {
namespace {

constexpr size_t kReadBytes = 1u << 20;

// Either case gives the same value, 'b' and 'B' both 11; -1 marks a character that is not hex.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Closes the descriptor on every path out of md5_file_hex.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

struct Md5::State {
  EVP_MD_CTX* ctx = nullptr;
  void reset() { EVP_DigestInit_ex(ctx, EVP_md5(), nullptr); }
};

Md5::Md5() : state_(std::make_unique<State>()) {
  state_->ctx = EVP_MD_CTX_new();
  state_->reset();
}

Md5::~Md5() { EVP_MD_CTX_free(state_->ctx); }

void Md5::update(const void* data, size_t len) {
  // An empty span or view may carry a null pointer, so zero-length input never reaches OpenSSL.
  if (len > 0) EVP_DigestUpdate(state_->ctx, data, len);
}

std::string Md5::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(state_->ctx, digest, &len);
  // A finalised context takes no more data until it is initialised again; this lets the next
  // update() start a fresh digest.
  state_->reset();
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: byte 0xAF gives 'a' (10), then 'f' (15).
    out += digits[digest[i] >> 4];
    out += digits[digest[i] & 15];
  }
  return out;
}

std::string md5_hex(std::span<const uint8_t> bytes) {
  Md5 md5;
  md5.update(bytes.data(), bytes.size());
  return md5.hex();
}

std::string md5_hex(std::string_view text) {
  Md5 md5;
  md5.update(text.data(), text.size());
  return md5.hex();
}

std::optional<std::string> md5_file_hex(const std::string& path, FileDigestError* error) {
  // errno is copied into `code` at the call, before Descriptor's close() can change it.
  auto fail = [&](bool opening, int code) -> std::optional<std::string> {
    if (error) *error = {opening, code};
    return std::nullopt;
  };
  Descriptor file;
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) return fail(true, errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return fail(true, errno);
  // Opening a folder read-only succeeds, so it is turned away here as an opening error instead of
  // failing at the first read.
  if (S_ISDIR(st.st_mode)) return fail(true, EISDIR);
  ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  // Allocated on a thread's first call and kept for its later ones; only the n bytes just read are
  // hashed, so old content doesn't matter.
  thread_local std::vector<uint8_t> buffer(kReadBytes);
  Md5 md5;
  for (;;) {
    ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(false, errno);
    if (n == 0) break;
    md5.update(buffer.data(), static_cast<size_t>(n));
  }
  return md5.hex();
}

bool same_digest(std::string_view a, std::string_view b) {
  if (a.size() != 32 || b.size() != 32) return false;
  for (size_t i = 0; i < 32; ++i) {
    int x = hex_value(a[i]);
    int y = hex_value(b[i]);
    // Without the sign checks, two non-hex characters would both be -1 and count as equal.
    if (x < 0 || y < 0 || x != y) return false;
  }
  return true;
}

}  // namespace sprout::engine
