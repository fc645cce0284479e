// Whole-file reads and atomic whole-file writes: the one way the engine and
// the app put bytes on disk. A write goes to a unique temporary file in the
// target's folder, is flushed and synced, renamed over the target and the
// folder is synced, so after a crash or a kill at any instant the target is
// either the old file or the new one, never a part of either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct FileResult {
  bool ok = true;
  /// What failed and why ("cannot create /a/b.tmp-12-0: No space left on device").
  std::string error;
  explicit operator bool() const { return ok; }
  static FileResult Fail(std::string why) { return FileResult{false, std::move(why)}; }
};

enum class ReadStatus { Ok, Missing, Failed };

struct FileRead {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;
  std::string error;  ///< set when status is Failed
  bool ok() const { return status == ReadStatus::Ok; }
};

class FileIO {
 public:
  /// Reads a whole file. Missing when there is no such file; Failed with the
  /// reason when it exists but cannot be opened or read (a folder, no
  /// permission, an I/O error); `maxBytes` refuses larger files as Failed.
  static FileRead Read(const std::string& path, std::size_t maxBytes = SIZE_MAX);

  /// Writes the bytes as the whole new content of `path`, atomically. Makes
  /// the parent folder when missing. Every failing step is reported with its
  /// reason, and no temporary file is left behind.
  static FileResult WriteAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
  static FileResult WriteAtomic(const std::string& path, std::string_view text);

  /// Moves a damaged file aside to "<path>.bad-<n>" with the first n whose
  /// name is free, never replacing an earlier one; returns the new name in
  /// `movedTo`.
  static FileResult KeepAside(const std::string& path, std::string* movedTo = nullptr);

  /// Deletes a file; a missing file is success.
  static FileResult Remove(const std::string& path);

  /// Adds the bytes at the end of a file (made when missing), in one write,
  /// for logs of lines: a kill leaves every earlier line whole.
  static FileResult Append(const std::string& path, std::string_view text);

  /// Deletes the temporary files of writes to `path` that a killed process
  /// left behind (those of processes still running are left alone).
  static void RemoveLeftovers(const std::string& path);

  /// Called after every successful change with the path changed: an atomic
  /// write, an append, a removal, a file kept aside (the browser edition
  /// syncs its persistent folder here, and a removal must reach it too, or a
  /// delivered event would come back). One hook; empty clears it.
  static void SetAfterWriteHook(std::function<void(const std::string&)> hook);

  /// Test seam: makes the named step of the next writes fail with the reason
  /// (steps: "create", "write", "sync", "close", "rename", "syncdir").
  /// An empty step clears it.
  static void FailStepForTesting(std::string step, int errnoValue);
};

/// An atomic write of content that arrives in pieces (a download): the
/// pieces go to a unique temporary file beside the target, and Commit makes
/// it the target as WriteAtomic does. Dropped without Commit, or after any
/// failure, the temporary file is removed and the target is untouched.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter() { Discard(); }

  /// Makes the parent folder when missing and the temporary file.
  FileResult Open(const std::string& path);
  FileResult Write(const void* data, std::size_t size);
  /// Syncs, renames over the target, syncs the folder.
  FileResult Commit();
  /// Removes the temporary file (nothing when none is open).
  void Discard();
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  FileResult Fail(const char* what);
  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

}  // namespace engine
