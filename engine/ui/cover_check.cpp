/*
 * Tells in words why an object is not seen whole, or returns an empty text. CoverFaultNow takes
 * the drawn boxes of the current UI frame, and CoverFault compares the object's box with the
 * screen and then with each box drawn after it.
 */
#include "engine/ui/cover_check.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

float Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.xMax(), b.xMax()) - std::max(a.x, b.x);
  const float h = std::min(a.yMax(), b.yMax()) - std::max(a.y, b.y);
  // Both sides must be positive, or two negative ones would multiply into an area.
  return w > 0 && h > 0 ? w * h : 0;
}

bool IsUnder(const Transform* t, const Transform* ancestor) {
  for (; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}

std::string Percent(float share) { return std::to_string(static_cast<int>(std::lround(share * 100))) + "%"; }

}  // namespace

std::string CoverFault(const GameObject& object, const std::vector<DrawnBox>& drawn, float screenW, float screenH) {
  const std::string name = "'" + object.name() + "'";
  // The list runs bottom first, so what follows this position is drawn above the object.
  auto own = std::find_if(drawn.begin(), drawn.end(),
                          [&](const DrawnBox& d) { return d.graphic->gameObject() == &object; });
  if (own == drawn.end()) return name + " is not drawn";
  const Rect box = own->window;
  const float area = box.width * box.height;
  if (area <= 0) return name + " has no size";
  const Rect screen{0, 0, screenW, screenH};
  // A box 100 wide that sticks out by 10 on the left has 0.1 outside, reported as 10%.
  const float outside = 1 - Overlap(box, screen) / area;
  if (outside > kCoverTolerance) return name + " is cut off by the screen edge (" + Percent(outside) + " of it)";
  for (auto above = own + 1; above != drawn.end(); ++above) {
    const GameObject* other = above->graphic->gameObject();
    if (IsUnder(other->transform(), object.transform())) continue;
    const Rect& r = above->window;
    if (r.x <= 0 && r.y <= 0 && r.xMax() >= screenW && r.yMax() >= screenH) continue;  // a modal layer
    // Each cover is judged alone: two separate ones of 1.5% each stay within the tolerance.
    const float share = Overlap(box, r) / area;
    if (share > kCoverTolerance)
      return name + " is covered by '" + other->HierarchyPath() + "' (" + Percent(share) + " of it)";
  }
  return "";
}

std::string CoverFaultNow(GameObject& object) {
  UISystem* ui = UISystem::Current();
  if (!ui) return "no UI is running";
  std::vector<DrawnBox> drawn;
  ui->frame().DrawnBoxes(drawn);
  return CoverFault(object, drawn, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

}  // namespace engine::ui
