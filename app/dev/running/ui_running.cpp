/*
 * Runs the race overlay from card choice to final scores. InitUI looks up the scene objects and
 * wires each recognised card and the start button. A pick enables the start button and passes the
 * character to the RunningFramework, and a start click moves that framework to RuntimeGame. Each
 * ReciveRankSignal then fills one lane's row, and the call that brings the count up to the number
 * of rows sets the Ending state. ReciveEndGame reveals the board and the replay button. nEndCount
 * and nPreRankTime carry the finishing order and last shown time from one finisher to the next.
 */
#include "app/dev/running/ui_running.h"

#include <cstdio>

#include "app/dev/qb_scene_controller.h"
#include "app/dev/running/running_framework.h"
#include "app/dev/scene_find.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;

namespace {

const engine::Color kStartDisabled{0.55f, 0.55f, 0.55f, 1.0f};

engine::GameObject* Under(engine::GameObject* root, const char* name) {
  return root ? FindUnder(root->transform(), name) : nullptr;
}

// A card's first child names the character it stands for.
bool CardType(const std::string& name, RunningGameCharacterType& type) {
  // `type` is written only on a match, so a caller may read it only after a true result.
  if (name == "tidelet") type = RunningGameCharacterType::Nerrit;
  else if (name == "whale") type = RunningGameCharacterType::Whale;
  else if (name == "crab") type = RunningGameCharacterType::Crab;
  else return false;
  return true;
}

std::shared_ptr<engine::Sprite> ContentSprite(const std::string& name) {
  // The folder and the name are joined as they stand, so any separator must come from the path
  // function.
  return Util::QBResourceLoader::Load<engine::Sprite>(QBListDataManager::GetResourceContentsPath("images") + name);
}

}  // namespace

void UIRunning::RegisterComponent() { engine::ComponentRegistry::Add<UIRunning>("UIRunning"); }

void UIRunning::Awake() {
  UIActivityBase::Awake();
  engine::GameObject* replay = FindUnder(transform(), "btn_replay");
  btnReplay = replay ? replay->GetComponent<engine::ui::Button>() : nullptr;
  if (engine::ui::Button* button = btnReplay.get()) {
    // contentsName is read when the click happens, not when the listener is added, so replay loads
    // whichever content is current then.
    button->onClick.AddListener([] { QBSceneController::LoadingGameScene(QBListDataManager::contentsName); });
    button->gameObject()->SetActive(false);
  }
}

void UIRunning::InitUI() {
  UIActivityBase::InitUI();
  runningFramework = RunningFramework::FindInSceneOfType<RunningFramework>();
  engine::GameObject* start = FindUnder(transform(), "btn_start");
  btnStart = start ? start->GetComponent<engine::ui::Button>() : nullptr;
  // The listener holds a Ref and tests it, so a click after this component is gone does nothing.
  if (engine::ui::Button* button = btnStart.get())
    button->onClick.AddListener([self = engine::Ref(this)] {
      if (self) self->SendGameStartSignal();
    });
  selectDim = FindUnder(transform(), "character_select_dim");
  selectRoot = FindUnder(transform(), "character_select_root");
  scoreRoot = FindUnder(transform(), "ending_score");
  if (scoreRoot) scoreRoot->SetActive(false);

  lstSelectCard.clear();
  if (engine::GameObject* group = Under(selectRoot.get(), "character_card_group")) {
    engine::Transform* cards = group->transform();
    for (int i = 0; i < cards->childCount(); ++i) {
      engine::GameObject* card = cards->GetChild(i)->gameObject();
      RunningGameCharacterType type;
      // The child count is tested first because GetChild(0) needs a child, and `type` is captured
      // only once CardType has set it.
      if (card->transform()->childCount() > 0 && CardType(card->transform()->GetChild(0)->gameObject()->name(), type))
        if (auto* button = card->GetComponent<engine::ui::Button>())
          button->onClick.AddListener([self = engine::Ref(this), card = engine::Ref(card), type] {
            if (self && card) self->SendSelectCharacterSignal(card.get(), type);
          });
      // A card without a known character or a button is still listed, so SendSelectCharacterSignal
      // resets its animation with the others.
      lstSelectCard.emplace_back(card);
    }
  }
  // Must follow the btnStart look-up, since SetStartEnabled returns early without a button.
  SetStartEnabled(false);
}

void UIRunning::SetStartEnabled(bool enabled) {
  engine::ui::Button* button = btnStart.get();
  if (!button) return;
  button->SetInteractable(enabled);
  if (engine::ui::Image* image = button->GetComponent<engine::ui::Image>())
    image->color = enabled ? engine::Color::white() : kStartDisabled;
}

// Can run again for another card until the selection screen is hidden; each pick hands its type to
// the framework.
void UIRunning::SendSelectCharacterSignal(engine::GameObject* card, RunningGameCharacterType type) {
  SetStartEnabled(true);
  // The picked card is in this list too, so the reset to "idle" has to come before its "touch"
  // animation or it would replace it.
  for (auto& each : lstSelectCard)
    if (each)
      if (auto* animator = each->GetComponent<engine::Animator>()) animator->Play("idle");
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(QBListDataManager::GetResourceCommonBasePath("sounds") + "button", 1.0f);
  if (card)
    if (auto* animator = card->GetComponent<engine::Animator>()) animator->Play("touch", -1, 0);
  engine::Log::Info("running: picked " + std::to_string(static_cast<int>(type)));
  if (RunningFramework* framework = runningFramework.get()) framework->SetPlayerCharacter(type);
}

void UIRunning::SendGameStartSignal() {
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(QBListDataManager::GetResourceContentsPath("sounds") + "start", 1.0f);
  if (RunningFramework* framework = runningFramework.get()) framework->SetGameState(RunnigGameState::RuntimeGame);
  if (selectDim) selectDim->SetActive(false);
  if (selectRoot) selectRoot->SetActive(false);
}

int UIRunning::RankTime(float fTime, int nPreRankTime) {
  int t = static_cast<int>(fTime);
  if (t == nPreRankTime)
    t = t + 1;
  else if (t < nPreRankTime)
    t = nPreRankTime + 1;
  return t;
}

void UIRunning::ReciveRankSignal(const std::string& lineName, float fTime) {
  ++nEndCount;
  // Any name other than the two tested below falls to row 0, the top lane.
  int row = 0;
  if (lineName == "ch_center") row = 1;
  else if (lineName == "ch_bottom") row = 2;
  const int t = RankTime(fTime, nPreRankTime);
  // Keeps the shown time, not the raw one: finishers at 12.3, 12.6 and 12.9 show 12, 13 and 14.
  // Keeping the raw seconds would show 13 twice.
  nPreRankTime = t;
  engine::Log::Info("running: " + lineName + " finished " + std::to_string(nEndCount) + " in " + std::to_string(t) +
                    " s (race time " + std::to_string(fTime) + ")");

  engine::GameObject* board = scoreRoot.get();
  // Without a board the count is 0, so the row test below also guards the use of `board`.
  const int rows = board ? board->transform()->childCount() : 0;
  if (row < rows) {
    engine::Transform* rowObj = board->transform()->GetChild(row);
    if (engine::GameObject* medal = FindUnder(rowObj, "medal"))
      if (auto* image = medal->GetComponent<engine::ui::Image>()) {
        char name[32];
        // The finishing position picks the medal, so the first runner home gets
        // "game_run_prize_01". The buffer has room for any int.
        std::snprintf(name, sizeof name, "game_run_prize_%02d", nEndCount);
        image->sprite = ContentSprite(name);
        // Comes after the sprite is assigned, because the native size is taken from it.
        image->SetNativeSize();
      }
    if (engine::GameObject* score = FindUnder(rowObj, "score"))
      if (auto* text = score->GetComponent<engine::ui::Text>()) text->SetText(std::to_string(t) + "\"");
    ShowRowFace(rowObj, lineName);
  }
  // Tested after the row is filled, so the last finisher's medal and time are in place before the
  // state changes. With three rows this happens on the third call.
  if (nEndCount == rows)
    if (RunningFramework* framework = runningFramework.get()) framework->SetGameState(RunnigGameState::Ending);
}

// Each row also shows who ran in its lane, so a child who cannot read sees
// which medal went to whom.
void UIRunning::ShowRowFace(engine::Transform* row, const std::string& lineName) {
  RunningFramework* framework = runningFramework.get();
  engine::GameObject* face = FindUnder(row, "face");
  // Three entries are required here so that indices 0 to 2 below are valid.
  if (!framework || !face || framework->lstCharacterTypes.size() < 3) return;
  // The entry order differs from the row order: centre is row 1 but entry 2, and bottom is row 2
  // but entry 1. Reusing the row index would swap those two faces.
  size_t entry = 0;
  if (lineName == "ch_center") entry = 2;
  else if (lineName == "ch_bottom") entry = 1;
  // Indexed by the integer value of RunningGameCharacterType, so the names must stay in that
  // enum's order.
  static const char* const kFaces[kRunningCharacterCount] = {"game_run_face_tidelet", "game_run_face_whale",
                                                             "game_run_face_crab"};
  const int type = static_cast<int>(framework->lstCharacterTypes[entry]);
  if (type < 0 || type >= kRunningCharacterCount) return;
  if (auto* image = face->GetComponent<engine::ui::Image>()) image->sprite = ContentSprite(kFaces[type]);
}

void UIRunning::ReciveEndGame() {
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(QBListDataManager::GetResourceContentsPath("sounds") + "score", 1.0f);
  // Undoes the hiding done in InitUI; the replay button below was hidden in Awake.
  if (scoreRoot) scoreRoot->SetActive(true);
  if (btnReplay) btnReplay->gameObject()->SetActive(true);
}

}  // namespace Quorbel::Dev
