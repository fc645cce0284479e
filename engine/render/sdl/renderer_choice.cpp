/*
 * Looks for a graphics card by the names in a device folder, and separately reduces the caller's
 * wishes to one yes or no. The two public functions do not call each other: the caller carries the
 * probe's result over in the input struct.
 */
#include "engine/render/sdl/renderer_choice.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace engine::sdl {
namespace {

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool CaseEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool FolderHas(const std::filesystem::path& folder, std::string_view prefix) {
  std::error_code ec;
  // With the error code a missing or unreadable folder does not throw; the loop ends and the
  // folder counts as having no match.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (StartsWith(it->path().filename().string(), prefix)) return true;
  return false;
}

}  // namespace

bool HasGpuDevice(const std::string& devRoot) {
  const std::filesystem::path root(devRoot);
  // "nvidia0", "nvidia1"...: the proprietary driver has no DRM render node
  // on older versions; "nvidiactl" alone is not a card.
  for (int i = 0; i < 4; ++i) {
    std::error_code ec;
    if (std::filesystem::exists(root / ("nvidia" + std::to_string(i)), ec)) return true;
  }
  return FolderHas(root / "dri", "renderD") || FolderHas(root / "dri", "card");
}

bool DrawInSoftware(const RendererChoiceInput& in) {
  if (in.forceSoftware) return true;
  // A name settles the matter before the other fields are looked at: "Software" gives true,
  // "opengl" gives false even when headless.
  if (!in.named.empty()) return CaseEqual(in.named, "software");
  return in.headless || !in.gpuPresent;
}

}  // namespace engine::sdl
