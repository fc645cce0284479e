// The one place where web requests make progress: a single libcurl multi
// handle that every sent WebRequest joins. The engine's main loop calls
// Poll() once a frame; nothing here blocks except WaitAndPoll, which is for
// tools and tests. Main thread only.
#pragma once

#include <memory>

namespace engine {

class WebRequest;

class WebRequestSystem {
 public:
  static WebRequestSystem& Instance();

  WebRequestSystem(const WebRequestSystem&) = delete;
  WebRequestSystem& operator=(const WebRequestSystem&) = delete;
  ~WebRequestSystem();

  /// Advances every transfer as far as it can go without waiting, and
  /// finishes those that ended.
  void Poll();
  /// Waits up to `maxMs` milliseconds for network activity, then polls.
  /// Returns at once when no request is in flight. Never call it in a frame.
  void WaitAndPoll(int maxMs);
  /// Waits and polls until the request is done or `timeoutMs` has passed;
  /// true when it is done. For tools and tests; never call it in a frame.
  bool WaitFor(const WebRequest& request, int timeoutMs);
  /// Requests sent and not yet done.
  int ActiveCount() const;
  /// Aborts every request in flight (engine shutdown).
  void AbortAll();

 private:
  friend class WebRequest;
  struct Impl;

  WebRequestSystem();
  void Start(const std::shared_ptr<WebRequest>& request);
  void Cancel(WebRequest& request);

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
