#include "content/downloader/download_item.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>

#include "content/downloader/content_jobs.h"
#include "content/downloader/md5.h"
#include "content/downloader/simple_download.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/io/file_util.h"

namespace sprout::CustomDownloader {
namespace {

enum class WriteResult { Written, Kept, Failed };

// Creates `path` with `bytes` unless a file of that name exists already (which is kept). The
// file is written in place: a process killed meanwhile can leave it short, which is why the
// content updater checks every pending copy against its listed digest before trusting it.
WriteResult write_new_file(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ENOENT) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) engine::make_dirs(parent.string());
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  }
  if (fd < 0) {
    if (errno == EEXIST) return WriteResult::Kept;
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return WriteResult::Failed;
  }
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "cannot write " + path + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(path.c_str());
      return WriteResult::Failed;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(path.c_str());
    return WriteResult::Failed;
  }
  return WriteResult::Written;
}

}  // namespace

void Item::Begin(DownloadSingleFiles::AssetPtr asset, double stall_seconds) {
  _asset = std::move(asset);
  start_task(run(stall_seconds));
}

void Item::on_destroy() {
  if (_downloader) _downloader->Dispose();
  _downloader.reset();
}

engine::Task Item::run(double stall_seconds) {
  engine::Ref<Item> self(this);
  // Held by the task: a callback may destroy this item (and its asset reference) while it runs.
  DownloadSingleFiles::AssetPtr asset = _asset;
  const std::string local = asset->LocalFile();
  engine::Log::info("DownloadSingleFiles>> start load:" + local);
  auto download = std::make_shared<SimpleDownload>(asset->WebUrl(), stall_seconds, 0, asset->maxBytes);
  _downloader = download;
  {
    auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(download));
    co_await wait;
  }
  auto report_error = [&] {
    engine::Log::info("DownloadSingleFiles>> error:" + local);
    if (auto cb = asset->onError) cb();
  };
  if (download->isError()) {
    report_error();
    co_return;
  }
  // The digest check and the write run on the worker pool: for thousands of small files they
  // would otherwise fill the frames. The job gets its own copy of the bytes.
  struct Outcome {
    bool digest_ok = true;
    std::string digest;
    WriteResult write = WriteResult::Kept;
    std::string error;
  };
  auto outcome = std::make_shared<Outcome>();
  {
    std::function<void()> job = [bytes = download->Data(), expected = asset->expectedMd5, local, outcome] {
      bool verified = false;
      if (!expected.empty()) {
        outcome->digest = md5_hex(bytes);
        outcome->digest_ok = same_digest(outcome->digest, expected);
        if (!outcome->digest_ok) return;
        verified = true;
      }
      // A file already at the local path is kept. An empty body is written only when a digest
      // vouches for it (an empty content file is legitimate; an empty answer otherwise is not).
      if (!bytes.empty() || verified) outcome->write = write_new_file(local, bytes, &outcome->error);
    };
    bool threw = false;
    engine::Task child = run_job(std::move(job), &threw);
    co_await std::move(child);
    if (threw) outcome->write = WriteResult::Failed;
  }
  if (!outcome->digest_ok) {
    engine::Log::warning("DownloadSingleFiles>> digest mismatch:" + local + " got " + outcome->digest + " expected " +
                         asset->expectedMd5);
    report_error();
    co_return;
  }
  if (outcome->write == WriteResult::Failed) {
    engine::Log::error("DownloadSingleFiles>> " + outcome->error);
    report_error();
    co_return;
  }
  if (auto cb = asset->onComplete) cb(*asset);
  engine::Log::info("DownloadSingleFiles>> success:" + local);
  if (Item* me = self.get()) me->_isComplete = true;
}

}  // namespace sprout::CustomDownloader
