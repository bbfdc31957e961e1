// Killing the process at random moments of an update and of a package download: a restart
// must find every installed file as it was or as the new list says, and the next update must
// finish the job. The child is this test binary run again in a mode that only performs the
// flow; it is killed with SIGKILL while it works.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "config/app_const.h"
#include "content/update/app_update_and_downloader.h"
#include "content/update/content_settings.h"
#include "tests/content/downloader/pump.h"
#include "tests/content/update/content_tree.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/http_test_server.h"

extern char** environ;

namespace sprout::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildVar = "SPROUT_KILL_RESTART_CHILD";
constexpr int kVersion = 2;
// resVersion 1: the packaged main app is installed unless version 1 was stored already.
const std::string kConfig = "{\"wrapVersion\": " + std::to_string(kVersion) + ", \"resVersion\": 1}";

std::string noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return s;
}

// 200 files of the main app, version `v`.
Files update_files(int v) {
  Files f;
  for (int i = 0; i < 200; ++i) {
    f["mainapp/f" + std::to_string(i) + ".bundle"] = "v" + std::to_string(v) + ":" + noise(1000 + 11 * i, 7 * i + v);
  }
  return f;
}

// A sub-app in three packages, a few MB in all, version `v`.
Files package_files(int v) {
  Files f;
  for (int i = 0; i < 40; ++i)
    f["pk/lua/m" + std::to_string(i) + ".lua"] = "-- v" + std::to_string(v) + noise(3000, i + v);
  for (int i = 0; i < 60; ++i) f["pk/b" + std::to_string(i) + ".bundle"] = noise(20000, 100 * v + i);
  for (int i = 0; i < 20; ++i) f["pkraw/r" + std::to_string(i) + ".bin"] = noise(8000, 1000 * v + i);
  return f;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the flow named by the environment and exits; only in the child.
TEST(KillRestartChild, Run) {
  const char* child_setup = std::getenv(kChildVar);
  if (!child_setup) GTEST_SKIP() << "runs only as the child of KillRestartTest";
  // mode|data folder|server base URL|marker file|package assets folder
  std::vector<std::string> parts;
  std::string s = child_setup;
  for (size_t start = 0;;) {
    size_t bar = s.find('|', start);
    parts.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  ASSERT_EQ(parts.size(), 5u);
  engine::EngineOptions o;
  o.profile.persistent_data_path = parts[1];
  o.profile.streaming_assets_path = parts[4];
  engine::Engine engine(o);
  AppConst::Reset();
  AppConst::UpdateMode = true;
  AppConst::DebugMode = false;
  AppConst::SetConfig(kConfig);
  set_server_urls({parts[2]});
  content_settings().cache_stamp = [] { return std::string(kTestStamp); };
  bool done = false;
  auto* u = AppUpdateAndDownloader::Instance();
  u->OnComplete = [&](const std::string&) { done = true; };
  u->OnNoUpdate = [&] { done = true; };
  u->OnFail = [&](const std::string&) { done = true; };
  std::ofstream(parts[3]) << "started";
  if (parts[0] == "update") {
    u->UpdateGame("mainapp", kVersion);
  } else if (parts[0] == "install") {
    u->InitGame();
  } else {
    u->DownloadSonApp("pk", kVersion);
  }
  pump_until(
      engine, [&] { return done; }, 30);
  std::_Exit(0);
}

class KillRestartTest : public EngineTest {
 protected:
  KillRestartTest() {
    AppConst::Reset();
    AppConst::UpdateMode = true;
    AppConst::DebugMode = false;
    AppConst::SetConfig(kConfig);
    reset_content_settings();
    set_server_urls({server_.url("/")});
    content_settings().cache_stamp = [] { return std::string(kTestStamp); };
  }
  ~KillRestartTest() override {
    AppConst::Reset();
    reset_content_settings();
  }

  void publish(const ServedApp& app) {
    publish_app([this](const std::string& path, const std::string& bytes) { server_.add("/" + path, bytes); },
                "ios/production/" + std::to_string(kVersion) + "/", app, /*queries=*/true);
  }

  // Puts the data folder back to the old install: old files and list, nothing else.
  void reset_to(const std::string& app, const Files& old_files) {
    fs::remove_all(data_dir_);
    fs::create_directories(data_dir_);
    for (const auto& [path, bytes] : old_files) write_tree_file(data_dir_, path, bytes);
    write_tree_file(data_dir_, app + ".txt", list_text(old_files));
  }

  // Runs the child until SIGKILL after `delay` past its start marker (or to its end when the
  // delay is negative). Returns how long it ran after the marker.
  double run_child(const std::string& mode, double delay) {
    std::string marker = root_ / "started";
    fs::remove(marker);
    std::string child_setup =
        std::string(kChildVar) + "=" + mode + "|" + data_dir_ + "|" + server_.url("/") + "|" + marker + "|" + assets_dir_;
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
    env_store.push_back(child_setup);
    std::vector<char*> envp;
    for (auto& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=KillRestartChild.Run";
    std::vector<char*> argv = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string out = root_ / "child.log";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    auto limit = Clock::now() + std::chrono::seconds(20);
    while (!fs::exists(marker) && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::microseconds(200));
    auto started = Clock::now();
    int status = 0;
    if (delay >= 0) {
      auto kill_at = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
      while (Clock::now() < kill_at && ::waitpid(pid, &status, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      ::kill(pid, SIGKILL);
    } else {
      while (::waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ::kill(pid, SIGKILL);
    }
    ::waitpid(pid, &status, 0);
    return std::chrono::duration<double>(Clock::now() - started).count();
  }

  // Every file of either list is as it was or as the new list says; the list is one or the other.
  void expect_old_or_new(const std::string& app, const Files& old_files, const Files& new_files) {
    std::map<std::string, bool> paths;
    for (const auto& kv : old_files) paths[kv.first] = true;
    for (const auto& kv : new_files) paths[kv.first] = true;
    for (const auto& [path, unused] : paths) {
      fs::path p = fs::path(data_dir_) / path;
      bool present = fs::exists(p);
      std::string bytes = present ? read_file(p) : "";
      auto o = old_files.find(path);
      auto n = new_files.find(path);
      bool as_old = o == old_files.end() ? !present : (present && bytes == o->second);
      bool as_new = n != new_files.end() && present && bytes == n->second;
      EXPECT_TRUE(as_old || as_new) << path;
    }
    std::string list = read_file(fs::path(data_dir_) / (app + ".txt"));
    EXPECT_TRUE(list == list_text(old_files) || list == list_text(new_files));
  }

  // A clean run in this process; afterwards everything is as the new list says.
  void clean_run_and_expect(const std::string& app, const Files& new_files, const std::string& mode) {
    restart_engine();
    AppConst::SetConfig(kConfig);
    std::vector<std::string> reports;
    auto* u = AppUpdateAndDownloader::Instance();
    u->OnComplete = [&](const std::string& a) { reports.push_back("complete:" + a); };
    u->OnNoUpdate = [&] { reports.push_back("noupdate"); };
    u->OnFail = [&](const std::string& a) { reports.push_back("fail:" + a); };
    if (mode == "package") {
      u->DownloadSonApp(app, kVersion);
    } else if (mode == "install") {
      u->InitGame();
    } else {
      u->UpdateGame(app, kVersion);
    }
    ASSERT_TRUE(pump_until(
        engine(), [&] { return !reports.empty(); }, 20));
    pump_frames(engine(), 5);
    EXPECT_TRUE(reports == std::vector<std::string>{"complete:" + app} ||
                reports == std::vector<std::string>{"noupdate"})
        << reports.front();
    for (const auto& [path, bytes] : new_files) EXPECT_EQ(read_file(fs::path(data_dir_) / path), bytes) << path;
    EXPECT_EQ(read_file(fs::path(data_dir_) / (app + ".txt")), list_text(new_files));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }

  // Temp files, pending copies and packages below the data folder: after a clean run there
  // must be none, whatever the killed runs before it left.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(data_dir_)) {
      if (!e.is_regular_file()) continue;
      std::string name = e.path().filename().string();
      bool temp = name.front() == '.' && name.find(".tmp-") != std::string::npos;
      bool package = e.path().parent_path() == fs::path(data_dir_) && e.path().extension() == ".zip";
      if (temp || package || name.back() == '_') out.push_back(fs::relative(e.path(), data_dir_).string());
    }
    return out;
  }

  void kill_runs(const std::string& mode, const std::string& app, const Files& old_files, const Files& new_files,
                 int runs, uint32_t seed) {
    // One run to its end gives the window the kills are spread over.
    reset_to(app, old_files);
    double window = run_child(mode, -1);
    clean_run_and_expect(app, new_files, mode);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> moment(0.0, window);
    for (int run = 0; run < runs; ++run) {
      double delay = moment(random);
      SCOPED_TRACE(mode + " run " + std::to_string(run) + " killed after " + std::to_string(delay) + " s of " +
                   std::to_string(window));
      reset_to(app, old_files);
      run_child(mode, delay);
      expect_old_or_new(app, old_files, new_files);
      clean_run_and_expect(app, new_files, mode);
      if (HasFailure()) return;
    }
  }

  HttpTestServer server_;
};

// Catches partial files, files deleted before their replacement arrives, lists written before
// their files, stale pending copies or packages that a later run trusts, and temp files that
// outlive a clean run.
TEST_F(KillRestartTest, UpdateOfTwoHundredFilesSurvivesKills) {
  publish(ServedApp{"mainapp", update_files(2), false, false});
  kill_runs("update", "mainapp", update_files(1), update_files(2), 10, 20240601);
}

// Catches killed packaged installs leaving temp files no later run removes (75.6 MB after 20
// kills), and a kill between storing the installed version and writing the list keeping the
// old list for good.
TEST_F(KillRestartTest, PackagedInstallSurvivesKills) {
  Files files = package_files(2);
  std::vector<std::pair<std::string, std::string>> lua, bundles, raw;
  Files main_files;
  for (const auto& [path, bytes] : files) {
    std::string main_path = "mainapp" + path.substr(2);  // "pk..." -> "mainapp..."
    main_files[main_path] = bytes;
    auto& group = main_path.find("/lua/") != std::string::npos ? lua : main_path.rfind("mainappraw/", 0) == 0 ? raw : bundles;
    group.emplace_back(main_path, bytes);
  }
  write_tree_file(assets_dir_, "lua.zip", zip_text(lua));
  write_tree_file(assets_dir_, "mainapp.zip", zip_text(bundles));
  write_tree_file(assets_dir_, "mainappraw.zip", zip_text(raw));
  write_tree_file(assets_dir_, "mainapp.txt", list_text(main_files));
  Files old_files;
  for (const auto& [path, bytes] : package_files(1)) old_files["mainapp" + path.substr(2)] = bytes;
  kill_runs("install", "mainapp", old_files, main_files, 10, 20240603);
}

TEST_F(KillRestartTest, PackageDownloadSurvivesKills) {
  publish(ServedApp{"pk", package_files(2), true, true});
  kill_runs("package", "pk", package_files(1), package_files(2), 10, 20240602);
}

}  // namespace
}  // namespace sprout::test
