// SPDX-License-Identifier: MIT
// Pieces the robustness tests share: a bound on how long a case may run, a
// child process for what must not touch the test program itself (a lowered
// identity, a private mount), a source that fails part way, and a listing of
// everything below a directory.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "decode/operation_fixture.h"
#include "platform/byte_source.h"

namespace korv::test {

// Ends the test program when a case runs far longer than any sound run
// could, so that a hang fails with the case's name instead of stalling.
class HangGuard {
 public:
  explicit HangGuard(std::string label, std::chrono::seconds limit = std::chrono::seconds(300))
      : label_(std::move(label)), thread_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "\n%s: still running after %lld s, taken as a hang\n",
                         label_.c_str(), static_cast<long long>(limit.count()));
            std::_Exit(3);
          }
        }) {}
  ~HangGuard() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::string label_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// What a child process reported: "SKIP: why" when it could not set itself up.
struct ChildReport {
  int status = -1;  // the child's exit status, -1 when it did not exit normally
  std::string text;
  bool Skipped() const { return text.rfind("SKIP:", 0) == 0; }
};

// Runs `body` in a child process and returns what it wrote. The child ends
// with _exit, so nothing of the test program's own ending runs twice.
inline ChildReport RunInChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string text = body();
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      ssize_t n = ::write(fds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  ChildReport report;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.text.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) report.status = WEXITSTATUS(status);
  return report;
}

// In a child: gives up the superuser's rights (which pass over every file
// mode), so that permission checks apply. False when that is not possible.
// It then needs a temporary directory it may write to.
inline bool BecomeUnprivileged() {
  if (::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
        ::geteuid() == 0)
      return false;
  }
  return ::access(std::filesystem::temp_directory_path().c_str(), W_OK | X_OK) == 0;
}

// In a child: mounts a private file system of `bytes` bytes on `dir`, seen by
// this process only, so that a disk can really fill up. As an ordinary user
// this needs user namespaces. False when the system allows neither.
inline bool MountSmallDisk(const std::string& dir, std::size_t bytes) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
  } else {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string size = "size=" + std::to_string(bytes);
  return ::mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

// Everything below `root`, relative to it and sorted; directories end with
// "/", links with " -> target", FIFOs with "|".
inline std::vector<std::string> Entries(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::end(it); it.increment(ec)) {
    std::string rel = fs::relative(it->path(), root).string();
    auto st = it->symlink_status();
    if (fs::is_symlink(st)) {
      rel += " -> " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(st)) {
      rel += "/";
    } else if (fs::is_fifo(st)) {
      rel += "|";
    }
    out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A source that reads like `data` up to `failAt`, then reports a hardware
// error, as a failing disk does.
class FailingSource : public ByteSource {
 public:
  FailingSource(std::string data, uint64_t failAt) : data_(std::move(data)), failAt_(failAt) {}
  long ReadAt(uint64_t offset, char* dst, std::size_t n) override {
    if (offset >= data_.size()) return 0;
    if (offset >= failAt_) return -1;
    std::size_t count = std::min<uint64_t>(n, std::min<uint64_t>(failAt_, data_.size()) - offset);
    std::memcpy(dst, data_.data() + offset, count);
    return static_cast<long>(count);
  }
  uint64_t Size() const override { return data_.size(); }
  FileCause Cause() const override { return FileCause::HardIO; }

 private:
  std::string data_;
  uint64_t failAt_;
};

// `text` with every `what` in it replaced by `with` (a run's own directory in
// texts that are compared across runs).
inline std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t p = text.find(what); p != std::string::npos;
       p = text.find(what, p + with.size()))
    text.replace(p, what.size(), with);
  return text;
}

// One line per message box: text, caption and icon, for reports from a child.
inline std::string Describe(const std::vector<Message>& messages) {
  std::string s;
  for (const Message& m : messages) {
    s += m.text + " | " + m.caption + " | " + std::to_string(static_cast<int>(m.icon)) + "\n";
  }
  return s;
}

inline std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& line : v) s += line + "\n";
  return s;
}

}  // namespace korv::test
