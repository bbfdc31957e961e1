// One running download of the "[DownloadManager]", on a child object named "Item". Its task
// fetches the asset into memory and writes it to the local path; destroying the object stops
// the task and releases the download.
#pragma once

#include <memory>

#include "content/downloader/download_single_files.h"
#include "engine/core/component.h"

namespace sprout::CustomDownloader {

class SimpleDownload;

class Item : public engine::Component {
 public:
  const char* type_name() const override { return "Item"; }

  void Begin(DownloadSingleFiles::AssetPtr asset, double stall_seconds);

  const DownloadSingleFiles::AssetPtr& asset() const { return _asset; }
  bool isComplete() const { return _isComplete; }

  void on_destroy() override;

 private:
  engine::Task run(double stall_seconds);

  DownloadSingleFiles::AssetPtr _asset;
  std::shared_ptr<SimpleDownload> _downloader;
  bool _isComplete = false;
};

}  // namespace sprout::CustomDownloader
