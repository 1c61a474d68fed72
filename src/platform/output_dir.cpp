// SPDX-License-Identifier: MIT
#include "platform/output_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace korv {

// Keeps directories open as O_PATH descriptors in shared records, so that a descriptor closes when
// its record's last holder lets go. OutputDirs::Get hands out the record for a directory text,
// reusing an open one only while the text still leads to the same device and inode, and closes the
// least recently used beyond a limit. NoteNamed marks a record, and for a durable one the mark
// makes either that closing or SyncNamed sync the directory. An error met while closing waits in
// OutputDirs until SyncNamed reports it.
struct OutputDir::Held {
  ~Held() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;  // O_PATH: needs no read permission, only the way there
  std::string text;
  uint64_t device = 0;
  uint64_t inode = 0;
  // Set by OutputDirs::Get; a directory opened through Open alone stays false.
  bool durable = false;
  bool named = false;  // an output got a name here since the last sync
};

namespace {

// A directory's cause of failure, when opening it or a name in it.
FileCause DirectoryCause(int err) {
  if (err == EACCES) return FileCause::DirectoryDenied;
  return CauseFromErrno(err);
}

// Syncs the entries of the directory open on `pathFd`. A directory that may
// not be read can't be opened to be synced: the whole system is, then.
int SyncDirectory(int pathFd) {
  // fsync refuses an O_PATH descriptor, so the same directory is opened once more for reading,
  // through "." and not its path.
  const int fd = ::openat(pathFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    ::sync();
    return 0;
  }
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // A file system that has nothing to sync for a directory says EINVAL.
  if (err == EINVAL) err = 0;
  return err;
}

}  // namespace

FileCause OutputDir::Open(const std::string& dir, OutputDir& out) {
  out.held_.reset();
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DirectoryCause(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return CauseFromErrno(err);
  }
  auto held = std::make_shared<Held>();
  held->fd = fd;
  held->text = dir;
  held->device = st.st_dev;
  held->inode = st.st_ino;
  out.held_ = std::move(held);
  return FileCause::None;
}

const std::string& OutputDir::Text() const {
  static const std::string kNone;
  return held_ ? held_->text : kNone;
}

int OutputDir::Descriptor() const { return held_ ? held_->fd : -1; }

bool OutputDir::Durable() const { return held_ && held_->durable; }

void OutputDir::NoteNamed() const {
  if (held_) held_->named = true;
}

FileCause OutputDir::StillThere() const {
  if (!held_) return FileCause::Generic;
  struct stat st {};
  if (::stat(held_->text.empty() ? "." : held_->text.c_str(), &st) != 0) {
    const int err = errno;
    return err == ENOENT || err == ENOTDIR ? FileCause::FileNotFound : DirectoryCause(err);
  }
  // An inode number is unique only within its device, so both must match.
  if (st.st_dev != held_->device || st.st_ino != held_->inode) return FileCause::DirectoryReplaced;
  return FileCause::None;
}

std::string OutputDir::Where() const {
  if (!held_ || StillThere() == FileCause::None) return Text();
  char self[48];
  // The kernel keeps this link showing the directory's current path, even after a rename.
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", held_->fd);
  char target[4096];
  const ssize_t n = ::readlink(self, target, sizeof target - 1);
  if (n <= 0) return Text();
  std::string where(target, static_cast<std::size_t>(n));
  // A directory that was removed has no place left.
  if (where.ends_with(" (deleted)")) return Text();
  return where.ends_with('/') ? where : where + '/';
}

FileCause OutputDir::Probe(const std::string& name) const {
  if (!held_ || name.empty()) return FileCause::BadPath;
  struct stat st {};
  if (::fstatat(held_->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return DirectoryCause(errno);
  // Outputs are never written through a link.
  if (S_ISLNK(st.st_mode)) return FileCause::IsLink;
  if (!S_ISREG(st.st_mode)) return FileCause::BadPath;  // directory, FIFO, device, socket
  // Opening for both reading and writing tests the permissions without changing the content.
  // O_NOFOLLOW refuses a link that took the name since the look above, and O_NONBLOCK keeps a
  // special file from holding up the open.
  const int fd = ::openat(held_->fd, name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return CauseFromErrno(errno);
  ::close(fd);
  return FileCause::None;
}

OutputDirs::OutputDirs() = default;

OutputDirs::~OutputDirs() = default;

FileCause OutputDirs::Get(const std::string& dir, OutputDir& out) {
  out.held_.reset();
  auto known = known_.find(dir);
  if (known != known_.end() && known->second.open) {
    OutputDir held;
    held.held_ = known->second.open;
    if (const FileCause cause = held.StillThere(); cause != FileCause::None) return cause;
    recent_.remove(dir);
    recent_.push_front(dir);
    out = held;
    return FileCause::None;
  }
  OutputDir opened;
  if (const FileCause cause = OutputDir::Open(dir, opened); cause != FileCause::None) return cause;
  // The identity from the first opening outlives the descriptor, so a directory closed to make
  // room is still recognised, or refused, when it is needed again.
  if (known != known_.end() &&
      (known->second.device != opened.held_->device || known->second.inode != opened.held_->inode))
    return FileCause::DirectoryReplaced;
  // Fixed at opening: a later SetDurable changes only directories opened after it.
  opened.held_->durable = durable_;
  known_[dir] = Known{opened.held_->device, opened.held_->inode, opened.held_};
  recent_.push_front(dir);
  // With 32 open, the 33rd closes the one at the back, and 32 remain.
  while (recent_.size() > kMostOpen) {
    Known& old = known_[recent_.back()];
    if (old.open && old.open->named && old.open->durable) {
      if (const int err = SyncDirectory(old.open->fd); err != 0 && syncFailure_ == 0) {
        syncFailure_ = err;
        syncFailedDir_ = old.open->text;
      }
    }
    // Drops only this table's share; an OutputDir copied out earlier keeps the descriptor usable.
    old.open.reset();
    recent_.pop_back();
  }
  out = opened;
  return FileCause::None;
}

FileCause OutputDirs::Held(const std::string& dir, OutputDir& out) {
  auto known = known_.find(dir);
  if (known == known_.end() || !known->second.open) return Get(dir, out);
  out.held_ = known->second.open;
  return FileCause::None;
}

FileCause OutputDirs::SyncNamed(std::string& failedDir) {
  for (auto& [text, known] : known_) {
    if (!known.open || !known.open->named || !known.open->durable) continue;
    // Cleared before the sync, so a failed directory isn't tried again until another output is
    // named there.
    known.open->named = false;
    if (const int err = SyncDirectory(known.open->fd); err != 0 && syncFailure_ == 0) {
      syncFailure_ = err;
      syncFailedDir_ = text;
    }
  }
  // Handed over and reset, so that one failure is reported once.
  const int err = syncFailure_;
  failedDir = syncFailedDir_;
  syncFailure_ = 0;
  syncFailedDir_.clear();
  return CauseFromErrno(err);
}

void OutputDirs::Clear() {
  known_.clear();
  recent_.clear();
}

}  // namespace korv
