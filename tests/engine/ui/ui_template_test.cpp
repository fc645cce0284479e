/*
 * Builds whole canvases from JSON templates and checks that the resulting objects carry the given
 * fields and react to taps. The fixture makes a temporary folder the resource root, and its loader
 * takes a template from text to live objects in one call. A probe component notes in statics what
 * an Awake hook sees during that call, and the first test reads them afterwards. Tap positions are
 * worked out by hand from the rects in the JSON, in screen pixels with y counted upwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/component_registry.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using testing::UITest;

// Notes, at creation, what an app component's Awake sees of the UI around it.
class SizeProbe : public Component {
 public:
  const char* TypeName() const override { return "SizeProbe"; }
  // Static, so that a test can read the values without finding the instance. The last Awake to run
  // decides what they hold.
  static inline float canvasScale = 0;
  static inline Vector2 size;
  // The probe must sit below a Canvas and on an object whose transform is a RectTransform, as both
  // are used directly.
  void Awake() override {
    auto* canvas = GetComponentInParent<Canvas>();
    canvasScale = canvas->transform()->localScale().x;
    size = static_cast<RectTransform*>(transform())->size();
  }
};

// Sizes and positions are in units of the 1560 x 720 reference, not pixels. References such as
// "root/checklist/privacy/tick" are paths that start below the template's top object, so they
// leave out the name PolicyCanvas. The fields given here are repeated as expected values in the
// first test; change both together.
constexpr const char* kPolicyCanvas = R"({
  "name": "PolicyCanvas", "rect": {},
  "components": [
    {"type": "Canvas", "sortingOrder": 5},
    {"type": "CanvasScaler", "referenceResolution": [1560, 720], "matchWidthOrHeight": 1}
  ],
  "children": [
    {"name": "EventSystem", "components": [{"type": "EventSystem", "pixelDragThreshold": 20}]},
    {"name": "root", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "Image", "color": "#00000066"}, {"type": "SizeProbe"}],
     "children": [
       {"name": "txt_title",
        "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -20],
                 "sizeDelta": [600, 80]},
        "components": [{"type": "Text", "text": "Terms", "fontSize": 48, "alignment": "MiddleCenter",
                        "color": "#333333", "raycastTarget": false}]},
       {"name": "ok_btn", "rect": {"anchoredPosition": [0, -200], "sizeDelta": [300, 100]},
        "components": [{"type": "Image"},
                       {"type": "Button", "interactable": false, "pressScale": 0.95,
                        "colors": {"pressedColor": "#808080", "fadeDuration": 0}}]},
       {"name": "checklist", "rect": {"anchoredPosition": [0, 100], "sizeDelta": [600, 200]},
        "components": [{"type": "VerticalLayoutGroup", "spacing": 10, "childAlignment": "UpperCenter",
                        "childControlWidth": false, "childControlHeight": false,
                        "childForceExpandWidth": false, "childForceExpandHeight": false}],
        "children": [
          {"name": "privacy", "rect": {"sizeDelta": [500, 60]},
           "components": [{"type": "Image"}, {"type": "Toggle", "graphic": "root/checklist/privacy/tick"}],
           "children": [{"name": "tick", "rect": {"sizeDelta": [40, 40]},
                         "components": [{"type": "Image", "raycastTarget": false}]}]}
        ]},
       {"name": "gage", "rect": {"anchoredPosition": [0, -320], "sizeDelta": [400, 30]},
        "components": [{"type": "Slider", "value": 0.25, "fillRect": "root/gage/Fill"}],
        "children": [{"name": "Fill", "rect": {}, "components": [{"type": "Image", "imageType": "Filled",
                                                                  "fillMethod": "Horizontal"}]}]}
     ]}
  ]
})";

// Keeps the template files under the harness's data directory, so that nothing is written to the
// project's own assets.
class UITemplateTest : public UITest {
 protected:
  // The base goes first, because the event system it provides is switched off right after. The
  // probe's type has to be registered before a template that names it is instantiated.
  void SetUp() override {
    UITest::SetUp();
    eventSystem->SetEnabled(false);  // the template brings its own
    ComponentRegistry::Add<SizeProbe>("SizeProbe");
    assets = harness.dataDir() / "assets";
    // An output stream does not create folders, so the one for the canvas template must exist
    // before the first load.
    std::filesystem::create_directories(assets / "PolicyScene/Prefabs");
    InstallDataLoaders();
    // Resource names are relative to this root and have no extension: "selector" stands for
    // assets/selector.json.
    Resources::SetRoots({assets.string()});
  }
  // Undoes the setup in reverse, the resources before the base.
  void TearDown() override {
    Resources::Clear();
    UITest::TearDown();
  }
  // Writes the text to a file, refreshes the resources so that a file made after SetRoots is
  // found, then instantiates the template. The folder part of the path must exist already. The
  // unnamed stream is destroyed at the end of its statement, so the file is complete on disk
  // before Refresh looks at it.
  GameObject* Load(const std::string& path, const std::string& text) {
    std::ofstream(assets / (path + ".json")) << text;
    Resources::Refresh();
    return Instantiate(Resources::Load<Template>(path));
  }
  std::filesystem::path assets;
};

TEST_F(UITemplateTest, ACanvasTemplateBuildsAndWorks) {
  // Set before loading, because the probe records the scale while the canvas is being built.
  // Matching by height gives 1080 / 720 = 1.5 pixels per unit.
  Screen::SetSize(2400, 1080);
  GameObject* canvasObject = Load("PolicyScene/Prefabs/PolicyCanvas", kPolicyCanvas);
  ASSERT_NE(canvasObject, nullptr);
  EXPECT_NEAR(SizeProbe::canvasScale, 1.5f, 1e-4f) << "the scaler applied before later Awake hooks ran";
  // The root is anchored to all four edges with no size of its own, so it is as large as the
  // canvas: 2400 / 1.5 = 1600 by 1080 / 1.5 = 720 units.
  EXPECT_NEAR(SizeProbe::size.x, 1600, 0.01f);
  EXPECT_NEAR(SizeProbe::size.y, 720, 0.01f);

  auto* canvas = canvasObject->GetComponent<Canvas>();
  EXPECT_EQ(canvas->sortingOrder, 5);
  EXPECT_EQ(canvasObject->GetComponent<CanvasScaler>()->matchWidthOrHeight, 1);
  // The fixture's own event system is disabled, so the current one should be the template's, which
  // the threshold of 20 confirms.
  ASSERT_NE(EventSystem::current(), nullptr);
  EXPECT_EQ(EventSystem::current()->pixelDragThreshold, 20);
  auto* title = canvasObject->transform()->Find("root/txt_title")->gameObject()->GetComponent<Text>();
  EXPECT_EQ(title->text(), "Terms");
  EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
  EXPECT_FALSE(title->raycastTarget);
  auto* ok = canvasObject->transform()->Find("root/ok_btn")->gameObject()->GetComponent<Button>();
  EXPECT_FALSE(ok->interactable());
  EXPECT_FLOAT_EQ(ok->pressScale, 0.95f);
  EXPECT_EQ(ok->colors.pressedColor.R8(), 0x80);
  auto* layout = canvasObject->transform()->Find("root/checklist")->gameObject()->GetComponent<VerticalLayoutGroup>();
  EXPECT_FLOAT_EQ(layout->spacing, 10);
  EXPECT_EQ(layout->childAlignment, TextAnchor::UpperCenter);

  int clicks = 0;
  ok->onClick.AddListener([&] { ++clicks; });
  StepFrames(1);
  // The button's centre: the canvas centre (1200, 540) plus (0, -200) units of 1.5 pixels.
  TapAt(1200, 540 - 300);
  EXPECT_EQ(clicks, 0) << "not interactable, as the template says";
  // The same point is tapped again, which shows that the first tap was ignored because of the flag
  // and not because it missed the button.
  ok->SetInteractable(true);
  TapAt(1200, 540 - 300);
  EXPECT_EQ(clicks, 1);

  auto* toggle = canvasObject->transform()->Find("root/checklist/privacy")->gameObject()->GetComponent<Toggle>();
  ASSERT_NE(toggle->graphic.get(), nullptr) << "the reference by path was resolved";
  // The row is laid out at the top of the checklist: centre x 1200, y 540 + (100 + 100 - 30) * 1.5.
  TapAt(1200, 540 + 170 * 1.5f);
  EXPECT_TRUE(toggle->isOn());

  auto* slider = canvasObject->transform()->Find("root/gage")->gameObject()->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  // No input touches the slider, so its template value must have reached the image that fillRect
  // names. As that image is of the filled type, the value is looked for in fillAmount.
  auto* fill = canvasObject->transform()->Find("root/gage/Fill")->gameObject()->GetComponent<Image>();
  EXPECT_EQ(fill->type, Image::Type::Filled);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f) << "a filled image shows the value by its fill";
}

// Three files work together here: the canvas names ui/list and ui/row, so both are written before
// Load, whose single refresh picks up all of them.
TEST_F(UITemplateTest, DropdownListAndRowsComeFromTemplates) {
  std::filesystem::create_directories(assets / "ui");
  // The list hangs from the drop-down's bottom edge, as its anchors lie there and its pivot is at
  // its own top. The child named "design-time row" is there to be dropped: it must not show up in
  // the opened list.
  std::ofstream(assets / "ui/list.json") << R"({"name": "Template",
      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1], "sizeDelta": [0, 150]},
      "components": [{"type": "Image", "color": "#EEEEEE"}],
      "children": [{"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    "components": [{"type": "RectMask2D"}],
                    "children": [{"name": "Content",
                                  "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 150]},
                                  "components": [{"type": "VerticalLayoutGroup", "childControlHeight": false,
                                                  "childForceExpandHeight": false}],
                                  "children": [{"name": "design-time row", "rect": {}}]}]}]})";
  // The reference "Item Checkmark" is a path inside the row itself. The list's layout does not
  // control heights, so a row keeps its 50 units, on which the tap on the first row depends.
  std::ofstream(assets / "ui/row.json") << R"({"name": "Item", "rect": {"sizeDelta": [0, 50]},
      "components": [{"type": "Image"}, {"type": "Toggle", "graphic": "Item Checkmark"}],
      "children": [{"name": "Item Checkmark", "rect": {"sizeDelta": [20, 20]}, "components": [{"type": "Image"}]},
                   {"name": "Item Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    "components": [{"type": "Text", "raycastTarget": false}]}]})";
  // There is no scaler, so one unit is one pixel and the drop-down covers x 100 to 400 and y 400
  // to 460. The value is an index from 0, so 1 selects "Español".
  GameObject* canvasObject = Load("selector", R"({"name": "Canvas", "rect": {},
      "components": [{"type": "Canvas"}],
      "children": [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "language", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [100, 400], "sizeDelta": [300, 60]},
         "components": [{"type": "Image"},
                        {"type": "Dropdown", "options": ["English", "Español", ""], "value": 1,
                         "captionText": "language/Label", "template": "ui/list", "itemTemplate": "ui/row"}],
         "children": [{"name": "Label", "rect": {}, "components": [{"type": "Text", "raycastTarget": false}]}]}]})");
  ASSERT_NE(canvasObject, nullptr);
  auto* dropdown = canvasObject->transform()->Find("language")->gameObject()->GetComponent<Dropdown>();
  ASSERT_NE(dropdown, nullptr);
  // Checked before a frame is stepped, so the caption must be filled in while the template is
  // being built.
  EXPECT_EQ(dropdown->captionText->text(), "Español");
  std::vector<int> chosen;
  dropdown->onValueChanged.AddListener([&](int v) { chosen.push_back(v); });
  StepFrames(1);
  // The middle of the drop-down: 100 + 300 / 2 and 400 + 60 / 2.
  TapAt(250, 430);
  Transform* content = dropdown->transform()->Find("Dropdown List/Viewport/Content");
  ASSERT_NE(content, nullptr) << "the list template was instantiated under the drop-down";
  ASSERT_EQ(content->childCount(), 4) << "row template, two languages, the empty option; no design-time rows";
  // Child 0 is the row template, so option n is child n + 1; the chosen option 1 is therefore
  // child 2.
  EXPECT_EQ(content->GetChild(1)->gameObject()->name(), "Item 0: English");
  auto* label = content->GetChild(1)->Find("Item Label")->gameObject()->GetComponent<Text>();
  EXPECT_EQ(label->text(), "English");
  EXPECT_TRUE(content->GetChild(2)->gameObject()->GetComponent<Toggle>()->isOn()) << "the chosen option is ticked";
  TapAt(250, 375);  // the first row: 400 down to 350
  // A single entry shows that opening the list raised no event and that the choice raised just
  // one.
  EXPECT_EQ(chosen, (std::vector<int>{0}));
  EXPECT_EQ(dropdown->captionText->text(), "English");
}

// Covers two kinds of bad value: a text that names no enum value, and a number where a text is
// expected. Each must be logged, and the canvas must keep its overlay mode.
TEST_F(UITemplateTest, UnknownEnumNamesAreReportedAndIgnored) {
  GameObject* o = Load("bad", R"({"name": "c", "rect": {},
      "components": [{"type": "Canvas", "renderMode": "Sideways"}],
      "children": [{"name": "t", "rect": {}, "components": [{"type": "Text", "alignment": 4}]}]})");
  ASSERT_NE(o, nullptr) << "a bad field is not a broken template";
  EXPECT_EQ(o->GetComponent<Canvas>()->renderMode, RenderMode::ScreenSpaceOverlay);
  EXPECT_TRUE(log().Contains("unknown value 'Sideways'"));
  EXPECT_TRUE(log().Contains("'alignment' must be a text"));
}

}  // namespace
}  // namespace engine::ui
