// HTTP answers as a server may send them (status line, headers, chunked or
// not, trailers), read by a real web request over loopback.
#include "engine/net/web_request.h"
#include "engine/net/web_request_system.h"
#include "fuzz/support/fuzz_support.h"
#include "tests/support/raw_http_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::testing::RawHttpServer* server = [] {
    fuzz::QuietLog();
    return new engine::testing::RawHttpServer();
  }();
  fuzz::Check(server->port() > 0, "the loopback server listens");
  server->SetAnswer(std::string(fuzz::Text(data, size)));
  auto request = engine::WebRequest::Get(server->Url("/answer"));
  request->SetTimeout(5);
  request->Send();
  fuzz::Check(engine::WebRequestSystem::Instance().WaitFor(*request, 10000), "the request ends");
  if (request->result() == engine::WebRequest::Result::Success)
    fuzz::Check(request->downloadedBytes() == request->text().size(), "every byte counted is kept");
  return 0;
}
