/*
 * Carries one request through its states Created, Running and Done and stores what the transfer
 * delivers. The setters work only before Send, which hands the object to WebRequestSystem; from
 * then on the transport hooks fill headers, body and byte counts, starting afresh with
 * BeginResponse for each new answer. Finish closes the request, and for a file target it first
 * commits or discards the temporary file, so Done is never seen while the file is still open.
 */
#include "engine/net/web_request.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/net/transport_policy.h"
#include "engine/net/web_request_system.h"

namespace engine {
namespace {

// The sizes must match first, because std::equal reads as many characters of b as a has. The casts
// are needed because std::tolower is undefined for negative values, which bytes above 127 have
// where char is signed.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// CR and LF end a header line in HTTP, so text holding one would spill into a further line.
bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

const char* ResultWord(WebRequest::Result result) {
  switch (result) {
    case WebRequest::Result::InProgress: return "in progress";
    case WebRequest::Result::Success: return "success";
    case WebRequest::Result::ConnectionError: return "connection error";
    case WebRequest::Result::ProtocolError: return "protocol error";
    case WebRequest::Result::DataProcessingError: return "data processing error";
  }
  return "?";
}

}  // namespace

// Public because std::make_shared calls it; outside code cannot name the private Passkey. Send
// relies on shared_from_this, so a request has to be owned by a shared_ptr, as the factories
// arrange.
WebRequest::WebRequest(Passkey, std::string method, std::string url, Target target)
    : method_(std::move(method)), url_(std::move(url)), target_(target) {}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::make_shared<WebRequest>(Passkey{}, "GET", std::move(url), Target::Memory);
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
  auto request = std::make_shared<WebRequest>(Passkey{}, "POST", std::move(url), Target::Memory);
  request->requestBody_ = std::move(body);
  // The content type passes the same checks as any header: one with a line break is logged and
  // left out, and the request is still returned.
  request->SetRequestHeader("Content-Type", contentType);
  return request;
}

std::shared_ptr<WebRequest> WebRequest::GetToFile(std::string url, std::string path) {
  auto request = std::make_shared<WebRequest>(Passkey{}, "GET", std::move(url), Target::File);
  request->filePath_ = std::move(path);
  return request;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) {
  return std::make_shared<WebRequest>(Passkey{}, "GET", std::move(url), Target::Texture);
}

WebRequest::~WebRequest() {
  // In flight the system holds a reference, so only a request that was never
  // sent or one dropped by AbortAll during shutdown can end here unfinished.
  if (state_ != State::Done) DiscardPartFile();
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
  if (state_ != State::Created) {
    Log::Warning(Format("web request: header {0} set after Send is ignored", {name}));
    return;
  }
  if (name.empty() || name.find(':') != std::string::npos || HasLineBreak(name) || HasLineBreak(value)) {
    Log::Warning(Format("web request: header {0} refused (empty name, ':' or line break)", {name}));
    return;
  }
  // Appends without replacing, so setting the same name twice keeps both entries.
  requestHeaders_.emplace_back(name, value);
}

void WebRequest::SetTimeout(double seconds) {
  if (state_ != State::Created) return;
  // The comparison is false for NaN as well, so NaN and negative values both end as 0, no limit.
  timeoutSeconds_ = seconds > 0.0 ? seconds : 0.0;
}

void WebRequest::Send() {
  if (state_ != State::Created) return;
  // Set before Start, which can finish a refused request on the spot; setting Running afterwards
  // would overwrite Done.
  state_ = State::Running;
  startedAt_ = std::chrono::steady_clock::now();
  WebRequestSystem::Instance().Start(shared_from_this());
}

void WebRequest::Abort() {
  if (state_ == State::Done) return;
  if (state_ == State::Running) {
    WebRequestSystem::Instance().Cancel(*this);
  } else {
    // Never sent, so the system does not know this request and it is finished here. The start time
    // is set because Finish measures the elapsed time from it.
    startedAt_ = std::chrono::steady_clock::now();
    Finish(Result::ConnectionError, 0, "aborted");
  }
}

float WebRequest::downloadProgress() const {
  // Tested first so that a finished body without an announced length, or an empty one, reports 1.
  // A failed request goes on reporting how far it got.
  if (state_ == State::Done && result_ == Result::Success) return 1.0f;
  if (!bodyStarted_) return 0.0f;
  if (announcedBytes_ < 0) return -1.0f;
  if (announcedBytes_ == 0) return 0.0f;
  // 512 of 2048 bytes give 0.25. The cap holds the value at 1 when more arrives than was
  // announced.
  return std::min(1.0f, static_cast<float>(static_cast<double>(receivedBytes_) / static_cast<double>(announcedBytes_)));
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
  for (const auto& [key, value] : responseHeaders_) {
    if (EqualsNoCase(key, name)) return value;
  }
  return "";
}

// Drops everything the previous answer left, so the body of a redirect page neither mixes with the
// final body nor counts in its bytes. A file request loses its temporary file too and opens a new
// one at the next AppendBody.
void WebRequest::BeginResponse() {
  responseHeaders_.clear();
  body_.clear();
  receivedBytes_ = 0;
  announcedBytes_ = -1;
  bodyStarted_ = false;
  DiscardPartFile();
}

void WebRequest::AddResponseHeader(std::string name, std::string value) {
  responseHeaders_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetAnnouncedBytes(std::int64_t bytes) {
  announcedBytes_ = bytes;
  // One allocation for a body of announced size; a lying length only costs memory, up to a cap.
  constexpr std::int64_t kReserveCap = 64 << 20;
  // The cap is 67,108,864 bytes: an announced 10,000,000 is reserved whole, a larger length than
  // the cap only up to it, and the string grows from there. Testing for a positive length also
  // keeps -1 (unknown) from turning into a huge size_t.
  if (target_ != Target::File && bytes > 0) body_.reserve(static_cast<std::size_t>(std::min(bytes, kReserveCap)));
}

// The temporary file is opened by the first call, even one of size 0. On failure the reason stays
// in storeError_ and the block is not counted; after a failed write the writer is kept until
// DiscardPartFile drops it.
bool WebRequest::AppendBody(const char* bytes, std::size_t size) {
  bodyStarted_ = true;
  if (target_ == Target::File) {
    if (!partFile_) {
      partFile_ = std::make_unique<AtomicFileWriter>();
      if (FileResult opened = partFile_->Open(filePath_); !opened) {
        storeError_ = opened.error;
        partFile_.reset();
        return false;
      }
    }
    if (size > 0) {
      if (FileResult written = partFile_->Write(bytes, size); !written) {
        storeError_ = written.error;
        return false;
      }
    }
  } else {
    body_.append(bytes, size);
  }
  receivedBytes_ += size;
  return true;
}

void WebRequest::DiscardPartFile() {
  if (target_ != Target::File) return;
  partFile_.reset();  // removes the temporary file
}

bool WebRequest::CommitFile(std::string& error) {
  // An empty body still yields a (empty) file: the answer was a success.
  if (!partFile_ && !AppendBody("", 0)) {
    error = storeError_;
    return false;
  }
  FileResult committed = partFile_->Commit();
  partFile_.reset();
  if (!committed) error = committed.error;
  return committed.ok;
}

// The first call decides the outcome and later ones are ignored. A success for a file request
// holds only if the commit works: otherwise it becomes DataProcessingError with the file's error,
// while the HTTP code, say 200, stays. `quiet` silences only the log line.
void WebRequest::Finish(Result result, long code, std::string error, bool quiet) {
  if (state_ == State::Done) return;
  if (target_ == Target::File) {
    if (result == Result::Success) {
      std::string fileError;
      if (!CommitFile(fileError)) {
        result = Result::DataProcessingError;
        error = std::move(fileError);
      }
    }
    if (result != Result::Success) DiscardPartFile();
  }
  state_ = State::Done;
  result_ = result;
  responseCode_ = code;
  error_ = std::move(error);
  // Leaves before any of the log strings are built. A failure reads like "protocol error 404
  // (reason)", a success just "200".
  if (quiet || !Log::Enabled(LogLevel::Debug)) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startedAt_);
  std::string outcome = result_ == Result::Success ? std::to_string(responseCode_)
                                                   : Format("{0} {1} ({2})", {ResultWord(result_), std::to_string(responseCode_), error_});
  Log::Debug(Format("web request {0} {1} -> {2}, {3} bytes, {4} ms",
                    {method_, RedactUrl(url_), outcome, std::to_string(receivedBytes_), std::to_string(ms.count())}));
}

}  // namespace engine
