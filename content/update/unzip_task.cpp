#include "content/update/unzip_task.h"

#include <filesystem>
#include <functional>
#include <memory>

#include "content/downloader/content_jobs.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/io/zip_extract.h"

namespace sprout {

engine::Task UnZip(std::string zip, std::string folder, bool* ok) {
  auto result = std::make_shared<engine::ZipExtractResult>();
  bool threw = false;
  std::function<void()> job = [zip, folder, result] {
    engine::ZipExtractOptions options;
    engine::make_dirs(folder);
    options.parallel = true;
    options.pool = &content_worker_pool();
    *result = engine::extract_zip_file(zip, folder, options);
  };
  {
    engine::Task child = run_job(std::move(job), &threw);
    co_await std::move(child);
  }
  bool success = !threw && result->ok;
  if (!success) {
    engine::Log::error("UnZip error: " + zip + ": " + (threw ? std::string("the extraction threw") : result->error));
    std::error_code ec;
    std::filesystem::remove(zip, ec);
  }
  if (ok) *ok = success;
}

}  // namespace sprout
