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
#include <filesystem>
#include <functional>
#include <map>
#include <set>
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

// The strings as a null-ended array for posix_spawn; they must outlive it.
inline std::vector<char*> NullEnded(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// This process's environment with `env` entries ("NAME=value") added, each
// replacing an entry of the same name.
inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& env) {
  std::vector<std::string> all = env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& mine : env) replaced = replaced || mine.starts_with(name);
    if (!replaced) all.push_back(entry);
  }
  return all;
}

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
  std::vector<char*> argv = NullEnded(all);

  std::vector<std::string> envText = ChildEnvironment(env);
  std::vector<char*> envp = NullEnded(envText);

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

// Starts korv32 --console ARGS with stdin and stdout /dev/null and stderr
// into `errPath`, and returns at once; `inChild` runs in the child before the
// program starts.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& errPath,
                   const std::function<void()>& inChild = {}) {
  std::vector<std::string> all = {KorvBinary(), "--console"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = NullEnded(all);
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    if (inChild) inChild();
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Starts korv32 --console ARGS with `in` as its stdin and `out` as its
// stdout (descriptors of this process, e.g. the ends of pipes) and stderr
// into `errPath`; `env` entries ("NAME=value") are added to (or replace)
// this process's. Returns at once. Spawned, not forked: the child's peak memory is its own,
// not that of this process when it forked.
inline pid_t SpawnPiped(const std::vector<std::string>& args, int in, int out,
                        const std::string& errPath, const std::vector<std::string>& env = {}) {
  std::vector<std::string> all = {KorvBinary(), "--console"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = NullEnded(all);
  std::vector<std::string> envText = ChildEnvironment(env);
  std::vector<char*> envp = NullEnded(envText);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in, 0);
  posix_spawn_file_actions_adddup2(&fa, out, 1);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The exit status (-1: died of a signal; -2: no such child) and peak memory
// of a program Spawn or SpawnPiped started.
inline RunResult WaitWithUsage(pid_t pid) {
  RunResult r;
  int ws = 0;
  struct rusage ru {};
  if (wait4(pid, &ws, 0, &ru) != pid) {
    r.status = -2;
    return r;
  }
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.peakRssKb = ru.ru_maxrss;
  return r;
}

// The exit status of a program Spawn started, or -1 when it died of a signal
// (-2: no such child).
inline int Wait(pid_t pid) {
  int ws = 0;
  if (::waitpid(pid, &ws, 0) != pid) return -2;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

inline bool HaveTool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// `s` in single quotes, for a shell command (the tests' paths hold none).
inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs `cmd` in `dir`, its output thrown away; whether it succeeded.
inline bool Sh(const std::string& dir, const std::string& cmd) {
  return std::system(("cd " + Quoted(dir) + " && (" + cmd + ") >/dev/null 2>&1").c_str()) == 0;
}

// A message with the given attachments (PATH, or PATH=NAME for another
// name), made by Python's email package; whether that worked.
inline bool MakeEml(const std::string& eml, const std::vector<std::string>& attachments) {
  std::string cmd = "python3 " KORV_TEST_DATA "/cli/make_eml.py " + Quoted(eml);
  for (const std::string& a : attachments) cmd.append(" ").append(Quoted(a));
  return std::system(cmd.c_str()) == 0;
}

// The names in `dir` itself.
inline std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

// The files in `dir` itself by name, with what each holds.
inline std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files[e.path().filename().string()] = ReadFile(e.path().string());
  return files;
}

// What is below `root`, relative to it: the regular files, or every entry
// (directories too).
enum class TreeOf { Files, Entries };
inline std::set<std::string> Tree(const std::string& root, TreeOf what = TreeOf::Files) {
  std::set<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (what == TreeOf::Entries || !e.is_directory())
      found.insert(std::filesystem::relative(e.path(), root).string());
  return found;
}

}  // namespace korv::test
