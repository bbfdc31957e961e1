// A download that splits one file into byte ranges fetched in parallel into one shared file,
// each through a fixed 64 KiB buffer. Complete, though no content flow uses it today.
//
// Block length b = ceil(total / blocks); block i covers [i*b, i*b + b) and the last one the
// rest. The block count must leave every block non-empty (10 bytes in 6 blocks does not);
// a count that doesn't is refused as an error at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/downloader/base_custom_web_request.h"
#include "content/downloader/stall_watch.h"

namespace sprout::engine {
class WebRequest;
}

namespace sprout::CustomDownloader {

class MultiCustomDownloader;
class SharedFile;

class MultiWebrequest : public BaseCustomWebRequest {
 public:
  static constexpr size_t kBufferBytes = 65536;

  struct Block {
    int64_t first = 0;
    int64_t last = 0;  // inclusive
  };
  // The ranges for `total` bytes in `count` blocks; empty when a block would be empty.
  static std::vector<Block> split(int64_t total, int count);

  MultiWebrequest(std::string url, std::string local_file, int64_t total_size, int block_count,
                  double stall_seconds = 0);
  ~MultiWebrequest() override;

  bool keep_waiting() const override;
  // The mean of the blocks' progress.
  float Progress() const override;
  void Dispose() override;

  int BlockCount() const { return _blockCount; }

 private:
  void fail(const std::string& why) const;

  std::string url_;
  std::shared_ptr<SharedFile> file_;
  std::vector<std::shared_ptr<engine::WebRequest>> requests_;
  std::vector<std::shared_ptr<MultiCustomDownloader>> handlers_;
  std::vector<Block> blocks_;
  int _blockCount = 0;
  mutable StallWatch stall_;
  mutable int stall_block_ = -1;
  mutable bool finished_ = false;
  bool disposed_ = false;
};

}  // namespace sprout::CustomDownloader
