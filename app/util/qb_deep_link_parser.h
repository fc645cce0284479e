// Reads a link that opened the app (a launch URL or a dynamic link) into its
// parts: the query's pairs and the action name. The app starts nothing from a
// parsed link; the parts are logged and kept for whoever asks.
//
//   QBDeepLinkParser parser;                 // the pending link
//   QBDeepLinkParser parser("app://open?x=1");
//   if (parser.IsVaildAction()) Use(parser.diQuerys, parser.actionName);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Quorbel::Util {

/// An absolute URI split into the parts the parser uses.
struct ParsedUri {
  std::string scheme;  ///< lower case, without ":"
  std::string host;
  std::string path;    ///< from the first "/" after the host, "" when none
  std::string query;   ///< with its leading "?", "" when none (as the platform's URI type gives it)
  std::string text;    ///< the whole decoded link
};

class QBDeepLinkParser {
 public:
  /// Parses the pending link: the dynamic link when one was received, else
  /// the application services' launch URL. Takes the received link.
  QBDeepLinkParser();
  /// Parses `link`. Still takes a pending dynamic link, as every parser does.
  explicit QBDeepLinkParser(std::string_view link);

  bool IsVaildAction() const { return isVaildAction; }
  void SetVaildState(bool state) { isVaildAction = state; }

  std::map<std::string, std::string> diQuerys;
  std::optional<ParsedUri> deepLinkURI;
  bool isRecivedDynamicLink = false;
  bool isVaildAction = false;
  /// The path (web links and dynamic links) or host (other schemes), every "/" removed.
  std::string actionName;

  /// "&amp;" "&#38;" "&#x26;" and the other character references as their characters.
  static std::string DecodeHtml(std::string_view text);
  /// Percent escapes as bytes and "+" as a space; a "%" without two hex digits stays.
  static std::string DecodeUrl(std::string_view text);
  /// The parts of an absolute URI ("scheme:..."); nullopt when it is not one.
  static std::optional<ParsedUri> ParseAbsoluteUri(std::string_view text);

 private:
  void Parse(std::string_view source);
};

}  // namespace Quorbel::Util
