// SPDX-License-Identifier: MIT
#include "cli/cli_entry.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/document.h"
#include "app/ini_file.h"
#include "app/version_info.h"
#include "cli/terminal_host.h"
#include "cli/terminal_text.h"
#include "cli/terminal_ui.h"
#include "platform/priority.h"

namespace korv {

namespace {

// Set by SIGINT. A signal handler can reach nothing else; the terminal
// interface reads it on every pump and asks the operation to abort.
volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) {
  gInterrupted = 1;
  // A second Ctrl-C ends the program at once.
  std::signal(SIGINT, SIG_DFL);
}

constexpr const char* kUsage =
    "Usage: korv32 SWITCHES FILESPEC [OUTDIR]\n"
    "       korv32 SWITCHES FILE... [OUTDIR/]\n"
    "Decode or encode files carried as text in e-mail and news\n"
    "(MIME Base64, UUencode, XXencode, btoa, BinHex 4.0, yEnc; quoted-printable\n"
    "attachments and whole mbox mailboxes are decoded too).\n"
    "\n"
    "Operation (one is required):\n"
    "  /D[1|2|M]   decode; 1 detect by header, 2 by contents, M pick the line by hand\n"
    "  /FD[1|2|M]  decode with the fast decoders (MIME, UU, XX)\n"
    "  /ND[1|2|M]  decode with the standard decoders\n"
    "  /E[S|M]     encode; S all files into one file, M each file on its own\n"
    "Options:\n"
    "  /CF-M /CF-U /CF-X /CF-B /CF-H /CF-Y\n"
    "                                  code format: MIME, UU, XX, btoa, BinHex, yEnc\n"
    "  /CDLG /NCDLG                    close the progress dialog when done, or keep it\n"
    "                                  open (desktop only)\n"
    "  /SRES /NRES                     show the written files (on stdout), or not\n"
    "  /PRI-I /PRI-L /PRI-B /PRI-N /PRI-A /PRI-H /PRI-T\n"
    "                                  priority: idle, lowest, below normal, normal,\n"
    "                                  above normal, highest, time critical\n"
    "  --console   use the terminal even where a display is available\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "FILESPEC may hold the wildcards * and ? in its last part (quote it so that\n"
    "the shell leaves it alone). Output goes to OUTDIR, or beside each input.\n"
    "Switches may be written in any case.\n"
    "\n"
    "Examples:\n"
    "  korv32 /D \"mail/*.eml\" out\n"
    "  korv32 /FD2 inbox/*.uue decoded/\n"
    "  korv32 /ES /CF-H report.pdf notes.txt outgoing/\n"
    "\n"
    "Exit status: 0 done without a failure, 1 aborted, skipped or failed,\n"
    "2 command-line error.\n";

}  // namespace

const char* UsageText() { return kUsage; }

bool WantsTerminal(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") break;
    if (a == "--help" || a == "-h" || a == "--version" || a == "--console") return true;
  }
  return false;
}

int RunTerminal(int argc, char** argv) {
  std::vector<std::string> args;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (a == "--help" || a == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!optionsEnded && a == "--version") {
      std::fputs(VersionText(), stdout);
      return 0;
    } else if (!optionsEnded && a == "--console") {
      continue;
    } else if (!optionsEnded && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      std::fprintf(stderr, "korv32: unknown option %s\n\n%s", EscapeForTerminal(a).c_str(), kUsage);
      return 2;
    }
    args.push_back(a);
  }
  if (args.empty() || (args.size() == 1 && args[0] == "--")) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);

  TerminalUi ui(TerminalStreams::Process(), &gInterrupted);
  Random startup;
  TerminalHost host(ui, startup);
  SystemPriority priority;
  CKorvDoc doc(host, priority, DefaultIniPath());
  host.UseRandom(doc.Rand());

  if (doc.OpenCommandLine(RebuildCommandLine(args))) {
    std::fputc('\n', stderr);
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (doc.LastCommandHadNoFiles()) {
    ui.Note("no input file found");
    return 1;
  }
  return doc.LastOperationFailed() ? 1 : 0;
}

}  // namespace korv
