// The first-run installation of packaged content: the main app's three packages (again
// whenever the configuration's resVersion differs from the one stored at the last
// installation) and the packaged sub-apps that have no file list yet. Each package is copied
// from the package assets folder into the writable data folder, extracted there and deleted;
// the packaged file list is installed beside it. On iOS the main-app packages may be shipped
// scrambled (Zel.Obfuscator) and are unscrambled on the way.
//
// These are operations of the content updater: the installer runs its tasks on the updater's
// component (so cancelling the updater's tasks stops them too) and reports through the
// updater's callbacks, read at the moment of each report.
//
// The slow steps (copying a package out of the package assets folder, unscrambling it,
// extracting it) run as jobs on the engine's worker pool while the task polls them once per
// frame, so the launch page keeps drawing while hundreds of megabytes go to disk. A job the
// task started finishes even when the task is stopped; it only writes files.
//
// Reports: InitGame -> OnComplete("mainapp"); InitSubApp -> OnProgress(i/n + (j+1)/3/n) after
// package j of sub-app i, then OnComplete("AllSubApp"). A package that is missing, damaged or
// has an entry that would land outside the data folder is logged and reported as
// OnFail(app) before the completion; the app is then not marked installed, so the next start
// tries again.
#pragma once

#include <string>

#include "engine/core/task.h"

namespace sprout::engine {
class Component;
}

namespace sprout {

struct ContentCallbacks;

class AppInstaller {
 public:
  // Both must outlive the installer; its tasks belong to `owner`.
  AppInstaller(engine::Component& owner, const ContentCallbacks& callbacks);

  // Starts the main-app installation task.
  engine::TaskHandle InitGame();
  // Starts the packaged sub-app installation task.
  engine::TaskHandle InitSubApp();

  // Copies `source` over `destination`, creating the destination's folder. On Android the
  // source is read with a web request (package assets are inside the APK) and streamed to the
  // destination a slice per frame, which is replaced only once the whole file arrived;
  // elsewhere a plain file copy on a worker job, done only when the source exists. Logs
  // "CopyFile: " + source.
  engine::Task CopyFile(std::string source, std::string destination);

  // Extraction of each package spreads its entries over several pool jobs (default); off, one
  // job extracts them alone.
  void set_parallel_extract(bool on) { parallel_extract_ = on; }

 private:
  engine::Task init_game();
  engine::Task init_sub_app();
  // Extracts `package` into `folder` on the worker pool. A missing package is an error when
  // `required`, else it is skipped. `ok` is false (logged) on failure.
  // `app`, when not empty, is the sub-app the package belongs to: an entry outside its own
  // folders refuses the package whole.
  engine::Task extract(std::string package, std::string folder, bool required, std::string app, bool* ok) const;

  engine::Component& owner_;
  const ContentCallbacks& callbacks_;
  bool parallel_extract_ = true;
};

}  // namespace sprout
