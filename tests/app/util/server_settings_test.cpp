#include "app/util/server_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "app/app_options.h"
#include "app/util/qb_project_app_settings.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

constexpr const char* kVariables[] = {"TIDELET_SERVER",          "TIDELET_CONTENT_SERVER",     "TIDELET_TEST_SERVER",
                                      "TIDELET_EVENT_LOG_SERVER", "TIDELET_PUSH_SERVER",        "TIDELET_INTERNET_TEST_HOST",
                                      "TIDELET_ALLOW_INSECURE_HTTP"};

// Sets some of the server variables for one test and puts the others' absence
// and every old value back afterwards.
class Environment {
 public:
  Environment() : Environment(std::map<std::string, std::string>{}) {}
  explicit Environment(const std::map<std::string, std::string>& values) {
    for (const char* name : kVariables) {
      if (const char* old = std::getenv(name)) saved_[name] = old;
      else saved_[name] = std::nullopt;
      unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

QBProjectAppSettings ProductionRecord() {
  QBProjectAppSettings record;
  record.patcherServerUrl = "https://content.quorbel.example/app/version";
  record.patcherTestServerUrl = "https://test.quorbel.example/version";
  record.eventLogUrl = "https://log.quorbel.example/q.php";
  record.pushServerUrl = "https://push.quorbel.example";
  record.moreAppsUrl_googlemarket = "https://content.quorbel.example/moreapps/googlemarket/version.json";
  record.moreAppsUrl_amazon = "https://content.quorbel.example/moreapps/amazon/version.json";
  record.internetTestHost = "content.quorbel.example";
  return record;
}

ServerSettings::CommandLine Flags(std::string server, bool allowInsecureHttp = false, std::string internetTestHost = "") {
  ServerSettings::CommandLine flags;
  flags.server = std::move(server);
  flags.allowInsecureHttp = allowInsecureHttp;
  flags.internetTestHost = std::move(internetTestHost);
  return flags;
}

class ServerSettingsTest : public engine::testing::EngineTest {};

TEST_F(ServerSettingsTest, ABaseNeedsHttpAHostAndNothingElse) {
  struct Case {
    const char* base;
    const char* reason;  // "" when usable
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", ""},
      {"https://staging.quorbel.example/", ""},
      {"HTTP://[::1]:9000/prefix", ""},
      {"127.0.0.1:8080", "not a URL"},
      {"ftp://127.0.0.1", "only http and https"},
      {"file:///etc", "only http and https"},
      {"http://", "names no host"},
      {"http://:8080", "names no host"},
      {"http://user:secret@127.0.0.1", "no user name or password"},
      {"http://127.0.0.1/?x=1", "no query or fragment"},
      {"http://127.0.0.1/#top", "no query or fragment"},
      {"http://127.0.0.1/a b", "space or a control character"},
      {"http://127.0.0.1/\n", "space or a control character"},
  };
  for (const Case& c : cases) {
    const std::string why = ServerSettings::CheckBase(c.base);
    if (*c.reason == '\0') {
      EXPECT_EQ(why, "") << c.base;
    } else {
      EXPECT_NE(why.find(c.reason), std::string::npos) << c.base << " -> '" << why << "'";
    }
  }
}

TEST_F(ServerSettingsTest, RebaseKeepsThePathAndQuery) {
  struct Case {
    const char* address;
    const char* base;
    const char* expected;
  };
  const Case cases[] = {
      {"https://log.quorbel.example/q.php", "http://127.0.0.1:8080", "http://127.0.0.1:8080/q.php"},
      {"https://log.quorbel.example/q.php", "http://127.0.0.1:8080/", "http://127.0.0.1:8080/q.php"},
      {"https://content.quorbel.example/app/version", "http://127.0.0.1:1/local", "http://127.0.0.1:1/local/app/version"},
      {"https://push.quorbel.example", "http://localhost:7", "http://localhost:7"},
      {"https://a.example:444/x?y=1", "https://b.example", "https://b.example/x?y=1"},
      {"", "http://127.0.0.1:8080", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ServerSettings::Rebase(c.address, c.base), c.expected) << c.address;
  EXPECT_EQ(ServerSettings::HostOf("http://[::1]:9000/x"), "::1");
  EXPECT_EQ(ServerSettings::HostOf("https://user@Host.example:1/"), "Host.example");
}

TEST_F(ServerSettingsTest, WithoutOverridesTheRecordIsKept) {
  Environment env;
  QBProjectAppSettings record = ProductionRecord();
  ServerSettings::Apply(record);
  EXPECT_EQ(record.eventLogUrl, "https://log.quorbel.example/q.php");
  EXPECT_EQ(record.internetTestHost, "content.quorbel.example");
  EXPECT_FALSE(record.allowInsecureHttp);
}

TEST_F(ServerSettingsTest, OneBasePointsEveryServerThereAndTheInternetTestAtLocalhost) {
  for (bool fromFlag : {false, true}) {
    Environment env(fromFlag ? std::map<std::string, std::string>{}
                             : std::map<std::string, std::string>{{"TIDELET_SERVER", "http://127.0.0.1:4321"}});
    ServerSettings::SetCommandLine(Flags(fromFlag ? "http://127.0.0.1:4321" : ""));
    QBProjectAppSettings record = ProductionRecord();
    ServerSettings::Apply(record);
    EXPECT_EQ(record.patcherServerUrl, "http://127.0.0.1:4321/app/version");
    EXPECT_EQ(record.patcherTestServerUrl, "http://127.0.0.1:4321/version");
    EXPECT_EQ(record.eventLogUrl, "http://127.0.0.1:4321/q.php");
    EXPECT_EQ(record.pushServerUrl, "http://127.0.0.1:4321");
    EXPECT_EQ(record.moreAppsUrl_googlemarket, "http://127.0.0.1:4321/moreapps/googlemarket/version.json");
    EXPECT_EQ(record.moreAppsUrl_amazon, "http://127.0.0.1:4321/moreapps/amazon/version.json");
    EXPECT_EQ(record.internetTestHost, "localhost");
  }
}

TEST_F(ServerSettingsTest, TheSpecificWinsOverTheGeneralAndTheFlagOverItsVariable) {
  Environment env({{"TIDELET_SERVER", "http://127.0.0.1:1000"},
                   {"TIDELET_EVENT_LOG_SERVER", "http://127.0.0.1:3000"},
                   {"TIDELET_TEST_SERVER", "not-a-url"},
                   {"TIDELET_INTERNET_TEST_HOST", "probe.example"}});
  ServerSettings::SetCommandLine(Flags("http://127.0.0.1:2000"));
  QBProjectAppSettings record = ProductionRecord();
  ServerSettings::Apply(record);
  EXPECT_EQ(record.patcherServerUrl, "http://127.0.0.1:2000/app/version");
  EXPECT_EQ(record.patcherTestServerUrl, "http://127.0.0.1:2000/version");  // the bad variable is left out
  EXPECT_EQ(record.eventLogUrl, "http://127.0.0.1:3000/q.php");
  EXPECT_EQ(record.internetTestHost, "probe.example");
  EXPECT_TRUE(log().Contains("ServerSettings: TIDELET_TEST_SERVER is not used: it is not a URL"));

  ServerSettings::SetCommandLine(Flags("http://127.0.0.1:2000", false, "flag.example"));
  record = ProductionRecord();
  ServerSettings::Apply(record);
  EXPECT_EQ(record.internetTestHost, "flag.example");
}

TEST_F(ServerSettingsTest, AContentServerElsewhereIsAlsoTheInternetTestsHost) {
  Environment env(std::map<std::string, std::string>{{"TIDELET_CONTENT_SERVER", "https://staging.quorbel.example"}});
  QBProjectAppSettings record = ProductionRecord();
  ServerSettings::Apply(record);
  EXPECT_EQ(record.patcherServerUrl, "https://staging.quorbel.example/app/version");
  EXPECT_EQ(record.moreAppsUrl_amazon, "https://staging.quorbel.example/moreapps/amazon/version.json");
  EXPECT_EQ(record.eventLogUrl, "https://log.quorbel.example/q.php");
  EXPECT_EQ(record.internetTestHost, "staging.quorbel.example");
}

TEST_F(ServerSettingsTest, PlainHttpEverywhereOnlyWhenAskedFor) {
  struct Case {
    bool flag;
    const char* variable;  // nullptr: unset
    bool record;
    bool expected;
  };
  const Case cases[] = {
      {false, nullptr, false, false}, {true, nullptr, false, true}, {false, "1", false, true},
      {false, "0", false, false},     {false, nullptr, true, true},
  };
  for (const Case& c : cases) {
    Environment env(c.variable ? std::map<std::string, std::string>{{"TIDELET_ALLOW_INSECURE_HTTP", c.variable}}
                               : std::map<std::string, std::string>{});
    ServerSettings::SetCommandLine(Flags("", c.flag));
    QBProjectAppSettings record = ProductionRecord();
    record.allowInsecureHttp = c.record;
    ServerSettings::Apply(record);
    EXPECT_EQ(record.allowInsecureHttp, c.expected) << c.flag << " " << (c.variable ? c.variable : "-") << " " << c.record;
  }
}

TEST_F(ServerSettingsTest, TheCommandLineTakesTheServerFlags) {
  AppOptions options;
  std::string error;
  ASSERT_TRUE(ParseAppOptions({"--server", "http://127.0.0.1:8080", "--allow-insecure-http", "--test-mode",
                               "--internet-test-host", "localhost", "--headless"},
                              options, error))
      << error;
  EXPECT_EQ(options.server, "http://127.0.0.1:8080");
  EXPECT_TRUE(options.allowInsecureHttp);
  EXPECT_TRUE(options.testMode);
  EXPECT_EQ(options.internetTestHost, "localhost");
  EXPECT_TRUE(options.headless);

  AppOptions bad;
  EXPECT_FALSE(ParseAppOptions({"--server", "file:///etc/passwd"}, bad, error));
  EXPECT_NE(error.find("only http and https"), std::string::npos) << error;
  EXPECT_FALSE(ParseAppOptions({"--server"}, bad, error));
  EXPECT_EQ(error, "--server needs a value");
}

// Bad command lines are refused with a clear error that never repeats a password.
TEST_F(ServerSettingsTest, BadCommandLinesAreRefusedWithoutEchoingSecrets) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
    const char* never;
  };
  const Case cases[] = {
      {{"--data-dir", ""}, "--data-dir needs a folder", nullptr},
      {{"--server", "http://kid:hunter2@127.0.0.1:9"}, "--server http://***@127.0.0.1:9: a server base carries no user name",
       "hunter2"},
      {{"--server", "https://:s3cret@example.org/"}, "carries no user name or password", "s3cret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    AppOptions options;
    std::string error;
    EXPECT_FALSE(ParseAppOptions(c.args, options, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    if (c.never) {
      EXPECT_EQ(error.find(c.never), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace Quorbel::Util
