/*
 * Turns the tree of UI objects into flat lists once a frame, then draws, hit-tests and reports
 * boxes from those lists. Build walks the root canvases, which fills sortings_ with graphics,
 * clips_ with mask rectangles and layout_ with pending layout work; it then runs the layout,
 * computes the clip windows and sorts the canvases. Draw, Raycast and DrawnBoxes only read the
 * result, so Build has to run before them. Clip windows and boxes have y down while world and
 * screen points have y up, hence the flips against the screen height.
 */
#include "engine/ui/canvas_frame.h"

#include <algorithm>
#include <limits>

#include "engine/core/screen.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_context.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/mask.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

void CanvasFrame::Build() {
  sortings_.clear();
  drawOrder_.clear();
  clips_.clear();
  layout_.clear();
  seq_ = 0;
  // Copied so that a canvas enabled or disabled during the walk cannot upset the iteration.
  std::vector<Canvas*> canvases = Canvas::allCanvases();
  for (Canvas* c : canvases) {
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    c->UpdateRootTransform();
    Camera* cam = c->mappingCamera();
    sortings_.push_back({c, cam, cam ? cam->depth : 0.0f, c->sortingOrder, seq_++, {}});
    Walk(c->transform(), {}, sortings_.size() - 1, c);
  }
  // Entries store no positions, so rects may still change here; clip windows depend on the final
  // rects and are computed afterwards.
  LayoutRebuilder::Run(layout_);

  // Clip rects after layout, parents before children (a child clip lists after its parent).
  for (Clip& clip : clips_) {
    const float h = clip.camera ? clip.camera->surfaceSize().y : static_cast<float>(Screen::height());
    // Starts inverted, so the first corner sets all four edges.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Vector3& corner : clip.rect->worldCorners()) {
      Vector3 s = clip.camera ? clip.camera->WorldToScreenPoint(corner) : corner;
      x0 = std::min(x0, s.x);
      x1 = std::max(x1, s.x);
      y0 = std::min(y0, h - s.y);
      y1 = std::max(y1, h - s.y);
    }
    // The parent's window is final already, because its index is lower, and it includes the cut by
    // its own parents.
    if (clip.parent >= 0) {
      const Rect& p = clips_[static_cast<size_t>(clip.parent)].window;
      x0 = std::max(x0, p.x);
      y0 = std::max(y0, p.y);
      x1 = std::min(x1, p.x + p.width);
      y1 = std::min(y1, p.y + p.height);
    }
    // A clip outside its parent leaves x1 below x0: 120 to 150 within a parent of 0 to 100 gives
    // x0 = 120 and x1 = 100. The size is held at 0, and InsideClip then accepts no point.
    clip.window = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }

  drawOrder_.resize(sortings_.size());
  for (size_t i = 0; i < sortings_.size(); ++i) drawOrder_[i] = i;
  // Sorts indices, so sortings_ stays in place. Camera depth decides before sorting order, and the
  // unique seq settles ties, so equal canvases keep the order in which the walk met them even
  // though std::sort is not stable.
  std::sort(drawOrder_.begin(), drawOrder_.end(), [this](size_t a, size_t b) {
    const Sorting& x = sortings_[a];
    const Sorting& y = sortings_[b];
    bool xo = x.camera == nullptr, yo = y.camera == nullptr;
    if (xo != yo) return !xo;  // camera canvases first: overlays draw above them
    if (!xo && x.cameraDepth != y.cameraDepth) return x.cameraDepth < y.cameraDepth;
    if (x.order != y.order) return x.order < y.order;
    return x.seq < y.seq;
  });
}

// Goes depth first and lists an object before its children, so entries end up in draw order:
// children above their parent, later siblings above earlier ones. The state is passed by value, so
// what a group or mask changes reaches only its own subtree. self is the canvas whose sorting is
// being filled.
void CanvasFrame::Walk(Transform* t, WalkState state, size_t sorting, const Canvas* self) {
  GameObject* o = t->gameObject();
  if (!o->activeInHierarchy()) return;
  auto* rt = dynamic_cast<RectTransform*>(t);
  if (rt) rt->Sync();

  WalkState s = state;
  Graphic* graphic = nullptr;
  UIBehaviour* mask = nullptr;
  bool hideGraphic = false;
  // At most four selectables and four layout groups of one object are taken; further ones are
  // passed over.
  Selectable* selectables[4];
  int selectableCount = 0;
  UIBehaviour* groups[4];
  int groupCount = 0;
  size_t firstLayout = layout_.size();
  static const std::vector<UIBehaviour*> kNone;
  for (UIBehaviour* b : rt ? rt->uiBehaviours() : kNone) {
    if (!b->isActiveAndEnabled()) continue;
    uint32_t k = b->uiKind();
    // The test against self stops the repeated walk below from opening a sorting for the same
    // canvas again.
    if ((k & UIBehaviour::kCanvas) && b != self && static_cast<Canvas*>(b)->overrideSorting) {
      // A canvas of its own: it sorts apart, and its subtree draws with it.
      layout_.resize(firstLayout);
      auto* nested = static_cast<Canvas*>(b);
      // A copy, since push_back may reallocate sortings_ and leave a reference dangling.
      const Sorting parent = sortings_[sorting];
      sortings_.push_back({nested, parent.camera, parent.cameraDepth, nested->sortingOrder, seq_++, {}});
      // Starts from the incoming state and not from s, as the second walk applies this object's
      // own groups again: an alpha of 0.5 would otherwise count as 0.25. Group settings carry over
      // to the nested canvas, but masks above no longer cut it.
      WalkState inherited = state;
      inherited.clip = -1;
      Walk(t, inherited, sortings_.size() - 1, nested);
      return;
    }
    if (k & UIBehaviour::kCanvasGroup) {
      auto* g = static_cast<CanvasGroup*>(b);
      // Under a parent alpha of 0.5, a group of 0.8 gives 0.4, or 0.8 when it ignores its parents.
      if (g->ignoreParentGroups) {
        s.alpha = g->alpha;
        s.blocks = g->blocksRaycasts;
        s.interactable = g->interactable;
      } else {
        s.alpha *= g->alpha;
        s.blocks = s.blocks && g->blocksRaycasts;
        s.interactable = s.interactable && g->interactable;
      }
    }
    if ((k & UIBehaviour::kGraphic) && !graphic) graphic = static_cast<Graphic*>(b);
    if ((k & UIBehaviour::kMask) && !mask) {
      mask = b;
      // The graphic is still listed with draw off, so a hidden mask is not painted but can be hit
      // by a raycast.
      if (auto* m = dynamic_cast<Mask*>(b); m && !m->showMaskGraphic) hideGraphic = true;
    }
    if ((k & UIBehaviour::kSelectable) && selectableCount < 4) selectables[selectableCount++] = static_cast<Selectable*>(b);
    if (k & UIBehaviour::kLayoutSelf) layout_.push_back(b);
    if ((k & UIBehaviour::kLayoutGroup) && groupCount < 4) groups[groupCount++] = b;
  }
  // Groups after self-sizing components of the same object: they lay out in the final size.
  for (int i = 0; i < groupCount; ++i) layout_.push_back(groups[i]);
  // Waits for the end of the loop, because a group later in the list may still change interactable
  // for this same object.
  for (int i = 0; i < selectableCount; ++i) selectables[i]->RefreshFromWalk(s.interactable);
  if (graphic) sortings_[sorting].entries.push_back({graphic, s.alpha, s.blocks, !hideGraphic, s.clip});
  if (mask && rt) {
    // The object's own graphic was listed with the outer clip; only its children get this one.
    // Appending here also keeps a parent's index below its child's, which the loop in Build relies
    // on.
    clips_.push_back({rt, s.clip, sortings_[sorting].camera, {}});
    s.clip = static_cast<int>(clips_.size()) - 1;
  }
  // By index: a look change may not add children, but a stale reference must never be used.
  for (size_t i = 0; i < t->children().size(); ++i) Walk(t->children()[i], s, sorting, self);
}

// Left and top edges are inside, right and bottom are not: a window at 10 with width 20 takes 10
// up to just under 30. The index must not be -1.
bool CanvasFrame::InsideClip(int clip, Vector2 window) const {
  const Rect& r = clips_[static_cast<size_t>(clip)].window;
  return window.x >= r.x && window.x < r.x + r.width && window.y >= r.y && window.y < r.y + r.height;
}

namespace {

// The window-pixel box (y down) around a rect transform's rectangle, through its camera when it has one.
Rect WindowBox(const RectTransform& rt, const Matrix4& world, const Camera* camera, float screenH) {
  Rect r = rt.rect();
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  // All four corners are transformed, so a rotated rectangle yields the box that encloses it.
  for (Vector3 p : {Vector3{r.x, r.y, 0}, Vector3{r.x + r.width, r.y, 0}, Vector3{r.x, r.y + r.height, 0},
                    Vector3{r.x + r.width, r.y + r.height, 0}}) {
    Vector3 w = world.MultiplyPoint(p);
    if (camera) w = camera->WorldToScreenPoint(w);
    x0 = std::min(x0, w.x);
    x1 = std::max(x1, w.x);
    // The flip swaps top and bottom: at a height of 720, y from 100 to 300 becomes 420 to 620.
    y0 = std::min(y0, screenH - w.y);
    y1 = std::max(y1, screenH - w.y);
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void CanvasFrame::Draw(RenderContext& render, const Camera* camera) const {
  RenderDevice* device = render.device();
  if (!device) return;
  const Vector2 surface = render.surfaceSize();
  const float screenW = surface.x, screenH = surface.y;
  // Off screen or outside its mask: a long scrolled strip costs only what shows.
  auto culled = [&](const Entry& e, RectTransform* rt, const Matrix4& world) {
    // The rect says nothing about where such a graphic paints, so it cannot be used to skip it.
    if (e.graphic->DrawsOutsideRect()) return false;
    Rect view = e.clip >= 0 ? clips_[static_cast<size_t>(e.clip)].window : Rect{0, 0, screenW, screenH};
    const Rect box = WindowBox(*rt, world, camera, screenH);
    return box.xMax() < view.x || box.x > view.x + view.width || box.yMax() < view.y ||
           box.y > view.y + view.height;
  };
  int currentClip = -1;
  for (size_t index : drawOrder_) {
    const Sorting& s = sortings_[index];
    if (s.camera != camera) continue;
    for (const Entry& e : s.entries) {
      if (!e.draw) continue;
      Color tint = e.graphic->tintColor();
      tint.a *= e.alpha;
      if (tint.a <= 0) continue;
      // Neighbouring entries under the same mask share one device call.
      if (e.clip != currentClip) {
        if (e.clip < 0)
          device->ResetClipRect();
        else
          device->SetClipRect(clips_[static_cast<size_t>(e.clip)].window);
        currentClip = e.clip;
      }
      RectTransform* rt = e.graphic->rectTransform();
      if (!rt) continue;
      const Matrix4& world = rt->localToWorldMatrix();
      if (culled(e, rt, world)) continue;
      UIDrawContext context(render, s.camera, world, tint);
      e.graphic->Draw(context);
    }
  }
  // Leaves no clip behind for whatever the device draws next.
  if (currentClip >= 0) device->ResetClipRect();
}

void CanvasFrame::DrawnBoxes(std::vector<DrawnBox>& out) const {
  const float screenH = static_cast<float>(Screen::height());
  // Camera canvases draw in their cameras' passes, overlays after all of them.
  for (bool overlays : {false, true}) {
    for (size_t index : drawOrder_) {
      const Sorting& s = sortings_[index];
      if ((s.camera == nullptr) != overlays) continue;
      for (const Entry& e : s.entries) {
        // Skips hidden and transparent graphics as Draw does, but keeps those that are off screen
        // or masked away, with their boxes uncut.
        if (!e.draw || e.graphic->tintColor().a * e.alpha <= 0) continue;
        RectTransform* rt = e.graphic->rectTransform();
        if (!rt) continue;
        out.push_back({e.graphic, WindowBox(*rt, rt->localToWorldMatrix(), s.camera, screenH)});
      }
    }
  }
}

void CanvasFrame::Raycast(Vector2 screen, std::vector<RaycastResult>& out, bool firstOnly) const {
  // Clip windows need y down; cameras and rects below use the original point with y up.
  Vector2 window{screen.x, static_cast<float>(Screen::height()) - screen.y};
  for (auto it = drawOrder_.rbegin(); it != drawOrder_.rend(); ++it) {
    const Sorting& s = sortings_[*it];
    if (s.camera && !s.camera->pixelRect().Contains(screen)) continue;
    // Runs backwards, as the last entry is drawn on top.
    for (size_t i = s.entries.size(); i-- > 0;) {
      const Entry& e = s.entries[i];
      // Neither draw nor alpha is tested, so an invisible graphic can still take a press.
      if (!e.blocksRaycasts || !e.graphic->raycastTarget) continue;
      if (e.clip >= 0 && !InsideClip(e.clip, window)) continue;
      RectTransform* rt = e.graphic->rectTransform();
      if (!rt) continue;
      float z = rt->position().z;
      // On an overlay, world units are screen pixels, so the point is used as it is. In both cases
      // z is taken from the rect before the point is converted to its local space.
      Vector3 world = s.camera ? s.camera->ScreenToWorldPoint({screen.x, screen.y, 0}) : Vector3{screen.x, screen.y, z};
      world.z = z;
      Vector3 local = rt->InverseTransformPoint(world);
      if (!rt->rect().Contains({local.x, local.y}) || !e.graphic->IsRaycastLocationValid({local.x, local.y})) continue;
      RaycastResult r;
      r.gameObject = e.graphic->gameObject();
      r.graphic = e.graphic;
      r.canvas = s.canvas;
      r.screenPosition = screen;
      r.sortingOrder = s.order;
      r.depth = static_cast<int>(i);
      out.push_back(r);
      if (firstOnly) return;
    }
  }
}

size_t CanvasFrame::graphicCount() const {
  size_t n = 0;
  for (const Sorting& s : sortings_) n += s.entries.size();
  return n;
}

}  // namespace engine::ui
