// Frame-stepped routines as C++20 coroutines.
//
//   Routine CorBlink(SpriteRenderer& sprite) {
//     co_await Seconds(0.2f);          // scaled time
//     co_await NextFrame();
//     co_await CorOther();             // runs CorOther to its end, in place
//     co_await Until([&] { return done; });
//   }
//
// A routine is started on a component (Component::StartRoutine); it runs at
// once to its first wait and is then resumed by the engine once a frame, in
// the order routines were started, until it ends, is stopped through its
// handle, or its object is deactivated or destroyed.
#pragma once

#include "engine/core/coroutine.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/object.h"

namespace engine {

class Component;
struct RoutineEntry;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineEntry* entry = nullptr;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Routine frames come and go every frame: they live in the block pool.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };

  /// Runs the child routine to its end inside the awaiting one; the awaiting
  /// routine goes on in the same frame the child ends.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(Handle parent);
    void await_resume() noexcept {}
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  ~Routine();

  NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{Release()}; }
  explicit operator bool() const { return static_cast<bool>(handle_); }
  /// Gives up ownership of the coroutine (the scheduler takes it).
  Handle Release() noexcept {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

enum class WaitKind : uint8_t {
  None,           // running, or waiting on a nested routine
  NextFrame,
  Seconds,        // scaled time
  SecondsRealtime,
  FixedStep,
  EndOfFrame,
  Condition,      // until the predicate is true
  Routine,        // until another started routine has ended
};

/// What the scheduler keeps of one started routine: its chain of nested
/// coroutines (outermost first) and what the innermost one waits for.
struct RoutineEntry {
  std::vector<Routine::Handle, PoolAllocator<Routine::Handle>> stack;
  WaitKind wait = WaitKind::None;
  double deadline = 0;
  int64_t waitFrame = 0;
  std::function<bool()> condition;
  std::weak_ptr<RoutineEntry> awaited;
  Component* owner = nullptr;
  std::shared_ptr<Life> ownerLife;  // the owner's life flag (not the owner)
  uint32_t epoch = 0;
  bool finished = false;
  bool stopped = false;
  const char* debugName = nullptr;

  ~RoutineEntry();
  bool OwnerValid() const;
  /// Destroys every coroutine frame of the chain (innermost first).
  void DestroyFrames();
};

/// A handle to a started routine. Empty handles and handles of ended
/// routines are safe to stop and to ask.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineEntry> e) : entry_(std::move(e)) {}
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  void Stop();
  void reset() { entry_.reset(); }
  const std::weak_ptr<RoutineEntry>& entry() const { return entry_; }

 private:
  std::weak_ptr<RoutineEntry> entry_;
};

// ---- waits --------------------------------------------------------------

struct WaitAwaiterBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

/// Resumes in the next frame.
struct NextFrame : WaitAwaiterBase {
  void await_suspend(Routine::Handle h) const;
};

/// Resumes on the first frame whose (scaled) time is at or past now + seconds.
/// The same object may be awaited again: each await measures from its own start.
struct Seconds : WaitAwaiterBase {
  explicit Seconds(float s) : seconds(s) {}
  float seconds;
  void await_suspend(Routine::Handle h) const;
};
using WaitForSeconds = Seconds;

/// As Seconds, on unscaled time.
struct SecondsRealtime : WaitAwaiterBase {
  explicit SecondsRealtime(float s) : seconds(s) {}
  float seconds;
  void await_suspend(Routine::Handle h) const;
};

/// Resumes after the next fixed step's physics.
struct NextFixedStep : WaitAwaiterBase {
  void await_suspend(Routine::Handle h) const;
};

/// Resumes at the end of this frame, after drawing.
struct EndOfFrame : WaitAwaiterBase {
  void await_suspend(Routine::Handle h) const;
};

// g++ 12 destroys a temporary lambda written inside a co_await expression
// twice. A lambda that owns what it captures (a Ref, a shared_ptr, a string)
// must therefore be named before the co_await:
//   auto loaded = [op] { return op->isDone(); };
//   co_await Until(loaded);
// The checks below turn the mistake into a compile error; lambdas capturing by
// reference or plain pointers and numbers are safe inline.
template <class F>
inline constexpr bool kSafeInsideCoAwait =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;

/// Resumes on the first later frame in which the condition holds.
struct Until : WaitAwaiterBase {
  template <class F>
  explicit Until(F&& c) : condition(std::forward<F>(c)) {
    static_assert(kSafeInsideCoAwait<F>,
                  "name a lambda that owns its captures before co_await Until(...) (g++ 12 destroys it twice)");
  }
  std::function<bool()> condition;
  void await_suspend(Routine::Handle h) const;
};

/// Resumes on the first later frame in which the condition no longer holds.
template <class F>
Until While(F&& c) {
  static_assert(kSafeInsideCoAwait<F>,
                "name a lambda that owns its captures before co_await While(...) (g++ 12 destroys it twice)");
  std::function<bool()> keep(std::forward<F>(c));
  auto negated = [keep] { return !keep(); };
  return Until(negated);
}

/// Waits until another started routine has ended (or was stopped).
struct WaitRoutine : WaitAwaiterBase {
  explicit WaitRoutine(RoutineHandle h) : handle(std::move(h)) {}
  RoutineHandle handle;
  bool await_ready() const noexcept { return !handle.IsRunning(); }
  void await_suspend(Routine::Handle h) const;
};

/// Owns every started routine and resumes them in start order.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();

  RoutineHandle Start(Component* owner, Routine routine, const char* debugName);
  /// Resumes routines whose frame-phase waits are met (next frame, seconds,
  /// conditions, other routines). Routines started during the pass wait for
  /// the next one.
  void StepFrame(int64_t frame, double time, double realtime);
  void StepFixed();
  void StepEndOfFrame();
  void StopAll();
  size_t Count() const;
  int CountOwnedBy(const Component* owner) const;

 private:
  void Pass(WaitKind phase, int64_t frame, double time, double realtime);
  void Compact();
  std::vector<std::shared_ptr<RoutineEntry>> entries_;
  std::vector<std::shared_ptr<RoutineEntry>> ended_list_;  // reused by Compact
  bool passing_ = false;
  bool ended_ = false;  // something ended since the last compaction
};

}  // namespace engine
