// Small files of the desktop services in the data folder: reading a whole
// file, and putting a damaged one aside so the service can start afresh while
// the old content stays there for a person to look at.
#pragma once

#include <string>

namespace engine {

enum class ReadResult { Missing, Ok, Failed };

/// Reads a whole file into `out`; Failed with a reason when it exists but cannot be read.
ReadResult ReadWholeFile(const std::string& path, std::string& out, std::string* error = nullptr);

/// Renames a damaged file to "<path>.corrupt" (replacing an older one) and returns
/// the new name; empty when even that failed.
std::string KeepAside(const std::string& path);

/// Writes text atomically (temporary file in the same folder, then rename),
/// making the folder when it is missing.
bool WriteTextAtomically(const std::string& path, const std::string& text, std::string* error = nullptr);

}  // namespace engine
