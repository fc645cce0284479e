/*
 * Answers messaging calls the way an asynchronous service would: the call is logged at once, and
 * its effect and callback run later as a task of Platform::Queue(). Each task holds the shared
 * State, so it can still run after the fake itself has been destroyed.
 */
#include "engine/platform/fake/fake_messaging.h"

#include <algorithm>

#include "engine/platform/platform.h"

namespace engine {

void FakeMessaging::Subscribe(const std::string& topic, Done done) {
  state_->calls.push_back("subscribe " + topic);
  Platform::Queue().Post([state = state_, topic, done = std::move(done)] {
    // The failure is looked up when the task runs, so SetFailing or ClearFailing between the call
    // and that run still decides the result.
    if (auto it = state->failing.find(topic); it != state->failing.end()) {
      if (done) done(false, it->second);
      return;
    }
    // Subscribing twice succeeds but keeps one entry, in its first position.
    if (std::find(state->topics.begin(), state->topics.end(), topic) == state->topics.end())
      state->topics.push_back(topic);
    if (done) done(true, "");
  });
}

void FakeMessaging::Unsubscribe(const std::string& topic, Done done) {
  state_->calls.push_back("unsubscribe " + topic);
  Platform::Queue().Post([state = state_, topic, done = std::move(done)] {
    if (auto it = state->failing.find(topic); it != state->failing.end()) {
      if (done) done(false, it->second);
      return;
    }
    std::erase(state->topics, topic);
    if (done) done(true, "");
  });
}

void FakeMessaging::DeliverToken(std::string token) {
  Platform::Queue().Post([state = state_, token = std::move(token)] {
    // Stored before the handler runs, so a handler that reads Token() sees the new value.
    state->token = token;
    if (state->onToken) state->onToken(token);
  });
}

void FakeMessaging::Receive(PushMessage message) {
  Platform::Queue().Post([state = state_, message = std::move(message)] {
    if (state->onMessage) state->onMessage(message);
  });
}

}  // namespace engine
