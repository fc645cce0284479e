/*
 * Feeds links to the deep link parser and checks the key and value pairs, the action name and the
 * log lines that come out. A link is either passed in directly or picked up by the parser itself,
 * which prefers a pending dynamic link over the launch URL and uses it up. The receiver holds that
 * pending link as shared state, so the order of delivering a link and constructing a parser
 * matters. The two decoding steps are also tested on their own.
 */
#include "app/util/qb_deep_link_parser.h"

#include <gtest/gtest.h>

#include "app/util/qb_firebase_dynamic_link_reciver.h"
#include "engine/platform/fake/fake_launch_links.h"
#include "engine/platform/platform.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

class DeepLinkParserTest : public engine::testing::EngineTest {
 protected:
  // The returned fakes are not kept, because the one test that needs a fake reaches it through
  // Platform::LaunchLinks().
  void SetUp() override { engine::Platform::InstallForTests(&engine()); }
};

struct LinkCase {
  const char* name;
  const char* link;
  // True as soon as one pair was read, even if the parse stopped early; an action name alone is
  // not enough.
  bool valid;
  std::map<std::string, std::string> pairs;
  const char* action;
  const char* logged;  // a line that must be logged, or ""
};

class DeepLinkCaseTest : public DeepLinkParserTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(DeepLinkCaseTest, SplitsTheLinkIntoPairsAndAnAction) {
  const LinkCase& c = GetParam();
  QBDeepLinkParser parser(c.link);
  EXPECT_EQ(parser.IsVaildAction(), c.valid);
  EXPECT_EQ(parser.diQuerys, c.pairs);
  EXPECT_EQ(parser.actionName, c.action);
  EXPECT_FALSE(parser.isRecivedDynamicLink);
  if (*c.logged) {
    EXPECT_TRUE(log().Contains(c.logged)) << c.logged;
  }
}

// A web link takes its action from the path with the slashes removed, so /a/b gives "ab", while
// another scheme takes it from the host. In RepeatedKeyEndsTheParse the first a=1 stays and b=3 is
// not reached. References are decoded before percent escapes: &amp; first becomes the & that
// separates the pairs, then %20 and + become spaces.
INSTANTIATE_TEST_SUITE_P(
    Links, DeepLinkCaseTest,
    ::testing::Values(
        LinkCase{"OtherSchemeHostAndQuery", "otherapp://open?x=1&y=2", true, {{"x", "1"}, {"y", "2"}}, "open", ""},
        LinkCase{"WebLinkActionFromPath", "https://link.example/open?x=1", true, {{"x", "1"}}, "open", ""},
        LinkCase{"EmptyQueryIsNotValid", "tideletplay://open", false, {}, "open", ""},
        LinkCase{"QuestionMarkOnlyIsEmptyToo", "tideletplay://open?", false, {}, "open", ""},
        LinkCase{"PieceWithoutEqualsKeepsWhatCameBefore", "tideletplay://open?x=1&z", true, {{"x", "1"}}, "open",
                 "deeplink query piece without"},
        LinkCase{"RepeatedKeyEndsTheParse", "tideletplay://go?a=1&a=2&b=3", true, {{"a", "1"}}, "go",
                 "deeplink query key repeated"},
        LinkCase{"HtmlReferencesThenPercentEscapes", "tideletplay://open?x=1&amp;name=sea%20horse+club", true,
                 {{"x", "1"}, {"name", "sea horse club"}}, "open", ""},
        // A "%" left after decoding ("%25") splits pairs like "&".
        LinkCase{"EscapedPercentSplitsToo", "tideletplay://open?a=1%25b=2", true, {{"a", "1"}, {"b", "2"}}, "open", ""},
        LinkCase{"DeepWebPathLosesItsSlashes", "http://web.example/a/b?k=v", true, {{"k", "v"}}, "ab", ""},
        LinkCase{"NotAnAbsoluteUri", "just some words?x=1", false, {}, "", "[Exception] Invalid URI"},
        LinkCase{"NothingAtAll", "", false, {}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeepLinkParserTest, APendingDynamicLinkIsTakenOnceAndNamesItsActionByPath) {
  QBFirebaseDynamicLinkReciver::OnDynamicLinkRecived("tideletplay://host/video?id=101");
  EXPECT_TRUE(log().Contains("deeplink firebase : tideletplay://host/video?id=101"));
  // Without an argument the parser fetches the link itself, and doing so clears the pending one.
  QBDeepLinkParser first;
  EXPECT_TRUE(first.isRecivedDynamicLink);
  EXPECT_TRUE(first.IsVaildAction());
  EXPECT_EQ(first.actionName, "video");  // a dynamic link names its action by path, whatever the scheme
  EXPECT_EQ(first.diQuerys.at("id"), "101");
  EXPECT_FALSE(QBFirebaseDynamicLinkReciver::IsRecivedDynamicLink());

  // Then the launch URL answers, and it names its action by host.
  engine::Platform::LaunchLinks().SetLaunchUrl("tideletplay://menu?from=mail");
  QBDeepLinkParser second;
  EXPECT_FALSE(second.isRecivedDynamicLink);
  EXPECT_EQ(second.actionName, "menu");
  EXPECT_EQ(second.diQuerys.at("from"), "mail");
}

TEST_F(DeepLinkParserTest, AnEmptyDynamicLinkIsAnErrorAndChangesNothing) {
  QBFirebaseDynamicLinkReciver::OnDynamicLinkRecived("");
  EXPECT_TRUE(log().Contains("Dynamic link is null"));
  EXPECT_FALSE(QBFirebaseDynamicLinkReciver::IsRecivedDynamicLink());
  EXPECT_EQ(QBFirebaseDynamicLinkReciver::GetDynamicURLString(), "");
}

TEST(DeepLinkDecodingTest, ReferencesAndEscapes) {
  struct Case {
    const char* in;
    const char* html;
    const char* url;
  } cases[] = {
      {"a&amp;b", "a&b", "a&amp;b"},
      {"&#38;&#x26;&lt;", "&&<", "&#38;&#x26;&lt;"},
      {"&unknown; & alone", "&unknown; & alone", "&unknown; & alone"},
      {"%41%zz%4", "%41%zz%4", "A%zz%4"},
      {"a+b%2Bc", "a+b%2Bc", "a b+c"},
      {"&#xAC00;", "\xEA\xB0\x80", "&#xAC00;"},
  };
  // Malformed input is kept as it is: in %41%zz%4 the first escape becomes A, while zz is not
  // hexadecimal and the last one is a digit short. &#38; and &#x26; are the decimal and
  // hexadecimal forms of the same &, and &#xAC00; comes out as three UTF-8 bytes.
  for (const Case& c : cases) {
    EXPECT_EQ(QBDeepLinkParser::DecodeHtml(c.in), c.html) << c.in;
    EXPECT_EQ(QBDeepLinkParser::DecodeUrl(c.in), c.url) << c.in;
  }
}

}  // namespace
}  // namespace Quorbel::Util
