// Messaging of tests: subscriptions complete on a later frame like the real
// service's, topics the test marks as failing fail with its error text, and
// the token and incoming messages are the test's to hand over.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/messaging.h"

namespace engine {

class FakeMessaging : public IMessaging {
 public:
  void Subscribe(const std::string& topic, Done done) override;
  void Unsubscribe(const std::string& topic, Done done) override;
  std::vector<std::string> Topics() const override { return state_->topics; }
  std::string Token() const override { return state_->token; }
  void SetTokenHandler(TokenHandler handler) override { state_->onToken = std::move(handler); }
  void SetMessageHandler(MessageHandler handler) override { state_->onMessage = std::move(handler); }

  /// Makes subscribing and unsubscribing the topic fail with `error`.
  void SetFailing(const std::string& topic, std::string error) { state_->failing[topic] = std::move(error); }
  /// Lets the topic's calls succeed again.
  void ClearFailing(const std::string& topic) { state_->failing.erase(topic); }
  /// Sets the token and reports it to the handler on a later frame.
  void DeliverToken(std::string token);
  /// Hands a message to the handler on a later frame.
  void Receive(PushMessage message);
  /// Every call in order: "subscribe <topic>" / "unsubscribe <topic>".
  const std::vector<std::string>& calls() const { return state_->calls; }

 private:
  struct State {
    std::vector<std::string> topics;
    std::vector<std::string> calls;
    std::map<std::string, std::string> failing;
    std::string token;
    TokenHandler onToken;
    MessageHandler onMessage;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
