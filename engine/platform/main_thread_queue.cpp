/*
 * Collects tasks under a mutex and runs them in batches on whichever thread calls RunPending.
 */
#include "engine/platform/main_thread_queue.h"

#include <utility>

namespace engine {

void MainThreadQueue::Post(std::function<void()> task) {
  // An empty function would throw when RunPending called it.
  if (!task) return;
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void MainThreadQueue::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the batch and releasing the lock before running it lets a task call Post without
    // deadlocking.
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
}

size_t MainThreadQueue::PendingCount() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

void MainThreadQueue::Clear() {
  std::lock_guard lock(mutex_);
  tasks_.clear();
}

}  // namespace engine
