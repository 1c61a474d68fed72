// SPDX-License-Identifier: MIT
// A Dovecot of a test's own (tests/data/imap/imap_server.py): loopback
// ports, a passwd-file user "reader" with the password "secret", a test CA
// made at start, all below one directory, stopped with the object.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../cli/run_korv.h"

namespace korv::test {

// What `cmd` printed on stdout; empty when it failed.
inline std::string Capture(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, p)) > 0) out.append(block, n);
  return ::pclose(p) == 0 ? out : std::string();
}

class DovecotServer {
 public:
  static bool Available() {
    return (HaveTool("dovecot") || std::filesystem::exists("/usr/sbin/dovecot")) &&
           HaveTool("python3") && HaveTool("openssl");
  }
  static constexpr const char* kMissing =
      "dovecot (package dovecot-imapd), python3 or openssl is missing; ./dev.sh test installs "
      "them";

  // Starts it in `dir` (made); `plain`: without TLS at all. False when it did
  // not start (Log() says why).
  bool Start(const std::string& dir, bool plain = false) {
    dir_ = dir;
    // Dovecot's mail user is not root: it must reach its files, below the
    // directory that holds `dir`.
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(fs::path(dir).parent_path(), open);
    fs::permissions(dir, open);
    const std::string ports =
        Capture(Script("start") + " " + Quoted(dir) + (plain ? " plain" : ""));
    started_ = std::sscanf(ports.c_str(), "%d %d", &imapPort, &imapsPort) == 2;
    return started_;
  }
  ~DovecotServer() {
    if (started_)
      (void)std::system((Script("stop") + " " + Quoted(dir_) + " >/dev/null 2>&1").c_str());
  }

  std::string CaFile() const { return dir_ + "/ca.pem"; }
  std::string OtherCaFile() const { return dir_ + "/other-ca.pem"; }
  std::string Log() const { return ReadFile(dir_ + "/dovecot.log"); }

  bool Append(const std::string& box, const std::vector<std::string>& files) const {
    std::string cmd = Script("append") + " " + Quoted(dir_) + " " + box;
    for (const std::string& f : files) cmd += " " + Quoted(f);
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
  }
  std::string Flags(const std::string& box) const {
    return Capture(Script("flags") + " " + Quoted(dir_) + " " + box);
  }
  bool Recreate(const std::string& box) const {
    return std::system((Script("recreate") + " " + Quoted(dir_) + " " + box + " >/dev/null 2>&1")
                           .c_str()) == 0;
  }
  // The sessions the log says have ended.
  std::size_t Sessions() const {
    const std::string log = Log();
    std::size_t n = 0;
    for (std::size_t at = 0; (at = log.find("body_count=", at)) != std::string::npos; ++at) ++n;
    return n;
  }

  int imapPort = 0, imapsPort = 0;

 private:
  static std::string Script(const char* verb) {
    return std::string("PATH=$PATH:/usr/sbin python3 ") +
           Quoted(KORV_TEST_DATA "/imap/imap_server.py") + " " + verb;
  }

  std::string dir_;
  bool started_ = false;
};

}  // namespace korv::test
