// SPDX-License-Identifier: MIT
#include "util/line_ends.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/binary_input.h"
#include "platform/files.h"

namespace korv {

namespace {

constexpr const char* kNoFileSelected = "No file selected!";
constexpr const char* kNoBuffers =
    "Cannot allocate enough memory for decoding!\nClosing a few running applications might help.";
constexpr const char* kCannotRead = "Unable to read selected file!";
constexpr const char* kOutputExists = "Output file already exists!";
constexpr const char* kRenamePrompt = "Please change the output filename.";
constexpr const char* kCreateFailed = "Error creating/writing to output file:\n";
constexpr const char* kConversionAborted = "\nConversion Aborted!";

// Only the first line end is examined, 200 bytes at a time.
constexpr std::size_t kCheckBlock = 200;

// An AppleSingle or TNEF file: the decode reads it as a file of its own,
// whatever bytes its data holds, so it is no text to convert.
bool OpensBinaryContainer(const char* block, std::size_t n) {
  static constexpr unsigned char kMagics[][4] = {{0x00, 0x05, 0x16, 0x00},
                                                 {0x78, 0x9F, 0x3E, 0x22}};
  for (const auto& magic : kMagics)
    if (n >= sizeof magic && std::memcmp(block, magic, sizeof magic) == 0) return true;
  return false;
}

}  // namespace

bool NeedsConversion(const std::string& path) {
  // A file that can't be opened is the decode's to report, with its reason:
  // one problem, one box.
  BinaryInput in;
  if (in.Open(path) != FileCause::None) return false;
  char block[kCheckBlock];
  bool crSeen = false;  // a CR ended the previous block
  for (bool first = true;; first = false) {
    std::size_t n = in.Read(block, sizeof block);
    if (n == 0) return crSeen;  // a CR at the very end is a Mac line end
    if (first && OpensBinaryContainer(block, n)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      // CR CR LF (a PC file given PC line ends twice) is no Mac text: the
      // reader takes the CRs before an LF as part of its line end.
      if (crSeen && block[i] != '\r') return block[i] != '\n';
      if (block[i] == '\n') return false;  // LF or CR LF: both read as a line end
      if (block[i] == '\r') crSeen = true;
    }
  }
}

std::vector<uint8_t> NeedConversion(const std::vector<std::string>& paths) {
  std::vector<uint8_t> needs(paths.size(), 0);
  // Opening a file costs far more than its first block: with many files the
  // opens are spread over threads, each taking the next run of the list.
  constexpr std::size_t kRun = 64;
  constexpr std::size_t kMostThreads = 8;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t at; (at = next.fetch_add(kRun)) < paths.size();) {
      const std::size_t end = std::min(at + kRun, paths.size());
      for (std::size_t i = at; i < end; ++i) needs[i] = NeedsConversion(paths[i]) ? 1 : 0;
    }
  };
  const std::size_t threads =
      std::min({kMostThreads, paths.size() / (4 * kRun),
                static_cast<std::size_t>(std::thread::hardware_concurrency())});
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer helpers; this thread does the rest
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
  return needs;
}

bool ConvertLineEnds(Output& out, const char* block, std::size_t length, bool pendingCr,
                     char* outBuffer) {
  std::size_t used = 0;
  auto room = [&](std::size_t need) {
    if (used + need > kConvertOutBuffer) {
      out.Write(outBuffer, used);
      used = 0;
    }
  };
  auto lineEnd = [&] {
    room(2);
    outBuffer[used++] = '\r';
    outBuffer[used++] = '\n';
  };
  // A CR held back from the last block pairs with an LF that starts this one.
  if (pendingCr && (length == 0 || block[0] != '\n')) lineEnd();
  for (std::size_t i = 0; i < length; ++i) {
    char c = block[i];
    if (c == '\r') {
      if (i + 1 < length && block[i + 1] == '\n') ++i;
      lineEnd();
    } else if (c == '\n') {
      lineEnd();
    } else {
      room(1);
      outBuffer[used++] = c;
    }
  }
  if (used > 0) out.Write(outBuffer, used);
  return !out.Failed();
}

void ConvertTextModel::SetPaths(std::string from, std::string to) {
  from_ = std::move(from);
  to_ = std::move(to);
  position_ = 0;
  converted_ = false;
}

void ConvertTextModel::SetToPath(std::string to) {
  to_ = std::move(to);
  position_ = 0;
}

void ConvertTextModel::SetBar(const ConvertServices& services, int position) {
  position_ = position;
  if (services.progress) services.progress->SetProgress(position, kProgressRange);
}

std::optional<ConvertResult> ConvertTextModel::OpenSource(MessageHost& messages, CopySource& src) {
  src.block = alloc_.Allocate(kConvertReadBlock);
  src.outBuffer = alloc_.Allocate(kConvertOutBuffer);
  if (!src.block || !src.outBuffer) {
    messages.ShowMessage({kNoBuffers, kAppTitle, Buttons::Ok, Icon::None});
    return ConvertResult::StayOpen;
  }
  if (src.in.Open(from_) != FileCause::None) {
    messages.ShowMessage({kCannotRead, kCaptionFileError, Buttons::Ok, Icon::Warning});
    return ConvertResult::Ok;
  }
  return std::nullopt;
}

ConvertResult ConvertTextModel::ConvertFile(const ConvertServices& services) {
  MessageHost& messages = services.messages;
  converted_ = false;
  SetBar(services, 0);
  if (from_.empty()) {
    messages.ShowMessage({kNoFileSelected, kAppTitle, Buttons::Ok, Icon::Warning});
    return ConvertResult::StayOpen;
  }
  CopySource src;
  if (std::optional<ConvertResult> refused = OpenSource(messages, src)) return *refused;

  // Settle the output: a free name is created exclusively, so nothing that
  // appears meanwhile is overwritten; "OK + Overwrite" replaces a file, but
  // never the input itself.
  FileOutput out;
  bool overwrite = false;
  bool created = false;
  for (;;) {
    bool exists = FileExists(to_);
    if (exists && overwrite && SameFile(to_, from_)) {
      messages.ShowMessage({kInputRefused + to_, kCaptionFileError, Buttons::Ok, Icon::Error});
      overwrite = false;
    } else if (exists && !overwrite) {
      messages.ShowMessage({kOutputExists, kAppTitle, Buttons::Ok, Icon::None});
    } else {
      FileCause cause = out.Open(to_, overwrite ? OpenMode::CreateTruncate : OpenMode::CreateNew);
      if (cause == FileCause::FileExists) continue;  // taken since the test: ask again
      created = !overwrite && cause == FileCause::None;
      if (cause != FileCause::None) {
        messages.ShowMessage({kCreateFailed + to_ + kConversionAborted, kCaptionFileError,
                              Buttons::Ok, Icon::Error});
        return ConvertResult::Cancel;
      }
      break;
    }
    FilenameAnswer answer =
        services.filenames.AskFilename({kRenamePrompt, DirectoryPart(to_), NamePart(to_), true});
    if (!answer.Accepted()) return ConvertResult::Cancel;
    to_ = answer.Path();
    overwrite = answer.result == FilenameResult::OkOverwrite;
  }

  return Copy(services, src.in, out, created, src.block.get(), src.outBuffer.get());
}

ConvertResult ConvertTextModel::ConvertInto(const ConvertServices& services, FileOutput& out) {
  MessageHost& messages = services.messages;
  converted_ = false;
  SetBar(services, 0);
  CopySource src;
  if (std::optional<ConvertResult> refused = OpenSource(messages, src)) return *refused;
  to_ = out.Path();
  return Copy(services, src.in, out, true, src.block.get(), src.outBuffer.get());
}

ConvertResult ConvertTextModel::Copy(const ConvertServices& services, BinaryInput& in,
                                     FileOutput& out, bool created, char* block, char* outBuffer) {
  MessageHost& messages = services.messages;
  const uint64_t unit = in.Length() / 30 > 0 ? in.Length() / 30 : 1;
  uint64_t count = 0;
  bool pendingCr = false;
  bool written = true;
  bool stopped = false;
  for (;;) {
    if (services.progress && services.progress->StopRequested()) {
      stopped = true;
      break;
    }
    std::size_t n = in.Read(block, kConvertReadBlock);
    if (n == 0) break;
    bool endsWithCr = block[n - 1] == '\r';
    if (endsWithCr) --n;
    written = ConvertLineEnds(out, block, n, pendingCr, outBuffer);
    if (!written) break;
    pendingCr = endsWithCr;
    for (count += n; count >= unit; count -= unit)
      SetBar(services, position_ < kProgressRange ? position_ + 1 : kProgressRange);
  }
  if (written && pendingCr) written = out.Write("\r\n", 2);
  written = out.Close() && written;
  bool readFailed = in.ErrorCause() != FileCause::None;
  if (stopped) {
    // Stopped by the user: no copy, and nothing to say beyond the stop.
    if (created) RemoveFile(to_);
    return ConvertResult::Cancel;
  }
  if (!written || readFailed) {
    // A partial copy must not be decoded in place of the input.
    if (created) RemoveFile(to_);
    if (readFailed && written) {
      messages.ShowMessage({kCannotRead, kCaptionFileError, Buttons::Ok, Icon::Warning});
    } else {
      messages.ShowMessage(
          {kCreateFailed + to_ + kConversionAborted, kCaptionFileError, Buttons::Ok, Icon::Error});
    }
    return ConvertResult::Cancel;
  }
  SetBar(services, kProgressRange);
  converted_ = true;
  return ConvertResult::Ok;
}

}  // namespace korv
