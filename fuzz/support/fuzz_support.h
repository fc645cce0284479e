// What the fuzz targets share: a quiet log, a private temporary folder for the
// files a reader insists on reading from disk, and a check that stops the run
// (libFuzzer then keeps the input) when a reader breaks a promise without
// crashing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

/// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Logs nothing to the console; warnings and errors are still formatted (that
/// code runs too) and go to a sink that drops them.
void QuietLog();

/// A folder of this process, made on first use and removed at exit.
const std::filesystem::path& TempDir();

/// Writes bytes to a file under TempDir() (folders made as needed); returns its path.
std::filesystem::path WriteTemp(const std::string& relative, std::string_view bytes);

/// Aborts with the message when `ok` is false.
void Check(bool ok, const char* what);

}  // namespace fuzz
