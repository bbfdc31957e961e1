// A process killed at random moments while it writes: every SetValue that had returned before
// the kill reads back afterwards, and nothing else changed. The child is this test binary run
// again in a mode that only writes; it reports each returned SetValue on a pipe and is killed
// with SIGKILL while it works.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/storage/storage_fixture.h"

extern char** environ;

namespace sprout::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildVar = "SPROUT_STORAGE_KILL_CHILD";
constexpr int kAckFd = 3;
constexpr int kKeys = 300;

std::string key_of(int i) { return "k" + std::to_string(i); }
// The value round `round` writes under key i: text, or for every third key a number.
std::string value_of(int round, int i) {
  return i % 3 == 0 ? std::to_string(round * 1000 + i) : "r" + std::to_string(round) + "-" + std::string(i % 17, 'x');
}

// Only in the child: writes round `round` of every key, acknowledging each on fd 3.
TEST(StorageKillChild, Run) {
  const char* setup = std::getenv(kChildVar);
  if (!setup) GTEST_SKIP() << "runs only as the child of StorageKillTest";
  std::string s = setup;  // round|data folder
  size_t bar = s.find('|');
  int round = std::stoi(s.substr(0, bar));
  engine::EngineOptions o;
  o.profile.persistent_data_path = s.substr(bar + 1);
  engine::Engine engine(o);
  SQLite* db = SQLite::Instance();
  for (int i = 0; i < kKeys; ++i) {
    bool ok = i % 3 == 0 ? db->SetValue("Kill", key_of(i), int32_t{round * 1000 + i})
                         : db->SetValue("Kill", key_of(i), value_of(round, i));
    if (!ok) std::_Exit(2);
    std::string ack = std::to_string(i) + "\n";
    if (::write(kAckFd, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) std::_Exit(3);
  }
  std::_Exit(0);
}

class StorageKillTest : public StorageTest {
 protected:
  // Runs the child for round `round` and kills it `delay` after its first acknowledgement.
  // Returns the highest acknowledged key index (-1 for none).
  int run_child(int round, std::chrono::microseconds delay) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
    env_store.push_back(std::string(kChildVar) + "=" + std::to_string(round) + "|" + data_dir_);
    std::vector<char*> envp;
    for (auto& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=StorageKillChild.Run";
    std::vector<char*> argv = {exe.data(), filter.data(), nullptr};
    std::string out = root_ / "child.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The read end goes first: it may be fd 3 itself.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kAckFd);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);

    int last = -1;
    std::string pending;
    auto take_lines = [&] {
      for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
        last = std::stoi(pending.substr(0, nl));
      }
    };
    auto deadline = Clock::now() + std::chrono::seconds(60);
    Clock::time_point kill_at = Clock::time_point::max();
    bool open = true;
    while (open && Clock::now() < kill_at && Clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 1) <= 0) continue;
      char buf[4096];
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) {
        open = false;
        break;
      }
      pending.append(buf, static_cast<size_t>(n));
      take_lines();
      if (last >= 0 && kill_at == Clock::time_point::max()) kill_at = Clock::now() + delay;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Acknowledgements written before the kill still count.
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) pending.append(buf, static_cast<size_t>(n));
    take_lines();
    ::close(fds[0]);
    return last;
  }
};

// Catches a returned SetValue that a kill loses (a write not yet durable when it returned), a
// kill that corrupts the database or other keys, and a half-written value.
TEST_F(StorageKillTest, EveryAcknowledgedValueSurvivesAKill) {
  std::mt19937 rng(20261226);
  std::uniform_int_distribution<int> delay_us(0, 40000);
  // values[i]: what key i must read back; maybe[i]: the value in flight at the kill.
  std::vector<std::string> values(kKeys);
  bool killed_mid_run = false;
  for (int round = 1; round <= 8; ++round) {
    SQLite::Instance()->CloseDB();
    int last = run_child(round, std::chrono::microseconds(delay_us(rng)));
    killed_mid_run = killed_mid_run || last + 1 < kKeys;
    SQLite& db = *SQLite::Instance();
    for (int i = 0; i < kKeys; ++i) {
      std::string now = db.GetValue("Kill", key_of(i), "(absent)").value_or("(null)");
      std::string before = values[i].empty() ? "(absent)" : values[i];
      if (i <= last) {
        ASSERT_EQ(now, value_of(round, i)) << "round " << round << ", key " << i << " was acknowledged";
        values[i] = now;
      } else if (i == last + 1) {
        ASSERT_TRUE(now == before || now == value_of(round, i)) << "round " << round << ", key " << i << ": " << now;
        values[i] = now == "(absent)" ? "" : now;
      } else {
        ASSERT_EQ(now, before) << "round " << round << ", key " << i << " was never written";
      }
    }
    EXPECT_EQ(raw("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(raw("SELECT COUNT(*) FROM Kill WHERE key IN (SELECT key FROM Kill GROUP BY key HAVING COUNT(*) > 1)"),
              std::vector<std::string>{"0"});
  }
  EXPECT_TRUE(killed_mid_run) << "no child was killed before it finished";
}

}  // namespace
}  // namespace sprout::test
