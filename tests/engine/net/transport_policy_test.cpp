/*
 * Checks which hosts count as loopback, which URLs may be requested with plain http off and on,
 * and how a URL reads once its secrets are masked. Each test walks a table and streams the input
 * into the failure message. The switch for insecure http is global, so the URL test sets it before
 * each check.
 */
#include "engine/net/transport_policy.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(TransportPolicyTest, LoopbackHosts) {
  struct Case {
    const char* host;
    bool loopback;
  };
  for (const Case& c : {Case{"localhost", true}, Case{"LocalHost", true}, Case{"localhost.", true},
                        Case{"127.0.0.1", true}, Case{"127.255.3.4", true}, Case{"[::1]", true}, Case{"::1", true},
                        Case{"[::ffff:127.0.0.1]", true}, Case{"128.0.0.1", false}, Case{"192.0.2.1", false},
                        Case{"10.0.0.1", false}, Case{"[::2]", false}, Case{"localhost.example", false},
                        Case{"mylocalhost", false}, Case{"", false}}) {
    EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
  }
}

TEST(TransportPolicyTest, WhichUrlsMayBeRequested) {
  const std::string refusedRemote = "plain http refused for 192.0.2.1: set allow-insecure-http to permit it";
  struct Case {
    const char* url;
    std::string secure;    // refusal with insecure http off ("" = allowed)
    std::string insecure;  // refusal with it on
  };
  // The switch lifts the refusal of plain http and nothing else: ftp and invalid URLs give the
  // same text in both columns.
  const Case cases[] = {
      {"https://content.example/app/version/x_phone", "", ""},
      {"http://127.0.0.1:8080/q.php", "", ""},
      {"http://localhost/version/x_tablet", "", ""},
      {"HTTP://LOCALHOST/", "", ""},
      {"http://[::1]:9/x", "", ""},
      {"http://192.0.2.1/app/version/x_phone", refusedRemote, ""},
      // User info is not the host: this URL goes to 192.0.2.1.
      {"http://127.0.0.1@192.0.2.1/", refusedRemote, ""},
      {"http://localhost.192.0.2.1.example/", "plain http refused for localhost.192.0.2.1.example: set allow-insecure-http to permit it", ""},
      {"ftp://127.0.0.1/file", "scheme ftp refused: only http and https are used", "scheme ftp refused: only http and https are used"},
      {"file:///etc/passwd", "invalid URL", "invalid URL"},
      {"content.example/list.json", "invalid URL", "invalid URL"},
      {"", "invalid URL", "invalid URL"},
  };
  for (const Case& c : cases) {
    AllowInsecureHttp(false);
    EXPECT_EQ(TransportRefusal(c.url), c.secure) << c.url;
    AllowInsecureHttp(true);
    EXPECT_EQ(TransportRefusal(c.url), c.insecure) << c.url << " (insecure http allowed)";
  }
  // Back to off, so that tests run later in this process start from the strict setting.
  AllowInsecureHttp(false);
}

TEST(TransportPolicyTest, RedactUrlHidesSecretsOnly) {
  struct Case {
    const char* url;
    const char* redacted;
  };
  // Names match in any letter case, and an empty value is masked too. The @ in next=a@b stands
  // after the question mark, so it marks no user info.
  for (const Case& c : {
           Case{"https://h/app/version/x_phone", "https://h/app/version/x_phone"},
           Case{"https://h/p?page=2&lang=ko", "https://h/p?page=2&lang=ko"},
           Case{"https://h/p?key=abc&page=2", "https://h/p?key=***&page=2"},
           Case{"https://h/p?page=2&api_key=abc", "https://h/p?page=2&api_key=***"},
           Case{"https://h/p?Access_Token=abc&Password=pw&sig=1&Signature=2", "https://h/p?Access_Token=***&Password=***&sig=***&Signature=***"},
           Case{"https://h/p?token=abc#frag", "https://h/p?token=***#frag"},
           Case{"https://h/p?flag&token=", "https://h/p?flag&token=***"},
           Case{"https://user:pw@h/p", "https://***@h/p"},
           Case{"https://h/p?next=a@b", "https://h/p?next=a@b"},
           Case{"not a url?secret=1", "not a url?secret=***"},
       }) {
    EXPECT_EQ(RedactUrl(c.url), c.redacted) << c.url;
  }
}

}  // namespace
}  // namespace engine
