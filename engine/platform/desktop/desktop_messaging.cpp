/*
 * Plays the part of a push service locally: it keeps a token and a topic list in a JSON file and
 * runs its callbacks from the platform queue. The constructor loads the record or makes a token,
 * then posts a job that marks the token delivered and reports it. Subscribe and Unsubscribe check
 * and change the topics inside their own posted jobs. Everything lives in one State that those
 * jobs share, so they stay valid without this object.
 */
#include "engine/platform/desktop/desktop_messaging.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/file_io.h"
#include "engine/core/random.h"
#include "engine/data/json_text.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {
using json = nlohmann::ordered_json;

std::string NewToken() {
  return "desktop-" + Random::UniqueHex(32);
}
}  // namespace

DesktopMessaging::DesktopMessaging(std::string dataDir) {
  state_->path = (std::filesystem::path(dataDir) / kFileName).string();
  FileRead read = FileIO::Read(state_->path);
  std::string error = read.error;
  // A missing file is a normal first run, so it is neither logged nor put aside.
  bool ok = read.status == ReadStatus::Missing;
  if (read.ok()) {
    json root;
    std::string problem;
    // is_object is tested first because value() throws on anything else. A missing key yields
    // null, which fails the type test instead of throwing.
    if (ParseJson(read.bytes, root, problem) && root.is_object() && root.value("token", json()).is_string() &&
        root.value("topics", json()).is_array()) {
      state_->token = root["token"].get<std::string>();
      for (const json& t : root["topics"])
        if (t.is_string() && IsValidTopicName(t.get<std::string>())) state_->topics.push_back(t.get<std::string>());
      ok = true;
    } else {
      error = "not a messaging record";
    }
  }
  if (!ok && !read.ok()) {
    // Unreadable, not damaged: its token and topics may all be there, so it is not written over.
    state_->keepFile = true;
    Log::Warning("messaging: " + state_->path + " cannot be read (" + error + "); left as it is for this run");
  } else if (!ok) {
    std::string aside;
    FileResult kept = FileIO::KeepAside(state_->path, &aside);
    Log::Warning("messaging: " + state_->path + " cannot be read (" + error + "); " +
                 (kept ? "kept as " + aside : "it could not be put aside: " + kept.error));
  }
  // Reached after a missing, damaged or unreadable file, and when the stored token is empty. With
  // keepFile set, Save writes nothing, so the new token lasts for this run only.
  if (state_->token.empty()) {
    state_->token = NewToken();
    state_->Save();
  }
  // The service reports its token shortly after start, whether or not anyone listens yet.
  Platform::Queue().Post([state = state_] {
    // Until this job runs, Token() returns an empty string even though the token exists.
    state->tokenDelivered = true;
    Log::Debug("messaging: token ready");
    if (state->onToken) state->onToken(state->token);
  });
}

void DesktopMessaging::State::Save() const {
  json root = {{"token", token}, {"topics", topics}};
  if (keepFile) return;
  if (FileResult written = FileIO::WriteAtomic(path, root.dump(2) + "\n"); !written)
    Log::Error("messaging: cannot save: " + written.error);
}

void DesktopMessaging::Subscribe(const std::string& topic, Done done) {
  Platform::Queue().Post([state = state_, topic, done = std::move(done)] {
    // The name is checked inside the job, so a refusal also reaches `done` from the queue and not
    // during the call.
    if (!IsValidTopicName(topic)) {
      if (done) done(false, "invalid topic name");
      return;
    }
    // Subscribing twice succeeds without a second entry or another write.
    if (std::find(state->topics.begin(), state->topics.end(), topic) == state->topics.end()) {
      state->topics.push_back(topic);
      state->Save();
    }
    Log::Debug("messaging: subscribed " + topic);
    if (done) done(true, "");
  });
}

void DesktopMessaging::Unsubscribe(const std::string& topic, Done done) {
  Platform::Queue().Post([state = state_, topic, done = std::move(done)] {
    if (!IsValidTopicName(topic)) {
      if (done) done(false, "invalid topic name");
      return;
    }
    // Leaving a topic that was not subscribed still reports success, but the file is not
    // rewritten.
    if (std::erase(state->topics, topic) > 0) state->Save();
    Log::Debug("messaging: unsubscribed " + topic);
    if (done) done(true, "");
  });
}

void DesktopMessaging::SetTokenHandler(TokenHandler handler) {
  state_->onToken = std::move(handler);
  // Before delivery the start-up report reaches the new handler; after it, the handler gets it next frame.
  if (!state_->tokenDelivered) return;
  // onToken is read when the job runs, so a handler replaced in the meantime is not called.
  Platform::Queue().Post([state = state_] {
    if (state->onToken) state->onToken(state->token);
  });
}

void DesktopMessaging::SetMessageHandler(MessageHandler handler) { state_->onMessage = std::move(handler); }

void DesktopMessaging::Receive(PushMessage message) {
  // The handler is looked up on delivery; a message that finds none is dropped, not kept for
  // later.
  Platform::Queue().Post([state = state_, message = std::move(message)] {
    if (state->onMessage) state->onMessage(message);
  });
}

}  // namespace engine
