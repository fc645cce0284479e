// On the language selector's open list: while the list exists the hosting
// popup shows its arrow as open, and as closed once the list is gone.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quorbel::Account {
class PopupLoginInfo;
}

namespace Quorbel::Util {

class DropdownTriggerActive : public engine::Component {
 public:
  const char* TypeName() const override { return "DropdownTriggerActive"; }
  /// Finds the information popup ("[Exception] ..." when there is none) and
  /// shows its arrow open.
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Ref<Account::PopupLoginInfo> popup_;
};

}  // namespace Quorbel::Util
