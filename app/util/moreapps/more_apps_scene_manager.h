// The scene "MoreAppsScene": the maker's other apps as a scrolling grid of
// banners, two per column in landscape and two per row in portrait, each
// fading in as its picture arrives. A tapped banner, once a grown-up passes
// the parental gate, opens the app when it is installed or else its store
// page. The back button or the back key returns to the menu.
//
// The scene holds "landscapeCanvas" and "portraitCanvas" (set on this
// component); each has "Scroll View"/"Viewport"/"Content" with a grid layout,
// "Title Bar" with "Btn_back", and "Loading".
#pragma once

#include <functional>
#include <memory>

#include "app/util/moreapps/more_apps_data_manager.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class GameObject;
class Template;
namespace ui {
class Image;
class RectTransform;
}  // namespace ui
}  // namespace engine

namespace Quorbel::Util::MoreApps {

class MoreAppsSceneManager : public engine::Component {
 public:
  static constexpr float iphoneOffset = 123;
  static constexpr float bannerPadding = 50;
  static constexpr float bannerSize_landscape = 550;
  static constexpr float bannerSize_portarait = 693;
  static constexpr float titleBarHeight = 286;
  static constexpr float bannerFadeTime = 0.5f;
  static constexpr const char* kBannerTemplate = "MoreApps/Prefabs/BannerButton";
  static constexpr const char* kClickSound = "MoreApps/Sounds/Click";

  const char* TypeName() const override { return "MoreAppsSceneManager"; }
  static void RegisterComponent();
  /// "portraitCanvas", "landscapeCanvas" (object paths).
  void Deserialize(engine::FieldReader& in) override;

  void Awake() override;

  void InitScreenState();
  void InitReactiveObjects();
  engine::Routine OnLoading();
  engine::Routine SetMoreAppScene();
  engine::Routine SetBannerScoll(const OrderedMap<QBBannerData>& map);
  engine::Routine SetBanner(QBBannerData data, std::function<void(bool)> callback);
  engine::Routine FadeIn(engine::Ref<engine::ui::Image> image, float time);
  void BannerOnClick(engine::GameObject* banner, const QBBannerData& data);
  void OpenBanner(engine::GameObject* banner, const QBBannerData& data);
  engine::Routine CheckBackKey();
  void OnBackButtonClick();

  /// The store link of an app that is not installed, for this build's store.
  static std::string StoreLink(const std::string& storeId);
  /// Whether a screen counts as very long: landscape beyond 161:90, portrait below 90:161.
  static bool IsLongScreen(int width, int height);

  bool isLandscape = true;
  bool isIphoneXRatio = false;
  engine::Ref<engine::GameObject> portraitCanvas;
  engine::Ref<engine::GameObject> landscapeCanvas;
  engine::Ref<engine::GameObject> mainCanvas;
  engine::Ref<engine::ui::RectTransform> bannerContainerRect;
  std::shared_ptr<engine::Template> bannerPrafab;
  bool isLoading = false;
  MoreAppsDataManager* dataManager = nullptr;
  /// Banners that could not be shown in the last build-up (tests read it).
  int failedCount = 0;
};

}  // namespace Quorbel::Util::MoreApps
