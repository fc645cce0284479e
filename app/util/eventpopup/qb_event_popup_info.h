// One event-popup record of the version record's "event" list, as read: the
// record and its "condition", "dialog", "language" and "expose" values, each
// looked up once (null when missing).
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Quorbel::Util::EventPopup {

class QBEventPopupInfo {
 public:
  using Json = std::shared_ptr<const nlohmann::json>;

  /// A null record logs "joOrigin is null" and leaves every value null.
  explicit QBEventPopupInfo(Json record);

  /// The record's value for the key; null when the key is missing (or the
  /// record is not an object), logged as "<key> is null / <why>".
  Json GetToken(const std::string& key) const;
  /// The text of a string member; nullptr when missing or not a string.
  const std::string* GetString(const std::string& key) const;

  const Json& jtEventPopupCondition() const { return _jtEventPopupCondition; }
  const Json& jtEventPopupDialog() const { return _jtEventPopupDialog; }
  const Json& jtEventPopupLanguage() const { return _jtEventPopupLanguage; }
  const Json& jtEventPopupExpose() const { return _jtEventPopupExpose; }

  Json joEventPopupOrigin;

 private:
  Json _jtEventPopupCondition;
  Json _jtEventPopupDialog;
  Json _jtEventPopupLanguage;
  Json _jtEventPopupExpose;
};

}  // namespace Quorbel::Util::EventPopup
