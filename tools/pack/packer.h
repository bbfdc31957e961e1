// `sprout pack SRC OUT`: turns a content source tree into a package assets folder
// (OUT/assets, ready for `sprout run --assets`) and a server tree (OUT/server, ready for any
// static file server). SRC holds pack.json and one source folder per app and content version;
// docs/content-authoring.md describes the layout and every key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/minisign.h"
#include "tools/pack/pack_summary.h"

namespace sprout::tools {

class PackProgress;

struct PackOptions {
  std::string source_dir;  // SRC
  std::string out_dir;     // OUT
  // Replace an OUT that is not empty and not an earlier pack's output.
  bool force = false;
  // Replaces pack.json's build.scrambleKey.
  std::optional<uint8_t> scramble_key;
  // Threads for bundle building; 0 picks the hardware's (at most 8).
  size_t threads = 0;
  // Signs every file list and package meta file of the server tree (a ".minisig" beside each).
  const MinisignSecretKey* signing_key = nullptr;
};

enum class PackStatus { Ok, UsageError, Failed };

struct PackResult {
  PackStatus status = PackStatus::Failed;
  std::string error;                  // when not Ok
  std::vector<std::string> warnings;  // in the order found
  PackSummary summary;
};

// Runs a whole pack. On failure OUT is left as it was. `on_warning` sees each warning as it is
// found. Never throws.
PackResult run_pack(const PackOptions& options, PackProgress& progress,
                    const std::function<void(const std::string&)>& on_warning = {});

}  // namespace sprout::tools
