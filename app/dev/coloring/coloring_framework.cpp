/*
 * Runs the canvas's life for one visit and decides which touches reach the base class. Start
 * launches a routine that bans touches, waits for the canvas to fill and only then raises
 * isFirstLoad, the flag LoadResoures checks before it saves or swaps a board. Start also points
 * the main camera at an owned render target, which Update compares with the screen size each frame
 * and OnDestroy releases. A touch that begins on the overlay sets isTouchUI, which mutes its drags
 * until the touch ends.
 */
#include "app/dev/coloring/coloring_framework.h"

#include <algorithm>

#include "app/dev/coloring/coloring_board_fit.h"
#include "app/dev/coloring/coloring_make_render_texture.h"
#include "app/dev/coloring/coloring_tool.h"
#include "app/dev/coloring/custom_layout_group.h"
#include "app/dev/coloring/ui_coloring.h"
#include "app/dev/scene_find.h"
#include "app/util/qb_list_data_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_texture.h"
#include "engine/ui/event_system.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;

void ColoringFramework::RegisterComponent() { engine::ComponentRegistry::Add<ColoringFramework>("ColoringFramework"); }

void ColoringFramework::Awake() {
  TideletBaseFramework::Awake();
  // A stored index from a build with more boards must not name a missing one.
  const int count = IncludeContentsCount();
  // The inner max keeps the upper bound from falling below 0, which std::clamp forbids: 10 boards
  // and a stored 12 give 9, and no boards give 0.
  nSceneIndex = std::clamp(QBListDataManager::nContentsIndex(), 0, std::max(count - 1, 0));
  isFirstLoad = false;
  nMaxTouchCount = 1;
  if (engine::GameObject* canvas = FindUnder(transform(), "ColoringCanvas"))
    renderTarget = engine::Ref<ColoringMakeRenderTexture>(canvas->GetComponent<ColoringMakeRenderTexture>());
  if (!renderTarget) engine::Log::Error("[Coloring] the activity has no ColoringCanvas");
}

void ColoringFramework::Start() {
  TideletBaseFramework::Start();
  corResLoad = StartRoutine(CorFirstLoad(), "CorFirstLoad");
  DirectMainCameraIntoTarget();
}

void ColoringFramework::DirectMainCameraIntoTarget() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) {
    engine::Log::Warning("[Coloring] no main camera: the board is not drawn into a render target");
    return;
  }
  if (screenTarget_) screenTarget_->Release();
  screenTarget_ = std::make_shared<engine::RenderTexture>(engine::Screen::width(), engine::Screen::height(), -1);
  camera->targetTexture = screenTarget_;
}

void ColoringFramework::Update() {
  // A target of the old size would show the board stretched and save a photo of a screen
  // that is gone; a new one of the new size is drawn in this very frame.
  engine::Camera* camera = engine::Camera::main();
  // Only a camera that still draws into our own target gets a new one; a target set by someone
  // else is left alone.
  if (screenTarget_ && camera && camera->targetTexture == screenTarget_ &&
      (screenTarget_->width() != engine::Screen::width() || screenTarget_->height() != engine::Screen::height())) {
    DirectMainCameraIntoTarget();
    engine::Log::Info("[Coloring] render target follows the screen: " + std::to_string(engine::Screen::width()) + "x" +
                      std::to_string(engine::Screen::height()));
  }
  TideletBaseFramework::Update();
}

void ColoringFramework::OnDestroy() {
  // Clearing the camera's pointer matters as much as the release: the camera shares ownership and
  // would otherwise keep drawing into a released target.
  if (engine::Camera* camera = engine::Camera::main(); camera && camera->targetTexture) {
    camera->targetTexture->Release();
    camera->targetTexture.reset();
  }
  if (screenTarget_) screenTarget_->Release();
  screenTarget_.reset();
}

engine::Routine ColoringFramework::CorFirstLoad() {
  isTouchBen = true;
  // The loader makes the overlay right after this template, in the same start
  // pass: the canvas's first load needs the overlay's tool lists.
  co_await engine::NextFrame();
  // InitRenderTarget itself waits for the canvas to be filled, so the flags below change only once
  // there is a painting to save or swap.
  if (renderTarget) co_await engine::WaitRoutine(renderTarget->StartRoutine(renderTarget->InitRenderTarget(), "InitRenderTarget"));
  isFirstLoad = true;
  isTouchBen = false;
  corResLoad.reset();
  engine::Log::Info("coloring: board " + std::to_string(nSceneIndex + 1) + " ready");
}

void ColoringFramework::TouchBeginAction(const engine::Touch& touch) {
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (events && events->IsPointerOverGameObject(touch.fingerId)) {
    isTouchUI = true;
    return;
  }
  isTouchUI = false;
  TideletBaseFramework::TouchBeginAction(touch);
}

void ColoringFramework::TouchDragAction(const engine::Touch& touch) {
  if (isTouchUI) return;
  TideletBaseFramework::TouchDragAction(touch);
}

// The end goes on to the base even for a touch that began on a button, and the flag is cleared
// first so the next touch starts fresh.
void ColoringFramework::TouchEndAction(const engine::Touch& touch) {
  isTouchUI = false;
  TideletBaseFramework::TouchEndAction(touch);
}

void ColoringFramework::LoadResoures(int index) {
  QBListDataManager::SetContentsIndex(index);
  // Before the first load ends only the index is stored, as there is no finished canvas to save
  // yet.
  if (!isFirstLoad || !renderTarget) return;
  // Saving must come first: LoadRenderTarget points savePath at another file and replaces the
  // canvas. It takes the board from nSceneIndex, not from index.
  renderTarget->SaveRenderTexture();
  renderTarget->LoadRenderTarget();
  engine::Log::Info("coloring: board " + std::to_string(index + 1));
}

void RegisterColoringComponents() {
  ColoringFramework::RegisterComponent();
  ColoringMakeRenderTexture::RegisterComponent();
  ColoringBoardFit::RegisterComponent();
  ColoringTool::RegisterComponent();
  UIColoring::RegisterComponent();
  CustomLayoutGroup::RegisterComponent();
}

}  // namespace Quorbel::Dev
