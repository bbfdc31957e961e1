// Line rules follow the lists already in the field: a line is taken apart on "|" as a whole,
// so a CR left by a CRLF file lands in the last field, and only the digest is trimmed.
#include "content/file_list.h"

#include <unordered_map>

#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/core/text.h"

namespace sprout {
namespace {

// Outside input may hold control bytes; keep them out of log lines.
// Hex digits in either case name the same digest; the lower-case form is the one computed.
std::string lower_digest(std::string_view d) {
  std::string out(d);
  for (char& c : out) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

bool is_md5_hex(std::string_view d) {
  if (d.size() != 32) return false;
  for (char c : d) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

FileList parse_file_list(std::string_view text) {
  FileList list;
  struct Seen {
    size_t line;
    size_t index;
  };
  std::unordered_map<std::string, Seen> first_line;
  size_t line_no = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++line_no;
    start = end + 1;
    if (engine::trim(line).empty()) {
      if (end == text.size()) break;
      continue;
    }
    if (line.size() < 3) {
      list.issues.push_back({line_no, "shorter than 3 characters: '" + engine::printable(line, 120) + "'"});
      continue;
    }
    size_t bar = line.find('|');
    if (bar == std::string_view::npos) {
      list.issues.push_back({line_no, "no '|' between path and digest: '" + engine::printable(line, 120) + "'"});
      continue;
    }
    std::string_view path = line.substr(0, bar);
    std::string_view rest = line.substr(bar + 1);
    std::string_view md5 = engine::trim(rest.substr(0, rest.find('|')));
    // The updater joins the path to the data folder and trims the result, so both the path as
    // written and its trimmed form must stay inside.
    std::string_view trimmed = engine::trim(path);
    if (!engine::is_safe_relative_path(path) || !engine::is_safe_relative_path(trimmed) || trimmed.back() == '/') {
      list.issues.push_back({line_no, "path is not a file inside the data folder: '" + engine::printable(path, 120) + "'"});
      continue;
    }
    std::string digest = lower_digest(md5);
    if (!is_md5_hex(digest)) {
      // Without a digest nothing could tell a current file from a stale one or a good download
      // from a bad one.
      list.issues.push_back({line_no, "digest '" + engine::printable(md5, 120) + "' is not 32 hex digits"});
      continue;
    }
    // Two spellings that trim to one path name one installed file.
    std::string key(trimmed);
    if (auto seen = first_line.find(key); seen != first_line.end()) {
      list.issues.push_back({seen->second.line, "'" + engine::printable(path, 120) + "' is listed again on line " +
                                                    std::to_string(line_no) + ", which wins",
                             false});
      list.entries[seen->second.index].path.clear();
      seen->second = {line_no, list.entries.size()};
    } else {
      first_line.emplace(std::move(key), Seen{line_no, list.entries.size()});
    }
    list.entries.push_back({std::string(path), std::move(digest)});
  }
  // Drop the entries a later line replaced (their path was cleared above; a kept path is never
  // empty).
  std::erase_if(list.entries, [](const FileListEntry& e) { return e.path.empty(); });
  return list;
}

std::unordered_map<std::string, std::string> file_list_map(const FileList& list) {
  std::unordered_map<std::string, std::string> map;
  map.reserve(list.entries.size());
  for (const auto& e : list.entries) map[e.path] = e.md5;
  return map;
}

std::string format_file_list(const std::vector<FileListEntry>& entries) {
  std::string out;
  for (const auto& e : entries) {
    out += e.path;
    out += '|';
    out += e.md5;
    out += '\n';
  }
  return out;
}

bool write_file_list(const std::string& path, std::string_view text, std::string* error) {
  return engine::write_file_atomic(path, text, error);
}

void log_file_list_issues(std::string_view what, const FileList& list) {
  if (list.entries.empty()) engine::Log::warning(std::string(what) + ": the list has no entries");
  for (const auto& issue : list.issues) {
    engine::Log::warning(std::string(what) + ": line " + std::to_string(issue.line) + ": " + issue.reason +
                         (issue.skipped ? "; skipped" : ""));
  }
}

}  // namespace sprout
