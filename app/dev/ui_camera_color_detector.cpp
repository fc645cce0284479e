/*
 * Turns the name of the scene's marker object into a camera background. DecteCameraColor finds the
 * marker by its tag, puts the "#" in front of its name and lets ColorOfCode parse it, with black
 * as the fallback.
 */
#include "app/dev/ui_camera_color_detector.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/scene/camera.h"

namespace Quorbel::Dev {

namespace {
const engine::Color kBlack{0, 0, 0, 1};
}  // namespace

engine::Color UICameraColorDetector::ColorOfCode(std::string_view name, bool* valid) {
  engine::Color color = kBlack;
  const bool ok = engine::Color::TryParseHtml(name, color);
  if (valid) *valid = ok;
  // Black is chosen again here so that the result does not depend on what a failed parse left in
  // color.
  return ok ? color : kBlack;
}

void UICameraColorDetector::DecteCameraColor() {
  engine::GameObject* codeObj = engine::GameObject::FindWithTag("BGColorCode");
  if (!codeObj) {
    engine::Log::Info("[Exception] can't find color code obj");
    // This branch colours the main camera, whereas the normal path colours the camera on this
    // component's own object.
    if (engine::Camera* main = engine::Camera::main()) main->backgroundColor = kBlack;
    return;
  }
  const std::string code = "#" + codeObj->name();
  bool valid = false;
  const engine::Color color = ColorOfCode(code, &valid);
  if (!valid) engine::Log::Warning("[Exception] '" + code + "' is not a colour code; the background is black");
  if (auto* camera = GetComponent<engine::Camera>())
    camera->backgroundColor = color;
  else
    engine::Log::Warning("UICameraColorDetector on " + gameObject()->HierarchyPath() + " has no camera to colour");
  engine::Log::Info("change camera color form code obj : " + code);
}

}  // namespace Quorbel::Dev
