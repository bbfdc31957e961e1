// `sprout serve DIR [--host 127.0.0.1] [--port 8000] [-v | --quiet] [--max-connections 256]
// [--timeout 10]`: the development content server. It prints its URL at start, and a line per
// failed request (every request with -v, none with --quiet).
#pragma once

namespace CLI {
class App;
}

namespace sprout::cli {

// Adds the "serve" subcommand and its options to `app`; the parsed values are kept here.
void add_serve_command(CLI::App& app);
// True when the command line chose "serve".
bool serve_requested(const CLI::App& app);
// Serves until SIGINT or SIGTERM. 0 on a clean stop, 2 when the server can't start (a port in
// use, an address it cannot listen on).
int serve_command();

}  // namespace sprout::cli
