// SPDX-License-Identifier: MIT
#include "platform/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/entry_changes.h"
#include "platform/files.h"
#include "platform/stop_signals.h"
#include "platform/unnamed_file.h"

namespace korv {

namespace {

// A write past the file size limit must fail like a full disk, not kill the
// process; set once, before the first output is opened.
void PrepareForWrites() {
  static const bool done = [] {
    IgnoreFileSizeSignal();
    return true;
  }();
  (void)done;
}

int OpenRegular(const OutputDir& dir, const std::string& name, int flags, FileCause& cause) {
  int fd = ::openat(dir.Descriptor(), name.c_str(), flags, 0666);
  if (fd < 0) {
    cause = CauseFromErrno(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A FIFO or device at the output path: never write to it unasked.
    ::close(fd);
    cause = FileCause::BadPath;
    return -1;
  }
  // O_NONBLOCK only kept the open from waiting on a FIFO. F_SETFL takes the
  // open's own flags and changes only the status flags among them.
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  cause = FileCause::None;
  return fd;
}

// Moves `from` in `fromDir` to `to` in `toDir` without ever replacing an
// entry at `to`.
FileCause PlaceNoReplace(const OutputDir& fromDir, const std::string& from, const OutputDir& toDir,
                         const std::string& to) {
  const int src = fromDir.Descriptor();
  const int dst = toDir.Descriptor();
  if (::renameat2(src, from.c_str(), dst, to.c_str(), RENAME_NOREPLACE) == 0)
    return FileCause::None;
  if (errno == EEXIST) return FileCause::FileExists;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return CauseFromErrno(errno);
  // The file system can't rename without replacing: a hard link is just as
  // exclusive.
  if (::linkat(src, from.c_str(), dst, to.c_str(), 0) == 0) {
    ::unlinkat(src, from.c_str(), 0);
    return FileCause::None;
  }
  if (errno == EEXIST) return FileCause::FileExists;
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return CauseFromErrno(errno);
  // No hard links either (FAT, some network file systems): take the name
  // with an exclusive create, then put the data over our own empty file.
  int fd = ::openat(dst, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return CauseFromErrno(errno);
  ::close(fd);
  EntryChangeScope change;
  if (::renameat(src, from.c_str(), dst, to.c_str()) == 0) return FileCause::None;
  const int err = errno;
  ::unlinkat(dst, to.c_str(), 0);
  return CauseFromErrno(err);
}

// ".korv32-PID-N.tmp": a name no other run picks, and which this run does
// not pick twice.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  static const long pid = static_cast<long>(::getpid());
  char name[64];
  std::snprintf(name, sizeof name, ".korv32-%ld-%u.tmp", pid, counter.fetch_add(1));
  return name;
}

constexpr std::size_t kMostNameBytes = 255;

// "NAME.partial", or "NAME (N).partial" for n > 0, within the longest name
// a directory takes: NAME is cut at a character's start to make room.
std::string PartialName(const std::string& name, int n) {
  const std::string suffix =
      n == 0 ? std::string(".partial") : " (" + std::to_string(n) + ").partial";
  std::size_t keep = name.size();
  if (keep + suffix.size() > kMostNameBytes) {
    keep = kMostNameBytes - suffix.size();
    // A UTF-8 continuation byte is no character's start.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  }
  return name.substr(0, keep) + suffix;
}

// One full-size write buffer kept from the last output that had one: the
// next output starts with it instead of growing its own again (the parts of
// a mailbox, one after another).
std::atomic<char*> spareBuffer{nullptr};

}  // namespace

FileCause PlaceFile(const OutputDir& fromDir, const std::string& from, const OutputDir& dir,
                    const std::string& to, bool replace) {
  // The name would land where the path no longer leads.
  if (const FileCause moved = dir.StillThere(); moved != FileCause::None) return moved;
  if (dir.Durable()) {
    const int fd = ::openat(fromDir.Descriptor(), from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return CauseFromErrno(errno);
    const int synced = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (synced != 0) return CauseFromErrno(err);
  }
  if (replace) {
    // The old file is there until the new one takes its name.
    EntryChangeScope change;
    if (::renameat(fromDir.Descriptor(), from.c_str(), dir.Descriptor(), to.c_str()) != 0)
      return CauseFromErrno(errno);
  } else if (const FileCause cause = PlaceNoReplace(fromDir, from, dir, to);
             cause != FileCause::None) {
    return cause;
  }
  dir.NoteNamed();
  return FileCause::None;
}

FileOutput::~FileOutput() {
  if (staged_) {
    Discard();
  } else {
    Close();
  }
  if (capacity_ == kWriteBuffer) delete[] spareBuffer.exchange(pending_.release());
}

FileCause FileOutput::Open(const std::string& path, OpenMode mode) {
  OutputDir dir;
  if (const FileCause cause = OutputDir::Open(DirectoryPart(path), dir); cause != FileCause::None)
    return cause;
  return Open(dir, NamePart(path), mode);
}

FileCause FileOutput::Open(const OutputDir& dir, const std::string& name, OpenMode mode) {
  if (staged_) Discard();
  Close();
  ResetFailure();
  PrepareForWrites();
  if (name.empty()) return FileCause::BadPath;
  int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  if (mode != OpenMode::AppendExisting) flags |= O_CREAT;
  if (mode == OpenMode::CreateTruncate) flags |= O_TRUNC;
  if (mode == OpenMode::CreateNew) flags |= O_EXCL;
  // A file that may be there already is written in place: counted as a
  // change from the open to the close.
  if (mode != OpenMode::CreateNew) NoteEntryChange();
  FileCause cause = FileCause::None;
  int fd = OpenRegular(dir, name, flags, cause);
  if (fd < 0 && mode != OpenMode::CreateNew) NoteEntryChange();
  if (fd < 0) {
    // O_NOFOLLOW refuses a link at the name with ELOOP; say what it is.
    if (cause == FileCause::BadPath && dir.Probe(name) == FileCause::IsLink)
      return FileCause::IsLink;
    return cause;
  }
  const bool append = mode == OpenMode::Append || mode == OpenMode::AppendExisting;
  if (append && ::lseek(fd, 0, SEEK_END) < 0) {
    int err = errno;
    ::close(fd);
    NoteEntryChange();
    return CauseFromErrno(err);
  }
  fd_ = fd;
  dir_ = dir;
  path_ = dir.Text() + name;
  inPlace_ = mode != OpenMode::CreateNew;
  durable_ = dir.Durable();
  dir.NoteNamed();  // the open may have made the entry
  return FileCause::None;
}

FileCause FileOutput::OpenStaged(const std::string& finalPath) {
  OutputDir dir;
  if (const FileCause cause = OutputDir::Open(DirectoryPart(finalPath), dir);
      cause != FileCause::None)
    return cause;
  return OpenStaged(dir);
}

FileCause FileOutput::OpenStaged(const OutputDir& dir) {
  if (staged_) Discard();
  Close();
  ResetFailure();
  PrepareForWrites();
  dir_ = dir;
  durable_ = dir.Durable();
  temp_.clear();
  if (UnnamedFilesAllowed()) {
    int err = 0;
    const int fd = OpenUnnamedFile(dir.Descriptor(), err);
    if (fd >= 0) {
      fd_ = fd;
      path_.clear();
      staged_ = true;
      unnamed_ = true;
      // Nothing to remove on a hard stop: the file goes with the process.
      NoteStagedOutput(nullptr);
      return FileCause::None;
    }
    if (!UnnamedFilesUnsupported(err)) return CauseFromErrno(err);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TemporaryName();
    // An exclusive create always makes a new regular file: no FIFO or device
    // to guard against here.
    const int fd = ::openat(dir.Descriptor(), temp.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      const FileCause cause = CauseFromErrno(errno);
      if (cause == FileCause::FileExists) continue;  // left by another run
      return cause;
    }
    fd_ = fd;
    temp_ = temp;
    path_ = dir.Text() + temp;
    staged_ = true;
    unnamed_ = false;
    NoteStagedOutput(path_.c_str());
    return FileCause::None;
  }
  return FileCause::Generic;
}

FileCause FileOutput::NameUnnamed(const OutputDir& dir, const std::string& name) {
  // What is held goes into the file first; after a failed write the name is
  // given to what the file holds.
  if (!Failed()) Drain();
  const int err = NameUnnamedFile(fd_, dir.Descriptor(), name);
  if (err != 0) return CauseFromErrno(err);
  unnamed_ = false;
  path_ = dir.Text() + name;
  return FileCause::None;
}

FileCause FileOutput::NameTemporary() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TemporaryName();
    const FileCause cause = NameUnnamed(dir_, temp);
    if (cause == FileCause::None) {
      temp_ = temp;
      NoteStagedOutput(path_.c_str());
    }
    if (cause != FileCause::FileExists) return cause;
  }
  return FileCause::Generic;
}

bool FileOutput::SyncData() {
  if (fd_ < 0 || !Flush()) return !Failed();
  if (::fsync(fd_) != 0) Fail(CauseFromErrno(errno));
  return !Failed();
}

FileCause FileOutput::Commit(const std::string& finalPath, bool replace) {
  const std::string dirText = DirectoryPart(finalPath);
  OutputDir to = dir_;
  if (!to.IsOpen() || dirText != to.Text()) {
    if (const FileCause cause = OutputDir::Open(dirText, to); cause != FileCause::None)
      return cause;
  }
  return Commit(to, NamePart(finalPath), replace);
}

FileCause FileOutput::Commit(const OutputDir& to, const std::string& name, bool replace) {
  if (!staged_) return FileCause::Generic;
  if (Failed()) return Cause();
  // The name would land where the path no longer leads.
  if (const FileCause moved = to.StillThere(); moved != FileCause::None) return moved;
  if (durable_ && !SyncData()) return Cause();
  if (unnamed_) {
    if (!Drain()) return Cause();
    // A replacing commit is a rename over the old file, which needs a name to
    // move from; otherwise the link makes the name at once, and fails when
    // it is taken.
    const FileCause cause = replace ? NameTemporary() : NameUnnamed(to, name);
    if (cause != FileCause::None) return cause;
    if (!replace) {
      to.NoteNamed();
      // Now named but still staged: a close that reports lost data leaves
      // the caller to keep it as a partial file or remove it.
      if (!Close()) return Cause();
      staged_ = false;
      dir_ = to;
      return FileCause::None;
    }
  }
  if (fd_ >= 0 && !Close()) return Cause();
  if (Failed()) return Cause();
  FileCause cause = FileCause::None;
  if (replace) {
    // Swapped in by one rename: the old file is there until the new one is whole.
    EntryChangeScope change;
    if (::renameat(dir_.Descriptor(), temp_.c_str(), to.Descriptor(), name.c_str()) != 0)
      cause = CauseFromErrno(errno);
  } else {
    cause = PlaceNoReplace(dir_, temp_, to, name);
  }
  if (cause != FileCause::None) return cause;
  to.NoteNamed();
  staged_ = false;
  NoteStagedOutput(nullptr);
  dir_ = to;
  temp_.clear();
  path_ = to.Text() + name;
  return FileCause::None;
}

std::string FileOutput::KeepPartial(const std::string& finalPath) {
  if (!staged_) return "";
  if (!unnamed_) Close();
  const std::string name = NamePart(finalPath);
  for (int n = 0; n < 1000; ++n) {
    const std::string kept = PartialName(name, n);
    const FileCause cause =
        unnamed_ ? NameUnnamed(dir_, kept) : PlaceNoReplace(dir_, temp_, dir_, kept);
    if (cause == FileCause::None) {
      Close();
      staged_ = false;
      NoteStagedOutput(nullptr);
      temp_.clear();
      // Said where it is: the directory may have been moved meanwhile.
      path_ = dir_.Where() + kept;
      return path_;
    }
    if (cause != FileCause::FileExists) break;
  }
  Discard();
  return "";
}

void FileOutput::Discard() {
  if (!staged_) return;
  held_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // An unnamed file is gone once closed.
  if (!unnamed_ && !temp_.empty()) ::unlinkat(dir_.Descriptor(), temp_.c_str(), 0);
  temp_.clear();
  staged_ = false;
  unnamed_ = false;
  NoteStagedOutput(nullptr);
}

bool FileOutput::RollBack(uint64_t length) {
  if (fd_ < 0) return false;
  held_ = 0;
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) return false;
  ::lseek(fd_, 0, SEEK_END);
  return true;
}

void FileOutput::Adopt(int fd, const std::string& path) {
  if (staged_) Discard();
  Close();
  ResetFailure();
  fd_ = fd;
  path_ = path;
  dir_ = OutputDir();
  durable_ = false;
}

bool FileOutput::Write(const void* data, std::size_t n) {
  if (fd_ < 0) {
    Fail(FileCause::Generic);
    return false;
  }
  if (Failed()) return false;
  const char* p = static_cast<const char*>(data);
  if (held_ + n > kWriteBuffer && !Drain()) return false;
  if (n >= kWriteBuffer) return WriteThrough(p, n);
  if (held_ + n > capacity_) Grow(held_ + n);
  std::memcpy(pending_.get() + held_, p, n);
  held_ += n;
  return true;
}

void FileOutput::Grow(std::size_t need) {
  if (char* spare = spareBuffer.exchange(nullptr)) {
    if (held_ > 0) std::memcpy(spare, pending_.get(), held_);
    pending_.reset(spare);
    capacity_ = kWriteBuffer;
    return;
  }
  std::size_t size = capacity_ ? capacity_ : kFirstBuffer;
  while (size < need) size *= 2;
  size = std::min(size, kWriteBuffer);
  std::unique_ptr<char[]> bigger(new char[size]);
  if (held_ > 0) std::memcpy(bigger.get(), pending_.get(), held_);
  pending_ = std::move(bigger);
  capacity_ = size;
}

bool FileOutput::WriteThrough(const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd_, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail(CauseFromErrno(errno));
      return false;
    }
    if (w == 0) {
      Fail(FileCause::DiskFull);
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool FileOutput::Drain() {
  if (held_ == 0) return !Failed();
  std::size_t n = held_;
  held_ = 0;
  return WriteThrough(pending_.get(), n);
}

bool FileOutput::Flush() {
  if (fd_ >= 0 && !Failed()) Drain();
  return !Failed();
}

bool FileOutput::SetModified(int64_t seconds) {
  if (fd_ < 0 || !Flush()) return false;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  return ::futimens(fd_, times) == 0;
}

uint64_t FileOutput::Length() const {
  if (fd_ < 0) return 0;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return held_;
  // Every write goes at the end, so what is held follows the file's bytes.
  return static_cast<uint64_t>(st.st_size) + held_;
}

bool FileOutput::Truncate(uint64_t length) {
  if (fd_ < 0) return false;
  if (!Flush()) return false;
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    Fail(CauseFromErrno(errno));
    return false;
  }
  // Writes go on at the (new) end.
  ::lseek(fd_, 0, SEEK_END);
  return true;
}

bool FileOutput::SeekTo(uint64_t offset) {
  if (fd_ < 0 || !Flush()) return false;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    Fail(CauseFromErrno(errno));
    return false;
  }
  return true;
}

bool FileOutput::Close() {
  if (fd_ < 0) return !Failed();
  // Closing an unnamed file would drop it: it stays as a temporary file.
  if (unnamed_ && NameTemporary() != FileCause::None) Discard();
  if (fd_ < 0) return false;
  if (!Failed()) Drain();
  // A file written in place is synced when it is done; a staged one when it
  // is named.
  if (inPlace_ && durable_ && !Failed() && ::fsync(fd_) != 0) Fail(CauseFromErrno(errno));
  held_ = 0;
  if (::close(fd_) != 0) Fail(CauseFromErrno(errno));
  fd_ = -1;
  if (inPlace_) NoteEntryChange();
  inPlace_ = false;
  return !Failed();
}

bool FileOutput::ReadWritten(const std::function<bool(const char*, std::size_t)>& take) {
  if (fd_ < 0 || !Flush()) return false;
  // The output may be open for writing only: it is opened again, by its
  // descriptor, to be read.
  char self[48];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
  const int in = ::open(self, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  constexpr std::size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> block(new char[kBlock]);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, block.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!take(block.get(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  return ok;
}

std::unique_ptr<ByteSource> FileOutput::ReadBack(FileCause& cause) {
  if (fd_ < 0 || !Flush()) {
    cause = fd_ < 0 ? FileCause::Generic : Cause();
    return nullptr;
  }
  char self[48];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
  return FileSource::Open(self, cause);
}

}  // namespace korv
