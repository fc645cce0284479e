// Costs of the render device layer at the sizes the app uses: a frame of sprites on the
// headless software renderer, the colouring canvas's re-upload and PNG save, screen read-back,
// and text rasterising.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/image_resample.h"
#include "engine/render/render_device.h"
#include "engine/render/text_rasterizer.h"

namespace engine {
namespace {

std::unique_ptr<RenderDevice> HeadlessDevice() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Log::SetConsole(false);
  DeviceOptions options;
  options.headless = true;
  return RenderDevice::Create(options);
}

// A board-like picture: flat colour regions with a dark outline grid, as a painted canvas is.
Image Canvas(int w, int h) {
  Image image(w, h, Rgba8{255, 255, 255, 255});
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (x % 128 < 4 || y % 96 < 4) {
        image.SetPixel(x, y, Rgba8{30, 30, 60, 255});
      } else if ((x / 128 + y / 96) % 3 == 0) {
        image.SetPixel(x, y, Rgba8{250, 200, 40, 255});
      }
    }
  }
  return image;
}

void BM_FrameOfQuads(benchmark::State& state) {
  auto device = HeadlessDevice();
  auto texture = device->CreateTexture(Canvas(128, 128));
  const int quads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    device->BeginFrame(Color(0.48f, 0.87f, 1.0f, 1));
    for (int i = 0; i < quads; ++i) {
      float x = static_cast<float>((i * 97) % 1400), y = static_cast<float>((i * 61) % 600);
      device->DrawQuad(texture.get(), {Vector2{x, y}, Vector2{x + 128, y}, Vector2{x + 128, y + 128},
                                       Vector2{x, y + 128}});
    }
    device->EndFrame();
  }
  state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_FrameOfQuads)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_CanvasUpload(benchmark::State& state) {
  auto device = HeadlessDevice();
  Image canvas = Canvas(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  auto texture = device->CreateTexture(canvas);
  for (auto _ : state) benchmark::DoNotOptimize(texture->Update(canvas));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(canvas.rgba.size()));
}
BENCHMARK(BM_CanvasUpload)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_ReadPixels(benchmark::State& state) {
  auto device = HeadlessDevice();
  Image frame;
  device->BeginFrame(Color::white());
  for (auto _ : state) benchmark::DoNotOptimize(device->ReadPixels(frame));
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMicrosecond);

void BM_EncodePng(benchmark::State& state) {
  Image canvas = Canvas(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  std::vector<uint8_t> png;
  for (auto _ : state) benchmark::DoNotOptimize(EncodePngMemory(canvas, png));
  state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_EncodePng)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
  std::vector<uint8_t> png;
  EncodePngMemory(Canvas(1024, 1024), png);
  Image out;
  for (auto _ : state) benchmark::DoNotOptimize(DecodePngMemory(png, out));
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

// The menu's 4000 x 720 background as built, decoded (Arg 0) and then made the size a 1280-wide
// window draws it at, 3278 x 590 (Arg 1): the extra cost of keeping it at its drawn size.
void BM_DecodeMenuBackgroundAtDrawnSize(benchmark::State& state) {
  const std::string file = std::string(TIDELET_BUILD_ASSETS_DIR) + "/gamescenes/mainscene/images/bg.png";
  for (auto _ : state) {
    Image full;
    if (!DecodePng(file, full)) {
      state.SkipWithError(("cannot read " + file).c_str());
      return;
    }
    if (state.range(0)) benchmark::DoNotOptimize(ResizeArea(full, 3278, 590));
    benchmark::DoNotOptimize(full);
  }
}
BENCHMARK(BM_DecodeMenuBackgroundAtDrawnSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RenderText(benchmark::State& state) {
  TextRasterizer text;
  TextStyle style;
  style.sizePx = 40;
  style.wrapWidth = static_cast<int>(state.range(0));
  style.language = "ko";
  const char* sentence = "사진을 앨범에 저장할 수 없습니다. 설정에서 사진 접근을 허용해 주세요.";
  Image out;
  text.Render(sentence, style, out);  // opens the font outside the loop
  for (auto _ : state) benchmark::DoNotOptimize(text.Render(sentence, style, out));
}
BENCHMARK(BM_RenderText)->Arg(0)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_MeasureText(benchmark::State& state) {
  TextRasterizer text;
  TextStyle style;
  style.sizePx = 40;
  style.wrapWidth = 600;
  style.language = "ja";
  const char* sentence = "写真をアルバムに保存できません。設定で写真へのアクセスを許可してください。";
  text.Measure(sentence, style);
  for (auto _ : state) benchmark::DoNotOptimize(text.Measure(sentence, style));
}
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
