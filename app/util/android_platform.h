// The store an Android build is made for. Stored in the settings record as a
// name ("Google", "Amazon") or as its number, so the numbers never change.
#pragma once

#include <optional>
#include <string_view>

namespace Quorbel::Util {

enum class AndroidPlatform : int {
  Google = 0,
  Amazon = 1,
};

/// "Google" or "Amazon"; the number itself for a value outside the two.
inline std::string_view AndroidPlatformName(AndroidPlatform platform) {
  switch (platform) {
    case AndroidPlatform::Google:
      return "Google";
    case AndroidPlatform::Amazon:
      return "Amazon";
  }
  return "?";
}

/// The value of a name as the settings record writes it; nullopt for anything else.
inline std::optional<AndroidPlatform> ParseAndroidPlatform(std::string_view name) {
  if (name == "Google") return AndroidPlatform::Google;
  if (name == "Amazon") return AndroidPlatform::Amazon;
  return std::nullopt;
}

}  // namespace Quorbel::Util
