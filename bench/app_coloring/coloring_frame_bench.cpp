// The colouring canvas's frame at its heaviest: one full segment (20 stamps of
// a 128-pixel brush, every source kind) drawn on a 1560 x 720 canvas and the
// canvas uploaded once, as the pending-draw routine does each frame while a
// fast finger's backlog lasts; and the PNG save of that canvas (a board
// switch, leaving, pausing). Run: build/bench/app_coloring/bench_app_coloring
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/dev/coloring/coloring_stamp.h"
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/render_device.h"

namespace Quorbel::Dev {
namespace {

using engine::Image;
using engine::Rgba8;

constexpr int kCanvasW = 1560, kCanvasH = 720, kBrush = 128;

std::unique_ptr<engine::RenderDevice> HeadlessDevice() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::Log::SetConsole(false);
  engine::DeviceOptions options;
  options.headless = true;
  return engine::RenderDevice::Create(options);
}

BrushMask RoundBrush(int side) {
  Image brush(side, side);
  const float r = side * 0.5f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = x + 0.5f - r, dy = y + 0.5f - r;
      if (dx * dx + dy * dy <= r * r) brush.SetPixel(x, y, Rgba8{0, 0, 0, 255});
    }
  return BrushMask::FromImage(brush);
}

Image Tile() {
  Image tile(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      tile.SetPixel(x, y, Rgba8{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), 200, 255});
  return tile;
}

// Arg 0: a flat crayon; 1: a tiled glitter or pattern (or the reference colouring).
void BM_SegmentAndUpload(benchmark::State& state) {
  auto device = HeadlessDevice();
  if (!device) {
    state.SkipWithError("no render device");
    return;
  }
  Image canvas(kCanvasW, kCanvasH, Rgba8{255, 255, 255, 255});
  auto texture = device->CreateTexture(canvas);
  const BrushMask brush = RoundBrush(kBrush);
  const Image tile = Tile();
  const Image* source = state.range(0) ? &tile : nullptr;
  const engine::Vector2 a{200, 200}, b{1300, 520};
  for (auto _ : state) {
    for (float t = 0; t <= 1.0f; t += 0.05f)
      StampBrush(canvas, brush, source, Rgba8{255, 80, 80, 255}, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    texture->Update(canvas);
  }
  state.SetLabel(source ? "tiled source" : "flat colour");
}
BENCHMARK(BM_SegmentAndUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The segment alone (the CPU copy), to tell it from the upload.
void BM_SegmentOnly(benchmark::State& state) {
  Image canvas(kCanvasW, kCanvasH, Rgba8{255, 255, 255, 255});
  const BrushMask brush = RoundBrush(kBrush);
  const Image tile = Tile();
  for (auto _ : state)
    for (float t = 0; t <= 1.0f; t += 0.05f)
      StampBrush(canvas, brush, &tile, Rgba8{}, {200 + 1100 * t, 200 + 320 * t});
}
BENCHMARK(BM_SegmentOnly)->Unit(benchmark::kMicrosecond);

// The upload alone.
void BM_UploadOnly(benchmark::State& state) {
  auto device = HeadlessDevice();
  if (!device) {
    state.SkipWithError("no render device");
    return;
  }
  Image canvas(kCanvasW, kCanvasH, Rgba8{255, 255, 255, 255});
  auto texture = device->CreateTexture(canvas);
  for (auto _ : state) texture->Update(canvas);
}
BENCHMARK(BM_UploadOnly)->Unit(benchmark::kMicrosecond);

// The PNG save of a painted canvas: many strokes of every kind over white.
void BM_EncodePainting(benchmark::State& state) {
  Image canvas(kCanvasW, kCanvasH, Rgba8{255, 255, 255, 255});
  const BrushMask brush = RoundBrush(72);
  const Image tile = Tile();
  for (int stroke = 0; stroke < 12; ++stroke)
    for (float t = 0; t <= 1.0f; t += 0.01f)
      StampBrush(canvas, brush, stroke % 3 ? nullptr : &tile,
                 Rgba8{static_cast<uint8_t>(40 * stroke), 120, static_cast<uint8_t>(255 - 20 * stroke), 255},
                 {100 + 1360 * t, 60.0f + 50 * stroke + 40 * t});
  std::vector<uint8_t> png;
  for (auto _ : state) {
    engine::EncodePngMemory(canvas, png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_EncodePainting)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Quorbel::Dev
