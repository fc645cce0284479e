/*
 * Pointer ids are indexes into a slot vector whose empty slots are free ids: Press refills the
 * lowest gap before growing it, and Release empties the slot that Find reports.
 */
#include "engine/render/pointer_id_map.h"

namespace engine {

int PointerIdMap::Press(int64_t device, int64_t finger) {
  int existing = Find(device, finger);
  if (existing >= 0) return existing;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) {
      slots_[i] = Key{device, finger};
      return static_cast<int>(i);
    }
  }
  slots_.push_back(Key{device, finger});
  return static_cast<int>(slots_.size() - 1);
}

int PointerIdMap::Find(int64_t device, int64_t finger) const {
  const Key key{device, finger};
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i] && *slots_[i] == key) return static_cast<int>(i);
  }
  return -1;
}

int PointerIdMap::Release(int64_t device, int64_t finger) {
  int id = Find(device, finger);
  if (id < 0) return -1;
  // The slot is emptied, not erased, so other fingers keep their ids: with 0, 1 and 2 down,
  // releasing 1 leaves a gap, and releasing 2 next trims both.
  slots_[id].reset();
  while (!slots_.empty() && !slots_.back()) slots_.pop_back();
  return id;
}

std::vector<int> PointerIdMap::ReleaseAll() {
  std::vector<int> ids;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i]) ids.push_back(static_cast<int>(i));
  }
  slots_.clear();
  return ids;
}

int PointerIdMap::Count() const {
  int n = 0;
  for (const auto& slot : slots_) n += slot ? 1 : 0;
  return n;
}

}  // namespace engine
