#include "engine/core/routine.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// ---- Routine --------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void* Routine::promise_type::operator new(std::size_t size) { return PoolAllocate(size); }
void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept { PoolFree(p, size); }

void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  const char* name = entry && entry->debugName ? entry->debugName : "routine";
  Log::Error(std::string("[Exception] ") + name + ": " + what);
  // A failed routine ends as a whole: nothing of its chain is resumed again.
  if (entry) entry->stopped = true;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  RoutineEntry* e = h.promise().entry;
  if (e && !e->stopped && e->stack.size() > 1 && e->stack.back() == h) {
    e->stack.pop_back();
    Handle parent = e->stack.back();
    h.destroy();
    return parent;  // the awaiting routine goes on in the same frame
  }
  if (e) e->finished = true;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) {
  RoutineEntry* e = parent.promise().entry;
  child.promise().entry = e;
  if (e) {
    e->wait = WaitKind::None;
    e->stack.push_back(child);
  }
  return child;  // the child starts now and runs to its first wait
}

// ---- RoutineEntry / RoutineHandle -------------------------------------------

RoutineEntry::~RoutineEntry() { DestroyFrames(); }

void RoutineEntry::DestroyFrames() {
  while (!stack.empty()) {
    Routine::Handle h = stack.back();
    stack.pop_back();
    h.destroy();
  }
}

bool RoutineEntry::OwnerValid() const {
  if (!ownerLife || !ownerLife->alive) return false;
  return owner->routineEpoch_ == epoch && owner->gameObject() && owner->gameObject()->activeInHierarchy();
}

bool RoutineHandle::IsRunning() const {
  auto e = entry_.lock();
  return e && !e->finished && !e->stopped && e->OwnerValid();
}

void RoutineHandle::Stop() {
  if (auto e = entry_.lock()) e->stopped = true;  // the frames go at the next pass
  entry_.reset();
}

// ---- waits ----------------------------------------------------------------

namespace {
constexpr double kWaitTolerance = 1e-5;

void SetWait(Routine::Handle h, WaitKind kind, double deadline = 0) {
  RoutineEntry* e = h.promise().entry;
  if (!e) return;
  e->stack.back() = h;  // defensive: the suspending coroutine is the innermost
  e->wait = kind;
  e->deadline = deadline;
  e->waitFrame = Time::frameCount();
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const { SetWait(h, WaitKind::NextFrame); }
void Seconds::await_suspend(Routine::Handle h) const {
  SetWait(h, WaitKind::Seconds, CurrentTime().time + seconds);
}
void SecondsRealtime::await_suspend(Routine::Handle h) const {
  SetWait(h, WaitKind::SecondsRealtime, CurrentTime().unscaledTime + seconds);
}
void NextFixedStep::await_suspend(Routine::Handle h) const { SetWait(h, WaitKind::FixedStep); }
void EndOfFrame::await_suspend(Routine::Handle h) const { SetWait(h, WaitKind::EndOfFrame); }
void Until::await_suspend(Routine::Handle h) const {
  SetWait(h, WaitKind::Condition);
  if (RoutineEntry* e = h.promise().entry) e->condition = condition;
}
void WaitRoutine::await_suspend(Routine::Handle h) const {
  SetWait(h, WaitKind::Routine);
  if (RoutineEntry* e = h.promise().entry) e->awaited = handle.entry();
}

// ---- RoutineScheduler -------------------------------------------------------

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, const char* debugName) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  auto entry = std::allocate_shared<RoutineEntry>(PoolAllocator<RoutineEntry>());
  entry->owner = owner;
  entry->ownerLife = owner->life();
  entry->epoch = owner->routineEpoch_;
  entry->debugName = debugName;
  entry->stack.push_back(h);
  h.promise().entry = entry.get();
  entries_.push_back(entry);
  // Runs at once until its first wait.
  h.resume();
  if (entry->finished || entry->stopped) {
    entry->DestroyFrames();
    entry->finished = true;
    ended_ = true;
  }
  return RoutineHandle(entry);
}

void RoutineScheduler::StepFrame(int64_t frame, double time, double realtime) {
  Pass(WaitKind::NextFrame, frame, time, realtime);
}
void RoutineScheduler::StepFixed() { Pass(WaitKind::FixedStep, 0, 0, 0); }
void RoutineScheduler::StepEndOfFrame() { Pass(WaitKind::EndOfFrame, 0, 0, 0); }

void RoutineScheduler::Pass(WaitKind phase, int64_t frame, double time, double realtime) {
  passing_ = true;
  const size_t n = entries_.size();  // routines started during the pass wait for the next
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* e = entries_[i].get();
    if (e->finished) continue;
    if (e->stopped || !e->OwnerValid()) {
      e->stopped = true;
      e->DestroyFrames();
      ended_ = true;
      continue;
    }
    bool ready = false;
    switch (e->wait) {
      case WaitKind::None:
        break;
      case WaitKind::NextFrame:
        ready = phase == WaitKind::NextFrame && frame > e->waitFrame;
        break;
      case WaitKind::Seconds:
        // Seconds come as floats (0.1f is a hair above 0.1): a 10 us tolerance
        // keeps a wait of n frames' worth from slipping to the next frame.
        ready = phase == WaitKind::NextFrame && frame > e->waitFrame && time >= e->deadline - kWaitTolerance;
        break;
      case WaitKind::SecondsRealtime:
        ready = phase == WaitKind::NextFrame && frame > e->waitFrame && realtime >= e->deadline - kWaitTolerance;
        break;
      case WaitKind::FixedStep:
        ready = phase == WaitKind::FixedStep;
        break;
      case WaitKind::EndOfFrame:
        ready = phase == WaitKind::EndOfFrame;
        break;
      case WaitKind::Condition:
        ready = phase == WaitKind::NextFrame && frame > e->waitFrame && (!e->condition || e->condition());
        break;
      case WaitKind::Routine: {
        if (phase != WaitKind::NextFrame) break;
        auto other = e->awaited.lock();
        ready = !other || other->finished || other->stopped || !other->OwnerValid();
        break;
      }
    }
    if (!ready) continue;
    e->wait = WaitKind::None;
    e->condition = nullptr;
    e->stack.back().resume();
    // The routine may have stopped itself or been stopped by what it called.
    if (e->finished || e->stopped) {
      e->DestroyFrames();
      ended_ = true;
    }
  }
  passing_ = false;
  if (ended_) Compact();
}

void RoutineScheduler::Compact() {
  ended_ = false;
  // Ended entries leave the list before their frames are destroyed, since a
  // destructor in a frame may start another routine.
  std::vector<std::shared_ptr<RoutineEntry>> ended;
  ended.swap(ended_list_);
  size_t out = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->finished || entries_[i]->stopped)
      ended.push_back(std::move(entries_[i]));
    else
      entries_[out++] = std::move(entries_[i]);
  }
  entries_.resize(out);
  ended.clear();
  if (ended_list_.empty()) ended_list_.swap(ended);  // keep the capacity for the next time
}

void RoutineScheduler::StopAll() {
  // Move out first: destroying frames may run destructors that start routines.
  auto entries = std::move(entries_);
  entries_.clear();
  for (auto& e : entries) {
    e->stopped = true;
    e->DestroyFrames();
  }
}

size_t RoutineScheduler::Count() const {
  size_t n = 0;
  for (const auto& e : entries_)
    if (!e->finished && !e->stopped) ++n;
  return n;
}

}  // namespace engine

namespace engine {
int RoutineScheduler::CountOwnedBy(const Component* owner) const {
  int n = 0;
  for (const auto& e : entries_)
    if (e->owner == owner && !e->finished && !e->stopped && e->OwnerValid()) ++n;
  return n;
}
}  // namespace engine
