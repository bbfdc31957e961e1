// The content updater behind the launch's interface.
#include "app/launch_updater.h"

#include "content/content_layout.h"
#include "content/update/app_update_and_downloader.h"
#include "engine/core/engine.h"
#include "engine/io/file_util.h"

namespace sprout {
namespace {

// Holds no state of its own: each call looks up the content updater's instance and forwards to it,
// so callbacks set through callbacks() are the fields of that instance.
class ContentUpdater final : public LaunchUpdater {
 public:
  ContentCallbacks& callbacks() override { return *AppUpdateAndDownloader::Instance(); }
  void InitGame() override { AppUpdateAndDownloader::Instance()->InitGame(); }
  void InitSubApp() override { AppUpdateAndDownloader::Instance()->InitSubApp(); }
  void UpdateGame(const std::string& app, int version) override {
    AppUpdateAndDownloader::Instance()->UpdateGame(app, version);
  }
  void CancelDownload() override { AppUpdateAndDownloader::Instance()->CancelDownload(); }
  std::string installed_list(const std::string& app) override {
    const std::string& data = engine::Engine::current().profile().persistent_data_path;
    // A list that cannot be read becomes "", which the launch compares like any other text: two
    // passes in a row that both give "" count as unchanged.
    return engine::read_text(data + "/" + file_list_name(app)).value_or("");
  }
};

LaunchUpdater* g_override = nullptr;

}  // namespace

LaunchUpdater& launch_updater() {
  static ContentUpdater content;
  return g_override ? *g_override : content;
}

// Takes effect at the next launch_updater() call; callbacks already set on the previous updater
// are not carried over.
void set_launch_updater(LaunchUpdater* updater) { g_override = updater; }

}  // namespace sprout
