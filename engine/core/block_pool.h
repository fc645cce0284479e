// Recycles small memory blocks by size class, so that things made and ended
// every frame (routine frames, routine records) cost no trip to the heap once
// warm. Per thread; blocks are returned to the thread that freed them.
#pragma once

#include <cstddef>
#include <memory>

namespace engine {

/// A block of at least `size` bytes (aligned for any type).
void* PoolAllocate(std::size_t size);
/// Returns a block from PoolAllocate; `size` must be the size asked for.
void PoolFree(void* block, std::size_t size) noexcept;

/// An allocator on the block pool, for std::allocate_shared and containers.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}  // NOLINT
  T* allocate(std::size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

}  // namespace engine
