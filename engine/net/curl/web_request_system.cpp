// The libcurl side of the web requests. Redirects are followed here rather
// than by libcurl, so that every hop passes the transport policy before a
// connection is made and a secret header never follows a request elsewhere.
#include "engine/net/web_request_system.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/handover.h"
#include "engine/core/log.h"
#include "engine/net/curl/curl_url.h"
#include "engine/net/transport_policy.h"
#include "engine/net/web_request.h"

namespace engine {
namespace {

constexpr const char* kUserAgent = "tidelet-engine/1";

bool IsRedirectStatus(long code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsCredentialHeader(std::string_view name) {
  return EqualsNoCase(name, "Authorization") || EqualsNoCase(name, "Cookie") || EqualsNoCase(name, "Proxy-Authorization");
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

struct WebRequestSystem::Impl {
  struct Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string url;     // of the current hop
    std::string origin;  // scheme://host:port of the current hop
    bool post = false;
    bool keepCredentials = true;
    int redirects = 0;
    bool discardBody = false;  // the current answer is a redirect being followed
    // Where the header lines of the current hop are: before a status line, in
    // an answer's fields, or past them (trailers of a chunked body).
    enum class Head { Status, Fields, Trailers } head = Head::Status;
    bool storeFailed = false;
    std::chrono::steady_clock::time_point deadline{};
    bool hasDeadline = false;
    // Done on libcurl's side; the request hears of it when the handover
    // takes it up (core/handover.h), in the frame a recording says.
    Handover::Ticket handover;
    long long sequence = 0;
    bool settled = false;
    WebRequest::Result result = WebRequest::Result::ConnectionError;
    long code = 0;
    std::string error;
    std::string warning;  // logged when it is taken up

    ~Transfer() {
      if (easy) curl_easy_cleanup(easy);
      if (headers) curl_slist_free_all(headers);
    }
  };

  CURLM* multi = nullptr;
  std::unordered_map<WebRequest*, std::unique_ptr<Transfer>> transfers;
  long long begun = 0;

  Impl() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
  }

  ~Impl() {
    for (auto& [request, transfer] : transfers) {
      curl_multi_remove_handle(multi, transfer->easy);
      // Quiet: at exit the log may already be gone.
      transfer->request->Finish(WebRequest::Result::ConnectionError, 0, "aborted", true);
    }
    transfers.clear();
    curl_multi_cleanup(multi);
    curl_global_cleanup();
  }

  static std::string OriginOf(const std::string& url) {
    const curl::UrlParts parts = curl::ParseUrl(url);
    return parts.scheme + "://" + parts.host + ":" + parts.port;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    std::string_view line(data, length);
    // Only where a status line is due does one start a new answer (a 100
    // Continue comes before the real one); a field or a trailer that happens to
    // begin with "HTTP/" must not throw away the headers and the body.
    if (t->head == Transfer::Head::Status && line.rfind("HTTP/", 0) == 0) {
      t->request->BeginResponse();
      t->discardBody = false;
      t->head = Transfer::Head::Fields;
      return length;
    }
    line = Trim(line);
    if (line.empty()) {
      if (t->head != Transfer::Head::Fields) return length;  // the end of the trailers
      long code = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
      t->head = code >= 100 && code < 200 ? Transfer::Head::Status : Transfer::Head::Trailers;
      if (t->head == Transfer::Head::Status) return length;
      char* location = nullptr;
      curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
      t->discardBody = IsRedirectStatus(code) && location;
      curl_off_t announced = -1;
      curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      t->request->SetAnnouncedBytes(announced);
      return length;
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      t->request->AddResponseHeader(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    }
    return length;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (t->discardBody) return length;
    if (!t->request->AppendBody(data, length)) {
      t->storeFailed = true;
      return 0;  // anything but `length` makes libcurl stop with a write error
    }
    return length;
  }

  void BuildHeaders(Transfer& t) {
    if (t.headers) curl_slist_free_all(t.headers);
    t.headers = nullptr;
    // An empty "Expect:" keeps libcurl from waiting on 100 Continue before a body.
    t.headers = curl_slist_append(t.headers, "Expect:");
    for (const auto& [name, value] : t.request->requestHeaders_) {
      if (!t.keepCredentials && IsCredentialHeader(name)) continue;
      if (!t.post && EqualsNoCase(name, "Content-Type")) continue;
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      t.headers = curl_slist_append(t.headers, line.c_str());
    }
    curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
  }

  // Sets up the current hop; returns "" or why it cannot be made.
  std::string PrepareHop(Transfer& t) {
    if (std::string refusal = TransportRefusal(t.url); !refusal.empty()) return refusal;
    long timeoutMs = 0;
    if (t.hasDeadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "timed out";
      timeoutMs = static_cast<long>(left.count());
    }
    curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
    t.head = Transfer::Head::Status;
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Loopback never goes through a proxy named in the environment.
    const curl::UrlParts parts = curl::ParseUrl(t.url);
    curl_easy_setopt(t.easy, CURLOPT_PROXY, IsLoopbackHost(parts.host) ? "" : nullptr);
    BuildHeaders(t);
    return "";
  }

  void Start(const std::shared_ptr<WebRequest>& request) {
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->url = request->url_;
    t->origin = OriginOf(t->url);
    t->post = request->method_ == "POST";
    if (request->timeoutSeconds_ > 0.0) {
      t->hasDeadline = true;
      t->deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long long>(request->timeoutSeconds_ * 1000.0));
    }
    t->easy = curl_easy_init();
    if (!t->easy) {
      request->Finish(WebRequest::Result::ConnectionError, 0, "cannot create a transfer");
      return;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(WebRequest::kConnectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 1L);
    // A proxy's answer to CONNECT is not the server's answer.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (t->post) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, request->requestBody_.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->requestBody_.size()));
    }
    if (std::string refusal = PrepareHop(*t); !refusal.empty()) {
      Log::Warning(Format("web request {0} {1}: {2}", {request->method_, RedactUrl(request->url_), refusal}));
      request->Finish(WebRequest::Result::ConnectionError, 0, std::move(refusal));
      return;
    }
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      request->Finish(WebRequest::Result::ConnectionError, 0, "cannot start the transfer");
      return;
    }
    t->handover = Handover::Begin("web");
    t->sequence = begun++;
    transfers.emplace(request.get(), std::move(t));
  }

  // Ends a transfer that libcurl is no longer working on.
  void Close(Transfer& t, WebRequest::Result result, long code, std::string error) {
    std::shared_ptr<WebRequest> keep = t.request;  // may be the last reference
    curl_multi_remove_handle(multi, t.easy);
    transfers.erase(keep.get());
    keep->Finish(result, code, std::move(error));
  }

  // libcurl is done with the transfer: what the request will hear, once taken up.
  void Settle(Transfer& t, WebRequest::Result result, long code, std::string error) {
    curl_multi_remove_handle(multi, t.easy);
    t.settled = true;
    t.result = result;
    t.code = code;
    t.error = std::move(error);
  }

  void FollowRedirect(Transfer& t, long code, const std::string& location) {
    if (t.redirects >= WebRequest::kMaxRedirects) {
      Settle(t, WebRequest::Result::ConnectionError, code,
             Format("too many redirects (more than {0})", {std::to_string(WebRequest::kMaxRedirects)}));
      return;
    }
    ++t.redirects;
    curl_multi_remove_handle(multi, t.easy);
    const std::string origin = OriginOf(location);
    if (origin != t.origin) t.keepCredentials = false;
    t.origin = origin;
    t.url = location;
    // As browsers do: 303 always, and 301/302 after a POST, continue as a GET.
    if (t.post && (code == 301 || code == 302 || code == 303)) {
      t.post = false;
      curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
    }
    t.request->BeginResponse();
    t.errorText[0] = '\0';
    if (std::string refusal = PrepareHop(t); !refusal.empty()) {
      t.warning = Format("web request {0} {1}: redirect to {2}: {3}",
                         {t.request->method_, RedactUrl(t.request->url_), RedactUrl(location), refusal});
      Settle(t, WebRequest::Result::ConnectionError, code, std::move(refusal));
      return;
    }
    curl_multi_add_handle(multi, t.easy);
  }

  // libcurl has finished a hop: a redirect goes on at once (the request sees
  // nothing of it), anything else settles the transfer.
  void OnHopDone(Transfer& t, CURLcode rc) {
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    if (rc == CURLE_OK) {
      char* location = nullptr;
      curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
      if (IsRedirectStatus(code) && location) {
        FollowRedirect(t, code, location);
      } else if (code >= 400) {
        Settle(t, WebRequest::Result::ProtocolError, code, Format("HTTP status {0}", {std::to_string(code)}));
      } else {
        Settle(t, WebRequest::Result::Success, code, "");
      }
      return;
    }
    if (t.storeFailed) {
      Settle(t, WebRequest::Result::DataProcessingError, code, t.request->storeError_);
      return;
    }
    std::string text = t.errorText[0] ? std::string(t.errorText) : std::string(curl_easy_strerror(rc));
    if (rc == CURLE_OPERATION_TIMEDOUT) text = "timed out: " + text;
    Settle(t, WebRequest::Result::ConnectionError, code, std::move(text));
  }

  // Moves libcurl on and settles the transfers it has finished.
  void Drive() {
    int running = 0;
    curl_multi_perform(multi, &running);
    // Collect first: following a redirect changes the multi handle's queue.
    std::vector<std::pair<CURL*, CURLcode>> done;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE) done.emplace_back(msg->easy_handle, msg->data.result);
    }
    for (const auto& [handle, rc] : done) {
      CURL* easy = handle;  // a plain name: lambdas capture no structured binding before clang 16
      auto found = std::find_if(transfers.begin(), transfers.end(), [&](auto& entry) { return entry.second->easy == easy; });
      if (found != transfers.end() && !found->second->settled) OnHopDone(*found->second, rc);
    }
  }

  Transfer* BySequence(long long sequence) {
    for (auto& [request, transfer] : transfers)
      if (transfer->sequence == sequence) return transfer.get();
    return nullptr;
  }

  void Poll() {
    if (transfers.empty()) return;
    Drive();
    // Taken up in the order they began, each looked up afresh: finishing one
    // request may abort another or start new ones.
    std::vector<long long> order;
    for (auto& [request, transfer] : transfers) order.push_back(transfer->sequence);
    std::sort(order.begin(), order.end());
    for (long long sequence : order) {
      Transfer* t = BySequence(sequence);
      if (!t) continue;
      const bool take = Handover::Take(t->handover, [t] { return t->settled; }, [this] {
        int ready = 0;
        curl_multi_poll(multi, nullptr, 0, 10, &ready);
        Drive();
      });
      if (!take) continue;
      if (!t->warning.empty()) Log::Warning(t->warning);
      Close(*t, t->result, t->code, std::move(t->error));
    }
  }

  void Cancel(WebRequest& request) {
    auto found = transfers.find(&request);
    if (found == transfers.end()) {
      request.Finish(WebRequest::Result::ConnectionError, 0, "aborted");
      return;
    }
    Close(*found->second, WebRequest::Result::ConnectionError, 0, "aborted");
  }
};

WebRequestSystem& WebRequestSystem::Instance() {
  static WebRequestSystem system;
  return system;
}

WebRequestSystem::WebRequestSystem() : impl_(std::make_unique<Impl>()) {}

WebRequestSystem::~WebRequestSystem() = default;

void WebRequestSystem::Poll() { impl_->Poll(); }

void WebRequestSystem::WaitAndPoll(int maxMs) {
  if (impl_->transfers.empty()) return;
  int ready = 0;
  curl_multi_poll(impl_->multi, nullptr, 0, std::max(0, maxMs), &ready);
  impl_->Poll();
}

bool WebRequestSystem::WaitFor(const WebRequest& request, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!request.isDone()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Nothing in flight: a request that was never sent will not finish.
    if (left.count() <= 0 || impl_->transfers.empty()) return false;
    WaitAndPoll(static_cast<int>(std::min<long long>(left.count(), 100)));
  }
  return true;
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
