// SPDX-License-Identifier: MIT
#include "cli/cli_entry.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "app/command_arguments.h"
#include "app/command_line.h"
#include "app/document.h"
#include "app/ini_file.h"
#include "app/output_directory.h"
#include "app/run_options.h"
#include "app/version_info.h"
#include "cli/mailbox_inputs.h"
#include "cli/terminal_host.h"
#include "cli/terminal_language.h"
#include "cli/terminal_text.h"
#include "cli/terminal_ui.h"
#include "codecs/format_table.h"
#include "decode/section_survey.h"
#include "platform/binary_input.h"
#include "platform/dir_list.h"
#include "platform/files.h"
#include "platform/message_catalogue.h"
#include "platform/output.h"
#include "platform/priority.h"
#include "platform/replace_file.h"
#include "platform/stdout_close.h"
#include "platform/stop_signals.h"
#include "platform/stream_output.h"
#include "platform/temp_file.h"
#include "util/line_ends.h"

namespace korv {

namespace {

// Set by SIGINT, SIGTERM or SIGHUP. A signal handler can reach nothing else;
// the terminal interface reads it on every pump and asks the operation to
// abort. A second signal ends the program at once.
volatile std::sig_atomic_t gInterrupted = 0;

constexpr const char* kUsage =
    "Usage: korv32 SWITCHES FILESPEC [OUTDIR]\n"
    "       korv32 SWITCHES FILE... [OUTDIR/]\n"
    "Decode or encode files carried as text in e-mail and news\n"
    "(MIME Base64, UUencode, XXencode, btoa, BinHex 4.0, yEnc; quoted-printable\n"
    "attachments and mbox mailboxes are read, AppleSingle and winmail.dat unpacked).\n"
    "\n"
    "Operation (one is required):\n"
    "  /D[1|2|M], --decode          decode\n"
    "  --detect=header|contents|manual\n"
    "                               with /D: 1 detect by header, 2 by contents,\n"
    "                               M pick the line by hand\n"
    "  /FD[1|2|M], --decode --fast  decode with the fast decoders (MIME, UU, XX)\n"
    "  /ND[1|2|M]                   decode with the standard decoders\n"
    "  /E[S|M], --encode[=single|multi]\n"
    "                               encode; S all files into one file, M each file\n"
    "                               on its own\n"
    "  --list                       print the sections a decode would write (format,\n"
    "                               name, parts found, complete or missing); write nothing\n"
    "Options:\n"
    "  /CF-M /CF-U /CF-X /CF-B /CF-H /CF-Y, --format=mime|uu|xx|btoa|binhex|yenc\n"
    "                               code format: MIME, UU, XX, btoa, BinHex, yEnc\n"
    "  /CDLG /NCDLG                 close the progress dialog when done, or keep it\n"
    "                               open (desktop only)\n"
    "  /SRES, --show-output         list the written files on stdout (the default)\n"
    "  /NRES                        do not list them\n"
    "  /PRI-I /PRI-L /PRI-B /PRI-N /PRI-A /PRI-H /PRI-T\n"
    "  --priority=idle|lowest|below-normal|normal|above-normal|highest|time-critical\n"
    "                               priority of the run\n"
    "  --output-dir=DIR             write the outputs into DIR (made when missing)\n"
    "  --stdout                     decode to standard output: the input's one\n"
    "                               section, byte for byte (as '-' for OUTDIR)\n"
    "  --to=ADDR --cc=ADDR --subject=TEXT --from=ADDR\n"
    "                               with an encode: address the message, so that\n"
    "                               'sendmail -t' sends it as it stands\n"
    "  /SYNC, --sync                sync each output and its directory to the disk\n"
    "                               before the run ends (slower on many small files)\n"
    "  /NSYNC                       do not, even where the settings say so\n"
    "  --tnef-body                  save a winmail.dat's HTML or RTF body too\n"
    "  --no-containers              drop a winmail.dat once unpacked whole\n"
    "  -r, --recursive              read every file under a directory given as input\n"
    "  --imap-search=KEYS           with an imap:// or imaps:// input: only the\n"
    "                               messages these IMAP search keys find\n"
    "  --all                        every message of a mailbox, not only the new ones\n"
    "  --password-command=CMD       the mailbox password is the first line CMD prints\n"
    "  --ca-file=FILE               check the server's certificate against FILE's CAs\n"
    "  --insecure                   allow a connection without TLS to another machine\n"
    "  --timeout=SECONDS            give up on a server silent this long (default 60)\n"
    "  --quiet                      no status lines, progress or summary line\n"
    "  --verbose                    a status line for each input and section\n"
    "  --console                    use the terminal even where a display is available\n"
    "  --help                       show this text\n"
    "  --version                    show the version\n"
    "\n"
    "FILESPEC may hold the wildcards * and ? in its last part (quote it so that\n"
    "the shell leaves it alone). Output goes to OUTDIR, or beside each input. A\n"
    "last argument ending in / is always the output directory and is made when\n"
    "missing. '-' as an input decodes standard input as it comes; '-' as OUTDIR\n"
    "writes the encoded text, or the one section decoded (a second is refused),\n"
    "to standard output as it is made. A maildir (a directory\n"
    "with cur/ and new/) is read as a mailbox; any other directory is skipped\n"
    "unless -r is given. imaps://USER@HOST/MAILBOX (imap:// for STARTTLS) reads a\n"
    "mailbox on an IMAP server, only the messages not read before, marking none\n"
    "as read; the password comes from ~/.netrc, --password-command or a prompt.\n"
    "The /SWITCHES may be written in any case, --options only as shown; '--' ends\n"
    "them.\n"
    "\n"
    "Examples:\n"
    "  korv32 /D \"mail/*.eml\" out/\n"
    "  korv32 /FD2 inbox/*.uue decoded/\n"
    "  korv32 --encode=single --format=binhex report.pdf notes.txt outgoing/\n"
    "  korv32 --list inbox.eml\n"
    "  curl -s https://example.org/file.uue | korv32 --stdout /D - | tar xz\n"
    "  korv32 --encode=single --to=someone@example.org --subject=files a.pdf - | sendmail -t\n"
    "\n"
    "The written files are listed on stdout; what went wrong, and one summary line\n"
    "at the end, on stderr. An input without any attachment among several is one\n"
    "note (\"no attachment in FILE\").\n"
    "\n"
    "Exit status: 0 when every section found was written whole; 1 when anything\n"
    "failed, was skipped, cut off (kept as NAME.partial) or is incomplete, the run\n"
    "was aborted, a named input is missing, or nothing was found at all; 2 for a\n"
    "command-line error. A mailbox, a maildir and a list of files give the same\n"
    "status for the same messages.\n"
    "\n"
    "Report bugs to: " KORV_BUG_REPORT "\n";

constexpr const char* kTryHelp = "Try 'korv32 --help' for more information.\n";

// The name standard input is listed under. No other reader opens a pipe
// there (inputs are opened only when they are regular files), and a regular
// file given as standard input is read through it as any file is.
constexpr const char* kStandardInputPath = "/dev/stdin";

// What a bare "korv32" says where no desktop program can start.
constexpr const char* kBareUsage =
    "Usage: korv32 SWITCHES FILESPEC [OUTDIR]\n"
    "       korv32 SWITCHES FILE... [OUTDIR/]\n"
    "Decode or encode files carried as text in e-mail and news.\n"
    "\n"
    "Example: decode every attachment of the messages in mail/ into out/:\n"
    "  korv32 /D \"mail/*.eml\" out/\n"
    "\n";

// The usage or the version on stdout. A write that fails on the way (the
// text is longer than stdout's buffer) says why now, while errno knows.
int PrintOut(const char* text) {
  if (std::fputs(text, stdout) != EOF) return 0;
  std::fprintf(stderr, "korv32: %s: %s\n", TerminalText("write error").c_str(),
               std::strerror(errno));
  return 1;
}

// A command-line error: one line, then where to read more.
int UsageError(const std::string& line) {
  std::fprintf(stderr, "korv32: %s\n%s", NoteText(CoreMessage(EscapeForTerminal(line))).c_str(),
               TerminalText(kTryHelp).c_str());
  return 2;
}

bool HasWildcard(const std::string& name) {
  return NamePart(name).find_first_of("*?") != std::string::npos;
}

// A directory named as an input, or matched by a pattern: a maildir's
// messages, with `recursive` every file under it; any other is named and
// passed over.
void AddDirectory(const std::string& dir, bool recursive, TerminalUi& ui,
                  std::vector<std::string>& files) {
  const std::size_t before = files.size();
  const DirectoryInput kind = ExpandDirectory(dir, recursive, files);
  const std::string shown = "'" + EscapeForTerminal(dir) + "'";
  if (kind == DirectoryInput::Other) {
    ui.Note(
        Say("skipping directory %1 (a maildir, with cur/ and new/, is read; -r reads every "
            "file under a directory)",
            {shown}));
  } else if (files.size() == before) {
    ui.Note(Say(kind == DirectoryInput::Maildir ? "no message in maildir %1" : "no file under %1",
                {shown}));
  }
}

// The named inputs as files: patterns expanded, directories read as
// maildirs or trees or named and passed over, and every name that names
// nothing reported. False when one was missing.
bool ResolveInputs(const std::vector<std::string>& names, bool recursive, TerminalUi& ui,
                   std::vector<std::string>& files) {
  bool allThere = true;
  for (const std::string& name : names) {
    if (name == "-") {
      files.push_back(name);
    } else if (HasWildcard(name)) {
      const std::string spec =
          name.find('/') == std::string::npos ? CurrentDirectory() + name : name;
      std::vector<DirEntry> matches = ListMatching(spec);
      // Sorted, as the shell sorts what it expands.
      std::sort(matches.begin(), matches.end(),
                [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
      for (const DirEntry& e : matches) {
        const std::string path = DirectoryPart(spec) + e.name;
        if (e.isDirectory) {
          AddDirectory(path, recursive, ui, files);
        } else {
          files.push_back(path);
        }
      }
      if (matches.empty()) {
        ui.Note(Say("no file matches '%1'", {EscapeForTerminal(name)}));
        allThere = false;
      }
    } else if (!FileExists(name)) {
      ui.Note(Say("cannot access '%1': %2", {EscapeForTerminal(name), std::strerror(ENOENT)}));
      allThere = false;
    } else if (IsDirectory(name)) {
      AddDirectory(name, recursive, ui, files);
    } else {
      files.push_back(name);
    }
  }
  return allThere;
}

// Whatever went to stdout reached it; else says so. A write to a pipe whose
// reader went away fails (EPIPE) rather than ending the program, so the run
// gets here and ends with its status.
bool StdoutLost(TerminalUi& ui) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int err = errno;
  if (flushed && !std::ferror(stdout)) return false;
  // A write that failed before (the buffer was full) left no reason behind.
  ui.Note(!flushed && err != 0
              ? Say("standard output could not be written: %1", {std::strerror(err)})
              : TerminalText("standard output could not be written"));
  return true;
}

// The result is printed with %s, so helpName must point at text that ends with a zero byte.
const char* FormatName(CodeFormat f) { return FormatOf(f).helpName.data(); }

// --list: one line a section on stdout. 0 when sections were found and all
// are complete.
int ListSections(CKorvDoc& doc, CommandRequest request, TerminalUi& ui, TerminalHost& host) {
  Settings& settings = doc.GetSettings();
  ApplyRequest(request, settings);
  FileList files;
  TakeRequestedFiles(request, CurrentDirectory(), files);
  FileList shown = files;
  for (std::string& name : shown) {
    if (name == request.standardInputCopy) {
      name = kStandardInputName;
    } else if (const auto it = request.shownNames.find(name); it != request.shownNames.end()) {
      name = it->second;
    }
  }
  // A file with old Mac line ends reads right only once converted, which a
  // list does not do: it is named instead of being misread.
  bool leftOut = false;
  FileList readable, readableShown;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (NeedsConversion(files[i])) {
      ui.Notice(shown[i] +
                ": old Mac line ends (a CR alone); a decode converts the file first, "
                "a list does not: its sections are not listed");
      leftOut = true;
      continue;
    }
    readable.push_back(std::move(files[i]));
    readableShown.push_back(std::move(shown[i]));
  }
  files = std::move(readable);
  shown = std::move(readableShown);
  DecodeOptions o = DecodeOptionsFrom(settings);
  o.SourceNames = &shown;
  o.tables = &doc.Tables();
  o.Files = &files;
  const std::vector<SurveyedSection> sections = SurveySections(o, ui, host.InputOpener());
  const bool escape = ui.Streams().outIsTerminal;
  bool allComplete = !sections.empty() && !leftOut;
  for (const SurveyedSection& s : sections) {
    std::string state = "complete";
    if (!s.Complete()) {
      allComplete = false;
      state = "missing";
      const char* sep = " ";
      const std::vector<uint32_t> missing = s.Missing();
      for (uint32_t n : missing) {
        state += sep;
        state += std::to_string(n);
        sep = ",";
      }
      if (s.MissingCount() > missing.size())
        state += " (+" + std::to_string(s.MissingCount() - missing.size()) + " more)";
      if (s.total == 0) state = "missing (total unknown)";
    }
    std::string name = s.name.empty() ? "(no name)" : s.name;
    if (!s.bare)
      std::printf("%s\t%s\t%zu/%u\t%s\n", FormatName(s.format),
                  (escape ? EscapeForTerminal(name) : name).c_str(), s.parts.size(), s.total,
                  state.c_str());
    // A container's files follow it, each on a line of its own.
    for (const std::string& inner : s.inside)
      std::printf("tnef\t%s\t1/1\tcomplete\n", (escape ? EscapeForTerminal(inner) : inner).c_str());
  }
  std::fflush(stdout);
  return allComplete ? 0 : 1;
}

}  // namespace

const char* UsageText() { return kUsage; }

bool WantsTerminal(int argc, char** argv) {
  // Parsed as the desktop program parses them: a long option with a switch's
  // effect runs there as its switch does.
  const CommandArguments args =
      ParseArguments(std::vector<std::string>(argv + 1, argv + argc), true);
  // Help, the version and a command line in error are answered on the terminal.
  return args.kind != CommandArguments::Kind::Run || args.TerminalOnly();
}

static int RunCommand(int argc, char** argv) {
  if (argc <= 1) {
    // Nothing asked for (the desktop program would have started): how to ask.
    std::fputs(kBareUsage, stdout);
    std::fputs(TerminalText(kTryHelp).c_str(), stdout);
    return 0;
  }
  const CommandArguments args = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  switch (args.kind) {
    case CommandArguments::Kind::Help:
      // Longer than stdout's buffer may be: a write that fails does so here,
      // where its reason is still known.
      errno = 0;
      if (std::fputs(LocalizedUsage(kUsage).c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        const int err = errno;
        std::fprintf(stderr, "korv32: %s%s%s\n", TerminalText("write error").c_str(),
                     err ? ": " : "", err ? std::strerror(err) : "");
        return 1;
      }
      return 0;
    case CommandArguments::Kind::Version:
      return PrintOut(VersionText());
    case CommandArguments::Kind::UsageError:
      return UsageError(args.error);
    case CommandArguments::Kind::Run:
      break;
  }
  if (args.operation == CommandLineOperation::None) return UsageError(kCommandLineError);

  const bool encoding = args.operation == CommandLineOperation::Encode;
  std::vector<std::string> names = args.names;
  CommandRequest request;
  request.operation = args.operation;
  request.switches = args.switches;
  std::string outDir = args.outputDir;
  // The encoded text, or the one section decoded, goes to stdout: '-' as the
  // output directory (given, or the last of two or more arguments), or --stdout.
  bool toStdout = args.outputDirGiven && outDir == "-";
  if (toStdout) outDir.clear();
  if (!args.outputDirGiven && !names.empty()) {
    const std::string& last = names.back();
    if (last == "-" && names.size() >= 2) {
      toStdout = true;
      names.pop_back();
    } else if (last.ends_with('/') || (names.size() >= 2 && IsDirectory(last))) {
      // A last argument ending in "/" is always the output directory.
      outDir = last;
      names.pop_back();
    }
  }
  const bool decodeToStdout = (toStdout && !encoding) || args.toStdout;
  toStdout = toStdout && encoding;
  if (names.empty()) return UsageError("no input file given");
  const auto stdinCount = std::count(names.begin(), names.end(), "-");
  if (encoding && stdinCount > 0)
    return UsageError(
        "standard input can only be decoded ('-' last writes the encoded text to stdout)");
  if (stdinCount > 1) return UsageError("standard input can be read only once");
  if (toStdout) {
    if (names.size() > 1 && request.switches.encodeMode == 0)
      return UsageError("'-' takes one encoded file: encode all files into one (/ES)");
    // All files into one; the list of written files stays off stdout unless asked for.
    request.switches.encodeMode = 1;
    if (!request.switches.showOutput) request.switches.showOutput = 0;
  }
  // Standard output carries the data: the list of written files stays off it.
  if (decodeToStdout) request.switches.showOutput = 0;

  CatchStopSignals(&gInterrupted);

  TerminalStreams streams = TerminalStreams::Process();
  // Standard input is the data: a question would take lines of it.
  if (stdinCount > 0) streams.interactive = false;
  streams.quiet = args.quiet;
  streams.verbose = args.verbose;
  TerminalUi ui(streams, &gInterrupted);
  Random startup;
  startup.Seed(static_cast<uint32_t>(std::time(nullptr)));

  // A last name that names nothing was most likely meant as the output
  // directory: nothing is written beside the inputs instead.
  const std::string& last = names.back();
  const bool lastMissing = names.size() >= 2 && outDir.empty() && !args.outputDirGiven &&
                           !toStdout && !decodeToStdout && last != "-" && !HasWildcard(last) &&
                           !FileExists(last) && !NamesMailbox(last);
  // Mailboxes on servers: logged in to and searched now, fetched during the run.
  MailboxInputs mailboxes;
  const bool mailboxesOpened = mailboxes.Open(names, args.imap, ui);
  std::vector<std::string> inputs;
  bool allThere = ResolveInputs(names, args.recursive, ui, inputs) && mailboxesOpened;
  if (lastMissing) {
    ui.Note("nothing was written (a new output directory is named with a '/' at its end)");
    return 1;
  }
  const std::vector<std::string> messages = mailboxes.Paths();
  inputs.insert(inputs.end(), messages.begin(), messages.end());
  if (inputs.empty()) {
    // Mailboxes with nothing new, and nothing else to read, are a run that did all it had to.
    if (mailboxes.Any() && allThere) return 0;
    if (allThere) ui.Note("no input file found");
    return 1;
  }
  // Outputs of messages go to the working directory, never beside their spool files.
  if (!messages.empty() && outDir.empty() && !args.outputDirGiven) outDir = CurrentDirectory();
  // Standard input is listed under the name of its descriptor; the decode
  // reads a pipe once, as it comes (TerminalHost::ReadStandardInputAs).
  std::string stdinPath;
  for (std::string& input : inputs) {
    if (input != "-") continue;
    input = stdinPath = kStandardInputPath;
    // Outputs of standard input go to the working directory.
    if (outDir.empty() && !decodeToStdout) outDir = CurrentDirectory();
  }

  if (!toStdout && !decodeToStdout) {
    int err = 0;
    if (!MakeOutputDirectory(outDir, &err)) {
      ui.Note(
          Say("cannot create directory '%1': %2", {EscapeForTerminal(outDir), std::strerror(err)}));
      return 1;
    }
  }

  TerminalHost host(ui, startup);
  host.AddressMessages(args.mail);
  // The encoded text goes to stdout as it is made, with LF line ends.
  StreamOutput encodedText(STDOUT_FILENO, true);
  if (toStdout) host.SendEncodedTextTo(&encodedText);
  // The decoded section goes to stdout as it is, byte for byte.
  StreamOutput decodedData(STDOUT_FILENO, false);
  if (decodeToStdout) host.SendDecodedDataTo(&decodedData);
  // What standard input must keep of itself goes where the outputs go.
  if (!stdinPath.empty())
    host.ReadStandardInputAs(stdinPath, decodeToStdout ? TempDirectory() : outDir);
  SystemPriority priority;
  CKorvDoc doc(host, priority, DefaultIniPath());

  request.files = std::move(inputs);
  request.filesChecked = true;  // ResolveInputs read or left out the directories
  request.SetOutputDirectory(outDir);
  request.standardInputCopy = stdinPath;
  for (const auto& [path, shown] : mailboxes.ShownNames()) request.shownNames[path] = shown;
  host.ReadInputsFrom(mailboxes.Sources());
  mailboxes.Start();
  if (args.list) {
    mailboxes.WaitForAll();
    int status = ListSections(doc, std::move(request), ui, host);
    if (StdoutLost(ui)) return 1;
    return status == 0 && !allThere ? 1 : status;
  }
  const CommandOutcome outcome = doc.RunRequest(std::move(request));
  // The state of each mailbox moves on to the messages decoded whole.
  if (!mailboxes.Finish(host.DecodedInputs(), ui)) allThere = false;
  if (outcome == CommandOutcome::NoOperation) {
    std::fputs(TerminalText(kTryHelp).c_str(), stderr);
    return 2;
  }
  // The list of written files goes to stdout; a reader that went away has
  // not seen it.
  bool lost = false;
  if (!toStdout && !decodeToStdout) {
    lost = StdoutLost(ui);
  } else if (const int err = toStdout ? encodedText.Error() : decodedData.Error(); err != 0) {
    ui.Note(Say(toStdout ? "the encoded text could not be written to standard output: %1"
                         : "the decoded data could not be written to standard output: %1",
                {std::strerror(err)}));
    lost = true;
  }
  if (outcome == CommandOutcome::NoFiles) {
    ui.Note("no input file found");
    return 1;
  }
  return outcome == CommandOutcome::Failed || !allThere || lost ? 1 : 0;
}

int RunTerminal(int argc, char** argv) {
  UseUsersLanguage();
  int status = RunCommand(argc, argv);
  // What went to stdout is checked once more as it is closed: the usage, the
  // version and the list of written files sit in its buffer until then. A
  // write error the run has already reported (its status is 1 then) is not
  // reported twice.
  const bool reported = status != 0 && std::ferror(stdout);
  std::string error;
  if (!CloseStdout(error)) {
    if (!reported)
      std::fprintf(stderr, "korv32: %s%s%s\n", TerminalText("write error").c_str(),
                   error.empty() ? "" : ": ", error.c_str());
    status = 1;
  }
  return status;
}

}  // namespace korv
