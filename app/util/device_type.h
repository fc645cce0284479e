// Whether the device counts as a phone or a tablet: the version record, the
// event log's "variant" and the layouts depend on it. The rule looks at the
// screen's size only.
#pragma once

#include <string_view>

namespace Quorbel::Util {

enum class DeviceType : int {
  Phone = 0,
  Tablet = 1,
  Unknown = 2,  // not decided yet
};

/// A screen whose width is 1000 pixels or less is a phone. Otherwise the long
/// side over the short side (in single precision) below 1.6161617 is a tablet,
/// anything longer a phone: 2048 x 1536 is a tablet, 1920 x 1080 a phone.
DeviceType DeviceTypeForScreen(int width, int height);

/// "Phone", "Tablet", "Unknown".
std::string_view DeviceTypeName(DeviceType type);

}  // namespace Quorbel::Util
