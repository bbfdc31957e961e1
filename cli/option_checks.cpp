/*
 * Checks command line values before a command acts on them. Each check returns an empty string for
 * a good value and otherwise the message to show, which is also what a CLI11 validator returns, so
 * check_http_url is wrapped as it is. The path checks only look at the file system and create
 * nothing.
 */
#include "cli/option_checks.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include <fmt/core.h>

namespace sprout::cli {
namespace {

namespace fs = std::filesystem;

// from_chars stops at the first character that does not fit, so `ptr == end` is what turns down
// "12x"; a number too large for int64_t comes back as an error in `ec`.
bool parse_whole(const std::string& text, int64_t* out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool parse_number(const std::string& text, double* out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Shortest plain form of a limit: 3600 rather than 3600.000000.
std::string plain(double value) { return fmt::format("{}", value); }

// Adding an entry to a folder takes both write and search permission.
bool writable_folder(const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace

// The limits are captured by value, as the validator is used after this call has returned. Both
// ends are allowed.
CLI::Validator whole_number(int64_t lo, int64_t hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        int64_t value = 0;
        if (parse_whole(text, &value) && value >= lo && value <= hi) return {};
        return fmt::format("expected a whole number from {} to {}, got '{}'", lo, hi, text);
      },
      fmt::format("{}-{}", lo, hi));
}

CLI::Validator positive_seconds(double max_seconds) {
  return CLI::Validator(
      [max_seconds](std::string& text) -> std::string {
        double value = 0;
        // from_chars also reads "nan", which fails both comparisons and so is refused.
        if (parse_number(text, &value) && value > 0 && value <= max_seconds) return {};
        return fmt::format("expected a number of seconds above 0 and at most {}, got '{}'", plain(max_seconds), text);
      },
      "above 0");
}

std::string check_http_url(const std::string& text) {
  std::string rest;
  for (const char* scheme : {"http://", "https://"}) {
    const std::string prefix = scheme;
    if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0) rest = text.substr(prefix.size());
  }
  if (rest.empty()) return "expected an http:// or https:// URL such as http://127.0.0.1:8000/, got '" + text + "'";
  const std::string host = rest.substr(0, rest.find_first_of("/?#"));
  bool host_ok = !host.empty() && host.front() != ':';
  // Brackets and colons let IPv6 forms such as [::1]:8000 through. The characters are unsigned
  // because isalnum is undefined for negative values.
  for (unsigned char c : host) host_ok = host_ok && (std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']');
  // The whole URL, not just the host, must be free of spaces, control characters and non-ASCII
  // bytes.
  for (unsigned char c : text) host_ok = host_ok && c > ' ' && c < 0x7f;
  if (!host_ok) return "'" + text + "' names no host a URL can have";
  return {};
}

CLI::Validator http_url() {
  return CLI::Validator([](std::string& text) { return check_http_url(text); }, "http(s) URL");
}

std::string check_folder_creatable(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) return "'" + path + "': " + ec.message();
  // The first part of the path that exists decides: a folder we may write into, or not.
  for (fs::path at = p; !at.empty(); at = at.parent_path()) {
    fs::file_status st = fs::status(at, ec);
    if (fs::exists(st)) {
      if (!fs::is_directory(st)) {
        return at == p ? "'" + path + "' is a file, not a folder" : "'" + at.string() + "' is a file, not a folder";
      }
      if (at != p && !writable_folder(at)) return "cannot create '" + path + "': '" + at.string() + "' is not writable";
      return {};
    }
    // The root is its own parent, so without this the walk would never end.
    if (at == at.parent_path()) break;
  }
  return "cannot create '" + path + "'";
}

std::string check_file_writable(const std::string& path) {
  std::error_code ec;
  // A bare name such as "out.txt" has an empty parent path; made absolute, its parent is the
  // current folder.
  fs::path p = fs::absolute(path, ec);
  if (ec) return "'" + path + "': " + ec.message();
  if (fs::is_directory(p, ec)) return "'" + path + "' is a folder";
  const fs::path folder = p.parent_path();
  if (!fs::is_directory(folder, ec)) return "the folder of '" + path + "' does not exist";
  if (!writable_folder(folder)) return "the folder of '" + path + "' is not writable";
  return {};
}

}  // namespace sprout::cli
