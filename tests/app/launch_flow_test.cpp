// The whole launch on real content: packaged packages installed by the content updater, the
// launch screen from its bundle, the SDK handshake through the fake SDK, the update against a
// loopback content server, and the Lua host running Main.
#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app/launch_page_scene.h"
#include "app/main_app_launch_controller.h"
#include "content/downloader/md5.h"
#include "content/update/content_settings.h"
#include "engine/io/file_util.h"
#include "lua/lua_manager.h"
#include "tests/app/launch_fixture.h"

namespace sprout {
namespace {

constexpr const char* kMainLua = R"(function Main() Debug.Log("Main ran") end)";

// Serves files by path, ignoring the query (file lists carry a cache-defeating stamp).
class ContentServer {
 public:
  ContentServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_[req.path];
      auto it = files_.find(req.path);
      if (it == files_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    // One request per connection: stopping then waits for no idle keep-alive connection.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ContentServer() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void add(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_["/" + path] = std::move(body);
  }
  int hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_["/" + path];
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> hits_;
};

class LaunchFlowTest : public test::AppTest {
 protected:
  void start() {
    add_launch_page_scene(engine().scenes());
    engine().scenes().load_scene(0);
  }
  static bool finished() {
    auto* c = MainAppLaunchController::Current();
    return c && c->phase() == MainAppLaunchController::Phase::Finished;
  }
  static constexpr const char* kNews = "Fresh from the server";
  // The server's next version: the packaged list plus "mainappraw/news.txt" holding kNews.
  std::string next_version_list() const {
    auto packaged = test::read_bytes(assets("mainapp.txt"));
    const std::string news = kNews;
    return std::string(packaged.begin(), packaged.end()) + "mainappraw/news.txt|" +
           CustomDownloader::md5_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(news.data()), news.size())) +
           "\n";
  }
  // The lines of both screens' log, in the order they must appear.
  void expect_in_order(const std::vector<std::string>& lines) {
    int at = 0;
    for (const auto& line : lines) {
      int found = log_->find(line, at);
      EXPECT_GE(found, 0) << "missing or out of order: " << line;
      if (found >= 0) at = found + 1;
    }
  }
};

// Catches: any break in the chain page -> installation -> launch content -> sub-apps ->
// handshake -> scripts, when the internet is not reachable.
TEST_F(LaunchFlowTest, FromThePageToTheScriptsWithoutInternet) {
  restart([](engine::EngineOptions& o) { o.profile.reachability = engine::NetworkReachability::NotReachable; });
  test::package_main_app(assets_dir_, kMainLua, R"({"wrapVersion": 3, "resVersion": 1})");
  start();
  ASSERT_TRUE(run_until_io([] { return finished(); }, 30));
  run_frames(5);
  EXPECT_TRUE(LuaManager::IsInited());
  EXPECT_TRUE(std::filesystem::is_regular_file(data("lua/lua_comm.bundle")));
  EXPECT_TRUE(std::filesystem::is_regular_file(data("mainapp/mainapp_launchpage_assets.bundle")));
  EXPECT_EQ(events_named("home_loading_finish"), 1);
  expect_in_order({"wrapVersion:3", "======Enter Game========", "Copy Sub Finish", "AddNetworkCheckCallBack",
                   "Network is OK", "Main ran"});
  EXPECT_EQ(log_->count("MainAppLauch"), 0u);
}

// Catches: the update not repeated after a pass that downloaded files, the downloaded file not
// installed, or the scripts started before the update finished.
TEST_F(LaunchFlowTest, UpdatesFromTheServerUntilNothingIsLeft) {
  ContentServer server;
  set_server_urls({server.base()});
  sdk_->set_answer("isDebug", false);
  test::package_main_app(assets_dir_, kMainLua, R"({"wrapVersion": 5, "resVersion": 1, "testLocalUrl": true})");

  // The server's version 5: the packaged files plus one news file.
  const std::string root = "android/production/5/";
  const std::string news = kNews;
  const std::string list = next_version_list();
  server.add(root + "mainapp.zip.txt", "probe");
  server.add(root + "mainapp.txt", list);
  server.add(root + "mainappraw/news.txt", news);

  start();
  ASSERT_TRUE(run_until_io([] { return finished(); }, 60));
  run_frames(5);
  EXPECT_EQ(MainAppLaunchController::Current()->update_passes(), 2);
  EXPECT_EQ(engine::read_text(data("mainappraw/news.txt")).value_or(""), news);
  EXPECT_EQ(server.hits(root + "mainappraw/news.txt"), 1);
  EXPECT_EQ(server.hits(root + "mainapp.txt"), 2);
  EXPECT_EQ(events_named("home_loading_finish"), 1);
  expect_in_order({"======Enter Game========", "Copy Sub Finish", "AddNetworkCheckCallBack", "Network is OK",
                   "CheckURL:", "MainAppLauch 更新完成", "Main ran"});
}

// Catches: a launch that updates for ever against a server list whose files never come out
// as listed (digests in upper case, every line written twice): the scripts must start after
// at most two passes, with the news file installed and the log saying how the update ended.
TEST_F(LaunchFlowTest, AListThatNeverSettlesStillStartsTheScripts) {
  struct Case {
    const char* name;
    bool upper_case;
    bool twice;
  } cases[] = {{"upper-case digests", true, false}, {"every line twice", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(data_dir_);  // before the engine reads its preferences
    std::filesystem::create_directories(data_dir_);
    restart();
    log_->clear();
    sdk_->clear_calls();
    ContentServer server;
    set_server_urls({server.base()});
    sdk_->set_answer("isDebug", false);
    test::TempDir files;
    test::package_main_app(assets_dir_, kMainLua, R"({"wrapVersion": 5, "resVersion": 1, "testLocalUrl": true})",
                           files.str());
    const std::string root = "android/production/5/";
    // The server has every listed file, so each looks downloadable.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(files.str())) {
      if (!entry.is_regular_file()) continue;
      auto bytes = test::read_bytes(entry.path().string());
      server.add(root + std::filesystem::relative(entry.path(), files.str()).generic_string(),
                 std::string(bytes.begin(), bytes.end()));
    }
    const std::string news = kNews;
    const std::string list = next_version_list();
    std::string served;
    for (size_t at = 0; at < list.size();) {
      size_t end = list.find('\n', at);
      std::string line = list.substr(at, end - at);
      at = end + 1;
      if (c.upper_case) {
        for (size_t i = line.find('|'); i < line.size(); ++i) line[i] = static_cast<char>(std::toupper(line[i]));
      }
      served += line + "\n";
      if (c.twice) served += line + "\n";
    }
    server.add(root + "mainapp.zip.txt", "probe");
    server.add(root + "mainapp.txt", served);
    server.add(root + "mainappraw/news.txt", news);

    start();
    ASSERT_TRUE(run_until_io([] { return finished(); }, 60));
    run_frames(5);
    EXPECT_LE(MainAppLaunchController::Current()->update_passes(), 2);
    EXPECT_EQ(engine::read_text(data("mainappraw/news.txt")).value_or(""), news);
    EXPECT_EQ(events_named("home_loading_finish"), 1);
    EXPECT_GE(log_->find("Main ran"), 0);
    EXPECT_TRUE(log_->count("MainAppLauch 更新完成") + log_->count("left the installed content as it was") == 1u);
  }
}

}  // namespace
}  // namespace sprout
