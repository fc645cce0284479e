// Shows one event's dialog: a native alert with OK and close, or a picture
// downloaded from the content server shown full screen with two invisible
// touch areas over it (the picture draws its own buttons). Whichever button
// is pressed is told to the listeners of onClickPopup (true for OK).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/object.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine

namespace Quorbel::Util::EventPopup {

class QBEventPopupDraw : public std::enable_shared_from_this<QBEventPopupDraw> {
 public:
  using OnClickEventPopup = std::function<void(bool isOK)>;

  static constexpr float kReferenceWidth = 1663;
  static constexpr float kReferenceHeight = 768;
  static constexpr int kSortingOrder = 999;

  explicit QBEventPopupDraw(std::shared_ptr<const nlohmann::json> dialogType);

  /// "alert", "image", or nothing for any other type. Keep the object alive
  /// (shared) until a button was pressed: the image popup is drawn when its
  /// download ends.
  void DrawPopup();
  void OnOKBtn();
  void OnCloseBtn();

  /// Builds the image popup from a downloaded picture (the download's end).
  void BuildImagePopup(std::shared_ptr<engine::Sprite> sprite);

  std::shared_ptr<const nlohmann::json> joEventPopupDialogType;
  engine::Ref<engine::GameObject> eventPopupObj;
  std::vector<OnClickEventPopup> onClickPopup;

 private:
  void DrawAlert();
  void DrawImage();
  void Press(bool isOK);
  bool pressed_ = false;
};

}  // namespace Quorbel::Util::EventPopup
