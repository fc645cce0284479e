/*
 * Finds the overlay's two widgets by object name, first under this transform and then in the whole
 * scene, and swaps their visibility when the game ends. Both set-up methods have to run before the
 * end signal, which acts on the stored references and skips a null one.
 */
#include "app/dev/bread/ui_bread.h"

#include "app/dev/bread/bread_find.h"
#include "app/dev/qb_scene_controller.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/data/component_registry.h"

namespace Quorbel::Dev {

engine::Ref<engine::ui::Slider> UIBread::gageSlider;
// The slider reference is static and not tied to one overlay's lifetime, so this callback clears
// it on a class-state reset.
const bool UIBread::registered = engine::ClassState::Register([] { gageSlider.reset(); });

void UIBread::RegisterComponent() { engine::ComponentRegistry::Add<UIBread>("UIBread"); }

void UIBread::Awake() {
  UIActivityBase::Awake();
  engine::GameObject* gage = Bread::FindUnder(transform(), "gage");
  if (!gage) gage = Bread::FindInScene("gage");
  gageSlider = gage ? gage->GetComponent<engine::ui::Slider>() : nullptr;
}

void UIBread::InitUI() {
  UIActivityBase::InitUI();
  engine::GameObject* replay = Bread::FindUnder(transform(), "btn_replay");
  if (!replay) replay = Bread::FindInScene("btn_replay");
  btnReplay = replay ? replay->GetComponent<engine::ui::Button>() : nullptr;
  if (!btnReplay) return;
  // The lambda captures nothing: contentsName is read at the click.
  btnReplay->onClick.AddListener([] {
    Util::QBSoundManager::PlayButtonClick();
    QBSceneController::LoadingGameScene(Util::QBListDataManager::contentsName);
  });
  replay->SetActive(false);
}

void UIBread::ReciveEndGameSignal() {
  if (engine::ui::Slider* slider = gageSlider.get()) slider->gameObject()->SetActive(false);
  if (engine::ui::Button* button = btnReplay.get()) button->gameObject()->SetActive(true);
}

}  // namespace Quorbel::Dev
