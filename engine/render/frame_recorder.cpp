/*
 * Turns a frame's draw calls into a flat byte stream, compares it with the stream last drawn, and
 * plays it back on the real device. Each call is an Op byte followed by its raw arguments, with no
 * lengths or separators, so Replay must take exactly the types the writing method put, in the same
 * order. The order of use is Begin, the draw calls, Unchanged, and Replay if the picture differs;
 * Replay then keeps the stream as the one to compare with.
 */
#include "engine/render/frame_recorder.h"

#include <cstring>

#include "engine/core/log.h"

namespace engine {

enum class FrameRecorder::Op : std::uint8_t {
  BeginFrame,
  Clear,
  SetTarget,
  SetViewport,
  ResetViewport,
  SetClip,
  ResetClip,
  Geometry,
  FillRect,
};

namespace {
// A texture as written: where it is (to draw it again) and what it shows (to compare frames).
struct TextureRef {
  const Texture* texture;
  std::uint64_t content;
  BlendMode blend;
};

// Copies the value out instead of casting the pointer: after a one-byte Op the arguments sit at
// unaligned offsets. The caller must know that a T was written here, as nothing checks the type or
// the end.
template <typename T>
T Take(const std::byte*& at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  at += sizeof(T);
  return value;
}
}  // namespace

void FrameRecorder::Begin() {
  // A frame found unchanged is never replayed, so its bytes are still here and have to go before
  // the next one is written.
  current_.clear();
  target_ = nullptr;
}

bool FrameRecorder::Unchanged() const {
  // The flag keeps an empty first frame from matching the empty initial stream; the size test
  // keeps memcmp inside both buffers.
  return presentedValid_ && current_.size() == presented_.size() &&
         std::memcmp(current_.data(), presented_.data(), current_.size()) == 0;
}

void FrameRecorder::Put(const void* data, size_t bytes) {
  const auto* b = static_cast<const std::byte*>(data);
  current_.insert(current_.end(), b, b + bytes);
}

void FrameRecorder::PutTexture(const Texture* texture) {
  TextureRef ref{};  // zeroed padding, so equal references are equal bytes
  std::memset(&ref, 0, sizeof ref);
  ref.texture = texture;
  if (texture) {
    // With the content id in the stream, the same texture pointer showing a new picture makes the
    // frames differ.
    ref.content = texture->contentId();
    ref.blend = texture->blendMode();
  }
  Put(ref);
}

bool FrameRecorder::SetRenderTarget(Texture* target) {
  if (target && !target->IsRenderTarget()) {
    Log::Warning("render: SetRenderTarget with a texture that is not a render target of this device");
    return false;
  }
  Put(Op::SetTarget);
  PutTexture(target);
  target_ = target;
  return true;
}

void FrameRecorder::BeginFrame(Color clear) {
  target_ = nullptr;
  Put(Op::BeginFrame);
  Put(clear);
}

void FrameRecorder::Clear(Color color) {
  Put(Op::Clear);
  Put(color);
}

void FrameRecorder::SetViewport(Rect px) {
  Put(Op::SetViewport);
  Put(px);
}

void FrameRecorder::ResetViewport() { Put(Op::ResetViewport); }

void FrameRecorder::SetClipRect(Rect px) {
  Put(Op::SetClip);
  Put(px);
}

void FrameRecorder::ResetClipRect() { Put(Op::ResetClip); }

void FrameRecorder::DrawGeometry(const Texture* texture, const Vertex* vertices, int count, const int* indices,
                                 int indexCount) {
  if (!vertices || count <= 0) return;
  // Without indices the count is written as 0, so Replay reads no index bytes and passes a null
  // pointer on.
  if (!indices) indexCount = 0;
  if (indexCount < 0) return;
  Put(Op::Geometry);
  PutTexture(texture);
  Put(count);
  Put(indexCount);
  Put(vertices, sizeof(Vertex) * static_cast<size_t>(count));
  if (indexCount > 0) Put(indices, sizeof(int) * static_cast<size_t>(indexCount));
}

void FrameRecorder::FillRect(Rect px, Color color, BlendMode blend) {
  Put(Op::FillRect);
  Put(px);
  Put(color);
  Put(blend);
}

bool FrameRecorder::ReadPixels(Image&) {
  if (!readReported_) Log::Warning("render: a frame being written cannot be read back (reported once)");
  readReported_ = true;
  return false;
}

void FrameRecorder::Replay() {
  const std::byte* at = current_.data();
  const std::byte* end = at + current_.size();
  // A texture freed after it was written (a text drawn again later in the same frame) is gone.
  auto live = [](const TextureRef& ref) { return !ref.texture || Texture::IsLive(ref.texture); };
  while (at < end) {
    switch (Take<Op>(at)) {
      case Op::BeginFrame: device_.BeginFrame(Take<Color>(at)); break;
      case Op::Clear: device_.Clear(Take<Color>(at)); break;
      case Op::SetTarget: {
        auto ref = Take<TextureRef>(at);
        if (live(ref)) device_.SetRenderTarget(const_cast<Texture*>(ref.texture));
        break;
      }
      case Op::SetViewport: device_.SetViewport(Take<Rect>(at)); break;
      case Op::ResetViewport: device_.ResetViewport(); break;
      case Op::SetClip: device_.SetClipRect(Take<Rect>(at)); break;
      case Op::ResetClip: device_.ResetClipRect(); break;
      case Op::Geometry: {
        auto ref = Take<TextureRef>(at);
        int count = Take<int>(at);
        int indexCount = Take<int>(at);
        // The arrays are copied into scratch vectors because the device needs aligned data; the
        // vectors keep their capacity between draws.
        vertices_.resize(static_cast<size_t>(count));
        std::memcpy(vertices_.data(), at, sizeof(Vertex) * vertices_.size());
        at += sizeof(Vertex) * vertices_.size();
        indices_.resize(static_cast<size_t>(indexCount));
        if (indexCount > 0) std::memcpy(indices_.data(), at, sizeof(int) * indices_.size());
        at += sizeof(int) * indices_.size();
        // Tested only after all the bytes are consumed: skipping a freed texture earlier would
        // leave the read position inside this record.
        if (live(ref))
          device_.DrawGeometry(ref.texture, vertices_.data(), count, indexCount > 0 ? indices_.data() : nullptr,
                               indexCount);
        break;
      }
      case Op::FillRect: {
        // Rect and color are taken in separate statements because C++ does not fix the order in
        // which arguments are evaluated; only one Take may stand in the call.
        Rect px = Take<Rect>(at);
        Color color = Take<Color>(at);
        device_.FillRect(px, color, Take<BlendMode>(at));
        break;
      }
    }
  }
  // Swapping instead of copying makes the drawn stream the reference and reuses the old one's
  // memory for the next frame.
  presented_.swap(current_);
  current_.clear();
  presentedValid_ = true;
}

}  // namespace engine
