// The `sprout pack` command around run_pack: progress on the terminal, warnings and errors on
// the error stream, the summary at the end, and the exit code (0 done, 1 the pack failed, 2 a
// usage error such as a missing SRC).
#pragma once

#include <cstdio>
#include <string>

#include "tools/pack/packer.h"

namespace sprout::tools {

enum class ProgressMode { Auto, Lines, Quiet };

int run_pack_command(const PackOptions& options, ProgressMode mode, std::FILE* out, std::FILE* err);

// "12.4 KB"
std::string human_bytes(uint64_t bytes);

}  // namespace sprout::tools
