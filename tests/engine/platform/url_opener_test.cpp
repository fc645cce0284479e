/*
 * Checks which URLs may be opened and what the desktop and fake openers do with them. A URL first
 * has to pass the checks on scheme and characters; the desktop opener then logs it and, in a
 * windowed run, hands it to xdg-open. CanOpen is a separate question about whether a handler
 * exists, answered from settings in a headless run and from a query to the desktop otherwise.
 * RecordingOpener stands in for both outside programs, so no test starts one.
 */
#include "engine/platform/url_opener.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/desktop/desktop_url_opener.h"
#include "engine/platform/fake/fake_url_opener.h"
#include "tests/engine/platform/env_guard.h"

namespace engine {
namespace {

struct UrlCase {
  std::string url;
  bool openable;
};
// PrintToString escapes control characters, so a case with a line break or a NUL stays readable on
// one line of the test output.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.url) << (c.openable ? " opens" : " refused"); }

class OpenableUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenableUrlTest, OnlyKnownSchemesWithoutControlCharacters) {
  const UrlCase& c = GetParam();
  std::string reason;
  EXPECT_EQ(IsOpenableUrl(c.url, {"tideletplay"}, &reason), c.openable) << "'" << c.url << "': " << reason;
  // A refusal has to say why, since the reason is what a caller can report.
  if (!c.openable) {
    EXPECT_FALSE(reason.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Urls, OpenableUrlTest,
    ::testing::Values(UrlCase{"https://example.test/page?a=1&b=two", true}, UrlCase{"http://127.0.0.1:8080/x", true},
                      UrlCase{"HTTPS://Example.Test", true}, UrlCase{"https://example.test/a b", true},
                      UrlCase{"mailto:parents@example.test", true}, UrlCase{"market://details?id=net.example", true},
                      UrlCase{"itms-apps://apps.example.test/app/id1", true}, UrlCase{"tideletplay://open?x=1", true},
                      UrlCase{"TideletPlay://open", true}, UrlCase{"otherapp://open", false},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"https://example.test/\nx", false}, UrlCase{"https://example.test/\rx", false},
                      UrlCase{"https://example.test/\tx", false}, UrlCase{"https://example.test/\x7f", false},
                      UrlCase{std::string("https://example.test/\0x", 22), false},
                      UrlCase{"--help https://example.test", false}, UrlCase{"https:", false},
                      UrlCase{"https:example.test", false}, UrlCase{"https:///path", false},
                      UrlCase{"mailto:", false}, UrlCase{"", false}, UrlCase{"example.test/page", false},
                      UrlCase{"https://example.test/" + std::string(9000, 'a'), false}));

TEST(UrlScheme, IsLowerCaseOrEmpty) {
  EXPECT_EQ(UrlScheme("HTTPS://x"), "https");
  EXPECT_EQ(UrlScheme("itms-apps://x"), "itms-apps");
  // Digits, plus, dot and hyphen may follow the first letter, and no slashes are needed after the
  // colon; a leading digit gives no scheme.
  EXPECT_EQ(UrlScheme("a+b.c-d:x"), "a+b.c-d");
  EXPECT_EQ(UrlScheme("1http://x"), "");
  EXPECT_EQ(UrlScheme("ht tp://x"), "");
  EXPECT_EQ(UrlScheme("://x"), "");
  EXPECT_EQ(UrlScheme("no-colon"), "");
}

// A desktop opener whose programs are replaced by recorders.
struct RecordingOpener {
  // Both lambdas keep the this pointer, so a RecordingOpener has to stay where it was built: a
  // copy would go on recording into the old object.
  explicit RecordingOpener(bool headless) : opener(headless) {
    opener.SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
    opener.SetHandlerQuery([this](const std::string& scheme) -> std::optional<bool> {
      asked.push_back(scheme);
      // Stands for a query that could not be made, as opposed to one answered with no.
      if (scheme == "broken") return std::nullopt;
      return scheme == "installedapp";
    });
  }
  DesktopUrlOpener opener;
  std::vector<std::vector<std::string>> launched;
  std::vector<std::string> asked;
};

TEST(DesktopUrlOpener, WindowedRunHandsTheUrlToXdgOpenAsOneArgument) {
  LogCapture log;
  RecordingOpener r(false);
  const std::string url = "https://example.test/a b;$(id)&x='1'";
  EXPECT_TRUE(r.opener.Open(url));
  ASSERT_EQ(r.launched.size(), 1u);
  // The space, quotes and shell characters arrive unchanged in a single argument: no shell splits
  // or expands them.
  EXPECT_EQ(r.launched[0], (std::vector<std::string>{"xdg-open", url}));
  EXPECT_TRUE(log.Contains("open url : " + url));
}

TEST(DesktopUrlOpener, RefusedUrlsStartNothing) {
  LogCapture log;
  RecordingOpener r(false);
  EXPECT_FALSE(r.opener.Open("javascript:alert(1)"));
  EXPECT_FALSE(r.opener.Open("https://example.test/\n--evil"));
  EXPECT_FALSE(r.opener.Open("tideletplay://open"));  // the app's scheme only once it is configured
  EXPECT_TRUE(r.launched.empty());
  // Each refusal is logged once, so a caller that ignores the false result still leaves a trace.
  EXPECT_EQ(log.Count("open url refused"), 3);

  r.opener.SetAppSchemes({"tideletplay"});
  EXPECT_TRUE(r.opener.Open("tideletplay://open"));
  EXPECT_EQ(r.launched.size(), 1u);
}

TEST(DesktopUrlOpener, HeadlessRunOnlyLogs) {
  LogCapture log;
  RecordingOpener r(true);
  EXPECT_TRUE(r.opener.Open("market://details?id=net.example"));
  EXPECT_TRUE(r.launched.empty());
  EXPECT_TRUE(log.Contains("open url : market://details?id=net.example"));
}

TEST(DesktopUrlOpener, CanOpenAsksTheDesktopOncePerScheme) {
  RecordingOpener r(false);
  EXPECT_TRUE(r.opener.CanOpen("https://example.test"));
  EXPECT_TRUE(r.opener.CanOpen("http://example.test"));
  EXPECT_TRUE(r.asked.empty()) << "the web always has a handler";

  EXPECT_TRUE(r.opener.CanOpen("installedapp://x"));
  EXPECT_TRUE(r.opener.CanOpen("InstalledApp://y"));
  EXPECT_FALSE(r.opener.CanOpen("missingapp://x"));
  EXPECT_FALSE(r.opener.CanOpen("missingapp://y"));
  // Four calls lead to two queries: the answer is kept under the lower-case scheme, and a no is
  // kept just like a yes.
  EXPECT_EQ(r.asked, (std::vector<std::string>{"installedapp", "missingapp"}));

  // A question that could not be asked is asked again next time.
  EXPECT_FALSE(r.opener.CanOpen("broken://x"));
  EXPECT_FALSE(r.opener.CanOpen("broken://x"));
  EXPECT_EQ(std::count(r.asked.begin(), r.asked.end(), "broken"), 2);

  EXPECT_FALSE(r.opener.CanOpen("not a url"));
}

TEST(DesktopUrlOpener, HeadlessCanOpenDependsOnlyOnSettings) {
  test::EnvGuard env;
  // The list is separated by commas, and the space after a comma is not part of the name. It is
  // set before the opener is built.
  env.Set("TIDELET_URL_HANDLERS", "otherapp, moreapp");
  RecordingOpener r(true);
  r.opener.SetAppSchemes({"tideletplay"});
  EXPECT_TRUE(r.opener.CanOpen("tideletplay://x"));
  EXPECT_TRUE(r.opener.CanOpen("otherapp://x"));
  EXPECT_TRUE(r.opener.CanOpen("moreapp://x"));
  // The recorder would say yes to this scheme, so false shows that the desktop was not consulted.
  EXPECT_FALSE(r.opener.CanOpen("installedapp://x"));
  EXPECT_TRUE(r.asked.empty());
}

TEST(FakeUrlOpener, RecordsWhatPassedTheSameChecks) {
  FakeUrlOpener urls;
  urls.SetHandled("otherapp", true);
  EXPECT_TRUE(urls.CanOpen("otherapp://x"));
  EXPECT_FALSE(urls.CanOpen("unknown://x"));
  EXPECT_TRUE(urls.Open("https://example.test"));
  // A refused URL goes to its own list and never shows up among the opened ones.
  EXPECT_FALSE(urls.Open("file:///etc/passwd"));
  EXPECT_EQ(urls.opened(), (std::vector<std::string>{"https://example.test"}));
  EXPECT_EQ(urls.refused(), (std::vector<std::string>{"file:///etc/passwd"}));
}

}  // namespace
}  // namespace engine
