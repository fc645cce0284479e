/*
 * Gives the targets their log setting, temporary files and failure check. The folder is a
 * function-local static named after the process id, so runs side by side don't share files. Its
 * destructor clears it at a normal exit; an abort in Check() skips that.
 */
#include "fuzz/support/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/core/log.h"

namespace fuzz {

void QuietLog() {
  engine::Log::SetConsole(false);
  engine::Log::SetLevel(engine::LogLevel::Warning);
}

namespace {
struct Folder {
  std::filesystem::path path;
  Folder() {
    path = std::filesystem::temp_directory_path() / ("tidelet-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
}  // namespace

const std::filesystem::path& TempDir() {
  static Folder folder;
  return folder.path;
}

std::filesystem::path WriteTemp(const std::string& relative, std::string_view bytes) {
  std::filesystem::path p = TempDir() / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
