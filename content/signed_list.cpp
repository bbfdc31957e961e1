/*
 * Writes and reads the trusted comment of a signature and decides whether a signed text is
 * accepted. check_signed_list tests the signature, then the version, then the age, and returns at
 * the first refusal with `why` filled in. `ok` turns true only at the very end, so a new test
 * belongs before that line.
 */
#include "content/signed_list.h"

#include <charconv>

namespace sprout {
namespace {

// The whole of `s` must be a number: "12x" stops short of the end, and an empty or overflowing
// value sets ec; each gives nullopt.
std::optional<int64_t> to_int(std::string_view s) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string signed_comment(int64_t timestamp, std::string_view file, int64_t version) {
  return "timestamp:" + std::to_string(timestamp) + "\tfile:" + std::string(file) + "\tversion:" +
         std::to_string(version);
}

SignedFields parse_signed_comment(std::string_view comment) {
  SignedFields out;
  // Two separators in a row give an empty field, which has no colon and is skipped. A key given
  // twice keeps its last value, even when that one is nullopt.
  while (!comment.empty()) {
    size_t end = comment.find_first_of("\t ");
    std::string_view field = comment.substr(0, end);
    comment.remove_prefix(end == std::string_view::npos ? comment.size() : end + 1);
    size_t colon = field.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = field.substr(0, colon);
    if (key == "timestamp") out.timestamp = to_int(field.substr(colon + 1));
    if (key == "version") out.version = to_int(field.substr(colon + 1));
  }
  return out;
}

SignedListCheck check_signed_list(std::string_view text, std::string_view signature, const SignedListPolicy& policy) {
  SignedListCheck out;
  out.signature = std::string(signature);
  if (signature.empty()) {
    out.why = "no signature";
    return out;
  }
  std::string why;
  auto comment = minisign_verify(text, signature, policy.key, &why);
  if (!comment) {
    out.why = why;
    return out;
  }
  // The comment is read only after minisign_verify has returned it, so the version and timestamp
  // tested below come from signed text.
  out.fields = parse_signed_comment(*comment);
  if (!out.fields.version) {
    out.why = "the signed part names no version";
    return out;
  }
  // An equal version passes, so the same list can be accepted again: with 7 installed, 6 is
  // refused and 7 taken.
  if (policy.installed_version && *out.fields.version < *policy.installed_version) {
    out.why = "signed for version " + std::to_string(*out.fields.version) + ", older than the version accepted before, " +
              std::to_string(*policy.installed_version);
    return out;
  }
  if (policy.max_age_seconds > 0) {
    if (!out.fields.timestamp) {
      out.why = "the signed part has no timestamp";
      return out;
    }
    int64_t age = policy.now - *out.fields.timestamp;
    if (age > policy.max_age_seconds) {
      out.why = "signed " + std::to_string(age) + " s ago, longer than the " + std::to_string(policy.max_age_seconds) +
                " s allowed";
      return out;
    }
  }
  out.ok = true;
  return out;
}

}  // namespace sprout
