// Names of the files content flows write before they are complete, and the sweep that removes
// the ones a killed process left behind.
//
// A temp file is named like the engine's atomic writes (engine/io/atomic_file_writer.h):
// "." + final name + ".tmp-" + process id + "-" + counter, beside the file it becomes. A
// pending copy of a listed file is the listed path + "_" (docs/formats.md).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sprout {

// A fresh temp name beside `target` (a full path) for this process.
std::string temp_path_beside(const std::string& target);

// True when `file_name` (no folder) is a temp file name; `pid`, when given, receives the
// process id written in it.
bool is_temp_file_name(std::string_view file_name, long* pid = nullptr);

// Deletes below `data_dir` what no running job and no installed list owns: temp files of
// other processes (a temp of this process may belong to a job that is running), and pending
// copies "X_" of paths X that no installed file list (a "*.txt" file at the top of the folder)
// names. Pending copies of listed files stay: an interrupted update moves them into place
// without downloading them again. Returns the number of files deleted; never throws.
size_t sweep_stale_files(const std::string& data_dir);

}  // namespace sprout
