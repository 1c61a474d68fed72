// SPDX-License-Identifier: MIT
// Priorities on the real scheduler, for a user who may lower a thread's
// priority but never raise it again: an operation's level must end with the
// operation, and the thread that runs the user interface must stay where it is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/doc_fixture.h"
#include "decode/decode_operation.h"
#include "encode/encode_operation.h"
#include "host/work_thread.h"
#include "platform/clock.h"
#include "support/scratch_dir.h"
#include "support/scripted_host.h"

namespace korv::test {
namespace {

struct ThreadSched {
  std::string name;
  pid_t tid = 0;
  int nice = 0;
  int policy = 0;
};

bool IsWorkThread(const ThreadSched& t) { return t.name == WorkThread::kThreadName; }

// Every thread of this process as the kernel sees it.
std::vector<ThreadSched> Threads() {
  std::vector<ThreadSched> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses: nice is
    // field 19 of the line, the policy field 41.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> f;
    for (std::string w; rest >> w;) f.push_back(w);
    if (f.size() < 39) continue;
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    all.push_back({stat.substr(open + 1, close - open - 1),
                   std::stoi(entry.path().filename().string()), std::stoi(f[16]),
                   std::stoi(f[38])});
  }
  return all;
}

pid_t ThisThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

ThreadSched Self() {
  for (const ThreadSched& t : Threads())
    if (t.tid == ThisThread()) return t;
  return {};
}

// A progress dialog that notes, at every status line, which thread shows it
// and how every other thread of the process is scheduled.
class WatchingUi : public ScriptedHost {
 public:
  void SetStatus(std::string_view text) override {
    ScriptedHost::SetStatus(text);
    shownOn.push_back(ThisThread());
    for (const ThreadSched& t : Threads())
      if (t.tid != ThisThread()) others.push_back(t);
  }
  FilenameAnswer AskFilename(const FilenameRequest& request) override {
    shownOn.push_back(ThisThread());
    return ScriptedHost::AskFilename(request);
  }
  std::vector<pid_t> shownOn;
  std::vector<ThreadSched> others;
};

// The document's front end running the real operations in the watching dialog.
class RealRunHost : public ScriptedDocumentHost {
 public:
  using ScriptedDocumentHost::ScriptedDocumentHost;
  RunOutcome RunDecode(const DecodeOptions& o, Random& random) override {
    DecodeOperation op(o, DecodeServices{ui, ui, nullptr, nullptr, random, DefaultAllocator()});
    op.Run();
    failed = op.Failed();
    return failed ? RunOutcome::Failed : RunOutcome::Completed;
  }
  RunOutcome RunEncode(const EncodeOptions& o, Random& random) override {
    EncodeOperation op(o, EncodeServices{ui, ui, nullptr, random, clock, DefaultAllocator()});
    op.Run();
    failed = op.Failed();
    return failed ? RunOutcome::Failed : RunOutcome::Completed;
  }
  WatchingUi ui;
  Clock clock;
  bool failed = false;
};

// Drops CAP_SYS_NICE and lets RLIMIT_NICE allow no raising: what an
// ordinary user has, even where the tests run as root.
bool BecomeUnprivileged() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned bit = 1u << CAP_SYS_NICE;
  data[0].effective &= ~bit;
  data[0].permitted &= ~bit;
  data[0].inheritable &= ~bit;
  if (syscall(SYS_capset, &header, data) != 0) return false;
  const rlimit none{0, 0};
  return setrlimit(RLIMIT_NICE, &none) == 0;
}

// Runs `body` in a child process without the privilege; its report (empty
// when all went well) comes back through a pipe.
std::string RunUnprivileged(void (*body)(std::string& report)) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string report;
    if (!BecomeUnprivileged()) report = "could not drop CAP_SYS_NICE";
    // The way back must really be closed, or the test shows nothing.
    else if (const int n = getpriority(PRIO_PROCESS, 0); n < 19 &&
                                                         setpriority(PRIO_PROCESS, 0, n + 1) == 0 &&
                                                         setpriority(PRIO_PROCESS, 0, n) == 0)
      report = "still allowed to raise the priority";
    else
      body(report);
    (void)!write(fds[1], report.data(), report.size());
    _exit(0);
  }
  close(fds[1]);
  std::string report;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    report.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child did not end normally)";
  return report;
}

void Check(std::string& report, bool ok, const std::string& what) {
  if (!ok) report += what + "\n";
}

constexpr const char* kHello = "begin 644 hello.txt\n&:&5L;&\\*\n`\nend\n";

void LevelsEndWithTheirOperation(std::string& report) {
  ScratchDir dir;
  const std::string in = dir.Write("in.uue", kHello);
  const ThreadSched start = Self();
  Log log;
  RealRunHost host(log);
  SystemPriority priority;
  CKorvDoc doc(host, priority, "/nonexistent/korv32.ini");
  doc.GetSettings().DecDefault = 1;
  doc.SetDecPath(dir.Path());
  const struct {
    int level;
    int policy;  // of the work thread
    int nice;
  } cases[] = {
      {0, SCHED_IDLE, start.nice},
      {1, SCHED_OTHER, std::min(start.nice + 10, 19)},
      {2, SCHED_OTHER, std::min(start.nice + 5, 19)},
      {5, SCHED_OTHER, start.nice},  // refused: the work runs on at the normal level
  };
  for (const auto& c : cases) {
    const std::string name = "level " + std::to_string(c.level) + ": ";
    std::filesystem::remove(dir / "hello.txt");
    host.ui = WatchingUi{};
    doc.SetPriority(c.level);
    doc.Files() = {in};
    doc.Decode();
    Check(report, !host.failed, name + "decode failed");
    Check(report, ReadFile(dir / "hello.txt") == "hello\n", name + "no output");
    bool uiHere = !host.ui.shownOn.empty();
    for (pid_t t : host.ui.shownOn) uiHere = uiHere && t == ThisThread();
    Check(report, uiHere, name + "the dialog was used from another thread");
    bool workSeen = false;
    for (const ThreadSched& t : host.ui.others)
      workSeen = workSeen || (IsWorkThread(t) && t.policy == c.policy && t.nice == c.nice);
    Check(report, workSeen, name + "no work thread ran at the level");
    const ThreadSched after = Self();
    Check(report, after.policy == SCHED_OTHER && after.nice == start.nice,
          name + "this thread kept a changed priority");
    bool workLeft = false;
    for (const ThreadSched& t : Threads()) workLeft = workLeft || IsWorkThread(t);
    Check(report, !workLeft, name + "the work thread outlived its operation");
  }

  // Idle State on and off, with operations between: this thread always ends
  // up back at its own level, whatever the kernel allowed on the way.
  doc.SetPriority(1);
  doc.ToggleIdleState();
  doc.Files() = {in};
  std::filesystem::remove(dir / "hello.txt");
  doc.Encode();
  doc.ToggleIdleState();
  const ThreadSched after = Self();
  Check(report, after.policy == SCHED_OTHER && after.nice == start.nice,
        "Idle State: this thread did not come back");
  Check(report, priority.GetClass() == PriorityClass::Normal, "Idle State: class not normal");
}

TEST(PriorityUnprivileged, LoweredLevelsEndWithTheirOperation) {
  EXPECT_EQ(RunUnprivileged(&LevelsEndWithTheirOperation), "");
}

// The work thread's prompts and answers arrive as on one thread: a prompt is
// shown on the calling thread and its answer (here an abort) reaches the work.
TEST(WorkThread, PromptsAreShownOnTheCallingThreadAndTheirAnswersReachTheWork) {
  ScratchDir dir;
  const std::string in = dir.Write("in.uue", kHello);
  SystemPriority priority;
  WatchingUi ui;
  ui.filenameAnswers = {FilenameAnswer{FilenameResult::Abort, "", ""}};
  Random random{1};
  FileList files = {in};
  OutputList outputs;
  DecodeOptions o;
  o.UseDefaultFilename = false;
  o.DefaultDirectory = dir.Path();
  o.Files = &files;
  o.Outputs = &outputs;
  o.Priority = {&priority, ThreadPriority::BelowNormal};
  DecodeOperation op(o, DecodeServices{ui, ui, nullptr, nullptr, random, DefaultAllocator()});
  op.Run();
  EXPECT_EQ(ui.filenameRequests.size(), 1u);
  EXPECT_THAT(ui.shownOn, testing::Each(ThisThread()));
  EXPECT_TRUE(op.State().abortRequested);
  EXPECT_TRUE(op.Failed());
  EXPECT_TRUE(ui.finishedCalled);
  EXPECT_EQ(ui.finalStatus, "Decode Operation Aborted! No file written");
  EXPECT_THAT(outputs, testing::IsEmpty());
  EXPECT_THAT(ui.others,
              testing::Contains(testing::Field(&ThreadSched::name, WorkThread::kThreadName)));
  EXPECT_THAT(
      Threads(),
      testing::Not(testing::Contains(testing::Field(&ThreadSched::name, WorkThread::kThreadName))));
}

}  // namespace
}  // namespace korv::test
