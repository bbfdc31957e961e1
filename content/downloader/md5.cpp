/*
 * Computes MD5 through OpenSSL's EVP interface for streamed data, a buffer or a whole file, and
 * compares hex digests. Each Md5 owns one context, which the constructor starts and hex()
 * restarts, so one object can hash several messages in turn; both helpers feed update() and finish
 * with hex().
 */
#include "content/downloader/md5.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace sprout::CustomDownloader {
namespace {

constexpr size_t kReadBytes = 256u << 10;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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
  // An empty span may carry a null pointer; skipping it is right because zero bytes don't change
  // the digest.
  if (len > 0) EVP_DigestUpdate(state_->ctx, data, len);
}

std::string Md5::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(state_->ctx, digest, &len);
  state_->reset();
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: the byte 0x3f gives digits 3 and 15, written "3f".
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

std::optional<std::string> md5_file_hex(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // One buffer per thread: the update check hashes thousands of files on the worker pool.
  thread_local std::vector<uint8_t> buffer(kReadBytes);
  Md5 md5;
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;  // a folder, or a read error
    }
    if (n == 0) break;
    md5.update(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  return md5.hex();
}

bool same_digest(std::string_view a, std::string_view b) {
  // Both must be full length, so two empty or cut-off digests never match, even when equal.
  if (a.size() != 32 || b.size() != 32) return false;
  for (size_t i = 0; i < 32; ++i) {
    int x = hex_value(a[i]);
    int y = hex_value(b[i]);
    // Comparing values makes "aF" equal "Af"; without the negative tests two non-hex characters
    // would match as -1.
    if (x < 0 || y < 0 || x != y) return false;
  }
  return true;
}

}  // namespace sprout::CustomDownloader
