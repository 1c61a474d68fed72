// SPDX-License-Identifier: MIT
// Runs the built korv32 (env KORV32) with given arguments and captures what
// it printed, its exit status and its peak memory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

extern char** environ;

namespace korv::test {

struct RunResult {
  int status = -1;       // exit status, or -1 when it died of a signal
  std::string out, err;  // stdout and stderr
  long peakRssKb = 0;
};

inline const char* KorvBinary() { return std::getenv("KORV32"); }

// `env` entries ("NAME=value") are added to (or replace) those of this
// process; `cwd`, when given, is the working directory of the run.
inline RunResult RunKorv(const std::vector<std::string>& args,
                         const std::string& stdinPath = "/dev/null",
                         const std::vector<std::string>& env = {}, const std::string& cwd = "") {
  RunResult r;
  ScratchDir capture;
  std::string outPath = capture / "out", errPath = capture / "err";
  // --console: these tests are about the terminal, also where a display is there.
  std::vector<std::string> all = {KorvBinary(), "--console"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envText = env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& mine : env) replaced = replaced || mine.starts_with(name);
    if (!replaced) envText.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, stdinPath.c_str(), O_RDONLY, 0);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return r;
  int ws = 0;
  struct rusage ru {};
  if (wait4(pid, &ws, 0, &ru) != pid) return r;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.peakRssKb = ru.ru_maxrss;
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

inline bool HaveTool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace korv::test
