// A cpp-httplib server on 127.0.0.1 and a free port, for tests of the web
// requests: add routes to server(), then Start().
#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace engine::testing {

template <class Server = httplib::Server>
class LoopbackServer {
 public:
  template <class... Args>
  explicit LoopbackServer(Args&&... args) : server_(std::make_unique<Server>(std::forward<Args>(args)...)) {}
  ~LoopbackServer() { Stop(); }

  Server& server() { return *server_; }

  /// Binds, serves on a thread and returns once the server accepts.
  bool Start() {
    // One request per connection: a kept-alive idle connection would hold
    // Stop() for the whole keep-alive timeout.
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server_->is_running();
  }

  void Stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string Url(const std::string& path, const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  std::unique_ptr<Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace engine::testing
