// Runs layout over a subtree: the sizes children ask for are gathered from the
// leaves up, then rects are set from the top down, widths before heights (a
// text's height depends on its width).
#pragma once

#include <vector>

#include "engine/ui/ui_behaviour.h"

namespace engine::ui {

class LayoutRebuilder {
 public:
  /// Lays out the subtree under `rect` now (after building content from code,
  /// so its sizes can be read in the same frame).
  static void ForceRebuildLayoutImmediate(RectTransform* rect);

  /// The layout components (groups, fitters) of the active objects under
  /// `rect`, parents before children.
  static void Collect(RectTransform* rect, std::vector<UIBehaviour*>& out);
  /// Lays out the components collected by Collect (or by the UI system's walk).
  static void Run(const std::vector<UIBehaviour*>& preorder);
};

}  // namespace engine::ui
