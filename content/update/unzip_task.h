// Extraction of a downloaded sub-app package on the worker pool while the task polls the job's
// busy flag once per frame. Entry names are checked before anything is written, and each file
// is renamed into place whole (see engine/io/zip_extract.h), so a process killed
// mid-extraction leaves every file either old or new.
#pragma once

#include <string>

#include "engine/core/task.h"

namespace sprout {

// Extracts `zip` into `folder`, refusing it whole when an entry lies outside `app`'s own
// folders. On failure (unreadable archive, an entry outside them or outside the folder, a
// write error) whatever it wrote is removed again, the zip is deleted, the reason logged, and
// `ok` is false.
engine::Task UnZip(std::string zip, std::string folder, std::string app, bool* ok);

// Undoes an extraction that UnZip reported ok (the zip must still be there): a later package
// of the same install was refused. Deletes the zip too.
engine::Task RollBackUnZip(std::string zip, std::string folder);

}  // namespace sprout
