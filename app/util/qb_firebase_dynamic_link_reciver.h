// The last link delivered to the running app (a dynamic link), kept until the
// next launch-link parser takes it.
#pragma once

#include <string>

namespace Quorbel::Util {

class QBFirebaseDynamicLinkReciver {
 public:
  /// Handler of a delivered link: keeps it exactly as received, marks it
  /// pending and logs "deeplink firebase : <link>". An empty link is an error
  /// ("Dynamic link is null", logged) and changes nothing.
  static void OnDynamicLinkRecived(const std::string& link);

  static bool IsRecivedDynamicLink() { return isRecivedDynamicLink; }
  static void SetRecivedDynamicLink(bool state) { isRecivedDynamicLink = state; }
  static const std::string& GetDynamicURLString() { return dynamicLinkURL; }

  static std::string dynamicLinkURL;
  static bool isRecivedDynamicLink;

 private:
  static const bool registered;
};

}  // namespace Quorbel::Util
