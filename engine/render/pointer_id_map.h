// Turns the large, arbitrary finger ids of a touch screen into the small pointer ids the engine
// uses: 0, 1, 2, ... in the order fingers went down, the lowest free id reused first.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

/// Small pointer ids for touch fingers, keyed by (touch device, finger).
class PointerIdMap {
 public:
  /// The id of a finger that went down: the lowest free one; the same id if it is already down.
  int Press(int64_t device, int64_t finger);
  /// The id of a finger that is down, or -1 for one that is not.
  int Find(int64_t device, int64_t finger) const;
  /// Frees the finger's id and returns it, or -1 for a finger that was not down.
  int Release(int64_t device, int64_t finger);
  /// Frees every id and returns those that were in use, in ascending order.
  std::vector<int> ReleaseAll();
  /// How many fingers are down.
  int Count() const;

 private:
  struct Key {
    int64_t device;
    int64_t finger;
    friend bool operator==(const Key&, const Key&) = default;
  };
  // Index = pointer id. Fingers number a handful, so a linear scan beats any map.
  std::vector<std::optional<Key>> slots_;
};

}  // namespace engine
