/*
 * Gives a menu picture its look and its tap: Awake picks the sprite and subscribes to the Button
 * on the same object, if there is one, and each click then runs JumpMoreApps, which plays a sound,
 * logs the tap and opens the page.
 */
#include "app/dev/more_apps_icon.h"

#include "app/account/membership_manager.h"
#include "app/util/qb_firebase_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace Quorbel::Dev {

void MoreAppsIcon::RegisterComponent() { engine::ComponentRegistry::Add<MoreAppsIcon>("MoreAppsIcon"); }

void MoreAppsIcon::Deserialize(engine::FieldReader& in) {
  in.Ref("moreappsIcon", moreappsIcon);
  in.ResourceList("icons", icons);
}

void MoreAppsIcon::Awake() {
  if (auto* button = gameObject()->GetComponent<engine::ui::Button>())
    button->onClick.AddListener([self = engine::Ref(this)] {
      if (self) self->JumpMoreApps();
    });
  // Only entries 0 and 1 are drawn, so both must exist; with a shorter list the image keeps the
  // sprite it has.
  if (moreappsIcon && icons.size() >= 2)
    moreappsIcon->sprite = icons[static_cast<size_t>(engine::Random::Stream("menu").Range(0, 1))];
}

void MoreAppsIcon::JumpMoreApps() {
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(Util::QBListDataManager::GetResourceCommonBasePath("sounds") + "button", 1.0f);
  Util::QBFirebaseManager::SendEventLog("moreapps_tap");
  Account::MembershipManager::MoveMoreApps();
}

}  // namespace Quorbel::Dev
