// SPDX-License-Identifier: MIT
#include "encode/encode_operation.h"

#include <new>

#include "codecs/format_table.h"
#include "encode/encode_naming.h"
#include "encode/envelope.h"
#include "host/codec_host.h"
#include "host/watched_ui.h"
#include "host/work_thread.h"
#include "platform/binary_input.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/temp_file.h"
#include "platform/whole_file.h"

namespace korv {

namespace {

constexpr const char* kEncodingStatus = "Encoding: ";
constexpr const char* kFilesCompleted = "Encode Operation Completed!";
constexpr const char* kFilesAborted = "Encode Operation Aborted!";
constexpr const char* kClipboardCompleted = "Encode to Clipboard Operation Completed!";
constexpr const char* kClipboardAborted = "Encode to Clipboard Operation Aborted!";
// A run that went to its end but failed somewhere (an input unread, an output
// kept as .partial) says so instead of "Completed!".
constexpr const char* kFilesEnded = "Encode Operation Ended!";
constexpr const char* kClipboardEnded = "Encode to Clipboard Operation Ended!";
constexpr const char* kInputOpenError = "Error opening input file:\n";
constexpr const char* kInputReadError = "Error reading input file:\n";
constexpr const char* kOutputIsInput = "Cannot encode the output file into itself:\n";
constexpr const char* kNoTempFile = "Unable to create temporary file for encoding!";
constexpr const char* kNoClipboard = "Cannot gain access to clipboard!";
// What a message handed on (to standard output) is called in messages.
constexpr const char* kSentOn = "(standard output)";

// The input's name as it goes into the headers and begin lines. A line break
// (or any control character) in a file name would end the header line early
// and let the rest of the name read as headers of its own.
std::string HeaderName(const std::string& path) {
  std::string name = NamePart(path);
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '_';
  }
  return name;
}

// Reads all of the file behind `file` into `text`. The buffer comes from the
// allocator first so that a shortage is reported like any other.
enum class ReadBack : uint8_t { NoMemory = 0, Read = 1, Failed = 2 };

ReadBack ReadWholeFile(const FileReadBack& file, Allocator& alloc, std::string& text) {
  uint64_t length = 0;
  if (!file.Size(length)) return ReadBack::Failed;
  const auto size = static_cast<std::size_t>(length);
  Buffer buffer = alloc.Allocate(size + 1);
  if (!buffer) return ReadBack::NoMemory;
  if (!file.ReadAll(buffer.get(), size)) return ReadBack::Failed;
  try {
    text.assign(buffer.get(), size);
  } catch (const std::bad_alloc&) {
    return ReadBack::NoMemory;
  }
  return ReadBack::Read;
}

bool Writes(EncodeChoice c) { return c == EncodeChoice::Proceed || c == EncodeChoice::Replace; }

// The error text for a file operation, with its cause when that says more.
std::string WithCause(const std::string& text, FileCause cause) {
  const char* why = FileCauseText(cause);
  return *why ? text + "\n" + why : text;
}

}  // namespace

EncodeOperation::EncodeOperation(const EncodeOptions& options, EncodeServices services)
    : options_(options), services_(services) {}

void EncodeOperation::Run() {
  state_ = RunState{};
  failed_ = false;
  dirs_.SetDurable(options_.Sync);
  if (options_.Priority.OwnThread()) {
    RunOnWorkThread();
    return;
  }
  services_.ui.Attach(&state_);
  WatchedUi ui(services_.ui);
  CodecHost host(ui, state_, services_.alloc);
  host.ResetProgress();

  if (options_.ToClipboard) {
    EncodeToClipboard(host);
  } else if (options_.Mode == EncodeMode::OneFile) {
    EncodeAllToOne(host);
  } else {
    EncodeEach(host);
  }
  if (ui.failureShown) failed_ = true;
  if (options_.ToClipboard) {
    Finish(host, kClipboardCompleted, kClipboardAborted, kClipboardEnded);
  } else {
    Finish(host, kFilesCompleted, kFilesAborted, kFilesEnded);
  }
}

void EncodeOperation::RunOnWorkThread() {
  WorkThread thread(services_.ui, services_.filenames, services_.clipboard);
  EncodeOptions options = options_;
  options.Priority = WorkPriority{};
  EncodeOperation work(options,
                       EncodeServices{thread.Ui(), thread.Filenames(), thread.ClipboardOrNull(),
                                      services_.random, services_.clock, services_.alloc});
  thread.Run(options_.Priority, [&work] { work.Run(); });
  state_ = work.State();
  failed_ = work.Failed();
}

void EncodeOperation::EncodeAllToOne(CodecHost& host) {
  if (!options_.Files || options_.Files->empty()) return;
  const std::string boundary = MakeBoundary(services_.random, services_.clock);
  if (options_.SendTo) {
    EncodeToStream(host, boundary);
    return;
  }
  const std::string& first = options_.Files->front();
  std::string outputPath =
      DefaultEncodeName(DirectoryPart(first), NamePart(first), options_.Format);
  // With one output for everything, leaving it out leaves nothing to do.
  const EncodeChoice choice =
      ChooseEncodeOutput(outputPath, options_, services_.filenames, services_.ui);
  if (!Writes(choice)) {
    state_.abortRequested = true;
    failed_ = true;
    return;
  }
  FileOutput output;
  if (const FileCause cause = Stage(output, outputPath); cause != FileCause::None) {
    ShowFileError(host, WithCause(kOutputOpenError + outputPath, cause));
    return;
  }
  const bool abortedBefore = state_.abortRequested;
  finalOutput_ = outputPath;
  partsWritten_ = 0;
  readFailed_ = false;
  WriteMessage(host, output, output.Path(), boundary);
  finalOutput_.clear();
  if (partsWritten_ == 0) {
    // Every file was refused or unreadable (each said why): no empty envelope.
    output.Discard();
    failed_ = true;
    return;
  }
  const bool cutShort = (state_.abortRequested && !abortedBefore) || readFailed_;
  PutInPlace(host, output, outputPath, choice, cutShort);
}

// The message goes out as it is made: a reader has the first lines at once,
// and nothing of it is staged on disk. What went out can't be called back, so
// a message cut short (by a stop, a failed read or write) is said to be.
void EncodeOperation::EncodeToStream(CodecHost& host, const std::string& boundary) {
  StreamOutput& output = *options_.SendTo;
  const bool abortedBefore = state_.abortRequested;
  partsWritten_ = 0;
  readFailed_ = false;
  // Standard output may be a file the list names (">> a.bin").
  WriteMessage(host, output, "/dev/stdout", boundary);
  if (partsWritten_ == 0) {
    // Every file was refused or unreadable (each said why): no empty
    // envelope, which is still held whole in the output's buffer.
    if (!output.Discard()) output.Finish();
    failed_ = true;
    return;
  }
  const bool cutShort = (state_.abortRequested && !abortedBefore) || readFailed_;
  output.Finish();
  if (!output.Failed() && !cutShort) return;
  failed_ = true;
  const std::string where = "\nThe text sent is cut short.";
  if (output.Failed()) {
    ShowFileError(host,
                  WithCause(kOutputWriteError + std::string(kSentOn), output.Cause()) + where);
  } else {
    ShowFileError(host, "Encoding stopped before the end of:\n" + std::string(kSentOn) + where,
                  Icon::Warning);
  }
}

void EncodeOperation::EncodeEach(CodecHost& host) {
  if (!options_.Files) return;
  const FileList& files = *options_.Files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    if (state_.abortRequested) break;
    host.Ui().SetInput(i, files.size());
    state_.skipRequested = false;
    BinaryInput input;
    if (!OpenInput(host, path, input)) continue;
    const std::string boundary = MakeBoundary(services_.random, services_.clock);
    const std::string name = HeaderName(path);
    host.SetBar(0);
    host.SetStatus(kEncodingStatus + name);
    host.Repaint();

    std::string outputPath =
        DefaultEncodeName(DirectoryPart(path), NamePart(path), options_.Format);
    const EncodeChoice choice =
        ChooseEncodeOutput(outputPath, options_, services_.filenames, services_.ui);
    if (!Writes(choice)) {
      failed_ = true;
      if (choice == EncodeChoice::Abort) state_.abortRequested = true;
      continue;
    }
    // A file the format cannot carry is refused before any envelope is made.
    if (RefusedAsTooLarge(host, input, name)) continue;
    FileOutput output;
    if (const FileCause cause = Stage(output, outputPath); cause != FileCause::None) {
      ShowFileError(host, WithCause(kOutputOpenError + outputPath, cause));
      continue;
    }
    WriteMimeHeader(output, boundary, options_.Mail);
    WritePartHeaders(output, boundary, name, options_.Format);
    readFailed_ = false;
    EncodeBody(host, input, path, name, output);
    WriteClosingBoundary(output, boundary);
    // A body the user skipped still ends its message; an abort (or a stop
    // signal) or a read error leaves it cut short.
    PutInPlace(host, output, outputPath, choice, state_.abortRequested || readFailed_);
  }
}

bool EncodeOperation::RefusedAsTooLarge(CodecHost& host, BinaryInput& input,
                                        const std::string& name) {
  const uint64_t largest = FormatOf(options_.Format).largestInput;
  if (largest == 0 || input.Length() <= largest) return false;
  // The codec says why; it refuses before it writes anything.
  MemoryOutput nothing;
  FormatOf(options_.Format).encode({input, nothing, name, host});
  failed_ = true;
  return true;
}

// A finished output is moved from its temporary name to `path`; one cut short
// (by the user or a failed write) is kept only as PATH.partial, and is not
// listed as written.
void EncodeOperation::PutInPlace(CodecHost& host, FileOutput& output, std::string& path,
                                 EncodeChoice choice, bool cutShort) {
  output.Flush();
  if (output.Failed() || cutShort) {
    failed_ = true;
    const FileCause cause = output.Cause();
    // On a full disk the part written only keeps the space from what follows.
    const std::string kept =
        cause == FileCause::DiskFull ? (output.Discard(), std::string()) : output.KeepPartial(path);
    const std::string where =
        kept.empty() ? std::string("Nothing was kept.") : "The part written is kept as:\n" + kept;
    if (cause != FileCause::None) {
      ShowFileError(host, WithCause(kOutputWriteError + path, cause) + "\n" + where);
    } else {
      ShowFileError(host, "Encoding stopped before the end of:\n" + path + "\n" + where,
                    Icon::Warning);
    }
    return;
  }
  bool replace = choice == EncodeChoice::Replace;
  for (;;) {
    OutputDir dir;
    FileCause cause = dirs_.Held(DirectoryPart(path), dir);
    if (cause == FileCause::None) cause = output.Commit(dir, NamePart(path), replace);
    if (cause == FileCause::None) break;
    if (cause != FileCause::FileExists) {
      failed_ = true;
      const std::string kept = output.KeepPartial(path);
      ShowFileError(host, WithCause(kOutputWriteError + path, cause) + "\n" +
                              (kept.empty() ? std::string("Nothing was kept.")
                                            : "The file written is kept as:\n" + kept));
      return;
    }
    // Taken while it was written (another run): settle another name.
    const EncodeChoice again =
        ChooseEncodeOutput(path, options_, services_.filenames, services_.ui);
    if (!Writes(again)) {
      output.Discard();
      failed_ = true;
      if (again == EncodeChoice::Abort) state_.abortRequested = true;
      return;
    }
    replace = again == EncodeChoice::Replace;
  }
  if (options_.Outputs) options_.Outputs->push_back(path);
}

void EncodeOperation::EncodeToClipboard(CodecHost& host) {
  std::string tempPath;
  int fd = -1;
  if (!MakeTempFileName(services_.random, tempPath, fd)) {
    ShowFileError(host, kNoTempFile, Icon::Warning);
    return;
  }
  // The text is read back through a descriptor of our own rather than by
  // opening the name again, which someone could have replaced meanwhile; so
  // the name is removed at once, and no kill leaves the file behind.
  RemoveFile(tempPath);
  const FileReadBack readBack(fd);
  FileOutput output;
  output.Adopt(fd, tempPath);
  if (!readBack.IsOpen()) {
    ShowFileError(host, kNoTempFile, Icon::Warning);
    return;
  }

  WriteMessage(host, output, output.Path(), MakeBoundary(services_.random, services_.clock));
  const bool written = output.Close();

  std::string text;
  ReadBack read = ReadBack::Failed;
  if (written) read = ReadWholeFile(readBack, services_.alloc, text);
  if (!written || read == ReadBack::Failed) {
    // A cut-short message is not put on the clipboard.
    ShowFileError(host, kOutputWriteError + tempPath);
    return;
  }
  if (read == ReadBack::NoMemory) {
    host.ShowNoMemory();
    return;
  }

  Clipboard* clipboard = services_.clipboard;
  if (!clipboard || !clipboard->Open()) {
    host.ShowMessage({kNoClipboard, kCaptionClipboardError, Buttons::Ok, Icon::Warning});
    return;
  }
  clipboard->Empty();
  const bool placed = clipboard->SetText(text);
  clipboard->Close();
  if (!placed) host.ShowMessage({kNoClipboard, kCaptionClipboardError, Buttons::Ok, Icon::Warning});
}

void EncodeOperation::WriteMessage(CodecHost& host, Output& output, const std::string& outputFile,
                                   const std::string& boundary) {
  WriteMimeHeader(output, boundary, options_.Mail);
  const bool abortedBefore = state_.abortRequested;
  if (options_.Files) {
    const FileList& files = *options_.Files;
    for (std::size_t i = 0; i < files.size() && !state_.abortRequested; ++i) {
      host.Ui().SetInput(i, files.size());
      EncodePart(host, files[i], output, outputFile, boundary);
    }
  }
  // Text sent on as it is made and cut short ends without its closing
  // line, so that a reader of the message sees it is not whole.
  const bool cutShort = (state_.abortRequested && !abortedBefore) || readFailed_;
  if (!options_.SendTo || !cutShort) WriteClosingBoundary(output, boundary);
}

void EncodeOperation::EncodePart(CodecHost& host, const std::string& inputPath, Output& output,
                                 const std::string& outputFile, const std::string& boundary) {
  state_.skipRequested = false;
  host.SetBar(0);
  // The list may name the file being written (a name that was free when it
  // was chosen, or a link to it); reading it would feed the output into itself.
  if (inputPath == finalOutput_ || SameFile(inputPath, outputFile)) {
    ShowFileError(host, kOutputIsInput + inputPath);
    return;
  }
  BinaryInput input;
  if (!OpenInput(host, inputPath, input)) return;
  const std::string name = HeaderName(inputPath);
  if (RefusedAsTooLarge(host, input, name)) return;
  WritePartHeaders(output, boundary, name, options_.Format);
  ++partsWritten_;
  host.SetStatus(kEncodingStatus + name);
  host.Repaint();
  EncodeBody(host, input, inputPath, name, output);
}

bool EncodeOperation::OpenInput(CodecHost& host, const std::string& path, BinaryInput& input) {
  const FileCause cause = input.Open(path);
  if (cause == FileCause::None) return true;
  const char* why = InputCauseText(cause);
  ShowFileError(host, kInputOpenError + path + (*why ? std::string("\n") + why : std::string()));
  return false;
}

void EncodeOperation::EncodeBody(CodecHost& host, BinaryInput& input, const std::string& inputPath,
                                 const std::string& name, Output& output) {
  FormatOf(options_.Format).encode({input, output, name, host});
  // A part cut short by the user is kept, but the run did not do all it was asked.
  if (state_.skipRequested) failed_ = true;
  // A read error ends the encoder as if the input had ended; say so rather
  // than pass a shortened body off as the whole file: the output is cut short.
  if (input.ErrorCause() != FileCause::None) {
    readFailed_ = true;
    failed_ = true;
    ShowFileError(host, WithCause(kInputReadError + inputPath, input.ErrorCause()));
  }
}

void EncodeOperation::ShowFileError(CodecHost& host, const std::string& text, Icon icon) {
  host.ShowMessage({text, kCaptionFileError, Buttons::Ok, icon});
}

FileCause EncodeOperation::Stage(FileOutput& output, const std::string& path) {
  OutputDir dir;
  const FileCause cause = dirs_.Get(DirectoryPart(path), dir);
  return cause == FileCause::None ? output.OpenStaged(dir) : cause;
}

void EncodeOperation::Finish(CodecHost& host, const char* completed, const char* aborted,
                             const char* ended) {
  // With Sync, the names given reach the disk before the run reports success.
  std::string dir;
  if (const FileCause cause = dirs_.SyncNamed(dir); cause != FileCause::None) {
    failed_ = true;
    ShowFileError(host, WithCause(kOutputWriteError + dir, cause) +
                            "\nThe files named there may not have reached the disk.");
  }
  dirs_.Clear();
  if (state_.abortRequested) failed_ = true;
  const char* status = state_.abortRequested ? aborted : failed_ ? ended : completed;
  services_.ui.SetStatus(status);
  state_.finished = true;
  services_.ui.OperationFinished(status);
}

}  // namespace korv
