// Faults the content server plays on purpose, per path prefix: a status
// instead of the answer, a delay before it, a body cut short, or a connection
// dropped without an answer. "down" (no server at all) is not played here:
// tests stop the server process for it.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

struct Fault {
  int delayMs = 0;     // wait this long first
  int status = 0;      // answer this status with a short text instead of the real answer
  long bodyCut = -1;   // send only this many body bytes, announcing the full length, then close
  bool close = false;  // drop the connection without any answer
  long maxBody = -1;   // answer 413 to a request body larger than this
};

/// Reads "status:500", "delay:10000", "body-cut:100" or "close"; a delay may
/// be joined to another with ",", as in "delay:2000,status:503".
std::optional<Fault> ParseFault(std::string_view spec, std::string& error);
/// The written form of a fault, as ParseFault reads it.
std::string DescribeFault(const Fault& fault);

class FaultPlan {
 public:
  /// Applies "PATH=SPEC", or "PATH=none" to clear the fault of PATH. PATH
  /// starts with "/". False, with the reason, when the line does not read.
  bool Apply(std::string_view line, std::string& error);
  /// The fault of the longest prefix of `path` that has one.
  std::optional<Fault> Match(std::string_view path) const;
  std::vector<std::pair<std::string, Fault>> List() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Fault> faults_;
};

}  // namespace tools
