// `sprout serve DIR [--host 127.0.0.1] [--port 8000] [--max-connections 256] [--timeout 10]`: the
// development content server.
#pragma once

namespace CLI {
class App;
}

namespace sprout::cli {

// Adds the "serve" subcommand and its options to `app`; the parsed values are kept here.
void add_serve_command(CLI::App& app);
// True when the command line chose "serve".
bool serve_requested(const CLI::App& app);
// Serves until SIGINT or SIGTERM. 0 on a clean stop, 1 when the server can't start.
int serve_command();

}  // namespace sprout::cli
