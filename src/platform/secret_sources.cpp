// SPDX-License-Identifier: MIT
#include "platform/secret_sources.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Fetches secrets and the home directory from the system, each function standing on its own.
// ReadPrivateFile opens the file first and judges the open descriptor, so its checks and its reads
// concern the same file. FirstOutputLine spawns a shell with a pipe as stdout, reads the pipe to
// its end and only then waits for the exit status, which decides whether the line counts. The
// environment declared here is passed on to that shell.
extern char** environ;

namespace korv {

bool ReadPrivateFile(const std::string& path, std::string& text, std::string& error,
                     bool& missing) {
  text.clear();
  missing = false;
  // O_NOFOLLOW refuses a link as the last part of the path; O_NONBLOCK keeps a FIFO without a
  // writer from hanging the open before its type is checked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    missing = errno == ENOENT;
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ok = false;
  } else if (st.st_uid != ::geteuid()) {
    error = "it belongs to another user";
    ok = false;
  } else if ((st.st_mode & 077) != 0) {
    // Mode 0644 leaves 044 after the mask and is refused; 0600 leaves 0 and passes.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = std::string("others may read or change it (mode ") + mode + "; chmod 600 fixes it)";
    ok = false;
  }
  char block[4096];
  while (ok) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ok = false;
    }
    if (n <= 0) break;
    text.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

bool FirstOutputLine(const std::string& command, std::string& line, std::string& error) {
  line.clear();
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The copy on descriptor 1 loses close-on-exec, so the shell gets its stdout but neither
  // original end.
  posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, "/bin/sh", &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    error = std::strerror(spawned);
    return false;
  }
  // Everything is read, so that the command never blocks on a full pipe;
  // only the first line is kept.
  bool lineEnded = false;
  char block[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    // The end comes once every write end is closed, which is why the parent closed its own before
    // reading.
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && !lineEnded; ++i) {
      if (block[i] == '\n') {
        lineEnded = true;
      } else {
        line += block[i];
      }
    }
  }
  ::close(pipeFds[0]);
  int ws = 0;
  while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 0) {
    line.clear();
    error = WIFEXITED(ws) ? "it exited with status " + std::to_string(WEXITSTATUS(ws))
                          : std::string("it was ended by a signal");
    return false;
  }
  return true;
}

// An empty HOME counts as unset. A result of "/" keeps its slash, and the result is empty when
// neither source knows a directory.
std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  std::string dir;
  if (home && *home) {
    dir = home;
  } else if (const passwd* pw = ::getpwuid(::geteuid())) {
    dir = pw->pw_dir;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace korv
