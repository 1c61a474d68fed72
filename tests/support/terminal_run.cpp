// SPDX-License-Identifier: MIT
#include "support/terminal_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace korv::test {

// Forks a child that writes to the slave side of a pseudo-terminal while the parent gathers the
// output from the master side. Answers are typed in before reading starts, and the child is reaped
// once the output has ended, which yields its exit code.
TerminalRun RunOnTerminal(const std::vector<std::string>& args,
                          const std::optional<std::string>& answers, int columns) {
  TerminalRun run;
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = 50;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return run;
  run.started = true;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    const int in = answers ? slave : ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(slave);
  // The terminal holds the typed lines until the program reads them.
  if (answers) {
    EXPECT_EQ(::write(master, answers->data(), answers->size()),
              static_cast<ssize_t>(answers->size()));
  }
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    // poll also returns 1 on a hang-up, so the read below gets to see the end of the output.
    if (::poll(&p, 1, 60000) != 1) {
      ADD_FAILURE() << "no end in sight:\n" << run.output;
      ::kill(pid, SIGKILL);
      break;
    }
    // The read fails (EIO) once the program has closed its side.
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    run.output.append(buf, static_cast<std::size_t>(n));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and leaves status at -1; a failed execv shows up as
  // 127.
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace korv::test
