// SPDX-License-Identifier: MIT
// How the built korv32 picks its front end: a display that can't be opened
// must give the terminal, never an abort inside Qt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "private_x_server.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace korv::test {
namespace {

struct Launch {
  int status = -1;  // exit status, -1 when killed by a signal
  int signal = 0;
  std::string err;
};

// Runs korv32 without --console, with these variables replacing the
// display ones of the environment.
Launch RunWithDisplay(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  Launch r;
  ScratchDir capture;
  const char* binary = std::getenv("KORV32");
  if (binary == nullptr) return r;
  std::vector<std::string> all = {binary};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> replaced = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
  for (const std::string& v : env) replaced.push_back(v.substr(0, v.find('=') + 1));
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    bool keep = true;
    for (const std::string& name : replaced) keep = keep && v.rfind(name, 0) != 0;
    if (keep) vars.push_back(v);
  }
  vars.insert(vars.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  const std::string errPath = capture / "err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return r;
  int ws = 0;
  if (waitpid(pid, &ws, 0) != pid) return r;
  if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
  if (WIFSIGNALED(ws)) r.signal = WTERMSIG(ws);
  r.err = ReadFile(errPath);
  return r;
}

TEST(Launch, UnreachableDisplayFallsBackToTheTerminal) {
  ScratchDir dir;
  const std::string in = dir.Write("in.uue", "begin 644 hello.txt\n&:&5L;&\\*\n`\nend\n");
  const struct {
    const char* name;
    std::vector<std::string> env;
  } cases[] = {
      {"stale X display", {"DISPLAY=:999"}},
      {"stale X and Wayland", {"DISPLAY=:998", "WAYLAND_DISPLAY=korv-nothere-0"}},
      {"display server named by a bad path", {"DISPLAY=/nonexistent/socket:0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.Path() + "out-" + std::to_string(&c - cases) + "/";
    std::filesystem::create_directories(out);
    const Launch r = RunWithDisplay({"/D", in, out}, c.env);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(out + "hello.txt"), "hello\n") << r.err;
  }
}

TEST(Launch, ReachableDisplayKeepsTheDesktopProgram) {
  PrivateXServer server;
  if (server.Display().empty()) GTEST_SKIP() << "Xvfb is not installed";
  ScratchDir dir;
  const std::string in = dir.Write("in.uue", "begin 644 hello.txt\n&:&5L;&\\*\n`\nend\n");
  // Missing, parents too: the desktop program makes it, as the terminal does.
  const std::string out = dir.Path() + "made/out/";
  const std::string config = dir.Path() + "config";
  // On a real display Qt loads the session bus library, which keeps an
  // allocation to the end; in a sanitizer build that is not ours to report.
  const std::string suppressions = dir.Write("lsan.supp", "leak:libdbus-1.so\n");
  // No output list: the progress dialog closes by itself and the program ends.
  // A long option runs where its switch does; --console asks for the terminal.
  struct Case {
    std::vector<std::string> args;
    bool terminal;
    std::string made;  // the output the case writes
  } cases[] = {
      {{"/D", "/NRES", in, out}, false, out + "hello.txt"},
      {{"--decode", "/NRES", in, out + "long/"}, false, out + "long/hello.txt"},
      {{"--dec", "--fast", "--output-dir=" + out + "fast", "/NRES", in},
       false,
       out + "fast/hello.txt"},
      {{"--console", "--decode", "/NRES", in, out + "console/"}, true, out + "console/hello.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const std::vector<std::string> env = {"DISPLAY=" + server.Display(),
                                          "XDG_CONFIG_HOME=" + config,
                                          "LSAN_OPTIONS=suppressions=" + suppressions};
    Launch r = RunWithDisplay(c.args, env);
    // In a sanitizer build the leak check at exit stops every thread of the
    // program; on a loaded machine its tracer sometimes crashes itself
    // ("LeakSanitizer has encountered a fatal error"), which says nothing of
    // the program. That one case is run again, from no output (a file left
    // there would make the window ask about it and wait for an answer); a
    // leak found is still a leak.
    for (int again = 0;
         again < 2 && r.signal != 0 &&
         r.err.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
         ++again) {
      std::filesystem::remove(c.made);
      r = RunWithDisplay(c.args, env);
    }
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    // The terminal would have reported its status lines on stderr.
    EXPECT_EQ(r.err.find("Decode Operation Completed!") != std::string::npos, c.terminal)
        << "display " << server.Display() << "\n"
        << r.err;
  }
  for (const char* made : {"", "long/", "fast/", "console/"})
    EXPECT_EQ(ReadFile(out + made + "hello.txt"), "hello\n") << made;
}

}  // namespace
}  // namespace korv::test
