// Signed file lists and package meta files: `sprout pack --sign` writes a detached minisign
// signature beside each (name + ".minisig") whose trusted comment carries
// "timestamp:<seconds since 1970>\tfile:<name>\tversion:<content version>". A hub built with a
// public key accepts a list only with a signature by that key, a version not lower than the
// one it installed last, and, with a maximum age set, a timestamp not older than that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "content/minisign.h"

namespace sprout {

constexpr const char* kSignatureSuffix = ".minisig";

struct SignedFields {
  std::optional<int64_t> timestamp;
  std::optional<int64_t> version;
};

// The trusted comment `sprout pack` signs.
std::string signed_comment(int64_t timestamp, std::string_view file, int64_t version);

// Reads "key:value" fields separated by tabs or spaces; other fields are ignored.
SignedFields parse_signed_comment(std::string_view comment);

struct SignedListPolicy {
  MinisignPublicKey key;
  std::optional<int64_t> installed_version;  // the version of the list accepted last, if known
  int64_t now = 0;                           // seconds since 1970
  int64_t max_age_seconds = 0;               // 0: any age
};

struct SignedListCheck {
  bool ok = false;
  std::string why;  // the refusal
  SignedFields fields;
  std::string signature;  // the signature's text as checked
};

// Verifies `text` against `signature` under `policy`.
SignedListCheck check_signed_list(std::string_view text, std::string_view signature, const SignedListPolicy& policy);

}  // namespace sprout
