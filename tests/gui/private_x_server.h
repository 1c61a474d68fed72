// SPDX-License-Identifier: MIT
// An X server of the tests' own (Xvfb), on a display number it picks itself;
// no display when Xvfb is not installed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace korv::test {

class PrivateXServer {
 public:
  explicit PrivateXServer(std::string screen = "640x480x24") : screen_(std::move(screen)) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    // -noreset: the launcher's question closes the first connection, and the
    // server must not start over before the desktop program connects.
    std::vector<std::string> args = {"Xvfb",     "-displayfd", fd,  "-nolisten", "tcp",
                                     "-noreset", "-screen",    "0", screen_};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    // Xvfb writes the display number and a line end once it accepts
    // connections, not always in one write: read up to the line end.
    std::string number;
    char c = 0;
    while (pid_ != 0 && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n')
      number.push_back(c);
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~PrivateXServer() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Display() const { return display_; }

 private:
  std::string screen_;
  pid_t pid_ = 0;
  std::string display_;  // empty: no server
};

}  // namespace korv::test
