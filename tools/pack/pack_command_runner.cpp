/*
 * Runs a pack for the command line: picks a progress style, sends warnings and errors through the
 * progress object, prints a summary to `out` and turns the status into an exit code.
 */
#include "tools/pack/pack_command_runner.h"

#include "tools/pack/pack_progress.h"

namespace sprout::tools {

// Divides by 1024 until the value is below it or the unit is TB: 1023 gives "1023 B", and 12698 /
// 1024 gives "12.4 KB". Beyond TB just the number grows.
std::string human_bytes(uint64_t bytes) {
  const char* units[] = {"B", "KB", "MB", "GB", "TB"};
  double v = static_cast<double>(bytes);
  int u = 0;
  while (v >= 1024 && u < 4) {
    v /= 1024;
    ++u;
  }
  char text[32];
  if (u == 0) {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", v, units[u]);
  }
  return text;
}

int run_pack_command(const PackOptions& options, ProgressMode mode, std::FILE* out, std::FILE* err) {
  // Auto is the remaining case, left to style_for() to decide from the stream.
  PackProgress::Style style = mode == ProgressMode::Quiet   ? PackProgress::Style::Quiet
                              : mode == ProgressMode::Lines ? PackProgress::Style::Lines
                                                            : PackProgress::style_for(out);
  PackProgress progress(style, out);
  PackResult result =
      run_pack(options, progress, [&](const std::string& w) { progress.message(err, "warning: " + w); });
  if (result.status != PackStatus::Ok) {
    progress.message(err, "sprout pack: error: " + result.error);
    // Failed alone adds this line; a usage error prints just the first line and returns 2.
    if (result.status == PackStatus::Failed)
      progress.message(err, "sprout pack: nothing was written to " + options.out_dir);
    return result.status == PackStatus::UsageError ? 2 : 1;
  }
  const PackSummary& s = result.summary;
  std::fprintf(out,
               "sprout pack: %zu apps, %zu versions, %zu source files (%s) -> %s\n"
               "  assets: %zu files, %s\n"
               "  server: %zu version folders, %zu files, %s\n"
               "  %.2f s%s\n",
               s.apps, s.versions, s.source_files, human_bytes(s.source_bytes).c_str(), options.out_dir.c_str(),
               s.assets_files, human_bytes(s.assets_bytes).c_str(), s.server_folders, s.server_files,
               human_bytes(s.server_bytes).c_str(), s.seconds,
               result.warnings.empty() ? "" : (", " + std::to_string(result.warnings.size()) + " warnings").c_str());
  std::fflush(out);
  return 0;
}

}  // namespace sprout::tools
