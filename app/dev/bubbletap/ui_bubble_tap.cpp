/*
 * Shows the pop count during play. InitUI finds the text and keeps it in a static Ref, so the
 * static methods work without an instance; until it is found, or if it is missing, they do
 * nothing.
 */
#include "app/dev/bubbletap/ui_bubble_tap.h"

#include <cstdio>

#include "app/dev/scene_find.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/data/component_registry.h"

namespace Quorbel::Dev {

engine::Ref<engine::ui::Text> UIBubbleTap::txtScore;
const bool UIBubbleTap::registered = engine::ClassState::Register([] { txtScore.reset(); });

void UIBubbleTap::RegisterComponent() { engine::ComponentRegistry::Add<UIBubbleTap>("UIBubbleTap"); }

std::string UIBubbleTap::ScoreText(int score) {
  // Sixteen characters hold any 32-bit int with its sign and end mark.
  char text[16];
  std::snprintf(text, sizeof text, "%02d", score);
  return text;
}

void UIBubbleTap::InitUI() {
  UIActivityBase::InitUI();
  engine::GameObject* score = FindUnder(transform(), "txt_score");
  if (!score) score = FindInScene("txt_score");
  txtScore = score ? score->GetComponent<engine::ui::Text>() : nullptr;
  if (engine::ui::Text* text = txtScore.get()) text->SetText(ScoreText(0));
}

void UIBubbleTap::SignalAddScore(int score) {
  if (engine::ui::Text* text = txtScore.get()) text->SetText(ScoreText(score));
}

void UIBubbleTap::ActiveScore(bool isActive) {
  engine::ui::Text* text = txtScore.get();
  if (!text) return;
  // Switches the text's parent, so whatever else sits under it is hidden too; a text without a
  // parent is switched itself.
  engine::Transform* parent = text->transform()->parent();
  (parent ? parent->gameObject() : text->gameObject())->SetActive(isActive);
}

}  // namespace Quorbel::Dev
