/*
 * Runs package extraction and its undoing as pool jobs that the calling task awaits. The scope
 * check comes first inside the job, so a foreign package is refused before the folder is even
 * created. Both jobs take the zip's own entries as the record of what to remove, which is why the
 * zip is deleted only after the removal.
 */
#include "content/update/unzip_task.h"

#include <filesystem>
#include <functional>
#include <memory>

#include "content/downloader/content_jobs.h"
#include "content/package_scope.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/io/zip_extract.h"

namespace sprout {

engine::Task UnZip(std::string zip, std::string folder, std::string app, bool* ok) {
  // Shared with the job, which holds its own reference, so the result stays valid even if this
  // task is destroyed first.
  auto result = std::make_shared<engine::ZipExtractResult>();
  bool threw = false;
  std::function<void()> job = [zip, folder, app, result] {
    std::string foreign = package_scope_error(zip, app);
    if (!foreign.empty()) {
      result->error = foreign;
      return;
    }
    engine::ZipExtractOptions options;
    engine::make_dirs(folder);
    options.parallel = true;
    options.pool = &content_worker_pool();
    *result = engine::extract_zip_file(zip, folder, options);
    // A write that failed part-way leaves some entries written: take them back out.
    if (!result->ok && result->files > 0) remove_package_entries(zip, folder);
  };
  {
    engine::Task child = run_job(std::move(job), &threw);
    co_await std::move(child);
  }
  // A job that threw may have left the result half filled, so threw is tested first.
  bool success = !threw && result->ok;
  if (!success) {
    engine::Log::error("UnZip error: " + zip + ": " + (threw ? std::string("the extraction threw") : result->error));
    std::error_code ec;
    std::filesystem::remove(zip, ec);
  }
  if (ok) *ok = success;
}

engine::Task RollBackUnZip(std::string zip, std::string folder) {
  engine::Log::warning("UnZip: rolling back " + zip);
  auto read = std::make_shared<bool>(false);
  std::function<void()> job = [zip, folder, read] {
    *read = remove_package_entries(zip, folder);
    std::error_code ec;
    std::filesystem::remove(zip, ec);
  };
  {
    engine::Task child = run_job(std::move(job));
    co_await std::move(child);
  }
  if (!*read) engine::Log::error("UnZip: cannot read " + zip + " to roll it back");
}

}  // namespace sprout
