// One HTTP(S) transfer: a GET into memory, into a file or as picture bytes,
// or a POST with a body. Made by the static factories, started with Send(),
// advanced by WebRequestSystem::Poll() once a frame and read when isDone().
//
//   auto request = WebRequest::Get(url);
//   request->Send();
//   co_await Until([&] { return request->isDone(); });
//   if (request->result() == WebRequest::Result::Success) Use(request->text());
//
// Everything runs on the main thread. The creator owns the request; the
// system holds it too while it is in flight, so a request whose creator lets
// go still finishes. Redirects are followed (at most 5), each hop under the
// transport policy of transport_policy.h. Depends on engine_core only.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/file_io.h"

namespace engine {

class WebRequestSystem;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  enum class Result {
    InProgress,
    Success,
    ConnectionError,      // no answer: refused, unreachable, timed out, cut, aborted, policy
    ProtocolError,        // an answer with HTTP status >= 400
    DataProcessingError,  // the answer could not be stored (file errors)
  };

  static constexpr int kMaxRedirects = 5;
  static constexpr int kConnectTimeoutMs = 10000;

  /// GET, body kept in memory (text(), data()).
  static std::shared_ptr<WebRequest> Get(std::string url);
  /// POST of `body` as given, with the header "Content-Type: contentType".
  static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);
  /// GET streamed into a temporary file beside `path` (engine::FileIO's
  /// atomic writer, which also makes a missing folder), made `path` only on
  /// success; the partial file is removed on any failure. An existing `path`
  /// is replaced.
  static std::shared_ptr<WebRequest> GetToFile(std::string url, std::string path);
  /// GET whose bytes are a picture for the render layer to decode (isTexture()).
  static std::shared_ptr<WebRequest> GetTexture(std::string url);

  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  /// An unfinished request is aborted: its transfer stops, its partial file goes.
  ~WebRequest();

  /// Adds a request header; only before Send. A name or value holding a line
  /// break, or a name that is empty or holds ':', is refused and logged.
  void SetRequestHeader(const std::string& name, const std::string& value);
  /// Limit for the whole transfer, redirects included, in seconds; 0 (the
  /// default) means none. Only before Send. Connecting alone is limited to 10 s.
  void SetTimeout(double seconds);

  /// Starts the transfer and returns at once. A refused URL finishes the
  /// request here with ConnectionError. Later calls do nothing.
  void Send();
  /// Stops the transfer: ConnectionError with the error "aborted". Does
  /// nothing once the request is done.
  void Abort();

  bool isDone() const { return state_ == State::Done; }
  Result result() const { return result_; }
  /// HTTP status of the last answer; 0 when none came.
  long responseCode() const { return responseCode_; }
  /// Why the request failed; "" on success.
  const std::string& error() const { return error_; }
  /// 0 before the body starts; received / announced length while it comes;
  /// -1 while it comes without an announced length; 1 once successfully done.
  float downloadProgress() const;
  /// Body bytes received of the final answer so far.
  std::uint64_t downloadedBytes() const { return receivedBytes_; }
  /// The body of a memory or picture request; empty for a file request.
  const std::string& text() const { return body_; }
  std::span<const std::uint8_t> data() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }
  bool isTexture() const { return target_ == Target::Texture; }

  const std::string& method() const { return method_; }
  const std::string& url() const { return url_; }
  /// The destination of a file request; "" otherwise.
  const std::string& filePath() const { return filePath_; }
  /// Headers of the final answer, in arrival order.
  const std::vector<std::pair<std::string, std::string>>& responseHeaders() const { return responseHeaders_; }
  /// First value of a response header (name without case), or "".
  std::string GetResponseHeader(std::string_view name) const;

 private:
  enum class State { Created, Running, Done };
  enum class Target { Memory, File, Texture };
  struct Passkey {};

 public:
  WebRequest(Passkey, std::string method, std::string url, Target target);

 private:
  friend class WebRequestSystem;

  // Hooks of the transport, called from WebRequestSystem::Poll.
  void BeginResponse();  // a new answer (after a redirect, or a 1xx) starts
  void AddResponseHeader(std::string name, std::string value);
  void SetAnnouncedBytes(std::int64_t bytes);
  bool AppendBody(const char* bytes, std::size_t size);  // false: could not store
  void Finish(Result result, long code, std::string error, bool quiet = false);
  void DiscardPartFile();
  bool CommitFile(std::string& error);

  std::string method_;
  std::string url_;
  Target target_;
  std::string filePath_;
  std::string requestBody_;
  std::vector<std::pair<std::string, std::string>> requestHeaders_;
  double timeoutSeconds_ = 0.0;

  State state_ = State::Created;
  Result result_ = Result::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string storeError_;
  std::string body_;
  std::unique_ptr<AtomicFileWriter> partFile_;  // the download in progress (GetToFile)
  std::uint64_t receivedBytes_ = 0;
  std::int64_t announcedBytes_ = -1;
  bool bodyStarted_ = false;
  std::vector<std::pair<std::string, std::string>> responseHeaders_;
  std::chrono::steady_clock::time_point startedAt_{};
};

}  // namespace engine
