#include "engine/render/scene/render_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/data/component_registry.h"
#include "engine/data/resources.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_texture.h"
#include "engine/render/scene/renderer_2d.h"
#include "engine/render/scene/sprite_renderer.h"

namespace engine {
namespace {
RenderSystem* current = nullptr;

struct Item {
  Renderer2D* renderer;
  int groupLayer, groupOrder, layer, order;
  float z;
  size_t seq;
};

bool DrawsBefore(const Item& a, const Item& b) {
  if (a.groupLayer != b.groupLayer) return a.groupLayer < b.groupLayer;
  if (a.groupOrder != b.groupOrder) return a.groupOrder < b.groupOrder;
  if (a.layer != b.layer) return a.layer < b.layer;
  if (a.order != b.order) return a.order < b.order;
  if (a.z != b.z) return a.z > b.z;  // further from the camera first
  return a.seq < b.seq;
}
}  // namespace

RenderSystem* RenderSystem::Install(Engine& engine, std::unique_ptr<RenderDevice> device) {
  auto system = std::unique_ptr<RenderSystem>(new RenderSystem(std::move(device)));
  return engine.Own(std::move(system));
}

RenderSystem* RenderSystem::Current() { return current; }

RenderSystem::RenderSystem(std::unique_ptr<RenderDevice> device)
    : device_(std::move(device)), context_(device_.get(), &text_) {
  if (device_) recorder_ = std::make_unique<FrameRecorder>(*device_);
  current = this;
  if (device_) Screen::SetSize(device_->Width(), device_->Height());
}

RenderSystem::~RenderSystem() {
  if (current == this) current = nullptr;
}

void RenderSystem::Shutdown() {
  passes_.clear();
  if (current == this) current = nullptr;
}

int RenderSystem::AddCameraPass(CameraPass pass, int order) {
  passes_.push_back({nextPass_, order, std::move(pass), nullptr});
  std::stable_sort(passes_.begin(), passes_.end(), [](const Pass& a, const Pass& b) { return a.order < b.order; });
  return nextPass_++;
}

int RenderSystem::AddOverlayPass(OverlayPass pass, int order) {
  passes_.push_back({nextPass_, order, nullptr, std::move(pass)});
  std::stable_sort(passes_.begin(), passes_.end(), [](const Pass& a, const Pass& b) { return a.order < b.order; });
  return nextPass_++;
}

void RenderSystem::RemovePass(int id) {
  std::erase_if(passes_, [id](const Pass& p) { return p.id == id; });
}

void RenderSystem::DrawScene(RenderDevice& target, bool targetsOnly) {
  context_.SetDevice(&target);
  Screen::SetSize(target.Width(), target.Height());
  if (!targetsOnly) target.BeginFrame(Color::black());
  std::vector<Camera*> cameras;
  for (Camera* c : Camera::allCameras())
    if (c->isActiveAndEnabled() && (!targetsOnly || c->targetTexture)) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  std::vector<Item> items;
  const auto& renderers = Renderer2D::All();
  for (Camera* camera : cameras) {
    RenderTexture* texture = camera->targetTexture.get();
    // A target the device cannot make (logged there) leaves its camera undrawn, not on the screen.
    if (texture && (!texture->Create() || !target.SetRenderTarget(texture->texture()))) continue;
    const Vector2 surface = camera->surfaceSize();
    context_.SetSurfaceSize(surface);
    Rect px = camera->pixelRect();
    // Device viewports are in surface pixels from the top-left.
    Rect window{px.x, surface.y - px.y - px.height, px.width, px.height};
    if (camera->clearFlags == CameraClearFlags::SolidColor) target.FillRect(window, camera->backgroundColor, BlendMode::None);
    items.clear();
    for (size_t i = 0; i < renderers.size(); ++i) {
      Renderer2D* r = renderers[i];
      if (!r->isActiveAndEnabled()) continue;
      if (!(camera->cullingMask & (1 << r->gameObject()->layer()))) continue;
      Item it{r, 0, 0, r->sortingLayer, r->sortingOrder, r->transform()->position().z, i};
      r->SortKey(it.groupLayer, it.groupOrder);
      items.push_back(it);
    }
    std::sort(items.begin(), items.end(), DrawsBefore);
    for (const Item& it : items) it.renderer->Draw(context_, *camera);
    for (Pass& p : passes_)
      if (p.camera) p.camera(context_, *camera);
    if (texture) target.SetRenderTarget(nullptr);
    context_.SetSurfaceSize({0, 0});
  }
  if (!targetsOnly)
    for (Pass& p : passes_)
      if (p.overlay) p.overlay(context_);
  context_.SetDevice(device_.get());
}

void RenderSystem::Render() {
  if (!device_) return;
  if (frameCounter_++ % drawInterval_ != 0) return;
  bool pictureLost = device_->TakePictureLost();
  if (!skipUnchanged_) {
    DrawScene(*device_);
    device_->EndFrame();
    ++framesDrawn_;
    return;
  }
  if (pictureLost) pacer_.Wake();
  if (!pacer_.ShouldCheck()) {
    ++framesSkipped_;
    return;
  }
  recorder_->Begin();
  DrawScene(*recorder_);
  if (!pictureLost && recorder_->Unchanged()) {
    pacer_.Unchanged();
    ++framesSkipped_;
    return;
  }
  pacer_.Changed();
  recorder_->Replay();
  device_->EndFrame();
  ++framesDrawn_;
}

bool RenderSystem::Capture(Image& out) {
  if (!device_) return false;
  DrawScene(*device_);
  // The back buffer now holds a frame that was not presented.
  Invalidate();
  return device_->ReadPixels(out);
}

void RenderSystem::DrawTargetsNow() {
  if (device_) DrawScene(*device_, true);
}

bool RenderSystem::CaptureTo(const std::string& path) {
  Image image;
  if (!Capture(image)) {
    Log::Error("screenshot: the screen could not be read");
    return false;
  }
  std::string error;
  if (!EncodePng(image, path, &error)) {
    Log::Error("screenshot: " + path + ": " + error);
    return false;
  }
  Log::Debug("screenshot written: " + path);
  return true;
}

void RegisterRenderComponents() {
  ComponentRegistry::Add<Camera>("Camera");
  ComponentRegistry::Add<SpriteRenderer>("SpriteRenderer");
  ComponentRegistry::Add<TextRenderer>("TextRenderer");
  ComponentRegistry::Add<SortingGroup>("SortingGroup");
  Resources::RegisterLoader<Sprite>({".png", ".jpg", ".jpeg"}, [](const std::string& file) { return Sprite::FromFile(file); });
}

}  // namespace engine
