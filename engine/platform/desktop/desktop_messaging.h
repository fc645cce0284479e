// Messaging on a desktop, where no push service is reached: a token made once
// and kept, topic subscriptions kept in "messaging.json" in the data folder.
// Subscribing and unsubscribing complete on the next frame, like the service's
// tasks; a topic name the service would refuse fails the same way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/messaging.h"

namespace engine {

class DesktopMessaging : public IMessaging {
 public:
  static constexpr const char* kFileName = "messaging.json";

  explicit DesktopMessaging(std::string dataDir);

  void Subscribe(const std::string& topic, Done done) override;
  void Unsubscribe(const std::string& topic, Done done) override;
  std::vector<std::string> Topics() const override { return state_->topics; }
  std::string Token() const override { return state_->tokenDelivered ? state_->token : std::string{}; }
  void SetTokenHandler(TokenHandler handler) override;
  void SetMessageHandler(MessageHandler handler) override;
  /// Hands a message to the message handler on the next frame (local tries of push handling).
  void Receive(PushMessage message);

 private:
  struct State {
    std::string path;
    bool keepFile = false;  // the file exists but could not be read: never written over
    std::string token;
    bool tokenDelivered = false;
    std::vector<std::string> topics;
    TokenHandler onToken;
    MessageHandler onMessage;
    void Save() const;
  };
  // Shared with posted completions, which may run after this object is replaced.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
