// A first-in first-out queue on one growing array: once it has grown to its
// busiest size, pushing and popping never touch the heap (a std::deque
// allocates a block every few dozen pushes when used as a queue).
#pragma once

#include <cstddef>
#include <vector>

namespace Quorbel::Util {

template <class T>
class FifoQueue {
 public:
  bool empty() const { return head_ == items_.size(); }
  size_t size() const { return items_.size() - head_; }
  T& front() { return items_[head_]; }
  const T& front() const { return items_[head_]; }
  void push_back(T value) {
    if (head_ > 0 && items_.size() == items_.capacity()) Compact();
    items_.push_back(std::move(value));
  }
  void pop_front() {
    items_[head_] = T{};
    if (++head_ == items_.size()) {
      items_.clear();
      head_ = 0;
    }
  }
  auto begin() { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  auto end() const { return items_.end(); }

 private:
  void Compact() {
    size_t n = 0;
    for (size_t i = head_; i < items_.size(); ++i) items_[n++] = std::move(items_[i]);
    items_.resize(n);
    head_ = 0;
  }
  std::vector<T> items_;
  size_t head_ = 0;
};

}  // namespace Quorbel::Util
