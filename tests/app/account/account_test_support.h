// Small stand-ins of the account module's popup templates (the parts the
// code looks up by name, nothing of the look) and a short WAV writer, for
// the account tests and the menu tests that go through the parental gate.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/wav_file.h"

namespace Quorbel::Account::testing {

inline std::string TextNode(const std::string& name) {
  return R"({"name": ")" + name + R"(", "rect": {"sizeDelta": [300, 40]},
            "components": [{"type": "Text", "raycastTarget": false}]})";
}

inline std::string ButtonNode(const std::string& name, int x, int y, const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "rect": {"anchoredPosition": [)" + std::to_string(x) + ", " +
         std::to_string(y) + R"(], "sizeDelta": [60, 60]},
            "components": [{"type": "Image"}, {"type": "Button"}], "children": [)" + children + "]}";
}

/// "_common/_ui/popup/prefabs/PopupKidsLock": the keypad's keys 60 px apart.
inline std::string KidsLockTemplate() {
  std::string keys;
  for (int d = 1; d <= 9; ++d) {
    if (d > 1) keys += ",";
    keys += ButtonNode("num_" + std::to_string(d), ((d - 1) % 3 - 1) * 70, (1 - (d - 1) / 3) * 70, TextNode("txt"));
  }
  return R"({"name": "PopupKidsLock", "rect": {},
    "components": [{"type": "Canvas", "sortingOrder": 100}, {"type": "KidsLockPopup"}],
    "children": [{"name": "root", "rect": {"sizeDelta": [500, 400]}, "components": [{"type": "Image"}],
      "children": [)" +
         TextNode("txt_title") + "," + TextNode("txt_question") + "," + TextNode("txt_numbers") + "," +
         ButtonNode("btn_close", 200, 160) + R"(,
        {"name": "keypad", "rect": {"anchoredPosition": [0, -60], "sizeDelta": [220, 220]}, "children": [)" +
         keys + "]}]}]}";
}

/// "_common/_ui/popup/prefabs/PopupLoginInfo_landscape".
inline std::string LoginInfoTemplate() {
  return R"({"name": "PopupLoginInfo_landscape", "rect": {},
    "components": [{"type": "Canvas", "sortingOrder": 100}, {"type": "PopupLoginInfo"}],
    "children": [{"name": "root", "rect": {"sizeDelta": [500, 400]}, "components": [{"type": "Image"}],
      "children": [)" +
         TextNode("txt_title") + "," + TextNode("txt_appname") + "," + TextNode("txt_version") + "," +
         ButtonNode("btn_close", 200, 160, TextNode("txt")) + R"(,
        {"name": "language", "rect": {"sizeDelta": [400, 100]},
         "children": [)" + TextNode("txt_label") + R"(, {"name": "dropdown_slot", "rect": {}}]}]}]})";
}

using engine::testing::WriteWav;

}  // namespace Quorbel::Account::testing
