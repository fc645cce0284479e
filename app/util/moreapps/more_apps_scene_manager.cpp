/*
 * Awake picks the canvas and then starts three routines that run side by side: one shows the
 * loading sign, one gets the list and fills the grid, one watches the back key. The first two meet
 * in isLoading, which the filling routine clears as its last step. Banners are built one after
 * another, each waiting for its picture. Since the scene can be left during a wait, the banner
 * code holds its objects as engine::Ref and tests them again afterwards.
 */
#include "app/util/moreapps/more_apps_scene_manager.h"

#include <cmath>

#include "app/account/membership_manager.h"
#include "app/dev/qb_scene_controller.h"
#include "app/util/moreapps/more_apps_button_manager.h"
#include "app/util/qb_application.h"
#include "app/util/qb_log_sender.h"
#include "app/util/qb_native_manager.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/data/localization.h"

namespace Quorbel::Util::MoreApps {
namespace {

// The store's public web page of an app, for builds whose store has no
// scheme of its own.
constexpr const char* kStoreWebPage = "https://play.google.com/store/apps/details?id=";

void PlayClick() {
  if (QBSoundManager* sound = QBSoundManager::Instance()) sound->PlaySound(MoreAppsSceneManager::kClickSound, 1.0f);
}

// Started on the application object rather than on this component, so sending is not tied to the
// life of the scene. Without an application the event is dropped.
void SendLog(const std::string& name) {
  if (QBApplication* host = QBApplication::Instance()) host->StartRoutine(QBLogSender::SendEventLog(name));
}

}  // namespace

void MoreAppsSceneManager::RegisterComponent() {
  engine::ComponentRegistry::Add<MoreAppsSceneManager>("MoreAppsSceneManager");
  MoreAppsButtonManager::RegisterComponent();
}

void MoreAppsSceneManager::Deserialize(engine::FieldReader& in) {
  in.Ref("portraitCanvas", portraitCanvas);
  in.Ref("landscapeCanvas", landscapeCanvas);
}

// The products are taken in 64 bits so they cannot overflow. 2436 x 1125 compares 219240 with
// 181125 and is long; 1920 x 1080 compares 172800 with 173880 and is not. A square screen takes
// the portrait test and fails it.
bool MoreAppsSceneManager::IsLongScreen(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // Whole-number comparisons: a portrait screen of exactly 90:161 is not long.
  if (width > height) return static_cast<int64_t>(width) * 90 > static_cast<int64_t>(height) * 161;
  return static_cast<int64_t>(width) * 161 < static_cast<int64_t>(height) * 90;
}

std::string MoreAppsSceneManager::StoreLink(const std::string& storeId) {
  if (QBSettingAppInfomation::GetCurrentAndroidPlatform() == AndroidPlatform::Amazon)
    return "amzn://apps/android?p=" + storeId;
  return kStoreWebPage + storeId;
}

// The order matters: the screen state chooses the canvas in InitReactiveObjects, and the routines
// need mainCanvas and bannerContainerRect from there.
void MoreAppsSceneManager::Awake() {
  dataManager = &MoreAppsDataManager::Instance();
  InitScreenState();
  InitReactiveObjects();
  StartRoutine(OnLoading());
  StartRoutine(SetMoreAppScene());
  StartRoutine(CheckBackKey());
}

void MoreAppsSceneManager::InitScreenState() {
  isLandscape = engine::Screen::width() > engine::Screen::height();
  isIphoneXRatio = IsLongScreen(engine::Screen::width(), engine::Screen::height());
}

void MoreAppsSceneManager::InitReactiveObjects() {
  bannerPrafab = engine::Resources::Load<engine::Template>(kBannerTemplate);
  if (!bannerPrafab) engine::Log::Error(std::string("more apps: no banner template ") + kBannerTemplate);
  mainCanvas = isLandscape ? landscapeCanvas : portraitCanvas;
  engine::GameObject* other = (isLandscape ? portraitCanvas : landscapeCanvas).get();
  // The comparison keeps the chosen canvas alive when both fields refer to the same object.
  if (other && other != mainCanvas.get()) engine::Destroy(other);
  engine::GameObject* canvas = mainCanvas.get();
  if (!canvas) {
    engine::Log::Error("more apps: the scene has no canvas for this orientation");
    // bannerContainerRect stays empty on this path, so SetBanner reports each banner as failed;
    // the back key still works.
    return;
  }
  canvas->SetActive(true);
  engine::Transform* scroll = canvas->transform()->Find("Scroll View");
  engine::Transform* titleBar = canvas->transform()->Find("Title Bar");
  engine::Transform* back = titleBar ? titleBar->Find("Btn_back") : nullptr;
  engine::Transform* viewport = scroll ? scroll->Find("Viewport") : nullptr;
  engine::Transform* content = viewport ? viewport->Find("Content") : nullptr;

  // Screen pixels are divided by the canvas scale to get canvas units. A height of 1920 at scale
  // 0.5 is 3840 units, less the 286 of the title bar leaves 3554; a long screen loses another 123,
  // the amount by which the bar's upper edge is lowered.
  if (!isLandscape && viewport) {
    auto* rect = viewport->gameObject()->GetComponent<engine::ui::RectTransform>();
    auto* root = canvas->GetComponent<engine::ui::Canvas>();
    const float scale = root ? root->transform()->localScale().x : 1.0f;
    float height = static_cast<float>(engine::Screen::height()) / (scale > 0 ? scale : 1.0f) - titleBarHeight;
    if (isIphoneXRatio) {
      if (auto* bar = titleBar ? titleBar->gameObject()->GetComponent<engine::ui::RectTransform>() : nullptr)
        bar->SetOffsetMax({bar->offsetMax().x, bar->offsetMax().y - iphoneOffset});
      height -= iphoneOffset;
    }
    if (rect) rect->SetSizeDelta({rect->sizeDelta().x, height});
  }
  // The padding of 173 is bannerPadding (50) plus iphoneOffset (123). SetBannerScoll widens the
  // content by the same 123, so the two must change together.
  if (isLandscape && isIphoneXRatio) {
    if (auto* grid = content ? content->gameObject()->GetComponent<engine::ui::GridLayoutGroup>() : nullptr)
      grid->padding.left = 173;
    if (auto* b = back ? back->gameObject()->GetComponent<engine::ui::RectTransform>() : nullptr)
      b->SetAnchoredPosition({b->anchoredPosition().x + iphoneOffset, b->anchoredPosition().y});
  }
  if (engine::Transform* title = titleBar ? titleBar->Find("Title") : nullptr)
    if (auto* text = title->gameObject()->GetComponent<engine::ui::Text>())
      text->SetText(engine::Localization::Get("moreapps_title"));
  if (auto* button = back ? back->gameObject()->GetComponent<engine::ui::Button>() : nullptr)
    button->onClick.AddListener([self = engine::Ref(this)] {
      if (self) self->OnBackButtonClick();
    });
  if (content) bannerContainerRect = content->gameObject()->GetComponent<engine::ui::RectTransform>();
}

// The sign stays up for at least 0.3 seconds, even when the list is already loaded, and then until
// SetMoreAppScene clears isLoading.
engine::Routine MoreAppsSceneManager::OnLoading() {
  engine::Transform* loading = mainCanvas ? mainCanvas->transform()->Find("Loading") : nullptr;
  if (loading) loading->gameObject()->SetActive(true);
  isLoading = true;
  co_await engine::Seconds(0.3f);
  while (isLoading) co_await engine::NextFrame();
  if (loading) loading->gameObject()->SetActive(false);
}

// A list kept by the data manager from an earlier visit is used without a new SetData. When
// loading fails the map is empty, SetBannerScoll returns early, and isLoading is still cleared so
// the loading sign goes away.
engine::Routine MoreAppsSceneManager::SetMoreAppScene() {
  co_await engine::EndOfFrame();
  if (!dataManager->IsLoaded()) co_await dataManager->SetData(DeviceLanguage::Unknown);
  // A copy: the map may be rebuilt while banners load.
  const OrderedMap<QBBannerData> banners = dataManager->m_bannerData();
  co_await SetBannerScoll(banners);
  isLoading = false;
}

engine::Routine MoreAppsSceneManager::SetBannerScoll(const OrderedMap<QBBannerData>& map) {
  if (map.empty()) {
    engine::Log::Error("배너리스트가 비어있거나 로드할 수 없습니다.");
    co_return;
  }
  // Two banners share a row, or a column in landscape, and an odd one takes its own. Seven banners
  // make 4, so the content is 4 * (693 + 50) + 50 = 3022 high in portrait, or 4 * (550 + 50) + 50
  // = 2450 wide in landscape.
  const int rows = static_cast<int>(std::ceil(static_cast<double>(map.size()) / 2.0));
  engine::ui::RectTransform* container = bannerContainerRect.get();
  if (container) {
    engine::Vector2 size = container->sizeDelta();
    if (isLandscape)
      size.x = rows * (bannerSize_landscape + bannerPadding) + bannerPadding + (isIphoneXRatio ? iphoneOffset : 0);
    else
      size.y = rows * (bannerSize_portarait + bannerPadding) + bannerPadding;
    container->SetSizeDelta(size);
  }
  failedCount = 0;
  for (const auto& [id, record] : map)
    co_await SetBanner(record, [this](bool ok) { failedCount += ok ? 0 : 1; });
  engine::Log::Info("failedCount : " + std::to_string(failedCount));
  engine::Log::Info(std::to_string(rows));
  // The container is fetched again because the scene may have gone while the pictures were
  // loading.
  if (failedCount > 0 && (container = bannerContainerRect.get())) {
    engine::Vector2 size = container->sizeDelta();
    const float cut = (isLandscape ? bannerSize_landscape : bannerSize_portarait) * static_cast<float>(failedCount / 2) +
                      bannerPadding;
    if (isLandscape) size.x -= cut;
    else size.y -= cut;
    container->SetSizeDelta(size);
  }
  co_await engine::NextFrame();
}

// The record is taken by value because it is used after waits. The callback gets one result, or
// none when the banner is destroyed while its picture loads.
engine::Routine MoreAppsSceneManager::SetBanner(QBBannerData data, std::function<void(bool)> callback) {
  engine::ui::RectTransform* container = bannerContainerRect.get();
  engine::GameObject* banner = bannerPrafab && container ? engine::Instantiate(bannerPrafab, container) : nullptr;
  if (!banner) {
    if (callback) callback(false);
    co_return;
  }
  engine::Ref<engine::GameObject> bannerRef(banner);
  auto* button = banner->GetComponent<engine::ui::Button>();
  // Taps stay off until the picture is shown and the listener is in place.
  if (button) button->SetInteractable(false);
  engine::Ref<engine::ui::Image> background(banner->GetComponent<engine::ui::Image>());
  engine::Transform* child = banner->transform()->Find("Image");
  engine::Ref<engine::ui::Image> picture(child ? child->gameObject()->GetComponent<engine::ui::Image>() : nullptr);
  if (background) background->color = {data.color.r, data.color.g, data.color.b, 0};
  if (picture) picture->color = {1, 1, 1, 0};
  if (background) StartRoutine(FadeIn(background, 0.25f));

  bool usable = false;
  // Only the url, checksum and size part of the record is passed on. The lambda may write to the
  // local by reference because this routine's frame lives on while it waits.
  co_await MoreAppsDataManager::CheckAndUpdateFile(data, MoreAppsDataManager::localFolderPath(),
                                                   [&usable](bool ok) { usable = ok; });
  if (!bannerRef) co_return;  // the scene went meanwhile
  if (usable) {
    if (callback) callback(true);
    if (picture) {
      picture->sprite = MoreAppsButtonManager::LoadImage(
          MoreAppsButtonManager::GetLocalFilePath(MoreAppsDataManager::localFolderPath(), data.url));
      StartRoutine(FadeIn(picture, bannerFadeTime));
    }
    if (button) {
      button->onClick.AddListener([self = engine::Ref(this), bannerRef, data] {
        if (self && bannerRef) self->BannerOnClick(bannerRef.get(), data);
      });
      button->SetInteractable(true);
    }
  } else {
    if (callback) callback(false);
    banner->SetActive(false);
  }
}

// Alpha grows by the frame's share of the time: at 0.25 seconds, a frame of 0.025 seconds adds
// 0.1. The image is tested each round, as it may be destroyed between frames.
engine::Routine MoreAppsSceneManager::FadeIn(engine::Ref<engine::ui::Image> image, float time) {
  if (!image) co_return;
  image->color.a = 0;
  while (image && image->color.a < 1.0f) {
    image->color.a += engine::Time::deltaTime() / time;
    co_await engine::NextFrame();
  }
}

// The gate answers later through the callback, so the record is copied into it and the manager is
// held as a Ref.
void MoreAppsSceneManager::BannerOnClick(engine::GameObject* banner, const QBBannerData& data) {
  PlayClick();
  Account::MembershipManager::ShowKidsLock(
      [self = engine::Ref(this), bannerRef = engine::Ref<engine::GameObject>(banner), data](
          const Account::KidsLockResult& result) {
        if (result.result && self) self->OpenBanner(bannerRef.get(), data);
      });
}

void MoreAppsSceneManager::OpenBanner(engine::GameObject* /*banner*/, const QBBannerData& data) {
  SendLog("moreapps_btn");
  if (!QBNativeManager::DetectAppInstalledAndOpen(data.urlScheme)) engine::Platform::Urls().Open(StoreLink(data.stordId));
  SendLog("moreapps_btn");
}

// Ends after the first press, so holding or repeating the key cannot ask for the main scene again
// from here.
engine::Routine MoreAppsSceneManager::CheckBackKey() {
  while (gameObject()->activeInHierarchy()) {
    if (engine::Input::GetBackKeyDown()) {
      OnBackButtonClick();
      co_return;
    }
    co_await engine::NextFrame();
  }
}

void MoreAppsSceneManager::OnBackButtonClick() {
  PlayClick();
  Dev::QBSceneController::LoadingMainScene();
}

}  // namespace Quorbel::Util::MoreApps
