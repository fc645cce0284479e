/*
 * Serves small blocks from per-thread free lists, one per 64-byte size class, and passes larger
 * requests straight to the heap.
 */
#include "engine/core/block_pool.h"

#include <cstdlib>
#include <new>

namespace engine {
namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // blocks up to 2 KiB are pooled

// The link lives inside the freed block itself, so the lists need no memory of their own.
struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  FreeBlock* heads[kClasses] = {};
  ~Pool() {
    for (FreeBlock*& head : heads)
      while (head) {
        FreeBlock* next = head->next;
        ::operator delete(head, std::align_val_t{alignof(std::max_align_t)});
        head = next;
      }
  }
};

thread_local Pool pool;

// 1 to 64 bytes give class 0, 65 gives 1, 2048 gives 31; 2049 gives 32, which is not pooled.
std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

}  // namespace

void* PoolAllocate(std::size_t size) {
  std::size_t c = ClassOf(size);
  if (c >= kClasses) return ::operator new(size);
  if (FreeBlock* b = pool.heads[c]) {
    pool.heads[c] = b->next;
    return b;
  }
  // Rounded up to the class's full size, so any later request of that class can reuse the block.
  return ::operator new((c + 1) * kGranule, std::align_val_t{alignof(std::max_align_t)});
}

void PoolFree(void* block, std::size_t size) noexcept {
  if (!block) return;
  std::size_t c = ClassOf(size);
  if (c >= kClasses) {
    ::operator delete(block);
    return;
  }
  auto* b = static_cast<FreeBlock*>(block);
  b->next = pool.heads[c];
  pool.heads[c] = b;
}

}  // namespace engine
