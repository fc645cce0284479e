// The enabled components of one kind that a system steps each frame. Entries
// may be added or removed while the list is being walked (an animation event
// can enable or disable other animators): removals leave a hole that is
// closed after the walk, additions are walked in the same pass.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class LiveList {
 public:
  void Add(T* item) {
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
  }
  void Remove(T* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    if (walking_) {
      *it = nullptr;
      holes_ = true;
    } else {
      items_.erase(it);
    }
  }
  template <class Fn>
  void ForEach(Fn&& fn) {
    ++walking_;
    for (size_t i = 0; i < items_.size(); ++i)
      if (T* item = items_[i]) fn(*item);
    if (--walking_ == 0 && holes_) {
      std::erase(items_, nullptr);
      holes_ = false;
    }
  }
  size_t Count() const {
    return static_cast<size_t>(std::count_if(items_.begin(), items_.end(), [](T* t) { return t != nullptr; }));
  }

 private:
  std::vector<T*> items_;
  int walking_ = 0;
  bool holes_ = false;
};

}  // namespace engine
