// The more-apps records: one downloadable picture (QBFileData), a banner of
// another app with its colour and links (QBBannerData), an app icon
// (QBIconData).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace Quorbel::Util::MoreApps {

struct QBFileData {
  /// The picture's server address; its last path segment names the cached file.
  std::string url;
  /// Required to be present; the cache test does not use it.
  std::string checksum;
  /// The file's length in bytes, compared with the cached file's.
  int64_t size = 0;
};

struct QBBannerData : QBFileData {
  engine::Color color;
  /// The app's store id, for the store link when the app is not installed.
  std::string stordId;
  /// The address that opens the app when it is installed.
  std::string urlScheme;
};

struct QBIconData : QBFileData {};

}  // namespace Quorbel::Util::MoreApps
