// Extraction of a downloaded package on the worker pool while the task polls the job's busy
// flag once per frame. Entry names are checked before anything is written, and each file is
// renamed into place whole (see engine/io/zip_extract.h), so a process killed mid-extraction
// leaves every file either old or new.
#pragma once

#include <string>

#include "engine/core/task.h"

namespace sprout {

// Extracts `zip` into `folder`. On failure (unreadable archive, an entry that would leave
// the folder, a write error) the zip is deleted, the reason logged, and `ok` is false.
engine::Task UnZip(std::string zip, std::string folder, bool* ok);

}  // namespace sprout
