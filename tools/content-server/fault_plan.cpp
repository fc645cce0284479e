/*
 * Turns written faults into Fault values and back, and keeps a table of them keyed by path prefix.
 * Apply splits a line at its first "=" and hands the right side to ParseFault; the result lands in
 * faults_, where Match looks it up by request path. mutex_ guards the table in each FaultPlan
 * method, so one thread can change faults while others match. Lookups return copies, so a caller
 * holds nothing that a later Apply or Clear could invalidate.
 */
#include "fault_plan.h"

#include <charconv>

namespace tools {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// The whole text must be one decimal number: "12x" stops from_chars early, so end falls short and
// the read fails, as it does for empty text or a value too large for long.
bool ReadNumber(std::string_view text, long min, long max, long& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= min && out <= max;
}

}  // namespace

// Takes one comma-separated part per turn. "delay:2000,status:503" sets delayMs to 2000 without
// touching main, then sets main and status 503; "status:500,close" fails at its second part
// because main is already set.
std::optional<Fault> ParseFault(std::string_view spec, std::string& error) {
  Fault fault;
  bool main = false;  // status, body-cut or close seen
  spec = Trim(spec);
  if (spec == "down") {
    error = "\"down\" is not played by a running server: stop the server process to make it unreachable";
    return std::nullopt;
  }
  while (!spec.empty()) {
    const std::size_t comma = spec.find(',');
    const std::string_view part = Trim(spec.substr(0, comma));
    spec = comma == std::string_view::npos ? std::string_view() : spec.substr(comma + 1);
    const std::size_t colon = part.find(':');
    const std::string_view kind = part.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos ? std::string_view() : part.substr(colon + 1);
    long number = 0;
    if (kind == "delay") {
      if (!ReadNumber(value, 0, 600000, number)) {
        error = "delay takes milliseconds from 0 to 600000: " + std::string(part);
        return std::nullopt;
      }
      fault.delayMs = static_cast<int>(number);
      continue;
    }
    if (main) {
      error = "only a delay can be joined to another fault: " + std::string(part);
      return std::nullopt;
    }
    main = true;
    if (kind == "status") {
      if (!ReadNumber(value, 100, 599, number)) {
        error = "status takes an HTTP status from 100 to 599: " + std::string(part);
        return std::nullopt;
      }
      fault.status = static_cast<int>(number);
    } else if (kind == "body-cut") {
      if (!ReadNumber(value, 0, 1L << 40, number)) {
        error = "body-cut takes a byte count: " + std::string(part);
        return std::nullopt;
      }
      fault.bodyCut = number;
    } else if (kind == "max-body") {
      if (!ReadNumber(value, 0, 1L << 40, number)) {
        error = "max-body takes a byte count: " + std::string(part);
        return std::nullopt;
      }
      // The colon test tells "close" from "close:", whose value is empty too but which is refused
      // as unknown.
      fault.maxBody = number;
    } else if (kind == "close" && value.empty() && colon == std::string_view::npos) {
      fault.close = true;
    } else {
      error = "unknown fault \"" + std::string(part) + "\" (status:N, delay:MS, body-cut:N, max-body:N, close)";
      return std::nullopt;
    }
  }
  // Catches an empty spec and also a lone "delay:0", which would leave a fault that does nothing.
  if (!main && fault.delayMs == 0) {
    error = "empty fault";
    return std::nullopt;
  }
  return fault;
}

std::string DescribeFault(const Fault& fault) {
  std::string out;
  auto add = [&](const std::string& part) { out += (out.empty() ? "" : ",") + part; };
  if (fault.delayMs > 0) add("delay:" + std::to_string(fault.delayMs));
  if (fault.status > 0) add("status:" + std::to_string(fault.status));
  // Zero is a real limit for both byte counts and -1 means unset, hence >= 0 here but > 0 for
  // delay and status.
  if (fault.maxBody >= 0) add("max-body:" + std::to_string(fault.maxBody));
  if (fault.bodyCut >= 0) add("body-cut:" + std::to_string(fault.bodyCut));
  if (fault.close) add("close");
  return out;
}

bool FaultPlan::Apply(std::string_view line, std::string& error) {
  line = Trim(line);
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos || eq == 0 || line.front() != '/') {
    error = "expected PATH=SPEC with PATH starting with \"/\": " + std::string(line);
    return false;
  }
  const std::string path(Trim(line.substr(0, eq)));
  const std::string_view spec = Trim(line.substr(eq + 1));
  if (spec == "none") {
    std::lock_guard lock(mutex_);
    faults_.erase(path);
    return true;
  }
  // Parsing comes before the lock and the store, so a spec that does not read leaves the path's
  // earlier fault in place.
  std::optional<Fault> fault = ParseFault(spec, error);
  if (!fault) return false;
  std::lock_guard lock(mutex_);
  faults_[path] = *fault;
  return true;
}

std::optional<Fault> FaultPlan::Match(std::string_view path) const {
  std::lock_guard lock(mutex_);
  const std::pair<const std::string, Fault>* best = nullptr;
  for (const auto& entry : faults_) {
    // The prefix is compared by characters, not by path segments: a fault on "/ver" also covers
    // "/version/x". Two different keys of equal length cannot both match, so the longest is
    // unique.
    if (path.substr(0, entry.first.size()) == entry.first && (!best || entry.first.size() > best->first.size())) best = &entry;
  }
  if (!best) return std::nullopt;
  return best->second;
}

std::vector<std::pair<std::string, Fault>> FaultPlan::List() const {
  std::lock_guard lock(mutex_);
  return {faults_.begin(), faults_.end()};
}

void FaultPlan::Clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

}  // namespace tools
