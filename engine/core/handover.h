// When the main thread takes up work finished elsewhere: a web request's
// answer, a video opened on a thread of its own, a network test. Left to the
// wall clock, such work lands in whatever frame is running when it is done,
// and that frame depends on how fast the machine draws: a window on a slow
// machine sees a request finish a few frames after it began, a headless run
// dozens. A recorded session (--record) therefore notes the frame each piece
// of work was taken up in ("at F ready web"), and its replay takes each up in
// exactly that frame: work done early is held back, work still running then
// is waited for. Pieces are told apart by their kind and the order in which
// they began on the main thread, which a replay repeats.
//
//   handover_ = Handover::Begin("video");            // when the work starts
//   ...
//   if (Handover::Take(handover_, [&] { return job->done.load(); })) Finish();  // once a frame
//
// Without a schedule (a plain run, a hand-written script, work beyond what
// the recording saw), work is taken up as soon as it is done.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Handover {
 public:
  struct Ticket {
    std::string kind;
    long long number = -1;  ///< -1: no ticket, or spent (taken whenever done)
    bool late = false;      ///< waited for in vain once: taken whenever done
  };
  /// Frames, counted from the session's first (0), in which the pieces of
  /// each kind were taken up, in the order they began.
  using Schedule = std::map<std::string, std::vector<long long>>;
  /// Told of every piece taken up: its kind and the frame.
  using Listener = std::function<void(const std::string& kind, long long frame)>;

  /// How long a replay waits for work due in this frame before taking it up
  /// late (logged): a server that has stopped answering must not hang it.
  static constexpr double kWaitSeconds = 30.0;

  /// Numbers the next piece of work of a kind.
  static Ticket Begin(const std::string& kind);
  /// Whether the main thread takes the work up now; `done` tells whether it
  /// has finished. Once it answers true, the ticket is spent. While waiting
  /// for due work, `pump` runs between looks at `done` (a web request has to
  /// be driven); without one the wait sleeps a millisecond at a time.
  static bool Take(Ticket& ticket, const std::function<bool()>& done, const std::function<void()>& pump = {});
  /// Whether the ticket's frame has come (or it has none): the work may be
  /// taken up now, once it is done.
  static bool Due(const Ticket& ticket);

  /// The frames a replay takes work up in (the script player sets them).
  static void SetSchedule(Schedule schedule);
  static void SetListener(Listener listener);
  /// Forgets tickets, the schedule and the listener (a new run).
  static void Reset();

  /// The session's frame now: 0 in the first frame.
  static long long Frame();
};

}  // namespace engine
