#include "engine/render/sdl/sdl_render_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/sdl/renderer_choice.h"
#include "engine/render/sdl/software_triangle_split.h"
#include "engine/render/triangle_clip.h"

namespace engine::sdl {

namespace {

SDL_BlendMode ToSdl(BlendMode mode) {
  switch (mode) {
    case BlendMode::None: return SDL_BLENDMODE_NONE;
    case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
  }
  return SDL_BLENDMODE_BLEND;
}

SDL_Color ToSdl(Color c) { return SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()}; }

// Edges are rounded separately so that neighbouring rectangles share an edge without a gap.
SDL_Rect ToSdlRect(Rect r) {
  int x0 = static_cast<int>(std::lround(r.x));
  int y0 = static_cast<int>(std::lround(r.y));
  int x1 = static_cast<int>(std::lround(r.x + r.width));
  int y1 = static_cast<int>(std::lround(r.y + r.height));
  return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::string SdlError() { return SDL_GetError(); }

// Whether SDL's software renderer copies this draw as one rectangle instead of rasterising
// triangles: one quad (corners top-left, top-right, bottom-right, bottom-left, triangles
// 0-1-2 and 0-2-3) upright on whole pixels, in one colour, with the picture upright in it.
// The copy has no integer products to overflow, and it maps texels to pixels exactly, which
// triangles split for size do not (a screen-sized picture came out a pixel off).
bool CopiedAsRectangle(const Vertex* v, int count, const int* indices, int indexCount) {
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  if (count != 4 || !indices || indexCount != 6 || !std::equal(indices, indices + 6, kQuad)) return false;
  auto px = [](float f) { return std::floor(f + 0.5f); };
  const bool upright = px(v[0].position.x) == px(v[3].position.x) && px(v[1].position.x) == px(v[2].position.x) &&
                       px(v[0].position.y) == px(v[1].position.y) && px(v[2].position.y) == px(v[3].position.y);
  const bool pictureUpright = v[0].uv.x == v[3].uv.x && v[1].uv.x == v[2].uv.x && v[0].uv.y == v[1].uv.y &&
                              v[2].uv.y == v[3].uv.y;
  auto same = [](Color a, Color b) {
    const SDL_Color x = ToSdl(a), y = ToSdl(b);
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  };
  const bool oneColour = same(v[0].color, v[1].color) && same(v[0].color, v[2].color) && same(v[0].color, v[3].color);
  return upright && pictureUpright && oneColour;
}

// Whether no pixel of the picture lets anything through. Pictures are uploaded on hot paths (the
// colouring canvas after every stroke segment), and a byte-by-byte test of a 1560 x 720 canvas
// took three times its upload; sixteen bytes are ANDed at a time instead (GCC's and Clang's
// vector types, so the browser build has it too), stopping at the first block that is not opaque.
bool EveryPixelOpaque(const Image& image) {
  using Words = std::uint32_t __attribute__((vector_size(16)));
  const std::uint8_t* bytes = image.rgba.data();
  const size_t size = image.rgba.size() - image.rgba.size() % 4;
  constexpr size_t kBlock = 4096;  // bytes between checks
  size_t at = 0;
  while (at + sizeof(Words) <= size) {
    const size_t end = std::min(size - (size - at) % sizeof(Words), at + kBlock);
    Words all = {~0u, ~0u, ~0u, ~0u};
    for (; at < end; at += sizeof(Words)) {
      Words w;
      std::memcpy(&w, bytes + at, sizeof w);
      all &= w;
    }
    std::uint8_t lanes[sizeof(Words)];
    std::memcpy(lanes, &all, sizeof lanes);
    // RGBA in memory: every fourth byte is an alpha.
    for (size_t i = 3; i < sizeof lanes; i += 4)
      if (lanes[i] != 255) return false;
  }
  for (; at + 3 < size; at += 4)
    if (bytes[at + 3] != 255) return false;
  return true;
}

}  // namespace

SDL_Texture* CreateSdlTexture(SDL_Renderer* renderer, int w, int h, SDL_TextureAccess access) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, access, w, h);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

// ---- SdlTexture ----

SdlTexture::SdlTexture(std::shared_ptr<RendererLink> link, SDL_Texture* handle, int w, int h, bool renderTarget)
    : Texture(w, h, renderTarget), link_(std::move(link)), handle_(handle) {
  link_->textures.insert(this);
}

SdlTexture::~SdlTexture() {
  if (handle_ && link_->renderer) SDL_DestroyTexture(handle_);
  link_->textures.erase(this);
}

void SdlTexture::Detach() {
  if (handle_) SDL_DestroyTexture(handle_);
  handle_ = nullptr;
}

bool SdlTexture::Update(const Image& image) {
  if (!handle_ || !link_->renderer) return false;
  if (image.Empty()) {
    Log::Warning("render: texture update with an empty picture ignored");
    return false;
  }
  if (image.width != width_ || image.height != height_) {
    if (renderTarget_) {
      Log::Warning(Format("render: a {0}x{1} render target cannot take a {2}x{3} picture",
                          {std::to_string(width_), std::to_string(height_), std::to_string(image.width),
                           std::to_string(image.height)}));
      return false;
    }
    SDL_Texture* resized = CreateSdlTexture(link_->renderer, image.width, image.height, SDL_TEXTUREACCESS_STATIC);
    if (!resized) {
      Log::Error(Format("render: cannot resize texture to {0}x{1}: {2}",
                        {std::to_string(image.width), std::to_string(image.height), SdlError()}));
      return false;
    }
    SDL_DestroyTexture(handle_);
    handle_ = resized;
    width_ = image.width;
    height_ = image.height;
    SDL_SetTextureBlendMode(handle_, ToSdl(blendMode_));
  }
  ContentChanged();
  opaque_ = !renderTarget_ && EveryPixelOpaque(image);
  // A draw of the opaque picture before may have left the texture copying (see DrawGeometry).
  SDL_SetTextureBlendMode(handle_, ToSdl(blendMode_));
  if (SDL_UpdateTexture(handle_, nullptr, image.rgba.data(), image.width * 4) != 0) {
    Log::Error(Format("render: texture upload failed: {0}", {SdlError()}));
    return false;
  }
  return true;
}

void SdlTexture::SetBlendMode(BlendMode mode) {
  blendMode_ = mode;
  if (handle_) SDL_SetTextureBlendMode(handle_, ToSdl(mode));
}

// ---- SdlRenderDevice ----

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::Open(const DeviceOptions& options, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    Log::Error("render: " + message);
    return std::unique_ptr<SdlRenderDevice>();
  };
  if (options.width <= 0 || options.height <= 0) return fail("window size must be positive");

  std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
  device->headless_ = options.headless;
  // A hint at normal priority yields to an SDL_VIDEODRIVER already in the environment.
  if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // The engine paces frames itself; a blocking present would fight it.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  // The hint would outlive this device and send a later windowed device offscreen too.
  if (options.headless) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (started != 0) return fail("cannot start SDL video: " + SdlError());
  device->videoInitialised_ = true;

  // Never SDL_WINDOW_HIDDEN: SDL renderers skip every draw while their window is hidden.
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // Headless runs draw in software unless SDL_RENDER_DRIVER names a renderer, so the same scripted
  // frames can be drawn by an accelerated renderer (on a display such as Xvfb) and compared. A
  // window on a machine without a GPU draws in software too (renderer_choice.h says why).
  RendererChoiceInput choice;
  choice.forceSoftware = options.forceSoftware;
  choice.headless = options.headless;
  if (const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER)) choice.named = named;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (!options.headless && choice.named.empty()) choice.gpuPresent = HasGpuDevice();
#endif
  const bool software = DrawInSoftware(choice);
  if (!choice.gpuPresent && software && !options.forceSoftware)
    Log::Info("render: no GPU device under /dev, drawing in software (SDL_RENDER_DRIVER=opengl draws with OpenGL)");
  // SDL's accelerated renderer here is OpenGL: a window made without the flag is destroyed and
  // made again when the renderer starts, so the desktop would map two windows, one after the other.
  if (!software) flags |= SDL_WINDOW_OPENGL;
  int width = options.width, height = options.height;
  if (options.fitToScreen && !options.headless) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      WindowSize fitted = FitWindow(width, height, usable.w, usable.h);
      if (fitted.width != width || fitted.height != height)
        Log::Info(Format("render: a {0}x{1} window does not fit the {2}x{3} screen; opening {4}x{5}",
                         {std::to_string(width), std::to_string(height), std::to_string(usable.w),
                          std::to_string(usable.h), std::to_string(fitted.width), std::to_string(fitted.height)}));
      width = fitted.width;
      height = fitted.height;
    }
  }
  device->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, flags);
  if (!device->window_) return fail("cannot open a window: " + SdlError());
  if (options.watchEvents && device->x11_.Open(device->window_))
    Log::Debug("render: events pumped when the X connection has some");
  // SDL keeps the display awake for as long as a window is open; the system's
  // own sleep setting applies unless a screen (a playing video) asks otherwise.
  Screen::SetSleepTimeoutHook([](int timeout) {
    if (timeout == Screen::kNeverSleep)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  });

  SDL_Renderer* renderer = nullptr;
  if (!software) {
    renderer = SDL_CreateRenderer(device->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) Log::Warning(Format("render: no accelerated renderer ({0}), using software", {SdlError()}));
  }
  // Without this hint SDL hands the software renderer's finished frames to an OpenGL texture
  // (on Mesa: a pool of llvmpipe threads and a hundred megabytes) instead of the window's own
  // framebuffer, so "software" would measure the GL stack rather than our drawing.
  // Normal priority: SDL_FRAMEBUFFER_ACCELERATION from the environment still wins.
  if (!renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!renderer) renderer = SDL_CreateRenderer(device->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) return fail("cannot create a renderer: " + SdlError());
  device->link_ = std::make_shared<RendererLink>();
  device->link_->renderer = renderer;
  device->software_ = device->RendererName() == "software";
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  device->RefreshGeometry();

  Log::Info(Format("render: {0} renderer on video driver {1}, drawable {2}x{3}",
                   {device->RendererName(), SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?",
                    std::to_string(device->Width()), std::to_string(device->Height())}));
  return device;
}

SdlRenderDevice::~SdlRenderDevice() {
  if (link_) {
    for (auto& [key, entry] : scaled_) {
      if (entry.handle && link_->renderer) SDL_DestroyTexture(entry.handle);
    }
    for (SdlTexture* texture : link_->textures) texture->Detach();
    if (link_->renderer) SDL_DestroyRenderer(link_->renderer);
    link_->renderer = nullptr;
  }
  Screen::SetSleepTimeoutHook(nullptr);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlRenderDevice::RendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(link_->renderer, &info) != 0 || !info.name) return "unknown";
  return info.name;
}

void SdlRenderDevice::RefreshGeometry() {
  SDL_GetWindowSize(window_, &geometry_.windowWidth, &geometry_.windowHeight);
  SDL_GetWindowSizeInPixels(window_, &geometry_.drawableWidth, &geometry_.drawableHeight);
}

std::shared_ptr<Texture> SdlRenderDevice::CreateTexture(const Image& image) {
  if (image.Empty()) {
    Log::Warning("render: cannot make a texture of an empty picture");
    return nullptr;
  }
  SDL_Texture* handle = CreateSdlTexture(link_->renderer, image.width, image.height, SDL_TEXTUREACCESS_STATIC);
  if (!handle) {
    Log::Error(Format("render: cannot create a {0}x{1} texture: {2}",
                      {std::to_string(image.width), std::to_string(image.height), SdlError()}));
    return nullptr;
  }
  auto texture = std::make_shared<SdlTexture>(link_, handle, image.width, image.height, false);
  if (!texture->Update(image)) return nullptr;
  return texture;
}

std::shared_ptr<Texture> SdlRenderDevice::CreateRenderTarget(int w, int h) {
  if (w <= 0 || h <= 0) {
    Log::Warning(Format("render: render target size {0}x{1} refused", {std::to_string(w), std::to_string(h)}));
    return nullptr;
  }
  SDL_Texture* handle = CreateSdlTexture(link_->renderer, w, h, SDL_TEXTUREACCESS_TARGET);
  if (!handle) {
    Log::Error(Format("render: cannot create a {0}x{1} render target: {2}",
                      {std::to_string(w), std::to_string(h), SdlError()}));
    return nullptr;
  }
  auto texture = std::make_shared<SdlTexture>(link_, handle, w, h, true);
  // New target memory holds whatever the driver left there.
  SDL_Texture* previous = SDL_GetRenderTarget(link_->renderer);
  SDL_SetRenderTarget(link_->renderer, handle);
  SDL_SetRenderDrawColor(link_->renderer, 0, 0, 0, 0);
  SDL_RenderClear(link_->renderer);
  SDL_SetRenderTarget(link_->renderer, previous);
  ApplyViewportAndClip();
  return texture;
}

SdlTexture* SdlRenderDevice::OwnTexture(const Texture* texture) const {
  auto* sdlTexture = const_cast<SdlTexture*>(dynamic_cast<const SdlTexture*>(texture));
  if (!sdlTexture || !sdlTexture->BelongsTo(link_.get()) || !sdlTexture->Handle()) return nullptr;
  return sdlTexture;
}

bool SdlRenderDevice::SetRenderTarget(Texture* target) {
  FlushClear();
  SdlTexture* own = nullptr;
  if (target) {
    own = OwnTexture(target);
    if (!own || !own->IsRenderTarget()) {
      Log::Warning("render: SetRenderTarget with a texture that is not a render target of this device");
      return false;
    }
  }
  if (SDL_SetRenderTarget(link_->renderer, own ? own->Handle() : nullptr) != 0) {
    Log::Error(Format("render: cannot change render target: {0}", {SdlError()}));
    return false;
  }
  target_ = own;
  hasViewport_ = false;
  hasClip_ = false;
  ApplyViewportAndClip();
  return true;
}

void SdlRenderDevice::ApplyViewportAndClip() {
  SDL_RenderSetViewport(link_->renderer, hasViewport_ ? &viewport_ : nullptr);
  SDL_RenderSetClipRect(link_->renderer, hasClip_ ? &clip_ : nullptr);
}

void SdlRenderDevice::BeginFrame(Color clear) {
  ++frame_;
  if (!scaled_.empty()) DropStalePrescaled();
  if (target_) SetRenderTarget(nullptr);
  hasViewport_ = false;
  hasClip_ = false;
  ApplyViewportAndClip();
  // Software frames usually begin with a camera filling the whole window, and often go on with an
  // opaque background picture over all of it: each makes what is under it a wasted pass over
  // every pixel. The clear waits for the first drawing and is dropped when that drawing covers
  // everything.
  if (software_) {
    clearPending_ = true;
    pendingClear_ = clear;
    return;
  }
  Clear(clear);
}

void SdlRenderDevice::FlushClear() {
  if (!clearPending_) return;
  clearPending_ = false;
  Clear(pendingClear_);
}

void SdlRenderDevice::Clear(Color color) {
  if (clearPending_) {
    if (!target_) {
      pendingClear_ = color;  // the window cleared again before anything was drawn
      return;
    }
    FlushClear();
  }
  SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(link_->renderer, c.r, c.g, c.b, c.a);
  SDL_RenderClear(link_->renderer);
}

void SdlRenderDevice::SetViewport(Rect px) {
  hasViewport_ = true;
  viewport_ = ToSdlRect(px);
  ApplyViewportAndClip();
}

void SdlRenderDevice::ResetViewport() {
  hasViewport_ = false;
  ApplyViewportAndClip();
}

void SdlRenderDevice::SetClipRect(Rect px) {
  hasClip_ = true;
  clip_ = ToSdlRect(px);
  // SDL treats an empty clip rectangle as "no clipping"; an empty mask must hide everything.
  if (clip_.w == 0 || clip_.h == 0) clip_ = SDL_Rect{-2, -2, 1, 1};
  ApplyViewportAndClip();
}

void SdlRenderDevice::ResetClipRect() {
  hasClip_ = false;
  ApplyViewportAndClip();
}

void SdlRenderDevice::SetDrawBlend(BlendMode mode) { SDL_SetRenderDrawBlendMode(link_->renderer, ToSdl(mode)); }

void SdlRenderDevice::ReportOnce(bool& reported, const std::string& what) {
  if (reported) return;
  reported = true;
  Log::Warning("render: " + what + " (reported once)");
}

void SdlRenderDevice::DrawGeometry(const Texture* texture, const Vertex* vertices, int count, const int* indices,
                                   int indexCount) {
  if (!vertices || count <= 0) return;
  SDL_Texture* handle = nullptr;
  SdlTexture* own = nullptr;
  if (texture) {
    own = OwnTexture(texture);
    if (!own) return;  // inert or foreign: nothing to sample
    handle = own->Handle();
  } else {
    SetDrawBlend(BlendMode::Alpha);
  }
  // Geometry reaching far past the drawing area is cut to it first (see
  // triangle_clip.h); what stays near is drawn as given.
  int w = 0, h = 0;
  if (hasViewport_) {
    w = viewport_.w;
    h = viewport_.h;
  } else if (target_) {
    w = target_->width();
    h = target_->height();
  } else {
    SDL_GetRendererOutputSize(link_->renderer, &w, &h);
  }
  const float fw = static_cast<float>(std::max(w, 1)), fh = static_cast<float>(std::max(h, 1));
  Vertex quad[4];
  if (!GeometryWithin(vertices, count, {-fw, -fh, 3 * fw, 3 * fh})) {
    // An unrotated picture stays a quad, which the renderer copies as a
    // rectangle; anything else is cut into triangles.
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    bool cut = false;
    if (count == 4 && indices && indexCount == 6 && std::equal(indices, indices + 6, kQuad)) {
      std::copy(vertices, vertices + 4, quad);
      bool empty = false;
      cut = ClipAxisAlignedQuad(quad, {0, 0, fw, fh}, empty);
      if (cut && empty) return;
      if (cut) vertices = quad;
    }
    if (!cut) {
      clipped_.clear();
      ClipTriangles(vertices, count, indices, indexCount, {-fw, -fh, 3 * fw, 3 * fh}, clipped_);
      // SDL's software triangles were seen (valgrind) reading past the
      // picture for the pieces of a cut quad; half a texel in keeps every
      // sample inside it.
      if (texture && texture->width() > 0 && texture->height() > 0) {
        const float du = 0.5f / static_cast<float>(texture->width()), dv = 0.5f / static_cast<float>(texture->height());
        for (Vertex& v : clipped_) {
          v.uv.x = std::clamp(v.uv.x, du, 1 - du);
          v.uv.y = std::clamp(v.uv.y, dv, 1 - dv);
        }
      }
      if (clipped_.empty()) return;
      // One index per corner: SDL merges consecutive triangles that share
      // indices into one rectangle copy (see below).
      clippedIndices_.resize(clipped_.size());
      for (size_t i = 0; i < clipped_.size(); ++i) clippedIndices_[i] = static_cast<int>(i);
      vertices = clipped_.data();
      count = static_cast<int>(clipped_.size());
      indices = clippedIndices_.data();
      indexCount = count;
    }
  }
  const bool rectangle = software_ && CopiedAsRectangle(vertices, count, indices, indexCount);
  if (software_ && !rectangle && SplitForSoftwareRaster(texture, vertices, count, indices, indexCount)) {
    vertices = split_.data();
    count = static_cast<int>(split_.size());
    // SDL's software path merges two consecutive triangles that share two corners into one
    // axis-aligned copy, and takes the pieces of a split triangle for such pairs: the middle piece
    // and a corner piece of an upright sprite become a quarter rectangle and the corner piece is
    // lost. Triangles that share no index are never merged.
    splitIndices_.resize(count);
    for (int i = 0; i < count; ++i) splitIndices_[i] = i;
    indices = splitIndices_.data();
    indexCount = count;
  }
  scratch_.resize(count);
  for (int i = 0; i < count; ++i) {
    const Vertex& v = vertices[i];
    SDL_FPoint at{v.position.x, v.position.y};
    // The software renderer draws on whole pixels and cuts the fraction off each position, and
    // off each width of the upright quads it copies as rectangles: pieces that meet at a
    // fractional edge (a nine-sliced panel) then leave a pixel-wide gap. Corners rounded to whole
    // pixels here make every piece end where the next begins.
    if (software_) at = SDL_FPoint{std::floor(at.x + 0.5f), std::floor(at.y + 0.5f)};
    scratch_[i] = SDL_Vertex{at, ToSdl(v.color), SDL_FPoint{v.uv.x, v.uv.y}};
  }
  if (software_ && own && own->Opaque() && own->blendMode() == BlendMode::Alpha) {
    // Blending a fully opaque texel replaces the pixel, colour and alpha alike, so an opaque
    // picture drawn without transparency is copied: SDL's software copy without blending is
    // several times cheaper than its blend, for the same pixels.
    bool solid = true;
    for (int i = 0; i < count && solid; ++i) solid = scratch_[i].color.a == 255;
    SDL_SetTextureBlendMode(handle, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  if (rectangle && own && !own->IsRenderTarget() && DrawPrescaled(*own, scratch_.data())) return;
  FlushClear();
  if (SDL_RenderGeometry(link_->renderer, handle, scratch_.data(), count, indices, indices ? indexCount : 0) != 0) {
    ReportOnce(geometryErrorReported_, "geometry rejected: " + SdlError());
  }
}

bool SdlRenderDevice::SplitForSoftwareRaster(const Texture* texture, const Vertex* vertices, int count,
                                             const int* indices, int indexCount) {
  // Malformed calls go to SDL unchanged, which rejects them as it always has.
  if (indices) {
    if (indexCount <= 0 || indexCount % 3 != 0) return false;
    for (int i = 0; i < indexCount; ++i) {
      if (indices[i] < 0 || indices[i] >= count) return false;
    }
  } else if (count % 3 != 0) {
    return false;
  }
  const int texW = texture ? texture->width() : 0;
  const int texH = texture ? texture->height() : 0;
  int depth = SoftwareSplitDepth(vertices, count, indices, indexCount, texW, texH);
  if (depth == 0) return false;
  if (depth > kMaxSoftwareSplitDepth) {
    ReportOnce(splitTooDeepReported_, "geometry too large for the software renderer even when split");
    depth = kMaxSoftwareSplitDepth;
  }
  split_.clear();
  SplitTriangles(vertices, count, indices, indexCount, depth, split_);
  return true;
}

size_t SdlRenderDevice::PrescaledKeyHash::operator()(const PrescaledKey& k) const {
  std::uint64_t h = k.content * 0x9E3779B97F4A7C15ull;
  for (int v : {k.source.x, k.source.y, k.source.w, k.source.h, k.width, k.height, static_cast<int>(k.tint)})
    h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull;
  h = (h ^ k.format) * 0x100000001B3ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

bool SdlRenderDevice::DrawPrescaled(const SdlTexture& texture, const SDL_Vertex* v) {
  // What SDL_RenderGeometry does with the quad 0-1-2, 0-2-3 on the software renderer (its
  // SDL_SW_RenderGeometryRaw), followed step by step so that this path is taken exactly when SDL
  // would copy the quad as a rectangle, with the same source and destination rectangles.
  const int prev[3] = {0, 1, 2}, k[3] = {0, 2, 3};
  auto x = [&](int i) { return v[i].position.x; };
  auto y = [&](int i) { return v[i].position.y; };
  int a, b, c, c2;
  if (x(k[0]) <= x(k[1]) && y(k[0]) <= y(k[1]))
    a = (x(k[0]) <= x(k[2]) && y(k[0]) <= y(k[2])) ? k[0] : k[2];
  else
    a = (x(k[1]) <= x(k[2]) && y(k[1]) <= y(k[2])) ? k[1] : k[2];
  if (x(k[0]) >= x(k[1]) && y(k[0]) >= y(k[1]))
    b = (x(k[0]) >= x(k[2]) && y(k[0]) >= y(k[2])) ? k[0] : k[2];
  else
    b = (x(k[1]) >= x(k[2]) && y(k[1]) >= y(k[2])) ? k[1] : k[2];
  c = (k[0] != a && k[0] != b) ? k[0] : (k[1] != a && k[1] != b) ? k[1] : k[2];
  c2 = (prev[0] != a && prev[0] != b) ? prev[0] : (prev[1] != a && prev[1] != b) ? prev[1] : prev[2];
  auto rectangle = [&](int third) {
    return (x(a) == x(third) && y(b) == y(third)) || (y(a) == y(third) && x(b) == x(third));
  };
  if (!rectangle(c) || !rectangle(c2)) return false;
  auto sameColour = [](SDL_Color p, SDL_Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; };
  if (!sameColour(v[a].color, v[b].color) || !sameColour(v[a].color, v[c].color) ||
      !sameColour(v[a].color, v[c2].color))
    return false;
  const int texW = texture.width(), texH = texture.height();
  SDL_Rect s;
  s.x = static_cast<int>(v[a].tex_coord.x * texW);
  s.y = static_cast<int>(v[a].tex_coord.y * texH);
  s.w = static_cast<int>(v[b].tex_coord.x * texW - s.x);
  s.h = static_cast<int>(v[b].tex_coord.y * texH - s.y);
  const SDL_FRect d{x(a), y(a), x(b) - x(a), y(b) - y(a)};
  // Mirrored pictures go to SDL's rotating copy, and a source rectangle past the picture is cut
  // by SDL without moving the destination: both stay with SDL.
  if (s.w <= 0 || s.h <= 0 || s.x < 0 || s.y < 0 || s.x + s.w > texW || s.y + s.h > texH) return false;
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(link_->renderer, &scaleX, &scaleY);
  if (scaleX != 1 || scaleY != 1) return false;
  // The destination as the software renderer's copy command holds it.
  const int dx = static_cast<int>(d.x), dy = static_cast<int>(d.y);
  const int dw = std::max(static_cast<int>(d.w), 1), dh = std::max(static_cast<int>(d.h), 1);
  SDL_Texture* source = texture.Handle();
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(source, &mode);
  const SDL_Color colour = v[a].color;
  // A tint is baked into the copy for alpha blending only: SDL's plain alpha blend then takes the
  // tinted texels as they are, rounding to within a unit of its tinting blend; the other modes
  // have no plain blend to gain.
  const bool tinted = colour.r != 255 || colour.g != 255 || colour.b != 255 || colour.a != 255;
  const bool baked = tinted && mode == SDL_BLENDMODE_BLEND;
  const bool scaled = dw != s.w || dh != s.h;
  // An opaque picture copied onto the window is kept in the window's own format, also at its own
  // size, which SDL then copies row by row instead of converting each pixel; the same pixels.
  Uint32 format = SDL_PIXELFORMAT_RGBA32;
  if (!target_ && !tinted && mode == SDL_BLENDMODE_NONE && texture.Opaque()) {
    const Uint32 window = SDL_GetWindowPixelFormat(window_);
    if (window == SDL_PIXELFORMAT_RGB888 || window == SDL_PIXELFORMAT_BGR888) format = window;
  }
  if (!scaled && !baked && format == SDL_PIXELFORMAT_RGBA32) return false;  // SDL blits it straight
  int surfaceW = 0, surfaceH = 0;
  if (target_) {
    surfaceW = target_->width();
    surfaceH = target_->height();
  } else {
    SDL_GetRendererOutputSize(link_->renderer, &surfaceW, &surfaceH);
  }
  const SDL_Rect area = hasViewport_ ? viewport_ : SDL_Rect{0, 0, surfaceW, surfaceH};
  const SDL_Rect placed{dx + area.x, dy + area.y, dw, dh};
  // SDL scales a copy that leaves the surface into its own surface first and then clips that,
  // as here; one inside the surface it cuts to the clip first and scales only what is left, which
  // resamples differently: such a copy cut by the viewport or the clip rectangle stays with SDL.
  const bool leavesSurface =
      placed.x < 0 || placed.y < 0 || placed.x + dw > surfaceW || placed.y + dh > surfaceH;
  if (scaled && !leavesSurface) {
    SDL_Rect clip = area;
    if (hasClip_) {
      const SDL_Rect shifted{clip_.x + area.x, clip_.y + area.y, clip_.w, clip_.h};
      SDL_IntersectRect(&area, &shifted, &clip);
    }
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&clip, &placed, &inside) || inside.x != placed.x || inside.y != placed.y ||
        inside.w != placed.w || inside.h != placed.h)
      return false;
  }

  const PrescaledKey key{texture.contentId(),
                         s,
                         dw,
                         dh,
                         baked ? (std::uint32_t{colour.r} << 24 | std::uint32_t{colour.g} << 16 |
                                  std::uint32_t{colour.b} << 8 | colour.a)
                               : 0xffffffffu,
                         format};
  // A copy is kept once its key is asked for in two frames in a row: a key seen once may be a
  // scale or a fade changing from frame to frame. A tinted sprite's picture must not depend on
  // whether its copy was kept (a replayed session draws its frames at other times), so until
  // then it is drawn from a copy made for this draw alone; an untinted one goes to SDL, which
  // gives the same pixels.
  auto found = scaled_.find(key);
  const bool seen = found != scaled_.end();
  if (!seen) found = scaled_.emplace(key, Prescaled{nullptr, frame_}).first;
  if (!seen && !baked) return false;
  Prescaled& entry = found->second;
  entry.lastFrame = frame_;
  SDL_Renderer* renderer = link_->renderer;
  SDL_Texture* copy = entry.handle;
  bool keep = false;
  if (!copy) {
    const std::int64_t pixels = static_cast<std::int64_t>(dw) * dh;
    const std::int64_t budget =
        std::max<std::int64_t>(4 << 20, 4 * static_cast<std::int64_t>(surfaceW) * std::max(surfaceH, 1));
    keep = seen && scaledPixels_ + pixels <= budget;
    if (!keep && !baked) return false;
    copy = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, dw, dh);
    if (!copy) return false;
    // The same resampling SDL does into its temporary surface: a linear stretch of the source
    // rectangle over the whole size, every channel copied; then the tint, as SDL's tinting
    // blend multiplies each channel before blending.
    Uint8 r = 255, g = 255, bl = 255, al = 255;
    SDL_GetTextureColorMod(source, &r, &g, &bl);
    SDL_GetTextureAlphaMod(source, &al);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, baked ? colour.r : 255, baked ? colour.g : 255, baked ? colour.b : 255);
    SDL_SetTextureAlphaMod(source, baked ? colour.a : 255);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    const bool drawn = SDL_SetRenderTarget(renderer, copy) == 0 && SDL_RenderCopy(renderer, source, &s, nullptr) == 0;
    SDL_SetRenderTarget(renderer, previous);
    ApplyViewportAndClip();
    SDL_SetTextureBlendMode(source, mode);
    SDL_SetTextureColorMod(source, r, g, bl);
    SDL_SetTextureAlphaMod(source, al);
    if (!drawn) {
      SDL_DestroyTexture(copy);
      return false;
    }
    if (keep) {
      entry.handle = copy;
      scaledPixels_ += pixels;
    }
  }
  SDL_SetTextureBlendMode(copy, mode);
  SDL_SetTextureColorMod(copy, baked ? 255 : colour.r, baked ? 255 : colour.g, baked ? 255 : colour.b);
  SDL_SetTextureAlphaMod(copy, baked ? 255 : colour.a);
  // An opaque picture copied over the whole window replaces what the frame's clear would leave.
  const bool coversWindow = format != SDL_PIXELFORMAT_RGBA32 && !hasClip_ && area.x == 0 && area.y == 0 &&
                            area.w >= surfaceW && area.h >= surfaceH && placed.x <= 0 && placed.y <= 0 &&
                            placed.x + dw >= surfaceW && placed.y + dh >= surfaceH;
  if (coversWindow)
    clearPending_ = false;
  else
    FlushClear();
  if (SDL_RenderCopyF(renderer, copy, nullptr, &d) != 0)
    ReportOnce(geometryErrorReported_, "copy rejected: " + SdlError());
  // SDL draws a destroyed texture's queued copies first.
  if (!entry.handle) SDL_DestroyTexture(copy);
  return true;
}

void SdlRenderDevice::DropStalePrescaled() {
  // Kept while drawn within the last two seconds or so of drawn frames.
  constexpr std::uint64_t kKeepFrames = 120;
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    const Prescaled& entry = it->second;
    const bool stale = entry.handle ? entry.lastFrame + kKeepFrames < frame_ : entry.lastFrame + 1 < frame_;
    if (!stale) {
      ++it;
      continue;
    }
    if (entry.handle) {
      int w = 0, h = 0;
      SDL_QueryTexture(entry.handle, nullptr, nullptr, &w, &h);
      scaledPixels_ -= static_cast<std::int64_t>(w) * h;
      SDL_DestroyTexture(entry.handle);
    }
    it = scaled_.erase(it);
  }
}

void SdlRenderDevice::FillRect(Rect px, Color color, BlendMode blend) {
  SDL_Color c = ToSdl(color);
  if (clearPending_) {
    // Whole pixels as SDL's software fill takes them (cut toward zero).
    const int x0 = static_cast<int>(px.x), y0 = static_cast<int>(px.y);
    const int x1 = x0 + static_cast<int>(px.width), y1 = y0 + static_cast<int>(px.height);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(link_->renderer, &w, &h);
    const bool wholeViewport =
        !hasViewport_ || (viewport_.x == 0 && viewport_.y == 0 && viewport_.w >= w && viewport_.h >= h);
    const bool covers = !target_ && !hasClip_ && wholeViewport && x0 <= 0 && y0 <= 0 && x1 >= w && y1 >= h;
    if (covers && blend == BlendMode::None) {
      // The same as clearing to its colour: it waits in the clear's place, for an opaque
      // background picture over the whole window may replace it in turn.
      pendingClear_ = color;
      return;
    }
    if (covers && blend == BlendMode::Alpha && c.a == 255)
      clearPending_ = false;
    else
      FlushClear();
  }
  SetDrawBlend(blend);
  SDL_SetRenderDrawColor(link_->renderer, c.r, c.g, c.b, c.a);
  SDL_FRect rect{px.x, px.y, px.width, px.height};
  SDL_RenderFillRectF(link_->renderer, &rect);
}

bool SdlRenderDevice::ReadCurrentTarget(Image& out) {
  FlushClear();
  int w = 0, h = 0;
  // Read-back covers the viewport only, so the whole target is read with the viewport lifted.
  SDL_RenderSetViewport(link_->renderer, nullptr);
  if (target_) {
    w = target_->width();
    h = target_->height();
  } else {
    SDL_GetRendererOutputSize(link_->renderer, &w, &h);
  }
  Image image(w, h);
  bool ok = w > 0 && h > 0 &&
            SDL_RenderReadPixels(link_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) == 0;
  ApplyViewportAndClip();
  if (!ok) {
    Log::Error(Format("render: cannot read pixels: {0}", {SdlError()}));
    return false;
  }
  out = std::move(image);
  return true;
}

bool SdlRenderDevice::ReadPixels(Image& out) { return ReadCurrentTarget(out); }

bool SdlRenderDevice::ReadPixels(Texture& target, Image& out) {
  SdlTexture* own = OwnTexture(&target);
  if (!own || !own->IsRenderTarget()) {
    Log::Warning("render: ReadPixels of a texture that is not a render target of this device");
    return false;
  }
  if (own == target_) return ReadCurrentTarget(out);
  FlushClear();
  SDL_Texture* previous = SDL_GetRenderTarget(link_->renderer);
  int w = own->width(), h = own->height();
  Image image(w, h);
  bool ok = SDL_SetRenderTarget(link_->renderer, own->Handle()) == 0 &&
            SDL_RenderReadPixels(link_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) == 0;
  std::string reason = ok ? std::string() : SdlError();
  SDL_SetRenderTarget(link_->renderer, previous);
  ApplyViewportAndClip();
  if (!ok) {
    Log::Error("render: cannot read render target pixels: " + reason);
    return false;
  }
  out = std::move(image);
  return true;
}

void SdlRenderDevice::EndFrame() {
  FlushClear();
  if (target_) {
    ReportOnce(targetLeftReported_, "a frame ended with a render target still set; drawing to the window again");
    SetRenderTarget(nullptr);
  }
  SDL_RenderPresent(link_->renderer);
}

bool SdlRenderDevice::TakePictureLost() {
  bool lost = pictureLost_;
  pictureLost_ = false;
  return lost;
}

void SdlRenderDevice::ToggleFullscreen() {
  Uint32 flags = IsFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(window_, flags) != 0) {
    Log::Warning(Format("render: cannot change fullscreen: {0}", {SdlError()}));
  }
  RefreshGeometry();
  pictureLost_ = true;
}

bool SdlRenderDevice::IsFullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlRenderDevice::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void SdlRenderDevice::WaitForEvents(double seconds) {
  if (!x11_.open()) {
    RenderDevice::WaitForEvents(seconds);
    return;
  }
  // SDL may hold events already (pushed by other threads, or pumped and not yet read).
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  x11_.Wait(seconds);
}

void SdlRenderDevice::PollEvents(std::vector<DeviceEvent>& out) {
  // SDL's own duties (a quit signal, devices coming and going) at least this often.
  constexpr int kPumpAtLeastEvery = 10;
  if (!x11_.open() || ++framesSincePump_ >= kPumpAtLeastEvery || x11_.Pending()) {
    framesSincePump_ = 0;
    SDL_PumpEvents();
  }
  // What is queued already, also events other threads pushed.
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RefreshGeometry();
    // The window's picture may be gone (uncovered, restored, resized, a lost GL context):
    // the next frame must be drawn even if nothing in the scene moved.
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
         event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         event.window.event == SDL_WINDOWEVENT_MAXIMIZED))
      pictureLost_ = true;
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      Log::Warning("render: the renderer lost its render targets; their pictures are gone");
      pictureLost_ = true;
    }
    size_t before = out.size();
    translator_.Translate(event, geometry_, out);
    for (size_t i = before; i < out.size(); ++i) {
      if (out[i].type == DeviceEvent::ToggleFullscreen) ToggleFullscreen();
    }
  }
}

}  // namespace engine::sdl
