#include "app/dev/custom_text_underline.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"

namespace Quorbel::Dev {

int CustomTextUnderline::UnderlineCount(float ratio) {
  if (!std::isfinite(ratio) || ratio < 1) return 1;
  // A label far wider than any screen means a broken measurement, not a long line.
  if (ratio > kMaxUnderscores) return kMaxUnderscores;
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  return static_cast<int>(std::nearbyint(ratio));
}

void CustomTextUnderline::Awake() {
  if (engine::Transform* child = transform()->Find("underline")) {
    linkText = child->GetComponent<engine::ui::Text>();
    child->SetParent(transform());
  }
  if (!linkText) engine::Log::Warning("CustomTextUnderline on " + gameObject()->HierarchyPath() + " has no text \"underline\"");
}

void CustomTextUnderline::Start() { CreateUnderLine(linkText.get()); }

void CustomTextUnderline::CreateUnderLine(engine::ui::Text* text) {
  if (!text) return;
  auto* own = GetComponent<engine::ui::Text>();
  text->SetText("_");
  const float underscore = text->preferredWidth();
  const float ratio = own && underscore > 0 ? own->preferredWidth() / underscore : 1.0f;
  text->SetText(std::string(static_cast<size_t>(UnderlineCount(ratio)), '_'));
}

}  // namespace Quorbel::Dev
