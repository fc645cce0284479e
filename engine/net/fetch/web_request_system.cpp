// The browser side of the web requests, on emscripten_fetch (an XMLHttpRequest
// underneath). The browser's callbacks only note what happened; Poll() finishes
// the requests once a frame, as the libcurl side does, so a request completes
// at the same point of the frame on both. The browser follows redirects
// itself and applies its own origin rules: the transport policy judges the
// URL the request was made with. Timeouts are kept here, not by the XHR, so
// the connect limit and the whole-transfer limit behave as on the desktop.
#include "engine/net/web_request_system.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/transport_policy.h"
#include "engine/net/web_request.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// emscripten_fetch's ready states (those of XMLHttpRequest).
constexpr unsigned short kHeadersReceived = 2;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

struct WebRequestSystem::Impl {
  struct Transfer {
    std::shared_ptr<WebRequest> request;
    emscripten_fetch_t* fetch = nullptr;
    // Kept alive for the browser until the fetch is closed.
    std::vector<std::string> headerStrings;
    std::vector<const char*> headerPointers;
    Clock::time_point connectDeadline{};
    Clock::time_point deadline{};
    bool hasDeadline = false;
    bool ended = false;      // the browser is done with it (success or error)
    bool succeeded = false;  // status 2xx
    bool closing = false;    // we close it: its error callback must be ignored
  };

  std::unordered_map<WebRequest*, std::unique_ptr<Transfer>> transfers;

  ~Impl() {
    for (auto& [request, transfer] : transfers) {
      transfer->closing = true;
      emscripten_fetch_close(transfer->fetch);
      transfer->request->Finish(WebRequest::Result::ConnectionError, 0, "aborted", true);
    }
    transfers.clear();
  }

  static void OnSuccess(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    t->ended = true;
    t->succeeded = true;
  }

  static void OnError(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (t->closing) return;
    t->ended = true;
  }

  static void OnProgress(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    WebRequest& r = *t->request;
    // Nothing streams into the heap (only Firefox could); progress is counted here
    // and the body handed over whole when it is complete.
    r.bodyStarted_ = true;
    r.receivedBytes_ = fetch->dataOffset + fetch->numBytes;
    r.announcedBytes_ = fetch->totalBytes > 0 ? static_cast<std::int64_t>(fetch->totalBytes) : -1;
  }

  void Start(const std::shared_ptr<WebRequest>& request) {
    if (std::string refusal = TransportRefusal(request->url_); !refusal.empty()) {
      Log::Warning(Format("web request {0} {1}: {2}", {request->method_, RedactUrl(request->url_), refusal}));
      request->Finish(WebRequest::Result::ConnectionError, 0, std::move(refusal));
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = request;
    const auto now = Clock::now();
    t->connectDeadline = now + std::chrono::milliseconds(WebRequest::kConnectTimeoutMs);
    if (request->timeoutSeconds_ > 0.0) {
      t->hasDeadline = true;
      t->deadline = now + std::chrono::milliseconds(static_cast<long long>(request->timeoutSeconds_ * 1000.0));
    }
    const bool post = request->method_ == "POST";
    for (const auto& [name, value] : request->requestHeaders_) {
      if (!post && name.size() == 12 && strncasecmp(name.c_str(), "Content-Type", 12) == 0) continue;
      t->headerStrings.push_back(name);
      t->headerStrings.push_back(value);
    }
    for (const std::string& s : t->headerStrings) t->headerPointers.push_back(s.c_str());
    t->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, request->method_.c_str(), sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = &Impl::OnSuccess;
    attr.onerror = &Impl::OnError;
    attr.onprogress = &Impl::OnProgress;
    attr.userData = t.get();
    attr.requestHeaders = t->headerPointers.size() > 1 ? t->headerPointers.data() : nullptr;
    if (post) {
      attr.requestData = request->requestBody_.data();
      attr.requestDataSize = request->requestBody_.size();
    }
    t->fetch = emscripten_fetch(&attr, request->url_.c_str());
    if (!t->fetch) {
      request->Finish(WebRequest::Result::ConnectionError, 0, "cannot start the transfer");
      return;
    }
    transfers.emplace(request.get(), std::move(t));
  }

  // Hands the browser's answer to the request and ends it.
  void Complete(Transfer& t) {
    std::shared_ptr<WebRequest> keep = t.request;  // may be the last reference
    emscripten_fetch_t* fetch = t.fetch;
    const long code = fetch->status;
    keep->BeginResponse();
    if (code > 0) {
      std::string headers(emscripten_fetch_get_response_headers_length(fetch) + 1, '\0');
      headers.resize(emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size()));
      std::string_view rest(headers);
      while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        keep->AddResponseHeader(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
      }
      keep->SetAnnouncedBytes(static_cast<std::int64_t>(fetch->numBytes));
    }
    bool stored = true;
    if (code > 0 && (fetch->numBytes > 0 || t.succeeded)) stored = keep->AppendBody(fetch->data, fetch->numBytes);
    t.closing = true;
    emscripten_fetch_close(fetch);
    std::string storeError = keep->storeError_;
    transfers.erase(keep.get());
    if (!stored) {
      keep->Finish(WebRequest::Result::DataProcessingError, code, storeError);
    } else if (t.succeeded) {
      keep->Finish(WebRequest::Result::Success, code, "");
    } else if (code >= 400) {
      keep->Finish(WebRequest::Result::ProtocolError, code, Format("HTTP status {0}", {std::to_string(code)}));
    } else {
      // Status 0: refused, unreachable, a name that does not resolve, or an
      // answer the page's origin may not read (no CORS headers).
      keep->Finish(WebRequest::Result::ConnectionError, 0, "no answer (network error or cross-origin refusal)");
    }
  }

  void Close(Transfer& t, std::string error) {
    std::shared_ptr<WebRequest> keep = t.request;
    t.closing = true;
    emscripten_fetch_close(t.fetch);
    transfers.erase(keep.get());
    keep->Finish(WebRequest::Result::ConnectionError, 0, std::move(error));
  }

  void Poll() {
    if (transfers.empty()) return;
    const auto now = Clock::now();
    std::vector<WebRequest*> ended, late, unconnected;
    for (auto& [request, t] : transfers) {
      if (t->ended) ended.push_back(request);
      else if (t->hasDeadline && now >= t->deadline) late.push_back(request);
      else if (t->fetch->readyState < kHeadersReceived && now >= t->connectDeadline) unconnected.push_back(request);
    }
    // Looked up afresh: finishing one request may have aborted another.
    for (WebRequest* r : ended)
      if (auto found = transfers.find(r); found != transfers.end()) Complete(*found->second);
    for (WebRequest* r : late)
      if (auto found = transfers.find(r); found != transfers.end()) Close(*found->second, "timed out");
    for (WebRequest* r : unconnected)
      if (auto found = transfers.find(r); found != transfers.end()) Close(*found->second, "timed out: no answer while connecting");
  }

  void Cancel(WebRequest& request) {
    auto found = transfers.find(&request);
    if (found == transfers.end()) {
      request.Finish(WebRequest::Result::ConnectionError, 0, "aborted");
      return;
    }
    Close(*found->second, "aborted");
  }
};

WebRequestSystem& WebRequestSystem::Instance() {
  static WebRequestSystem system;
  return system;
}

WebRequestSystem::WebRequestSystem() : impl_(std::make_unique<Impl>()) {}

WebRequestSystem::~WebRequestSystem() = default;

void WebRequestSystem::Poll() { impl_->Poll(); }

// A page cannot block while the browser works: waiting here only polls what
// has already arrived. Tools that wait run on the desktop.
void WebRequestSystem::WaitAndPoll(int) { impl_->Poll(); }

bool WebRequestSystem::WaitFor(const WebRequest& request, int) {
  impl_->Poll();
  return request.isDone();
}

int WebRequestSystem::ActiveCount() const { return static_cast<int>(impl_->transfers.size()); }

void WebRequestSystem::AbortAll() {
  std::vector<std::shared_ptr<WebRequest>> running;
  for (auto& [request, transfer] : impl_->transfers) running.push_back(transfer->request);
  for (auto& request : running) impl_->Cancel(*request);
}

void WebRequestSystem::Start(const std::shared_ptr<WebRequest>& request) { impl_->Start(request); }

void WebRequestSystem::Cancel(WebRequest& request) { impl_->Cancel(request); }

}  // namespace engine
