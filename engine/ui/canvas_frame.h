// One frame's view of every canvas (internal to engine/ui): the walk that
// brings rects up to date, runs layout and lists the graphics of each sorting
// canvas in draw order with their group alpha, raycast blocking and clip; then
// drawing and raycasting over those lists.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {
class Camera;
class RenderContext;
class Transform;
}  // namespace engine

namespace engine::ui {

class Canvas;
class Graphic;
class RectTransform;
class UIBehaviour;

/// A graphic as drawn this frame: its rectangle's box on the window, in pixels from the top-left.
struct DrawnBox {
  Graphic* graphic;
  Rect window;
};

class CanvasFrame {
 public:
  /// Updates root canvases, syncs rects, lays out and collects the graphics.
  void Build();
  /// Draws the canvases that reach the screen through `camera` (nullptr: overlays).
  void Draw(RenderContext& render, const Camera* camera) const;
  /// Raycast-target graphics under a screen point, topmost first (all of them, or only the first).
  void Raycast(Vector2 screen, std::vector<RaycastResult>& out, bool firstOnly) const;
  /// Appends every graphic that draws (shown, not transparent), bottom first, with its window box.
  void DrawnBoxes(std::vector<DrawnBox>& out) const;
  /// Number of graphics listed (benchmarks, tests).
  size_t graphicCount() const;

 private:
  struct Entry {
    Graphic* graphic;
    float alpha;
    bool blocksRaycasts;
    bool draw;
    int clip;  // index into clips_, -1 for none
  };
  struct Clip {
    RectTransform* rect;
    int parent;
    const Camera* camera;
    Rect window;  // window pixels, computed after layout
  };
  struct Sorting {
    Canvas* canvas;
    const Camera* camera;  // nullptr: overlay
    float cameraDepth;
    int order;
    size_t seq;
    std::vector<Entry> entries;
  };
  struct WalkState {
    float alpha = 1;
    bool blocks = true;
    bool interactable = true;
    int clip = -1;
  };
  void Walk(Transform* t, WalkState state, size_t sorting, const Canvas* self);
  bool InsideClip(int clip, Vector2 window) const;

  std::vector<Sorting> sortings_;
  std::vector<size_t> drawOrder_;  // indices into sortings_, bottom first
  std::vector<Clip> clips_;
  std::vector<UIBehaviour*> layout_;
  size_t seq_ = 0;
};

}  // namespace engine::ui
