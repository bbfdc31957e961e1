/*
 * Runs the development HTTP server in two phases that share one static ServeOptions: registration
 * ties its fields to CLI11, and serve_command reads them after the parse. The command binds the
 * port, announces the URL, installs the signal handlers, starts the server and then waits on a
 * flag that the handler sets.
 */
#include "cli/serve_command.h"

#include <fmt/core.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "cli/option_checks.h"
#include "tools/serve/static_server.h"

namespace sprout::cli {
namespace {

struct ServeOptions {
  std::string root;
  std::string host = "127.0.0.1";
  int port = 8000;
  bool quiet = false;    // nothing per request
  bool verbose = false;  // a line for every request, not only the failed ones
  tools::ConnectionLimits limits;
  double timeout_seconds = 10;
};

// CLI11 writes to these fields during the parse, after add_serve_command has returned, so they
// need static lifetime.
ServeOptions& options() {
  static ServeOptions o;
  return o;
}

std::atomic<bool> stop_requested{false};

// Only stores to an atomic, since little else may be done in a signal handler; the loop in
// serve_command notices it and does the stopping.
void on_signal(int) { stop_requested = true; }

}  // namespace

void add_serve_command(CLI::App& app) {
  auto& o = options();
  auto* cmd = app.add_subcommand("serve", "serve a packed server tree over HTTP for development");
  cmd->add_option("dir", o.root, "the server tree written by `sprout pack`")->required()->check(CLI::ExistingDirectory);
  cmd->add_option("--host", o.host, "address to listen on")->capture_default_str();
  cmd->add_option("--port", o.port, "port to listen on (0: a free one); a port in use is refused")
      ->capture_default_str()
      ->check(whole_number(0, 65535));
  auto* quiet = cmd->add_flag("--quiet", o.quiet, "no line per request, not even for failed ones");
  auto* verbose = cmd->add_flag("-v,--verbose", o.verbose, "a line for every request (default: failed ones only)");
  quiet->excludes(verbose);
  cmd->add_option("--max-connections", o.limits.max_connections,
                  "connections served at once; more are answered 503")
      ->capture_default_str()
      ->check(whole_number(1, 1024));
  cmd->add_option("--timeout", o.timeout_seconds,
                  "seconds a request may take to arrive (half of it: a stalled read or write)")
      ->capture_default_str()
      ->check(positive_seconds(3600));
}

bool serve_requested(const CLI::App& app) { return app.got_subcommand("serve"); }

int serve_command() {
  const auto& o = options();
  tools::StaticServer server(o.root);
  if (o.quiet) server.set_log({});
  server.set_log_every_request(o.verbose);
  tools::ConnectionLimits limits = o.limits;
  // Fractions of a second survive the conversion: 2.5 becomes 2500 ms, and the stall limit below
  // 1250 ms.
  limits.request_timeout = std::chrono::milliseconds(static_cast<int64_t>(o.timeout_seconds * 1000));
  limits.stall_timeout = limits.request_timeout / 2;
  server.set_limits(limits);
  std::string error;
  if (!server.bind(o.host, o.port, &error)) {
    fmt::print(stderr, "sprout serve: {}\n", error);
    return 2;
  }
  fmt::print("sprout serve: {} at {} (Ctrl-C stops)\n", std::filesystem::absolute(o.root).string(), server.url());
  fmt::print("sprout serve: point the hub at it with: sprout run --server {}\n", server.url());
  // stdout is fully buffered when it is not a terminal, so without the flush a reader on a pipe
  // might not see the URL while the server runs.
  std::fflush(stdout);
  // Installed before start, so a signal during serving leads to stop() instead of ending the
  // process.
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  server.start();
  while (!stop_requested) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server.stop();
  fmt::print("sprout serve: stopped\n");
  return 0;
}

}  // namespace sprout::cli
