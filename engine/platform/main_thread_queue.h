// Work handed back to the main thread. Platform services finish their
// asynchronous operations through this queue, so a caller is called back at
// the start of a later frame (the platform's input phase) and never from
// inside the call that started the work. Posting is safe from any thread, so
// an SDK that completes on its own threads can use the same queue.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  /// Queues a task for the next run.
  void Post(std::function<void()> task);
  /// Runs the tasks posted before this call, in order; tasks they post wait for the next run.
  void RunPending();
  /// Number of tasks waiting.
  size_t PendingCount() const;
  /// Drops every waiting task without running it.
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace engine
