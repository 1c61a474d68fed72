// SPDX-License-Identifier: MIT
// Where decoded bytes and encoded text go. A failed write makes the output
// sticky-failed, so a caller can check once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/byte_source.h"
#include "platform/file_error.h"
#include "platform/output_dir.h"

namespace korv {

class Output {
 public:
  virtual ~Output() = default;
  virtual bool Write(const void* data, std::size_t n) = 0;
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  virtual bool Flush() { return !Failed(); }
  virtual uint64_t Length() const = 0;
  // Cuts the output to `length` bytes (btoa removes the padding of its last group).
  virtual bool Truncate(uint64_t length) = 0;
  bool Failed() const { return cause_ != FileCause::None; }
  FileCause Cause() const { return cause_; }

 protected:
  void Fail(FileCause cause) {
    if (cause_ == FileCause::None) cause_ = cause;
  }
  void ResetFailure() { cause_ = FileCause::None; }

 private:
  FileCause cause_ = FileCause::None;
};

// Collects everything in memory (tests, clipboard text).
class MemoryOutput : public Output {
 public:
  bool Write(const void* data, std::size_t n) override {
    bytes.append(static_cast<const char*>(data), n);
    return true;
  }
  using Output::Write;
  uint64_t Length() const override { return bytes.size(); }
  bool Truncate(uint64_t length) override {
    if (length < bytes.size()) bytes.resize(length);
    return true;
  }
  std::string bytes;
};

enum class OpenMode {
  CreateTruncate,  // a new file, or an existing one emptied
  Append,          // an existing file kept and written at its end; created when missing
  CreateNew,       // only a file that does not exist yet (FileExists when it does)
  AppendExisting,  // an existing file kept and written at its end; FileNotFound when missing
};

// Gives the finished, closed file `from` in `fromDir` the name `to` in `dir`
// (on the same file system). Without `replace` no existing entry is ever
// replaced (FileExists: pick another name and place it again); with it an
// existing file is swapped for this one by one rename. A directory no longer
// at its path is not named into (see OutputDir::StillThere); in a durable
// one the data reaches the disk before the name is given.
FileCause PlaceFile(const OutputDir& fromDir, const std::string& from, const OutputDir& dir,
                    const std::string& to, bool replace);

// Writes to a file through a write-combining buffer, so that the codecs' small
// batches reach the system as large writes. Flush() and Close() empty it.
class FileOutput : public Output {
 public:
  static constexpr std::size_t kWriteBuffer = 256 * 1024;
  static constexpr std::size_t kFirstBuffer = 16 * 1024;

  FileOutput() = default;
  ~FileOutput() override;
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // Opens for writing. The final path component is never followed when it is
  // a symbolic link, and a FIFO or device there is refused (BadPath), so an
  // output can't be redirected or block. Files are created with mode 0666
  // less the umask.
  FileCause Open(const std::string& path, OpenMode mode);
  // The same for `name` in an open directory.
  FileCause Open(const OutputDir& dir, const std::string& name, OpenMode mode);
  // Opens a new file in `dir` that stays out of sight until Commit() names
  // it: an unnamed file where the file system makes one (a run that dies
  // leaves nothing), else a temporary name created exclusively. Mode 0666
  // less the umask. A cut-short output never stands under its final name.
  FileCause OpenStaged(const OutputDir& dir);
  // The same in the directory of `finalPath`, opened for this output alone.
  FileCause OpenStaged(const std::string& finalPath);
  bool Staged() const { return staged_; }
  // Closes a staged output and gives it the name `name` in `dir` (on the
  // same file system as the directory it was staged in). Without `replace`
  // no existing entry is ever replaced (FileExists: pick another name and
  // commit again); with it an existing file is swapped for the new one at
  // once. A directory no longer at its path is not named into
  // (DirectoryReplaced, see OutputDir::StillThere). In a durable directory
  // the data reaches the disk before the name is given. Any other failure
  // leaves the output staged.
  FileCause Commit(const OutputDir& dir, const std::string& name, bool replace);
  // The same for `finalPath`: in the staging directory when it is the one
  // the path names, else in that directory opened for this commit alone.
  FileCause Commit(const std::string& finalPath, bool replace);
  // Closes a staged output and keeps what it holds as "NAME.partial" (or
  // "NAME (N).partial" when that is taken) in the directory it was staged
  // in, NAME being the name part of `finalPath` (cut to fit at a character's
  // start). Returns the path kept (where the directory is now), empty when
  // the data had to be removed.
  std::string KeepPartial(const std::string& finalPath);
  // Closes a staged output and removes it.
  void Discard();
  // Cuts the file back to `length`, also after a failed write (an appended
  // section that did not end well is taken out again).
  bool RollBack(uint64_t length);
  // Adopts an already open descriptor (temporary files).
  void Adopt(int fd, const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // The file's name: the temporary one while staged under a name, empty
  // while staged unnamed.
  const std::string& Path() const { return path_; }
  bool Write(const void* data, std::size_t n) override;
  using Output::Write;
  bool Flush() override;
  // Writes out what is held and sets the file's modification time (seconds
  // since 1970). No write may follow, or it would change the time again.
  bool SetModified(int64_t seconds);
  uint64_t Length() const override;
  bool Truncate(uint64_t length) override;
  // Writes go on at `offset` (a part of a file posted in pieces lands at its
  // own place; a gap before it reads as zeros until its bytes arrive). Length()
  // then counts only what reached the file.
  bool SeekTo(uint64_t offset);
  // Closes; false when the close reported a failure (or an earlier write
  // failed). A staged output stays under its temporary name (an unnamed one
  // is given one first).
  bool Close();
  // Hands what was written, from its start, to `take` a block at a time, the
  // output staying open (encoded text sent on rather than named). False when
  // it can't be read back, or `take` returned false (it stopped).
  bool ReadWritten(const std::function<bool(const char*, std::size_t)>& take);
  // What was written, open for reading at any offset (a container split
  // before it is named); the output stays open. Null, with `cause`, when it
  // can't be read back.
  std::unique_ptr<ByteSource> ReadBack(FileCause& cause);

 private:
  bool WriteThrough(const char* p, std::size_t n);
  bool Drain();
  void Grow(std::size_t need);
  // Gives the staged unnamed file the name `name` in `dir`, never replacing
  // an entry.
  FileCause NameUnnamed(const OutputDir& dir, const std::string& name);
  // Gives the staged unnamed file a free temporary name in its directory.
  FileCause NameTemporary();
  // Sends what is written to the disk (a durable directory's outputs).
  bool SyncData();

  int fd_ = -1;
  std::string path_;  // the temporary name's path while staged under one
  OutputDir dir_;     // where the output was opened or staged
  std::string temp_;  // the temporary name in dir_, while staged under one
  bool staged_ = false;
  bool durable_ = false;  // synced before it is named or closed
  bool inPlace_ = false;  // opened on a file that may have been there: see entry_changes.h
  bool unnamed_ = false;
  // The write-combining buffer starts small (most outputs are) and grows up
  // to kWriteBuffer, unless a full-size one freed by an earlier output is
  // there to take.
  std::unique_ptr<char[]> pending_;
  std::size_t capacity_ = 0;
  std::size_t held_ = 0;
};

}  // namespace korv
