/*
 * Reads a minisign secret key file, asks for a password only if the key needs one, and returns the
 * parsed key. Both texts are held in a Secret, so their bytes are overwritten when
 * load_signing_key ends, by a throw too.
 */
#include "tools/pack/signing_key.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "engine/io/file_util.h"
#include "tools/pack/pack_error.h"

namespace sprout::tools {
namespace {

// Wipes the string's bytes before it goes.
struct Secret {
  std::string text;
  ~Secret() {
    // Through a volatile pointer the compiler may not drop these writes as dead stores to memory
    // about to be freed.
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
  }
};

void read_password(Secret& out) {
  const bool tty = ::isatty(STDIN_FILENO);
  termios saved{};
  if (tty) {
    std::fprintf(stderr, "Password: ");
    std::fflush(stderr);
    if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
      termios quiet = saved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
  }
  std::getline(std::cin, out.text);
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fprintf(stderr, "\n");
  }
  // getline strips only the "\n", so a line ending in CRLF would leave a "\r" in the password.
  if (!out.text.empty() && out.text.back() == '\r') out.text.pop_back();
}

}  // namespace

MinisignSecretKey load_signing_key(const std::string& path) {
  Secret file;
  file.text = engine::read_text(path).value_or("");
  // An empty file is reported like an unreadable one.
  if (file.text.empty()) throw PackUsageError("--sign: cannot read the key file " + path);
  Secret password;
  if (minisign_secret_key_needs_password(file.text)) read_password(password);
  std::string error;
  auto key = parse_minisign_secret_key(file.text, password.text, &error);
  if (!key) throw PackUsageError("--sign: " + path + ": " + error);
  return std::move(*key);
}

}  // namespace sprout::tools
