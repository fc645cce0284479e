// What one native alert dialog shows and does; passed by value.
#pragma once

#include <functional>
#include <string>

namespace Quorbel::Util {

struct QBNativePopupDesc {
  std::string title;
  std::string msg;
  std::string btnOk;
  std::string btnCancel;
  /// Kept for the record's shape; no dialog shows a neutral button.
  std::string btnNeutral;
  std::function<void()> okAction;
  /// A dialog has a negative button exactly when this is set.
  std::function<void()> cancelAction;
  std::function<void()> neutralAction;
};

}  // namespace Quorbel::Util
