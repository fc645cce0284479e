/*
 * Sorts a screen into phone or tablet by its width and then its side ratio.
 */
#include "app/util/device_type.h"

#include <algorithm>

namespace Quorbel::Util {

namespace {
// 1.6161617 is 16:9.9, between 16:10 (a tablet) and 16:9 (a phone).
constexpr float kTabletMaxRatio = 1.6161617f;
constexpr int kPhoneMaxWidth = 1000;
}  // namespace

DeviceType DeviceTypeForScreen(int width, int height) {
  // Tests the width as given, not the shorter side: 800 x 1280 is a phone, while 1280 x 800 goes
  // on to the ratio 1.6 and is a tablet.
  if (width <= kPhoneMaxWidth) return DeviceType::Phone;
  const float longSide = static_cast<float>(std::max(width, height));
  const float shortSide = static_cast<float>(std::min(width, height));
  // Keeps a zero or negative height out of the division.
  if (shortSide <= 0.0f) return DeviceType::Phone;
  return longSide / shortSide < kTabletMaxRatio ? DeviceType::Tablet : DeviceType::Phone;
}

std::string_view DeviceTypeName(DeviceType type) {
  switch (type) {
    case DeviceType::Phone:
      return "Phone";
    case DeviceType::Tablet:
      return "Tablet";
    case DeviceType::Unknown:
      return "Unknown";
  }
  return "Unknown";
}

}  // namespace Quorbel::Util
