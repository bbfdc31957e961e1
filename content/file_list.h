// The per-app file list: one entry per line, fields separated by "|", field 1 the file's path
// relative to the writable data folder (with "/" separators, the same below the server's
// version folder), field 2 the MD5 of its bytes as 32 lower-case hex digits; further fields
// are ignored. The same text is served, downloaded and installed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sprout {

struct FileListEntry {
  std::string path;  // field 1 as written
  std::string md5;   // field 2 in lower case, surrounding white space removed (a CR of a CRLF line included)

  bool operator==(const FileListEntry&) const = default;
};

struct FileListIssue {
  size_t line = 0;  // 1-based
  std::string reason;
  bool skipped = true;  // false: the entry was kept and the issue is only worth a warning
};

struct FileList {
  std::vector<FileListEntry> entries;  // in file order, each path once
  std::vector<FileListIssue> issues;
};

// Splits on line feeds. Skipped, each with an issue: lines shorter than 3 characters that are
// not blank, lines without a second field, lines whose path could leave the data folder
// (absolute, "..", backslashes, NUL; the engine's safe relative path rule), and lines whose
// digest is not 32 hex digits (an empty one included). Digests are kept in lower case, the
// form a computed digest takes, whatever case the list wrote them in. A path listed twice
// (also in spellings that differ only in white space around it) keeps only its last entry (a
// warning issue on the earlier line). Blank lines are skipped silently. Never throws.
FileList parse_file_list(std::string_view text);

// Path -> digest, the last entry winning when a path is listed twice.
std::unordered_map<std::string, std::string> file_list_map(const FileList& list);

// One "path|md5\n" line per entry.
std::string format_file_list(const std::vector<FileListEntry>& entries);

// True for 32 lower-case hexadecimal digits, the form a computed digest takes.
bool is_md5_hex(std::string_view digest);

// Replaces `path` with `text` atomically (written beside it, then renamed), so a process
// killed mid-write leaves the old list or the new one, never a truncated list. The folder
// must exist. False with `error` set on failure; the old file is then untouched.
bool write_file_list(const std::string& path, std::string_view text, std::string* error = nullptr);

// Logs each issue as a warning: "<what>: line <n>: <reason>", and a warning when the list has
// no entries at all.
void log_file_list_issues(std::string_view what, const FileList& list);

}  // namespace sprout
