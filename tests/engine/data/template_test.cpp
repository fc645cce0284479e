#include <gtest/gtest.h>

#include "engine/core/scene_manager.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "tests/engine/data/data_fixture.h"

namespace engine {
namespace {

std::vector<std::string> order;

class Widget : public Component {
 public:
  const char* TypeName() const override { return "Widget"; }
  int count = 1;
  float speed = 0;
  std::string label;
  Color tint = Color::white();
  Vector3 offset;
  std::vector<int> steps;
  Ref<GameObject> target;
  Ref<Widget> peer;
  std::vector<Ref<Transform>> points;
  bool sawTargetInAwake = false;
  void Deserialize(FieldReader& in) override {
    in.Read("count", count);
    in.Read("speed", speed);
    in.Read("label", label);
    in.Read("tint", tint);
    in.Read("offset", offset);
    in.Read("steps", steps);
    in.Ref("target", target);
    in.Ref("peer", peer);
    in.RefList("points", points);
  }
  void Awake() override {
    order.push_back(name() + ".Awake");
    sawTargetInAwake = static_cast<bool>(target);
  }
};

class TemplateTest : public testing::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    order.clear();
    ComponentRegistry::Add<Widget>("Widget");
  }
};

TEST_F(TemplateTest, FieldsReferencesAndHookOrder) {
  Write("prefabs/panel.json", R"({
    "name": "Panel", "position": [1, 2],
    "components": [{"type": "Widget", "count": 3, "speed": 1.5, "label": "hi", "tint": "#FF000080",
                    "offset": [1, 2, 3], "steps": [4, 5], "target": "ok_btn", "peer": "ok_btn",
                    "points": [".", "ok_btn/icon"]}],
    "children": [
      {"name": "ok_btn", "scale": 2, "components": [{"type": "Widget"}],
       "children": [{"name": "icon", "active": false}]}
    ]})");
  auto templ = Resources::Load<Template>("prefabs/panel");
  ASSERT_TRUE(templ);
  GameObject* panel = Instantiate(templ);
  ASSERT_NE(panel, nullptr);
  auto* w = panel->GetComponent<Widget>();
  EXPECT_EQ(w->count, 3);
  EXPECT_FLOAT_EQ(w->speed, 1.5f);
  EXPECT_EQ(w->label, "hi");
  EXPECT_EQ(w->tint.A8(), 0x80);
  EXPECT_EQ(w->offset, Vector3(1, 2, 3));
  EXPECT_EQ(w->steps, (std::vector<int>{4, 5}));
  GameObject* ok = panel->transform()->Find("ok_btn")->gameObject();
  EXPECT_EQ(w->target.get(), ok);
  EXPECT_EQ(w->peer.get(), ok->GetComponent<Widget>());
  ASSERT_EQ(w->points.size(), 2u);
  EXPECT_EQ(w->points[0].get(), panel->transform());
  EXPECT_TRUE(w->sawTargetInAwake) << "references are resolved before any creation hook";
  EXPECT_EQ(order, (std::vector<std::string>{"Panel.Awake", "ok_btn.Awake"}));
  EXPECT_EQ(ok->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_FALSE(panel->transform()->Find("ok_btn/icon")->gameObject()->activeSelf());
  EXPECT_EQ(panel->transform()->position(), Vector3(1, 2, 0));
}

TEST_F(TemplateTest, ABadFileYieldsNoneWithOneLineNamingFileAndProblem) {
  struct Case {
    const char* file;
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"bad/notjson.json", "{ \"name\": ", "not valid JSON"},
      {"bad/unknown.json", R"({"name": "x", "components": [{"type": "Nope"}]})", "unknown component type 'Nope'"},
      {"bad/dangling.json", R"({"name": "x", "components": [{"type": "Widget", "target": "missing"}]})",
       "reference 'missing' of Widget.target on 'x' resolves to nothing"},
      {"bad/wrongcomponent.json",
       R"({"name": "x", "components": [{"type": "Widget", "peer": "y"}], "children": [{"name": "y"}]})",
       "reference 'y' of Widget.peer"},
  };
  for (const Case& c : cases) {
    Write(c.file, c.text);
    log().Clear();
    std::string path = std::string(c.file).substr(0, std::string(c.file).size() - 5);
    auto templ = Resources::Load<Template>(path);
    GameObject* made = templ ? Instantiate(templ) : nullptr;
    EXPECT_EQ(made, nullptr) << c.file;
    EXPECT_EQ(log().Count(c.problem), 1) << c.file;
    EXPECT_TRUE(log().Contains(c.file)) << "the line names the file: " << c.file;
    EXPECT_EQ(GameObject::Find("x"), nullptr) << "nothing of a failed build is left: " << c.file;
    EXPECT_TRUE(order.empty()) << "no hook ran for a failed build: " << c.file;
  }
}

TEST_F(TemplateTest, NestedTemplatesAndSceneFiles) {
  Write("prefabs/button.json", R"({"name": "button", "components": [{"type": "Widget", "target": "."}]})");
  Write("scenes/Menu.json", R"({"objects": [
      {"name": "Canvas", "children": [{"template": "prefabs/button", "name": "play", "position": [3, 0]}]},
      {"name": "Logic", "components": [{"type": "Widget", "target": "Canvas/play"}]}]})");
  SceneManager::LoadScene("Menu");
  StepFrames(1);
  GameObject* play = GameObject::Find("Canvas/play");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->GetComponent<Widget>()->target.get(), play);
  EXPECT_EQ(play->transform()->localPosition(), Vector3(3, 0, 0));
  EXPECT_EQ(GameObject::Find("Logic")->GetComponent<Widget>()->target.get(), play);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
}

}  // namespace
}  // namespace engine
