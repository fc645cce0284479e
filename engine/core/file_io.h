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

  /// Called after every successful atomic write with the written path (the
  /// browser edition syncs its persistent folder here). One hook; empty clears it.
  static void SetAfterWriteHook(std::function<void(const std::string&)> hook);

  /// Test seam: makes the named step of the next writes fail with the reason
  /// (steps: "create", "write", "sync", "close", "rename", "syncdir").
  /// An empty step clears it.
  static void FailStepForTesting(std::string step, int errnoValue);
};

}  // namespace engine
