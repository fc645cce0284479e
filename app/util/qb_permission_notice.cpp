/*
 * Shows a one-time notice of the permissions the app uses, then goes on to the main scene.
 * ShowPermissionNotice decides by country whether to instantiate the template; Awake then reads
 * the settings, freezes time and fills the two lists, and OnClickConfirm stores the consent,
 * restores time and loads the scene. The settings become bit masks whose bit positions are also
 * indexes into the entry pictures, so both orders must stay the same.
 */
#include "app/util/qb_permission_notice.h"

#include <bit>
#include <utility>

#include "app/dev/qb_scene_controller.h"
#include "app/util/qb_native_manager.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/data/localization.h"
#include "engine/data/player_prefs.h"
#include "engine/data/template.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"

namespace Quorbel::Util {
namespace {

using engine::ui::RectTransform;

// The function-local static is built on first use, so the loader exists whichever file's static
// initialisers run first.
std::function<void()>& MainSceneLoader() {
  static std::function<void()> loader;
  return loader;
}

// Clearing the loader sends LoadingMainScene back to QBSceneController.
const bool registered [[maybe_unused]] = engine::ClassState::Register([] { MainSceneLoader() = nullptr; });

// The localised wording of the template's texts.
constexpr std::pair<const char*, const char*> kWording[] = {
    {"txt_title", "permission_notice_title"},          {"txt_desc", "permission_notice_desc"},
    {"Required_title", "permission_required_title"},   {"Optional_title", "permission_optional_title"},
    {"Optional_desc", "permission_optional_desc"},     {"txt_confirm", "permission_confirm"},
};
constexpr const char* kOptionalObjects[] = {"Optional_title", "Optional_desc", "Optional_offset"};
constexpr const char* kEventSystemName = "PermissionEventSystem";

// Entry pictures carry an icon on a card; the kind's name is written beside
// the icon from the localisation table (the term is the picture's name), so
// the pictures need no language of their own.
constexpr float kLabelLeft = 250;
// A distance inward from the right edge, which is why AddLabel negates it.
constexpr float kLabelRight = 48;
constexpr int kLabelFontSize = 58;
const engine::Color kLabelColor{0.122f, 0.227f, 0.373f, 1};  // the navy of the outlines
// Stands in for a missing picture, so the list keeps its shape.
constexpr engine::Vector2 kFallbackEntrySize{1600, 200};

// The first flag becomes bit 0, the second bit 1 and so on: {true, false, true, false, false}
// gives 1 + 4 = 5. Reordering the arguments in Awake would pair flags with the wrong pictures.
int MaskOf(std::initializer_list<bool> flags) {
  int mask = 0, bit = 0;
  for (bool on : flags) {
    if (on) mask |= 1 << bit;
    ++bit;
  }
  return mask;
}

// Searches depth first, starting with the given transform itself; with duplicate names the first
// in child order wins. Null comes back when nothing matches.
engine::GameObject* FindDeep(engine::Transform* at, const std::string& name) {
  if (!at) return nullptr;
  if (at->gameObject()->name() == name) return at->gameObject();
  for (engine::Transform* child : at->children())
    if (engine::GameObject* hit = FindDeep(child, name)) return hit;
  return nullptr;
}

void AddLabel(engine::GameObject* entry, const std::string& term) {
  engine::GameObject* label = engine::GameObject::CreateWith<RectTransform>("txt", entry->transform());
  auto* rect = static_cast<RectTransform*>(label->transform());
  rect->SetAnchorMin({0, 0});
  // The anchors span the whole entry and the offsets trim it, so the label follows the entry's
  // size: an entry 1600 wide leaves 1600 - 250 - 48 = 1302 for the text.
  rect->SetAnchorMax({1, 1});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetOffsetMin({kLabelLeft, 0});
  rect->SetOffsetMax({-kLabelRight, 0});
  auto* text = label->AddComponent<engine::ui::Text>();
  text->SetText(engine::Localization::Get(term));
  text->fontSize = kLabelFontSize;
  text->bold = true;
  text->alignment = engine::ui::TextAnchor::MiddleLeft;
  text->color = kLabelColor;
  text->raycastTarget = false;
}

}  // namespace

void QBPermissionNotice::Deserialize(engine::FieldReader& in) {
  in.Ref("contents", contents);
  in.Ref("requiredList", requiredList);
  in.Ref("optionalList", optionalList);
  in.Ref("noticeImage", noticeImage);
  in.Ref("noticeText", noticeText);
  in.Ref("button", button);
  in.Read("lstPermissionImage", lstPermissionImage);
}

void QBPermissionNotice::Awake() {
  // A consent stored by an earlier run takes the same path as a tap, before any list is built.
  if (engine::PlayerPrefs::GetInt(kNoticeKey) != 0) {
    OnClickConfirm();
    return;
  }

  const bool landscape = engine::Screen::width() > engine::Screen::height();
  if (auto* scaler = GetComponentInParent<engine::ui::CanvasScaler>())
    scaler->matchWidthOrHeight = landscape ? kMatchLandscape : kMatchPortrait;
  if (button) button->onClick.AddListener([this] { OnClickConfirm(); });

  const QBProjectAppSettings& settings = QBSettingAppInfomation::Instance();
  // Bit order here and for the optional mask: internet, network state, camera, record, write
  // external. lstPermissionImage must list its pictures in that order.
  nRequire = MaskOf({settings.RequireInternet, settings.RequireNetworkState, settings.RequireCamera,
                     settings.RequireRecord, settings.RequireWriteExternal});
  nOptional = MaskOf({settings.OptionalInternet, settings.OptionalNetworkState, settings.OptionalCamera,
                      settings.OptionalRecord, settings.OptionalWriteExternal});
  if (nRequire == 0 && nOptional == 0) {
    engine::Log::Warning("QBPermissionNotice: the settings record flags no permission; the notice removes itself");
    engine::Destroy(gameObject());
    return;
  }
  if (nOptional == 0)
    for (const char* name : kOptionalObjects)
      if (engine::GameObject* object = FindInNotice(name)) object->SetActive(false);

  // Frozen only after the exit for empty masks, so that exit leaves time running; OnClickConfirm
  // sets the scale back to 1.
  engine::Time::SetTimeScale(0);
  ApplyWording();

  SettingPermission(requiredList.get(), nRequire);
  // Restarts the count between the lists, so after Awake it covers the optional entries only.
  nPermissionCount = 0;
  SettingPermission(optionalList.get(), nOptional);

  engine::Log::Info(engine::Format("permission notice shown: {0} required, {1} optional",
                                   {std::to_string(std::popcount(static_cast<unsigned>(nRequire))),
                                    std::to_string(std::popcount(static_cast<unsigned>(nOptional)))}));
  if (noticeImage) noticeImage->SetActive(true);
  if (noticeText) noticeText->gameObject()->SetActive(false);
  if (engine::GameObject* events = FindInNotice(kEventSystemName)) {
    if (auto* eventSystem = events->GetComponent<engine::ui::EventSystem>()) {
      // Half a centimetre, so that a finger resting on an entry scrolls only on purpose.
      const float dpi = engine::Screen::dpi();
      // Inches are 2.54 cm, so 160 dpi gives 160 * 0.5 / 2.54 = 31.5, cut to 31 pixels. A density
      // of zero or less keeps the threshold the event system already has.
      if (dpi > 0) eventSystem->pixelDragThreshold = static_cast<int>(dpi * 0.5f / 2.54f);
    }
  }
}

void QBPermissionNotice::OnClickConfirm() {
  // A second call ends here, so one notice loads the main scene at most once.
  if (confirmed_) return;
  confirmed_ = true;
  QBSoundManager::PlayButtonClick();
  // Restored before the scene is loaded, or the main scene would start with time frozen.
  engine::Time::SetTimeScale(1);
  engine::PlayerPrefs::SetInt(kNoticeKey, 1);
  engine::PlayerPrefs::Save();
  LoadingMainScene();
  engine::Destroy(gameObject());
}

// Adds one entry under root for each set bit that has a picture name, then sizes the list. With
// mask 5 the pictures 0 and 2 are added and the height is kListStartHeight + 2 * kEntryHeight.
void QBPermissionNotice::SettingPermission(RectTransform* root, int mask) {
  if (!root) {
    engine::Log::Error("QBPermissionNotice: a permission list of the template is missing");
    return;
  }
  float height = kListStartHeight;
  // Bounded by both arrays, so a template listing fewer names than there are flags is not read
  // past its end.
  for (size_t i = 0; i < lstPermissionImage.size() && i < kEntryImages.size(); ++i) {
    if ((mask & (1 << i)) == 0) continue;
    const std::string& name = lstPermissionImage[i];
    engine::GameObject* entry = engine::GameObject::CreateWith<RectTransform>("", root);
    auto* image = entry->AddComponent<engine::ui::Image>();
    image->raycastTarget = false;  // drags over an entry scroll the list
    image->sprite = QBResourceLoader::Load<engine::Sprite>(kImageFolder + name);
    if (image->sprite)
      image->SetNativeSize();
    else
      static_cast<RectTransform*>(entry->transform())->SetSizeDelta(kFallbackEntrySize);
    entry->transform()->SetLocalScale({1, 1, 1});
    AddLabel(entry, name);
    ++nPermissionCount;
    // Each entry takes the same fixed height, whatever the native size of its picture.
    height += kEntryHeight;
  }
  root->SetSizeDelta({root->sizeDelta().x, height});
  // The shared content grows by this list's height on top of what it had, so each list must be
  // filled once only. An empty mask still adds kListStartHeight.
  if (contents) contents->SetSizeDelta({contents->sizeDelta().x, contents->sizeDelta().y + height});
}

// Objects missing from the template, or without a Text, are passed over and the rest still get
// their wording.
void QBPermissionNotice::ApplyWording() {
  for (const auto& [name, term] : kWording)
    if (engine::GameObject* object = FindInNotice(name))
      if (auto* text = object->GetComponent<engine::ui::Text>()) text->SetText(engine::Localization::Get(term));
}

engine::GameObject* QBPermissionNotice::FindInNotice(const std::string& name) const {
  return FindDeep(transform(), name);
}

void QBPermissionNotice::Register() {
  engine::ComponentRegistry::Add<QBPermissionNotice>("QBPermissionNotice");
}

// A loader that was set replaces the scene controller entirely; only one of the two runs.
void QBPermissionNotice::LoadingMainScene() {
  if (MainSceneLoader()) {
    MainSceneLoader()();
    return;
  }
  Dev::QBSceneController::LoadingMainScene();
}

// An empty function removes the replacement.
void QBPermissionNotice::SetMainSceneLoader(std::function<void()> loader) { MainSceneLoader() = std::move(loader); }

void ShowPermissionNotice() {
  const std::string country = QBNativeManager::GetCountryCodeFromNative();
  // The comparison is exact and expects upper case; an empty country code also goes straight to
  // the main scene.
  if (country != "KR") {
    QBPermissionNotice::LoadingMainScene();
    return;
  }
  // Registered ahead of the template, so the component's name is already known when the notice is
  // instantiated.
  QBPermissionNotice::Register();
  std::shared_ptr<engine::Template> notice = QBResourceLoader::Load<engine::Template>(QBPermissionNotice::kTemplatePath);
  // Without its template the notice cannot be shown; the menu must still come.
  if (!notice || !engine::Instantiate(notice)) {
    engine::Log::Error(std::string("QBPermissionNotice: cannot show ") + QBPermissionNotice::kTemplatePath);
    QBPermissionNotice::LoadingMainScene();
  }
}

}  // namespace Quorbel::Util
