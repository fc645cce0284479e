// Push messaging: a registration token, incoming messages, and topic
// subscriptions. Subscribing and unsubscribing complete asynchronously: the
// callback comes on the main thread on a later frame, and may report failure.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PushMessage {
  std::string from;
  std::map<std::string, std::string> data;
};

class IMessaging {
 public:
  /// ok, and the error text when not ok.
  using Done = std::function<void(bool ok, const std::string& error)>;
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage& message)>;

  virtual ~IMessaging() = default;
  virtual void Subscribe(const std::string& topic, Done done) = 0;
  virtual void Unsubscribe(const std::string& topic, Done done) = 0;
  /// The topics subscribed now, in the order they were subscribed.
  virtual std::vector<std::string> Topics() const = 0;
  /// The registration token; empty until it has been delivered.
  virtual std::string Token() const = 0;
  /// Receives the token on a later frame (the next one when it is known already).
  virtual void SetTokenHandler(TokenHandler handler) = 0;
  virtual void SetMessageHandler(MessageHandler handler) = 0;
};

/// Whether a topic name is one the messaging service accepts: 1 to 900 characters
/// of letters, digits and - _ . ~ %.
bool IsValidTopicName(std::string_view topic);

}  // namespace engine
