/*
 * Reads a file into a string in one go, renames a damaged one, and hands text to the atomic file
 * writer once the parent folder has been created.
 */
#include "engine/platform/desktop/data_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/image.h"

namespace engine {
namespace fs = std::filesystem;

ReadResult ReadWholeFile(const std::string& path, std::string& out, std::string* error) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return ReadResult::Missing;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return ReadResult::Failed;
  }
  std::ostringstream buffer;
  // An empty file sets the fail bit on the string stream, not on the input, so it still counts as
  // Ok with empty text. The caller's string changes only on success.
  buffer << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "cannot read " + path;
    return ReadResult::Failed;
  }
  out = buffer.str();
  return ReadResult::Ok;
}

std::string KeepAside(const std::string& path) {
  std::string aside = path + ".corrupt";
  std::error_code ec;
  fs::rename(path, aside, ec);
  return ec ? std::string{} : aside;
}

bool WriteTextAtomically(const std::string& path, const std::string& text, std::string* error) {
  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  return WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
}

}  // namespace engine
