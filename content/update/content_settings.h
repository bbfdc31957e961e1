// Deployment settings of the content servers: the built-in server list and the time limits of
// the server flows. This is the one place that holds their default values; the server lists
// are empty until the command line (`sprout run --server URL`, repeatable) or the build's
// settings (build.json) fill them before the content updater is created, and tests shorten the
// time limits.
#pragma once

#include <functional>
#include <string>
#include <vector>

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
