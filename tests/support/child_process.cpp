/*
 * Starts a child process with its standard streams redirected through file actions. spawn_child
 * turns its string lists into the null-terminated pointer arrays posix_spawnp takes; reaping the
 * child is left to the caller.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace sprout::test {
namespace {

// The pointers lead into `texts`, which must stay alive and unchanged until the spawn; hence the
// writable copies in spawn_child.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

void open_output(posix_spawn_file_actions_t* actions, int fd, const std::string& file) {
  if (file.empty()) {
    posix_spawn_file_actions_addopen(actions, fd, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
}

}  // namespace

std::vector<std::string> current_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}

pid_t spawn_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& out_file, const std::string& err_file) {
  std::vector<std::string> argv_text = argv, env_text = env;
  std::vector<char*> args = pointers(argv_text), envp = pointers(env_text);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  open_output(&actions, 1, out_file);
  // Opening the file twice would give each stream its own offset, so they would overwrite each
  // other; a duplicate of fd 1 shares one.
  if (!err_file.empty() && err_file == out_file) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    open_output(&actions, 2, err_file);
  }
  pid_t pid = -1;
  // A failed spawn may leave pid unspecified, so it is set back to -1.
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace sprout::test
