// Deployment settings of the content servers: the built-in server list, the time limits of
// the server flows and the pace of file downloads. This is the one place that holds their
// default values; the server lists are empty until the command line (`sprout run --server URL`,
// repeatable) or the build's settings (build.json) fill them before the content updater is
// created, and tests shorten the time limits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/minisign.h"

namespace sprout {

struct ContentSettings {
  // Built-in servers outside the China region, in order of preference (for instance a
  // storage-bucket file URL first, then a CDN). Each ends with "/".
  std::vector<std::string> server_urls;
  // Built-in servers when the SDK reports the China region.
  std::vector<std::string> china_server_urls;

  // Availability probe: tries per server, the time-out of one try and the pause after a
  // failed try.
  int probe_attempts = 3;
  double probe_timeout_seconds = 5;
  double probe_retry_seconds = 1;

  // Seconds without a received byte after which a content download fails; 0 leaves it to
  // the web layer's own limit (a minute).
  double stall_seconds = 0;

  // A transfer that fails on one server is tried again on the next one of the list (the
  // chosen server first, then the others in order, round and round), after a pause that starts
  // at the backoff and doubles up to 8 times it, with half of it random, while the transfer's
  // total time stays within the budget. A package continues from the bytes that arrived.
  double failover_budget_seconds = 120;
  double failover_backoff_seconds = 0.5;
  int failover_rounds = 3;

  // Largest bodies accepted, in bytes: a file list, a package meta file (the probe's answer
  // included), and one file of a file-by-file update (those go through memory; a package is
  // bounded by the size its meta file states). A server that sends more fails the request.
  uint64_t list_max_bytes = 16u << 20;
  uint64_t meta_max_bytes = 4096;
  uint64_t listed_file_max_bytes = 128u << 20;

  // File downloads of an update that may start in one frame (1 to the download manager's
  // maxLoadingCount, 10). One keeps each frame's work small; a hub that fetches many small
  // files over a slow link sets it higher (build.json "downloadStartsPerFrame").
  int download_starts_per_frame = 1;

  // Signed lists: with a key, a file list is accepted only with a good signature beside it
  // (build.json "listPublicKey"), a signed version not lower than the installed list's, and
  // with a maximum age (build.json "listMaxAgeDays"; 0: any) not signed longer ago than that.
  std::optional<MinisignPublicKey> list_public_key;
  int64_t list_max_age_seconds = 0;

  // Worker jobs the update check spreads file digests over (at most the pool's 8).
  int check_jobs = 8;

  // The cache-defeating stamp of list requests; empty means the local time now. Tests fix it
  // so that list URLs are known in advance.
  std::function<std::string()> cache_stamp;
};

ContentSettings default_content_settings();

// The settings in force. Main thread only.
ContentSettings& content_settings();
// Back to the defaults (tests).
void reset_content_settings();

// The stamp for the next list request.
std::string list_cache_stamp();

// Replaces both built-in lists with `urls` (the command line's --server), adding a final "/"
// where missing. An empty list keeps the defaults.
void set_server_urls(const std::vector<std::string>& urls);

}  // namespace sprout
