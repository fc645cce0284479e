// Small stand-ins of the account module's popup templates (the parts the
// code looks up by name, nothing of the look) and a short WAV writer, for
// the account tests and the menu tests that go through the parental gate.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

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

/// A mono 16-bit WAV of the given length.
inline void WriteWav(const std::filesystem::path& file, double seconds) {
  std::filesystem::create_directories(file.parent_path());
  const uint32_t rate = 22050;
  const auto samples = static_cast<uint32_t>(seconds * rate);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i % 50) * 100));
}

}  // namespace Quorbel::Account::testing
