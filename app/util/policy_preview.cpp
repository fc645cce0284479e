#include "app/util/policy_preview.h"

#include "app/util/policy_popup.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/data/localization.h"
#include "engine/data/player_prefs.h"

namespace Quorbel::Util {

void PolicyPreview::Start() {
  // Until the app's start-up reads the table, the viewing scene reads it for itself.
  if (!engine::Localization::Has("terms_and_policy")) {
    engine::Log::Info("PolicyPreview: reading the localisation table");
    engine::Localization::Load();
    engine::Localization::SetLanguage(engine::Application::systemLanguageCode());
  }
  if (engine::PlayerPrefs::GetInt("policy_agree", 0) != 0) {
    engine::Log::Info("PolicyPreview: consent given before, nothing to ask");
    return;
  }
  engine::Log::Info("PolicyPreview: asking for consent");
  PolicyPopup::Open([](bool agreed) {
    engine::Log::Info(agreed ? "PolicyPreview: consent given" : "PolicyPreview: consent refused");
    // The title scene flushes right after the intro; a preview has no title.
    engine::PlayerPrefs::Save();
  });
}

}  // namespace Quorbel::Util
