// MainAppLaunchController: the launch screen's sequence, from the moment the launch screen's
// content is created until the Lua host takes over. It fades the loading bar in, moves it
// forward only, starts one of three music tracks, installs the packaged sub-apps, waits for
// the SDK's network answer, keeps the main app's content current while the internet is
// reachable (repeating the update until a pass finds nothing to download or fails), and then,
// whatever the outcome, activates the object that carries the Lua host and sends the analytics
// event "home_loading_finish".
//
// Two limits keep a broken SDK or server from holding the child on the bar: the network answer
// is awaited for launch_settings().networkAnswerSeconds, and the update stops after a pass that
// changed nothing that the pass before had not, or after maxUpdatePasses passes.
//
// Progress: 0 to 0.2 in the first 10 s, packaged sub-apps 0.2 to 0.4, update 0.2 to 0.8 (the
// low values stay hidden behind what the bar already shows), and 0.8 when done.
#pragma once

#include <optional>
#include <string>

#include "app/launch_progress.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace sprout::engine {
class CanvasGroup;
class GameObject;
class Text;
class UIImage;
}  // namespace sprout::engine

namespace sprout {

class MainAppLaunchController : public engine::Component {
 public:
  // Where the launch is; for the run's story and for tests.
  enum class Phase { Starting, InstallingSubApps, WaitingForNetwork, Updating, Finished };
  static const char* phase_name(Phase phase);

  const char* type_name() const override { return "MainAppLaunchController"; }

  // ---- content references ----
  // The inactive object that carries the Lua host; activating it starts the scripts.
  engine::Ref<engine::GameObject> luaCom;
  // The loading bar and its label; has a child object named "Text".
  engine::Ref<engine::CanvasGroup> loadingBarGroup;
  // Shows the percentage.
  engine::Ref<engine::Text> loadingProgressText;
  // Optional: a filled image whose fill follows the bar.
  engine::Ref<engine::UIImage> loadingBarImage;

  // ---- the bar ----
  float progress() const { return bar_.progress; }
  float targetProgress() const { return bar_.targetProgress; }
  float progressSpeed() const { return bar_.progressSpeed; }
  // The bar's numbers, for content that starts it elsewhere.
  LaunchProgress& bar() { return bar_; }
  const LaunchProgress& bar_state() const { return bar_; }
  // Heads for `target` in `seconds` (see LaunchProgress).
  void SetProgress(float target, float seconds);

  // ---- the phases ----
  // Installs the packaged sub-apps, then InitLoad.
  void InitSubApp();
  // Turns the server flows on and registers the network callback.
  void InitLoad();

  Phase phase() const { return phase_; }
  // Update passes started since the network answer.
  int update_passes() const { return update_passes_; }
  // Seconds since start (truncated) sent with the finish event, -1 before it was sent.
  int finish_time_spent() const { return finish_time_spent_; }

  // The launch controller most recently started, or null.
  static MainAppLaunchController* Current();

  void start() override;
  void update() override;

 private:
  engine::Task launch();
  // Gives the network answer up after the configured time and goes on as without network.
  engine::Task limit_network_wait();
  void on_network(const std::string& message);
  void start_update();
  // A pass that downloaded files: another pass, unless it made no progress or was the last.
  void on_pass_complete();
  void finish();
  void apply_bar();

  LaunchProgress bar_;
  Phase phase_ = Phase::Starting;
  int update_passes_ = 0;
  int finish_time_spent_ = -1;
  // The installed main-app list after the latest pass that downloaded files.
  std::optional<std::string> last_installed_list_;
  static inline engine::Ref<MainAppLaunchController> current_;
};

}  // namespace sprout
