/*
 * Reads whole files into memory, and replaces, appends to, moves aside or deletes them through
 * POSIX calls, turning errno into a message that names the path. An atomic write runs Open, Write
 * as often as needed, then Commit: the bytes gather in a temporary file beside the target, which
 * takes the target's name only after it is synced. A write, append, move or delete that succeeds
 * in changing a file ends in a call to one process-wide hook. Tests can make a named step fail
 * through a second process-wide setting, and each of the two settings has its own mutex.
 */
#include "engine/core/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::mutex hookMutex;
std::function<void(const std::string&)> afterWrite;

// Guards failStep and failErrno as a pair, so a step never fails with the errno meant for another.
std::mutex faultMutex;
std::string failStep;
int failErrno = 0;

// Returns true (and sets errno) when a test asked this step to fail.
bool Injected(const char* step) {
  std::lock_guard lock(faultMutex);
  // The fault is not used up: the step keeps failing, for every file and thread, until the setting
  // changes.
  if (failStep.empty() || failStep != step) return false;
  errno = failErrno;
  return true;
}

// Reads errno, so it has to run before a close or unlink that could overwrite the value.
std::string Reason(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::string TempNameFor(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  // The pid keeps processes apart and the counter keeps writers within one process apart: with pid
  // 12, the first write to "a/save.txt" uses "a/.save.txt.tmp-12-0". RemoveLeftovers parses this
  // form, so change both together. Staying in the target's folder matters because rename cannot
  // cross file systems.
  std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                     "-" + std::to_string(counter.fetch_add(1));
  return (target.parent_path() / name).string();
}

// Syncs a folder so that a rename inside it is on disk. Some file systems
// refuse to open or sync a folder; that is not an error of the write.
bool SyncFolder(const fs::path& folder, std::string& error) {
  // A bare file name has an empty parent path, which open() would reject; "." names the same
  // folder.
  std::string dir = folder.empty() ? std::string(".") : folder.string();
  if (Injected("syncdir")) {
    error = Reason("cannot sync folder", dir);
    return false;
  }
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return true;
  int rc = ::fsync(fd);
  // close() may change errno, so the value from fsync is kept for the test and the message below.
  int saved = errno;
  ::close(fd);
  if (rc != 0 && saved != EINVAL && saved != EROFS && saved != EBADF) {
    errno = saved;
    error = Reason("cannot sync folder", dir);
    return false;
  }
  return true;
}

void CallAfterWriteHook(const std::string& path) {
  std::function<void(const std::string&)> hook;
  {
    // Copied under the lock but called outside it, so the hook may itself write files or set
    // another hook without deadlocking on this mutex.
    std::lock_guard lock(hookMutex);
    hook = afterWrite;
  }
  if (hook) hook(path);
}

}  // namespace

FileRead FileIO::Read(const std::string& path, std::size_t maxBytes) {
  FileRead result;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    // The result starts as Missing. ENOTDIR means that a parent in the path is not a folder, so no
    // such file can exist either.
    if (errno == ENOENT || errno == ENOTDIR) return result;
    result.status = ReadStatus::Failed;
    result.error = Reason("cannot open", path);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // Opening a folder read-only succeeds, and so does fstat, so errno holds no reason yet. When
    // fstat itself failed, info is still zeroed, this test is false and the errno from fstat
    // stays.
    if (S_ISDIR(info.st_mode)) errno = EISDIR;
    result.status = ReadStatus::Failed;
    result.error = Reason("cannot read", path);
    ::close(fd);
    return result;
  }
  // Refuses early, before anything is read. A file of exactly maxBytes passes.
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    result.status = ReadStatus::Failed;
    result.error = "cannot read " + path + ": larger than " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    return result;
  }
  std::string bytes;
  // The size is only a hint for the allocation; the loop reads until end of file, whatever fstat
  // reported.
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = Injected("read") ? -1 : ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = ReadStatus::Failed;
      result.error = Reason("cannot read", path);
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    // Catches a file that grows while it is read or reports too small a size. With a limit of
    // 100000 and 65536 bytes held, a read of 34465 more would make 100001 and fails.
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      result.status = ReadStatus::Failed;
      result.error = "cannot read " + path + ": larger than " + std::to_string(maxBytes) + " bytes";
      ::close(fd);
      return result;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  result.status = ReadStatus::Ok;
  // Handed over only here, so a failed read never returns part of a file.
  result.bytes = std::move(bytes);
  return result;
}

FileResult FileIO::WriteAtomic(const std::string& path, std::string_view text) {
  return WriteAtomic(path, std::span<const std::uint8_t>(
                               reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The writer lives only for this call, and the first failing step ends it. An empty span skips the
// write loop and still commits, giving an empty file.
FileResult FileIO::WriteAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  AtomicFileWriter writer;
  if (FileResult opened = writer.Open(path); !opened) return opened;
  if (FileResult written = writer.Write(bytes.data(), bytes.size()); !written) return written;
  return writer.Commit();
}

FileResult AtomicFileWriter::Open(const std::string& path) {
  // Opening again abandons a write that was not committed.
  Discard();
  if (path.empty()) return FileResult::Fail("cannot write a file with an empty name");
  fs::path target(path);
  fs::path folder = target.parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return FileResult::Fail("cannot make folder " + folder.string() + ": " + ec.message());
  }
  std::string temp = TempNameFor(target);
  // O_EXCL makes the call fail on a name that already exists instead of writing into that file.
  int fd = Injected("create") ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return FileResult::Fail(Reason("cannot create", temp));
  // Set only once the file exists, so a failed Open leaves no descriptor or temporary name to
  // clean up.
  path_ = path;
  temp_ = std::move(temp);
  fd_ = fd;
  return {};
}

FileResult AtomicFileWriter::Fail(const char* what) {
  // Built before Discard, which clears temp_ and may change errno.
  FileResult result = FileResult::Fail(Reason(what, temp_));
  Discard();
  return result;
}

// The descriptor and the name are checked separately because Commit closes the file before the
// rename: a failure in between still has a name to unlink. A second call does nothing.
void AtomicFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
  fd_ = -1;
  temp_.clear();
}

FileResult AtomicFileWriter::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return FileResult::Fail("cannot write " + path_ + ": no file open");
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t left = size;
  // write() may take fewer bytes than asked: if 4096 of 10000 are taken, p moves on by 4096 and
  // 5904 are left.
  while (left > 0) {
    ssize_t n = Injected("write") ? -1 : ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so one is supplied for the message.
      if (n == 0) errno = ENOSPC;
      return Fail("cannot write");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

FileResult AtomicFileWriter::Commit() {
  if (fd_ < 0) return FileResult::Fail("cannot write " + path_ + ": no file open");
  // The data must be on disk before the rename makes it the file, or a crash
  // could leave an empty file where the old one was.
  if (Injected("sync") || ::fsync(fd_) != 0) return Fail("cannot sync");
  int closeRc = Injected("close") ? -1 : ::close(fd_);
  // Cleared before the result is checked, so that Discard does not close the same number again
  // after another thread may have been given it.
  fd_ = -1;
  if (closeRc != 0) return Fail("cannot close");

  if (Injected("rename") || ::rename(temp_.c_str(), path_.c_str()) != 0) {
    // Names the target rather than the temporary file, which is why Fail is not used here.
    FileResult result = FileResult::Fail(Reason("cannot replace", path_));
    Discard();
    return result;
  }
  // The temporary name is gone after the rename; clearing it leaves the destructor nothing to
  // unlink.
  temp_.clear();
  std::string error;
  if (!SyncFolder(fs::path(path_).parent_path(), error)) return FileResult::Fail(error);

  CallAfterWriteHook(path_);
  return {};
}

FileResult FileIO::KeepAside(const std::string& path, std::string* movedTo) {
  for (int n = 1; n < 10000; ++n) {
    std::string aside = path + ".bad-" + std::to_string(n);
    // link() refuses an existing name, so an earlier kept file is never
    // replaced, even by a second process racing for the same name.
    if (::link(path.c_str(), aside.c_str()) == 0) {
      // Both names refer to the file at this point. If the old one cannot be removed, the new one
      // is taken back, so the file stays where it was.
      if (::unlink(path.c_str()) != 0) {
        FileResult result = FileResult::Fail(Reason("cannot remove", path));
        ::unlink(aside.c_str());
        return result;
      }
      if (movedTo) *movedTo = aside;
      std::string error;
      SyncFolder(fs::path(path).parent_path(), error);
      CallAfterWriteHook(path);
      return {};
    }
    // The name is taken, so the next number is tried: with .bad-1 and .bad-2 present, the file
    // becomes .bad-3.
    if (errno == EEXIST) continue;
    if (errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP) {
      // No hard links here (some file systems): check, then rename.
      std::error_code ec;
      if (fs::exists(aside, ec)) continue;
      if (::rename(path.c_str(), aside.c_str()) != 0) return FileResult::Fail(Reason("cannot move", path));
      if (movedTo) *movedTo = aside;
      CallAfterWriteHook(path);
      return {};
    }
    return FileResult::Fail(Reason("cannot move aside", path));
  }
  return FileResult::Fail("cannot move aside " + path + ": too many kept copies");
}

FileResult FileIO::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    // Nothing changed, so the hook is not called.
    if (errno == ENOENT) return {};
    return FileResult::Fail(Reason("cannot delete", path));
  }
  CallAfterWriteHook(path);
  return {};
}

FileResult FileIO::Append(const std::string& path, std::string_view text) {
  if (path.empty()) return FileResult::Fail("cannot write a file with an empty name");
  fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return FileResult::Fail("cannot make folder " + folder.string() + ": " + ec.message());
  }
  // O_APPEND puts each write at the current end of the file, even if another process has added to
  // it since.
  int fd = Injected("create") ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return FileResult::Fail(Reason("cannot open", path));
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = Injected("write") ? -1 : ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      FileResult result = FileResult::Fail(Reason("cannot append to", path));
      ::close(fd);
      return result;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Some file systems report a write error only at close, so its result counts too.
  if (::close(fd) != 0) return FileResult::Fail(Reason("cannot close", path));
  CallAfterWriteHook(path);
  return {};
}

void FileIO::RemoveLeftovers(const std::string& path) {
  fs::path target(path);
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string prefix = "." + target.filename().string() + ".tmp-";
  std::error_code ec;
  // If the folder cannot be opened, ec is set and the loop has no entries.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    // ".<name>.tmp-<pid>-<n>": a process that still runs may be writing it.
    const std::string rest = name.substr(prefix.size());
    char* end = nullptr;
    // For ".save.txt.tmp-12-0" the rest is "12-0": parsing stops at the dash and yields 12. A name
    // without digits here, or without a dash after them, is left alone.
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || *end != '-') continue;
    // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone says it is
    // gone; EPERM, for instance, means it runs under another user.
    if (pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
    // This process may have a writer open on the file right now.
    if (pid == ::getpid()) continue;
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

// Another thread that has already copied the old hook may still call it after this returns.
void FileIO::SetAfterWriteHook(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(hookMutex);
  afterWrite = std::move(hook);
}

void FileIO::FailStepForTesting(std::string step, int errnoValue) {
  std::lock_guard lock(faultMutex);
  failStep = std::move(step);
  failErrno = errnoValue;
}

}  // namespace engine
