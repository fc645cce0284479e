/*
 * Decides in which frame a finished piece of work is taken up. Begin numbers the work within its
 * kind, and Take looks that number up in the schedule: with an entry, the work is held back until
 * its frame and then waited for; without one, it passes as soon as it is done. Counters, schedule
 * and listener sit in one static state without a lock, so these calls belong on one thread.
 */
#include "engine/core/handover.h"

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {

struct State {
  std::map<std::string, long long> begun;
  Handover::Schedule schedule;
  Handover::Listener listener;
};

State& Current() {
  static State state;
  return state;
}

// The frame the ticket is due in, or -1 when the schedule has none for it.
long long DueFrame(const Handover::Ticket& ticket) {
  if (ticket.number < 0 || ticket.late) return -1;
  const auto found = Current().schedule.find(ticket.kind);
  // A kind with two entries covers tickets 0 and 1; ticket 2 gets -1 and is not held back.
  if (found == Current().schedule.end() || ticket.number >= static_cast<long long>(found->second.size())) return -1;
  return found->second[static_cast<size_t>(ticket.number)];
}

}  // namespace

long long Handover::Frame() { return Time::frameCount() - 1; }

// A new kind's counter starts at 0, so its first ticket is number 0.
Handover::Ticket Handover::Begin(const std::string& kind) { return Ticket{kind, Current().begun[kind]++}; }

bool Handover::Due(const Ticket& ticket) { return Frame() >= DueFrame(ticket); }

bool Handover::Take(Ticket& ticket, const std::function<bool()>& done, const std::function<void()>& pump) {
  // A spent or default ticket only reports done(), and the listener is not told.
  if (ticket.number < 0) return done();
  const long long due = DueFrame(ticket);
  // Work due in frame 8 is refused in frames 5 to 7 without even asking done().
  if (Frame() < due) return false;
  if (due >= 0 && !done()) {
    // The recording took this up in this very frame: the frame waits for it.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kWaitSeconds));
    while (!done() && Clock::now() < deadline) {
      if (pump) pump();
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so work that finishes just as the time runs out still counts.
    if (!done()) {
      Log::Warning(Format("handover: {0} {1}, due in frame {2}, is not done after {3} s; the replay goes on without it",
                          {ticket.kind, std::to_string(ticket.number), std::to_string(due),
                           std::to_string(static_cast<int>(kWaitSeconds))}));
      // DueFrame now gives -1, so later calls ask done() without blocking again. The number stays,
      // so the listener still hears of it when it is taken.
      ticket.late = true;
      return false;
    }
  } else if (due < 0 && !done()) {
    return false;
  }
  ticket.number = -1;
  if (Current().listener) Current().listener(ticket.kind, Frame());
  return true;
}

void Handover::SetSchedule(Schedule schedule) { Current().schedule = std::move(schedule); }

void Handover::SetListener(Listener listener) { Current().listener = std::move(listener); }

void Handover::Reset() { Current() = State{}; }

}  // namespace engine
