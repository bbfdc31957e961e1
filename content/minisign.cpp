/*
 * Reads, makes and checks minisign's keys and detached signatures, with OpenSSL supplying Ed25519
 * and scrypt. Key texts pass through key_payload, which insists on an exact decoded length, so the
 * parsers can then use fixed byte offsets. Signing hashes the data, signs the hash, then signs
 * that signature together with the trusted comment. Both reading paths go through parse_signature,
 * which checks the comment's signature first; minisign_verify goes on to check the data itself.
 * Failures come back as nullopt, with a reason in the caller's error string.
 */
#include "content/minisign.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "content/blake2b.h"

namespace sprout {
namespace {

// The space at the end belongs to the prefix: lines are matched against it, and a comment's text
// begins right after it.
constexpr char kUntrusted[] = "untrusted comment: ";
constexpr char kTrusted[] = "trusted comment: ";
constexpr size_t kSecretPart = 8 + 64 + 32;  // key id, secret key, checksum: what a password covers

// A null error pointer is allowed and drops the reason; minisign_secret_key_needs_password relies
// on that.
bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs up to three bytes into 24 bits and writes them as four 6-bit digits, with "=" where a byte
// is missing. The single byte 0x4D gives the digits 19 and 16, so "TQ==".
std::string base64_encode(std::span<const uint8_t> in) {
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t n = static_cast<uint32_t>(in[i]) << 16;
    if (i + 1 < in.size()) n |= static_cast<uint32_t>(in[i + 1]) << 8;
    if (i + 2 < in.size()) n |= in[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

// Strict: padded groups of four, nothing else.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view in) {
  if (in.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < in.size(); i += 4) {
    uint32_t n = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = in[i + k];
      // strchr also matches the terminating NUL of the alphabet, so a NUL in the input has to be
      // ruled out first.
      const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
      // Padding counts only in the last two places of the last group. Elsewhere "=" falls through
      // to the refusal below, since it is not in the alphabet.
      if (c == '=' && i + 4 == in.size() && k >= 2) {
        ++pad;
        n <<= 6;
        continue;
      }
      // Once a "=" was seen only another "=" may follow, so "TQ=A" is refused.
      if (!at || pad) return std::nullopt;
      n = (n << 6) | static_cast<uint32_t>(at - kAlphabet);
    }
    // Padding was shifted in as zero bits, so the bytes sit at the same places in each group:
    // "TQ==" makes n 0x4D0000 and yields just 0x4D.
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

// The file's lines, line ends (LF or CRLF) removed.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // A line feed at the very end adds no empty line, because nothing is left of the text by then.
  // The views point into the caller's text and must not outlive it.
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The base64 payload of a key file: the line after its untrusted comment, or the only line.
std::optional<std::vector<uint8_t>> key_payload(std::string_view text, size_t size, std::string* error) {
  auto lines = lines_of(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  size_t at = 0;
  if (!lines.empty() && lines[0].starts_with(kUntrusted)) at = 1;
  if (lines.size() != at + 1) {
    fail(error, "not a minisign key: expected a comment line and one base64 line");
    return std::nullopt;
  }
  auto bytes = base64_decode(lines[at]);
  // The exact size is what lets the callers index the result without further bounds checks: 42
  // bytes for a public key, 158 for a secret one.
  if (!bytes || bytes->size() != size) {
    fail(error, "not a minisign key: the key line is not base64 of the expected length");
    return std::nullopt;
  }
  return bytes;
}

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Signs the message as given; any pre-hashing is the caller's task. The digest argument stays null
// because Ed25519 does its own hashing, and OpenSSL needs the whole message in one call.
std::optional<std::array<uint8_t, 64>> ed25519_sign(const MinisignSecretKey& key, std::span<const uint8_t> message) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key.seed.data(), key.seed.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  std::array<uint8_t, 64> sig{};
  // Goes in as the room available and comes back as the length written, hence the second check
  // below.
  size_t len = sig.size();
  if (!pkey || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1 ||
      EVP_DigestSign(ctx.get(), sig.data(), &len, message.data(), message.size()) != 1 || len != sig.size()) {
    return std::nullopt;
  }
  return sig;
}

// Recomputes the public half from the seed, so that a parsed secret key can be compared with the
// public key stored in it.
std::optional<std::array<uint8_t, 32>> public_key_of(std::span<const uint8_t> seed) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
  std::array<uint8_t, 32> out{};
  size_t len = out.size();
  if (!pkey || EVP_PKEY_get_raw_public_key(pkey.get(), out.data(), &len) != 1 || len != out.size()) return std::nullopt;
  return out;
}

bool ed25519_verify(const std::array<uint8_t, 32>& public_key, std::span<const uint8_t> message,
                    std::span<const uint8_t> sig) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // OpenSSL reports errors with zero or negative values, so only an exact 1 counts as a match.
  return pkey && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), sig.data(), sig.size(), message.data(), message.size()) == 1;
}

// A view, not a copy: the characters must outlive the span.
std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Starts at the last byte, the most significant one, so the result is the same on any host. The
// bytes 00 00 00 02 00 00 00 00 give 33554432.
uint64_t load_le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// minisign derives the password stream with scrypt, its cost given as an operation and a
// memory limit that turn into N, r and p the way libsodium's scrypt wrapper documents.
bool password_stream(std::string_view password, std::span<const uint8_t> salt, uint64_t opslimit,
                     uint64_t memlimit, std::span<uint8_t> out) {
  opslimit = std::max<uint64_t>(opslimit, 32768);
  const uint64_t r = 8;
  uint64_t p = 1;
  int n_log2 = 1;
  // Picks the largest power of two not above max_n (at least 2), as scrypt needs N to be a power
  // of two. For 1048576 the loop stops at 20, the first exponent whose power exceeds 524288.
  auto pick_n = [&](uint64_t max_n) {
    for (n_log2 = 1; n_log2 < 63; ++n_log2) {
      if ((uint64_t{1} << n_log2) > max_n / 2) break;
    }
  };
  // When operations are the tighter limit, they alone set N and p stays 1. Otherwise memory sets N
  // and the operations left over may raise p. With opslimit 33554432 and memlimit 1073741824 the
  // second branch runs: N is 2^20, max_rp is 8388608 / 1048576 = 8, and p is 1.
  if (opslimit < memlimit / 32) {
    pick_n(opslimit / (r * 4));
  } else {
    pick_n(memlimit / (r * 128));
    uint64_t max_rp = std::min<uint64_t>((opslimit / 4) / (uint64_t{1} << n_log2), 0x3fffffff);
    p = std::max<uint64_t>(max_rp / r, 1);
  }
  const uint64_t n = uint64_t{1} << n_log2;
  if (n_log2 > 24) return false;  // more than 2 GiB of memory: not a key minisign makes
  // OpenSSL refuses to run above a default memory cap that larger keys exceed, so the need is
  // worked out from N, r and p, with 1 MiB to spare.
  const uint64_t max_mem = 128 * r * (n + p + 2) + (1u << 20);
  return EVP_PBE_scrypt(password.data(), password.size(), salt.data(), salt.size(), n, r, p, max_mem, out.data(),
                        out.size()) == 1;
}

}  // namespace

MinisignSecretKey::MinisignSecretKey(MinisignSecretKey&& other) noexcept { *this = std::move(other); }

MinisignSecretKey& MinisignSecretKey::operator=(MinisignSecretKey&& other) noexcept {
  // Without this test a self-move would wipe the key's own seed.
  if (this != &other) {
    key_id = other.key_id;
    seed = other.seed;
    public_key = other.public_key;
    // The moved-from object keeps its key id and public key, which are not secret, but its seed is
    // cleared at once.
    other.wipe();
  }
  return *this;
}

MinisignSecretKey::~MinisignSecretKey() { wipe(); }

// OPENSSL_cleanse is used because a plain memset just before destruction may be optimised away.
void MinisignSecretKey::wipe() { OPENSSL_cleanse(seed.data(), seed.size()); }

std::optional<MinisignPublicKey> parse_minisign_public_key(std::string_view text, std::string* error) {
  auto bytes = key_payload(text, 2 + 8 + 32, error);
  if (!bytes) return std::nullopt;
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    fail(error, "not a minisign public key: unknown signature algorithm");
    return std::nullopt;
  }
  MinisignPublicKey key;
  // The layout is two algorithm bytes, the key id from offset 2 and the key from offset 10.
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

bool minisign_secret_key_needs_password(std::string_view text) {
  auto bytes = key_payload(text, 2 + 2 + 2 + 32 + 8 + 8 + kSecretPart, nullptr);
  // Any nonzero derivation bytes count as protected, even ones that parse_minisign_secret_key will
  // refuse. Text that is no secret key gives false.
  bool needs = bytes && !((*bytes)[2] == 0 && (*bytes)[3] == 0);
  // An unprotected payload holds the seed in the clear, so the buffer is cleared even though only
  // two bytes were looked at.
  if (bytes) OPENSSL_cleanse(bytes->data(), bytes->size());
  return needs;
}

std::optional<MinisignSecretKey> parse_minisign_secret_key(std::string_view text, std::string_view password,
                                                           std::string* error) {
  auto bytes = key_payload(text, 2 + 2 + 2 + 32 + 8 + 8 + kSecretPart, error);
  if (!bytes) return std::nullopt;
  // Clears the decoded buffer on each way out, the early returns included.
  struct Wipe {
    std::vector<uint8_t>& b;
    ~Wipe() { OPENSSL_cleanse(b.data(), b.size()); }
  } wipe{*bytes};
  const uint8_t* b = bytes->data();
  if (b[0] != 'E' || b[1] != 'd' || b[4] != 'B' || b[5] != '2') {
    fail(error, "not a minisign secret key: unknown algorithms");
    return std::nullopt;
  }
  // Offset 54, the start of the 104 bytes a password covers: key id at 0, seed at 8, public key at
  // 40, checksum at 72.
  uint8_t* secret = bytes->data() + 2 + 2 + 2 + 32 + 8 + 8;
  if (b[2] == 'S' && b[3] == 'c') {
    std::array<uint8_t, kSecretPart> stream{};
    if (!password_stream(password, {b + 6, 32}, load_le64(b + 38), load_le64(b + 46), stream)) {
      fail(error, "cannot derive the key from its password");
      return std::nullopt;
    }
    // Decrypts in place, so from here on both kinds of key are read alike. A wrong password is not
    // noticed here but turns the bytes to noise that fails the checksum.
    for (size_t i = 0; i < kSecretPart; ++i) secret[i] ^= stream[i];
    OPENSSL_cleanse(stream.data(), stream.size());
  } else if (b[2] != 0 || b[3] != 0) {
    fail(error, "not a minisign secret key: unknown key derivation");
    return std::nullopt;
  }
  // The checksum covers the algorithm, the key id and the secret key; minisign leaves it zero
  // in a key without a password. The seed must give the public key stored beside it either way.
  std::vector<uint8_t> summed(b, b + 2);
  summed.insert(summed.end(), secret, secret + 8 + 64);
  std::vector<uint8_t> sum = blake2b(summed, 32);
  OPENSSL_cleanse(summed.data(), summed.size());
  const bool protected_key = b[2] == 'S';
  // Only a key without a password may lack a checksum; one that has a nonzero checksum must still
  // match it.
  const bool unsummed = !protected_key && std::all_of(secret + 72, secret + 104, [](uint8_t c) { return c == 0; });
  if (!unsummed && CRYPTO_memcmp(sum.data(), secret + 72, 32) != 0) {
    fail(error, protected_key ? "the secret key does not open: wrong password?" : "the secret key is damaged");
    return std::nullopt;
  }
  auto derived = public_key_of({secret + 8, 32});
  if (!derived || CRYPTO_memcmp(derived->data(), secret + 40, 32) != 0) {
    fail(error, "the secret key is damaged");
    return std::nullopt;
  }
  MinisignSecretKey key;
  std::copy_n(secret, 8, key.key_id.begin());
  std::copy_n(secret + 8, 32, key.seed.begin());
  std::copy_n(secret + 40, 32, key.public_key.begin());
  return key;
}

std::optional<std::string> minisign_sign(std::string_view data, const MinisignSecretKey& key,
                                         std::string_view trusted_comment, std::string* error) {
  // A line break would add lines to the signature, and parse_signature accepts exactly four.
  if (trusted_comment.find_first_of("\r\n") != std::string_view::npos) {
    fail(error, "a trusted comment must be one line");
    return std::nullopt;
  }
  std::vector<uint8_t> hash = blake2b(bytes_of(data), 64);
  auto sig = ed25519_sign(key, hash);
  if (!sig) {
    fail(error, "cannot sign (Ed25519)");
    return std::nullopt;
  }
  // Covers the 64 raw signature bytes and then the comment, without the algorithm and key id;
  // parse_signature rebuilds the same sequence. This ties the comment to this one signature.
  std::vector<uint8_t> global_message(sig->begin(), sig->end());
  global_message.insert(global_message.end(), trusted_comment.begin(), trusted_comment.end());
  auto global = ed25519_sign(key, global_message);
  if (!global) {
    fail(error, "cannot sign (Ed25519)");
    return std::nullopt;
  }
  // The capital D marks the signature as made over the BLAKE2b-512 hash, which minisign_verify
  // uses to choose its message.
  std::vector<uint8_t> line{'E', 'D'};
  line.insert(line.end(), key.key_id.begin(), key.key_id.end());
  line.insert(line.end(), sig->begin(), sig->end());
  return std::string(kUntrusted) + "signature from sprout pack\n" + base64_encode(line) + "\n" + kTrusted +
         std::string(trusted_comment) + "\n" + base64_encode(*global) + "\n";
}

namespace {

// Owns its bytes and text, so it stays valid after the signature text is gone.
struct ParsedSignature {
  std::vector<uint8_t> sig;  // algorithm, key id, signature
  std::string comment;
};

// The signature's lines, with the trusted comment checked against its own signature.
std::optional<ParsedSignature> parse_signature(std::string_view signature_text, const MinisignPublicKey& key,
                                               std::string* error) {
  auto lines = lines_of(signature_text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    fail(error, "not a minisign signature");
    return std::nullopt;
  }
  auto sig = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  // Fixed sizes of 74 and 64 bytes make the offsets used below and in minisign_verify valid.
  if (!sig || sig->size() != 2 + 8 + 64 || !global || global->size() != 64) {
    fail(error, "not a minisign signature: damaged base64 lines");
    return std::nullopt;
  }
  if ((*sig)[0] != 'E' || ((*sig)[1] != 'D' && (*sig)[1] != 'd')) {
    fail(error, "not a minisign signature: unknown signature algorithm");
    return std::nullopt;
  }
  // Comparing ids only gives a clearer message when the wrong key is used; the proof is the
  // Ed25519 check further down.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), sig->begin() + 2)) {
    fail(error, "signed with another key");
    return std::nullopt;
  }
  std::string_view comment = lines[2].substr(std::strlen(kTrusted));
  std::vector<uint8_t> global_message(sig->begin() + 10, sig->end());
  global_message.insert(global_message.end(), comment.begin(), comment.end());
  if (!ed25519_verify(key.key, global_message, *global)) {
    fail(error, "the trusted comment does not match its signature");
    return std::nullopt;
  }
  return ParsedSignature{std::move(*sig), std::string(comment)};
}

}  // namespace

std::optional<std::string> minisign_trusted_comment(std::string_view signature_text, const MinisignPublicKey& key,
                                                    std::string* error) {
  // Success here says nothing about the signed file, which is not looked at; use minisign_verify
  // for that.
  auto parsed = parse_signature(signature_text, key, error);
  if (!parsed) return std::nullopt;
  return std::move(parsed->comment);
}

std::optional<std::string> minisign_verify(std::string_view data, std::string_view signature_text,
                                           const MinisignPublicKey& key, std::string* error) {
  auto parsed = parse_signature(signature_text, key, error);
  if (!parsed) return std::nullopt;
  std::span<const uint8_t> signature(parsed->sig.data() + 10, 64);
  // Declared outside the branch because message may point into it until the check below is done.
  std::vector<uint8_t> hash;
  std::span<const uint8_t> message = bytes_of(data);
  // With a lower-case d the signature is over the file's bytes themselves, so message stays as it
  // is.
  if (parsed->sig[1] == 'D') {  // pre-hashed
    hash = blake2b(message, 64);
    message = hash;
  }
  if (!ed25519_verify(key.key, message, signature)) {
    fail(error, "the signature does not match the file");
    return std::nullopt;
  }
  return std::move(parsed->comment);
}

}  // namespace sprout
