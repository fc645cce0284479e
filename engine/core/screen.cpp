/*
 * Keeps the screen's size, density and safe area in one static state, which the setters change and
 * Reset puts back to its defaults.
 */
#include "engine/core/screen.h"

#include "engine/core/class_state.h"

namespace engine {
namespace {
struct ScreenState {
  int width = 1560;
  int height = 720;
  float dpi = 160;
  bool customSafeArea = false;
  Rect safeArea{0, 0, 1560, 720};
};
ScreenState& S() {
  static ScreenState state;
  return state;
}
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }
Rect Screen::safeArea() {
  // Until SetSafeArea is called the safe area follows the size; afterwards it stays as set until
  // Reset.
  if (!S().customSafeArea) return {0, 0, static_cast<float>(S().width), static_cast<float>(S().height)};
  return S().safeArea;
}
void Screen::SetSize(int width, int height) {
  // Keeps each side at least 1: SetSize(0, 720) gives 1 x 720.
  S().width = width > 0 ? width : 1;
  S().height = height > 0 ? height : 1;
}
void Screen::SetDpi(float dpi) { S().dpi = dpi; }
void Screen::SetSafeArea(Rect area) {
  S().customSafeArea = true;
  S().safeArea = area;
}
namespace {
const bool registered [[maybe_unused]] = ClassState::Register([] { Screen::Reset(); });
}  // namespace

void Screen::Reset() { S() = ScreenState{}; }

}  // namespace engine
