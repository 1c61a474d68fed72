// SPDX-License-Identifier: MIT
// The directories a run writes into, each opened once. Every output is
// created, named and looked at relative to the open directory, never through
// its path again: a directory renamed and replaced by a link while the run
// goes on can't send an output into the link's target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "platform/file_error.h"

namespace korv {

// One open directory, cheap to copy; empty until opened.
class OutputDir {
 public:
  OutputDir() = default;
  // Opens `dir` ("" is the working directory) on its own, for one output.
  static FileCause Open(const std::string& dir, OutputDir& out);

  bool IsOpen() const { return held_ != nullptr; }
  // The directory as it was given: empty or ending with "/".
  const std::string& Text() const;
  // Whether Text() still leads to this directory: None, FileNotFound when
  // nothing is there any more, DirectoryReplaced when another directory (or
  // a link to one) stands there now.
  FileCause StillThere() const;
  // Where the directory is now, ending with "/": Text() while it leads here,
  // else its new place when the system can tell.
  std::string Where() const;
  // What stands at `name` in the directory, as ProbeFile tells it for a path.
  FileCause Probe(const std::string& name) const;
  // Whether outputs named here are synced to the disk (see OutputDirs).
  bool Durable() const;

  // For the platform's own file calls: the descriptor the names are taken
  // relative to.
  int Descriptor() const;
  // An output got a name here: the directory is synced at the run's end.
  void NoteNamed() const;

 private:
  struct Held;
  friend class OutputDirs;
  std::shared_ptr<Held> held_;
};

// The directories of one run, by the text that names them. The first use
// opens one; later uses take the same open directory, after checking that
// its text still leads there. A directory that was moved away or replaced
// is refused for the rest of the run (DirectoryReplaced), also when it has
// to be opened again.
class OutputDirs {
 public:
  OutputDirs();
  ~OutputDirs();
  OutputDirs(const OutputDirs&) = delete;
  OutputDirs& operator=(const OutputDirs&) = delete;

  // Outputs named in these directories are synced before they get their
  // names, and their directories by SyncNamed().
  void SetDurable(bool durable) { durable_ = durable; }
  bool Durable() const { return durable_; }

  // None with `out` set, or why `dir` can't be written into: FileNotFound
  // (missing or gone), BadPath (not a directory), DirectoryDenied (it, or a
  // directory on its way, can't be searched), DirectoryReplaced.
  FileCause Get(const std::string& dir, OutputDir& out);
  // The same without looking at the path again when the directory is open
  // already: for the steps right after a Get, or before a commit (which
  // looks itself).
  FileCause Held(const std::string& dir, OutputDir& out);

  // Syncs every directory an output was named in since the last call. On a
  // failure `failedDir` names the first directory that failed and the cause
  // is returned; None when all reached the disk.
  FileCause SyncNamed(std::string& failedDir);

  // Closes every directory (the end of the run).
  void Clear();

 private:
  // Directories kept open at once; one used again after it was closed is
  // opened again and must be the same directory.
  static constexpr std::size_t kMostOpen = 32;
  struct Known {
    uint64_t device = 0;
    uint64_t inode = 0;
    std::shared_ptr<OutputDir::Held> open;  // null once closed
  };
  std::map<std::string, Known> known_;
  std::list<std::string> recent_;  // open ones, the latest used first
  int syncFailure_ = 0;            // the first errno of a directory sync not yet told
  std::string syncFailedDir_;
  bool durable_ = false;
};

}  // namespace korv
