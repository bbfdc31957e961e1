// Ed25519 signatures in minisign's file formats, so that operators can make and check them
// with the minisign tool as well:
//   public key    "untrusted comment: ..." then base64("Ed" | key id (8) | public key (32))
//   secret key    "untrusted comment: ..." then base64("Ed" | kdf "Sc" or 0 0 | "B2" | salt (32) |
//                 opslimit (8, LE) | memlimit (8, LE) | key id (8) | seed (32) | public key (32) |
//                 BLAKE2b-256 checksum (32)), the last 104 bytes XORed with scrypt's output when
//                 the key is protected by a password
//   signature     "untrusted comment: ..." / base64("ED" | key id | Ed25519 over BLAKE2b-512 of
//                 the file), or "Ed" over the file itself / "trusted comment: " + text /
//                 base64(Ed25519 over the signature bytes followed by the trusted comment)
// The trusted comment is covered by the signature; the untrusted one is not.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

struct MinisignPublicKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> key{};
};

// A decoded secret key; its bytes are wiped when it goes. Never logged or written out.
class MinisignSecretKey {
 public:
  MinisignSecretKey() = default;
  MinisignSecretKey(const MinisignSecretKey&) = delete;
  MinisignSecretKey& operator=(const MinisignSecretKey&) = delete;
  MinisignSecretKey(MinisignSecretKey&& other) noexcept;
  MinisignSecretKey& operator=(MinisignSecretKey&& other) noexcept;
  ~MinisignSecretKey();

  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> seed{};
  std::array<uint8_t, 32> public_key{};

 private:
  void wipe();
};

// A public key file's text or just its base64 line (the form a build setting holds).
std::optional<MinisignPublicKey> parse_minisign_public_key(std::string_view text, std::string* error);

// True when the secret key file's text says the key is protected by a password.
bool minisign_secret_key_needs_password(std::string_view text);

// Decodes a secret key file; `password` is used only for a protected key. A wrong password
// shows as a checksum mismatch.
std::optional<MinisignSecretKey> parse_minisign_secret_key(std::string_view text, std::string_view password,
                                                           std::string* error);

// The text of a detached signature of `data` ("ED", pre-hashed, as minisign writes by
// default). The trusted comment must be one line.
std::optional<std::string> minisign_sign(std::string_view data, const MinisignSecretKey& key,
                                         std::string_view trusted_comment, std::string* error);

// The trusted comment of a signature, when its own signature by `key` holds (the signed file
// is not needed for that).
std::optional<std::string> minisign_trusted_comment(std::string_view signature_text, const MinisignPublicKey& key,
                                                    std::string* error);

// Checks a detached signature of `data` against `key`; returns its trusted comment when both
// the signature and the trusted comment's signature hold.
std::optional<std::string> minisign_verify(std::string_view data, std::string_view signature_text,
                                           const MinisignPublicKey& key, std::string* error);

}  // namespace sprout
