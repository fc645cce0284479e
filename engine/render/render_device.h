// The low-level render device: one window (or an offscreen one in headless runs), GPU textures
// and render targets, triangle drawing in pixels, frame read-back, and the window's input events.
// It knows nothing of scene objects: cameras, sprites and UI are built on top of it.
// The implementation lives in sdl/ and is the only place that sees SDL.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/image.h"

namespace engine {

/// How the device is opened; the defaults are the reference screen in a resizable window.
struct DeviceOptions {
  bool headless = false;             ///< no visible window: offscreen video driver, software renderer
  int width = 1560;                  ///< window width in screen coordinates
  int height = 720;                  ///< window height in screen coordinates
  std::string title = "tidelet-play";  ///< window title
  bool resizable = true;             ///< whether the user may resize the window
  bool forceSoftware = false;        ///< software renderer also in a window (e.g. under sanitizers)
  bool fitToScreen = false;          ///< shrink (keeping the shape) to the largest window the screen holds
  /// Look at the window system before pumping its events, and wake a waiting loop at its next
  /// event. Only for the real clock: a session on the virtual clock pumps every frame, so that
  /// window events meet its frames as they always did.
  bool watchEvents = false;
};

/// A window size.
struct WindowSize {
  int width = 0;   ///< in screen coordinates
  int height = 0;  ///< in screen coordinates
};

/// The largest window of the shape `width` x `height` that fits a `screenWidth` x `screenHeight`
/// screen, never larger than asked; the asked size when the screen is unknown (0 or less).
WindowSize FitWindow(int width, int height, int screenWidth, int screenHeight);

/// How a texture's pixels combine with what is already drawn.
enum class BlendMode {
  None,      ///< replace, alpha included
  Alpha,     ///< straight alpha: src * a + dst * (1 - a)
  Additive,  ///< src * a + dst
  Multiply,  ///< src * dst + dst * (1 - a)
};

/// A GPU texture owned by its device. Pixels are straight-alpha RGBA; sampling is linear where
/// the renderer supports it. A texture kept after its device is gone is inert (draws nothing).
class Texture {
 public:
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// Width in pixels.
  int width() const { return width_; }
  /// Height in pixels.
  int height() const { return height_; }
  /// Whether the device can draw into this texture (see RenderDevice::SetRenderTarget).
  bool IsRenderTarget() const { return renderTarget_; }
  /// How the texture blends when drawn.
  BlendMode blendMode() const { return blendMode_; }
  /// Names the pixels the texture holds: a new number whenever they are replaced by Update and
  /// never the same for two textures, so equal numbers mean an equal picture.
  std::uint64_t contentId() const { return contentId_; }
  /// Whether `texture` is a texture that still exists (one freed since may share its address).
  static bool IsLive(const Texture* texture);

  /// Re-uploads all pixels; a picture of another size re-creates the texture at that size.
  /// False (texture unchanged) on an empty picture or a device failure.
  virtual bool Update(const Image& image) = 0;
  /// Sets how the texture blends when drawn; Alpha by default.
  virtual void SetBlendMode(BlendMode mode) = 0;

 protected:
  /// For the device's own texture types.
  Texture(int w, int h, bool renderTarget);
  /// Gives the texture a new content id; device types call it when new pixels arrive.
  void ContentChanged();
  int width_;                                ///< current width in pixels
  int height_;                               ///< current height in pixels
  bool renderTarget_;                        ///< whether the device can draw into it
  BlendMode blendMode_ = BlendMode::Alpha;   ///< kept by SetBlendMode
  std::uint64_t contentId_ = 0;              ///< see contentId()
};

/// One corner of a drawn triangle.
struct Vertex {
  Vector2 position;  ///< pixels, origin at the top-left of the current viewport, y down
  Color color;       ///< multiplies the texel (or is the colour, without a texture)
  Vector2 uv;        ///< texture coordinates in [0, 1]; (0, 0) is the top-left texel of the image
};

/// An input or window event read from the device, in drawable pixels with the origin top-left.
struct DeviceEvent {
  /// What happened.
  enum Type {
    Quit,              ///< the window was closed or the system asked the app to quit
    Resized,           ///< the drawable changed size (width, height)
    PointerDown,       ///< a finger or the left mouse button went down
    PointerMove,       ///< a finger moved, or the mouse moved (button up or down)
    PointerUp,         ///< a finger or the left mouse button went up
    PointerCancel,     ///< a pointer that was down is gone without an up (focus lost)
    BackDown,          ///< Escape, Backspace or the system back key went down (no key repeat)
    BackUp,            ///< the back key went up
    FocusGained,       ///< the window got the keyboard focus
    FocusLost,         ///< the window lost the keyboard focus
    ToggleFullscreen,  ///< F11 was pressed; the device has already toggled fullscreen
  };
  Type type = Quit;      ///< what happened
  int pointerId = 0;     ///< 0 for the mouse; fingers 0, 1, ... in the order they went down, reused when freed
  bool isMouse = false;  ///< the pointer is the mouse rather than a finger
  Vector2 position;      ///< pointer position in drawable pixels, origin top-left
  int width = 0;         ///< Resized: the new drawable width in pixels
  int height = 0;        ///< Resized: the new drawable height in pixels
};

/// The window and its renderer. All calls are for the thread that created it.
class RenderDevice {
 public:
  /// Opens the window and renderer; nullptr with a reason in `error` when that fails.
  /// Headless runs use SDL's offscreen video driver (unless SDL_VIDEODRIVER names another) and the
  /// software renderer (unless SDL_RENDER_DRIVER names another), so they draw the same pictures a
  /// software-rendered window would.
  /// A window uses the accelerated renderer without vsync, falling back to software.
  static std::unique_ptr<RenderDevice> Create(const DeviceOptions& options, std::string* error = nullptr);

  virtual ~RenderDevice() = default;
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  /// Drawable width of the window in pixels (follows resizes).
  virtual int Width() const = 0;
  /// Drawable height of the window in pixels (follows resizes).
  virtual int Height() const = 0;
  /// Whether the device was opened headless.
  virtual bool Headless() const = 0;
  /// The renderer in use ("software", "opengl", ...), for the log.
  virtual std::string RendererName() const = 0;

  /// A texture holding the picture; nullptr (logged) for an empty picture or a device failure.
  virtual std::shared_ptr<Texture> CreateTexture(const Image& image) = 0;
  /// A w x h texture the device can draw into, cleared to transparent; nullptr on failure.
  virtual std::shared_ptr<Texture> CreateRenderTarget(int w, int h) = 0;
  /// Directs drawing into a render target, or back to the window with nullptr. Resets the
  /// viewport and clip rectangle to the whole new target. False for a texture that is not a
  /// render target of this device (drawing then stays where it was).
  virtual bool SetRenderTarget(Texture* target) = 0;
  /// The current render target, nullptr for the window.
  virtual Texture* RenderTarget() const = 0;

  /// Starts a frame: drawing goes to the window, viewport and clip are reset, all is cleared.
  virtual void BeginFrame(Color clear) = 0;
  /// Clears the whole current target (window or render target) to a colour, alpha included,
  /// ignoring viewport and clip rectangle.
  virtual void Clear(Color color) = 0;
  /// Restricts drawing to a rectangle of the current target, in pixels; vertex positions are then
  /// relative to its top-left corner.
  virtual void SetViewport(Rect px) = 0;
  /// Draws on the whole current target again.
  virtual void ResetViewport() = 0;
  /// Clips drawing to a rectangle in pixels relative to the viewport (UI masks).
  virtual void SetClipRect(Rect px) = 0;
  /// Turns clipping off.
  virtual void ResetClipRect() = 0;

  /// Draws triangles, textured when `texture` is not null (with the texture's blend mode) or
  /// filled with vertex colours using alpha blending. `indices` may be null to take the vertices
  /// three by three. Out-of-range indices make the call draw nothing.
  virtual void DrawGeometry(const Texture* texture, const Vertex* vertices, int count, const int* indices,
                            int indexCount) = 0;
  /// Fills a rectangle in pixels with a colour.
  virtual void FillRect(Rect px, Color color, BlendMode blend = BlendMode::Alpha) = 0;

  /// Draws a quad from four corners in pixels, in the order top-left, top-right, bottom-right,
  /// bottom-left of the picture; `uv` is the part of the texture shown (normalised, y down), and
  /// `color` tints it. Any four corners work, e.g. a trapezoid for a card turned about its y axis.
  void DrawQuad(const Texture* texture, const std::array<Vector2, 4>& corners, Rect uv = {0, 0, 1, 1},
                Color color = Color::white());

  /// Reads the whole current target (window or render target) as drawn so far in this frame.
  /// Call before EndFrame: presenting leaves the window's back buffer undefined.
  virtual bool ReadPixels(Image& out) = 0;
  /// Reads a render target's pixels, whatever the current target is (which stays current).
  virtual bool ReadPixels(Texture& target, Image& out) = 0;
  /// Shows the frame.
  virtual void EndFrame() = 0;

  /// Switches between a window and desktop fullscreen.
  virtual void ToggleFullscreen() = 0;
  /// Whether the window is fullscreen.
  virtual bool IsFullscreen() const = 0;
  /// Sets the window title.
  virtual void SetTitle(const std::string& title) = 0;

  /// Appends the events that arrived since the last call (keeps what `out` already holds).
  virtual void PollEvents(std::vector<DeviceEvent>& out) = 0;
  /// Whether the window's picture was lost since the last call (uncovered, resized, a reset
  /// renderer), so the next frame must be drawn whether or not the scene changed. Clears it.
  virtual bool TakePictureLost() { return false; }
  /// Whether WaitForEvents can wake at the window's next event.
  virtual bool CanWaitForEvents() const { return false; }
  /// Sleeps up to `seconds`, waking early when the window has an event (then PollEvents reads it).
  virtual void WaitForEvents(double seconds);

 protected:
  /// For the device implementations.
  RenderDevice() = default;
};

}  // namespace engine
