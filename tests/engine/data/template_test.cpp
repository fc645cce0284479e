/*
 * Builds game objects from JSON templates and scene files, and checks both good builds and
 * refusals. Files go into the temporary folder and are loaded through Resources or SceneManager;
 * one test also passes text straight to Template::FromText. The Widget component reads fields of
 * several kinds and notes its Awake in a shared list, which shows whether hooks ran and in what
 * order. Refused input must leave no object behind and log its problem once.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_manager.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "tests/engine/data/data_fixture.h"

namespace engine {
namespace {

// Filled by Widget::Awake. It outlives a single test, so SetUp empties it.
std::vector<std::string> order;

class Widget : public Component {
 public:
  const char* TypeName() const override { return "Widget"; }
  // The starting values are what a refused field keeps. A count of 1 rather than 0 lets a test
  // tell a kept default from a zeroed field.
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
    // Read takes plain values, while Ref and RefList take paths to objects. For peer the named
    // object must also carry a Widget, or the build fails.
    in.Ref("target", target);
    in.Ref("peer", peer);
    in.RefList("points", points);
  }
  void Awake() override {
    order.push_back(name() + ".Awake");
    // Noted at this moment because a look at target after Instantiate could not show whether it
    // was already set when the hook ran.
    sawTargetInAwake = static_cast<bool>(target);
  }
};

class TemplateTest : public testing::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    order.clear();
    // Files name the component by this text; an unregistered name is refused as an unknown
    // component type.
    ComponentRegistry::Add<Widget>("Widget");
  }
};

TEST_F(TemplateTest, FieldsReferencesAndHookOrder) {
  // Short forms are filled up: a position of two numbers gets z = 0, and the single scale 2
  // applies to all three axes. Reference paths start at the object that holds the component, so
  // "." is Panel itself and "ok_btn/icon" its grandchild.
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
  // The alpha comes last in the text: #FF000080 is red with alpha 0x80.
  EXPECT_EQ(w->tint.A8(), 0x80);
  EXPECT_EQ(w->offset, Vector3(1, 2, 3));
  EXPECT_EQ(w->steps, (std::vector<int>{4, 5}));
  GameObject* ok = panel->transform()->Find("ok_btn")->gameObject();
  EXPECT_EQ(w->target.get(), ok);
  EXPECT_EQ(w->peer.get(), ok->GetComponent<Widget>());
  ASSERT_EQ(w->points.size(), 2u);
  EXPECT_EQ(w->points[0].get(), panel->transform());
  EXPECT_TRUE(w->sawTargetInAwake) << "references are resolved before any creation hook";
  // The parent wakes before its child. The icon has no Widget and so adds no entry.
  EXPECT_EQ(order, (std::vector<std::string>{"Panel.Awake", "ok_btn.Awake"}));
  EXPECT_EQ(ok->transform()->localScale(), Vector3(2, 2, 2));
  // Find reaches the icon by its path although it is inactive.
  EXPECT_FALSE(panel->transform()->Find("ok_btn/icon")->gameObject()->activeSelf());
  EXPECT_EQ(panel->transform()->position(), Vector3(1, 2, 0));
}

TEST_F(TemplateTest, ABadFileYieldsNoneWithOneLineNamingFileAndProblem) {
  struct Case {
    const char* file;
    const char* text;
    const char* problem;
  };
  // Each problem text must appear exactly once in the log, so a failure that is reported again
  // further up would be caught too.
  const Case cases[] = {
      {"bad/notjson.json", "{ \"name\": ", "not valid JSON"},
      {"bad/unknown.json", R"({"name": "x", "components": [{"type": "Nope"}]})", "unknown component type 'Nope'"},
      {"bad/dangling.json", R"({"name": "x", "components": [{"type": "Widget", "target": "missing"}]})",
       "reference 'missing' of Widget.target on 'x' resolves to nothing"},
      {"bad/wrongcomponent.json",
       R"({"name": "x", "components": [{"type": "Widget", "peer": "y"}], "children": [{"name": "y"}]})",
       "reference 'y' of Widget.peer"},
      // Members of the wrong kind are reported, not thrown out of the loader.
      {"bad/name-number.json", R"({"name": 1})", "an object's \"name\" must be a text"},
      {"bad/child-name-number.json", R"({"name": "x", "children": [{"name": [1]}]})",
       "an object's \"name\" must be a text"},
      {"bad/type-number.json", R"({"name": "x", "components": [{"type": 7}]})",
       "a component of 'x' has no \"type\" text"},
      // A template that holds itself, directly or through another, would be
      // built until the stack overflows.
      {"bad/self.json", R"({"name": "x", "children": [{"template": "bad/self"}]})",
       "template 'bad/self' holds itself"},
      {"bad/ping.json", R"({"name": "x", "children": [{"template": "bad/pong"}]})",
       "template 'bad/ping' holds itself"},
  };
  // Closes the circle for the ping case: ping holds pong, and pong holds ping. It is written up
  // front so that it exists when ping is built.
  Write("bad/pong.json", R"({"name": "pong", "children": [{"template": "bad/ping"}]})");
  for (const Case& c : cases) {
    Write(c.file, c.text);
    log().Clear();
    // Cuts off the five characters of ".json", since resource paths have no extension:
    // "bad/self.json" becomes "bad/self".
    std::string path = std::string(c.file).substr(0, std::string(c.file).size() - 5);
    auto templ = Resources::Load<Template>(path);
    // The refusal may come from the load or from the build; either way no object may result.
    GameObject* made = templ ? Instantiate(templ) : nullptr;
    EXPECT_EQ(made, nullptr) << c.file;
    EXPECT_EQ(log().Count(c.problem), 1) << c.file;
    EXPECT_TRUE(log().Contains(c.file)) << "the line names the file: " << c.file;
    // The faulty objects are named x, so an object left over from a build that broke off halfway
    // would be found here.
    EXPECT_EQ(GameObject::Find("x"), nullptr) << "nothing of a failed build is left: " << c.file;
    EXPECT_TRUE(order.empty()) << "no hook ran for a failed build: " << c.file;
  }
}

// Nesting beyond what any of our files needs is refused with one line before
// the recursive build starts (30,000 levels used to overflow the stack).
TEST_F(TemplateTest, DeepNestingIsRefusedWithOneLine) {
  // Each level adds two levels of JSON, an object and its list of children, around an innermost
  // {}. So nested(30) is 61 levels deep and passes, while nested(64) is 129, one above the limit
  // of 128.
  auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"name": "x", "children": [)";
    text += "{}";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
  };
  struct Case {
    int levels;
    bool loads;
  };
  for (Case c : {Case{30, true}, Case{64, false}, Case{30000, false}}) {
    log().Clear();
    // The second argument is the file name that the log line shows.
    auto templ = Template::FromText(nested(c.levels), "deep.json");
    GameObject* made = templ ? Instantiate(templ) : nullptr;
    EXPECT_EQ(made != nullptr, c.loads) << c.levels;
    if (!c.loads) {
      EXPECT_EQ(log().Count("deep.json: nested deeper than 128 levels"), 1) << c.levels;
    }
    // Removed at once so that it does not linger into the next round.
    if (made) DestroyImmediate(made);
  }
  // A chain of templates deeper than the object limit, each file shallow.
  for (int i = 0; i < 70; ++i)
    Write("chain/" + std::to_string(i) + ".json",
          R"({"name": "c", "children": [{"template": "chain/)" + std::to_string(i + 1) + R"("}]})");
  Write("chain/70.json", R"({"name": "end"})");
  log().Clear();
  EXPECT_EQ(Instantiate(Resources::Load<Template>("chain/0")), nullptr);
  EXPECT_EQ(log().Count("objects nested deeper than 64 levels"), 1);
}

// Numbers outside a field's type keep the default with a warning naming the
// field; the rest of the object loads.
TEST_F(TemplateTest, NumbersOutOfRangeKeepTheDefault) {
  // 1e39 is beyond a float, 1e30 beyond an int, and 4294967296 is 2^32, also beyond an int. The
  // offset is valid and shows that fields after a refused one are still read.
  Write("odd/widget.json", R"({"name": "w", "layer": 99, "position": [1e39, 0],
    "components": [{"type": "Widget", "count": 1e30, "speed": 1e39, "steps": [1, 4294967296], "offset": [1, 2, 3]}]})");
  GameObject* w = Instantiate(Resources::Load<Template>("odd/widget"));
  ASSERT_NE(w, nullptr);
  auto* widget = w->GetComponent<Widget>();
  EXPECT_EQ(widget->count, 1);
  EXPECT_EQ(widget->speed, 0);
  // One bad entry refuses the whole list; the valid 1 is not kept on its own.
  EXPECT_TRUE(widget->steps.empty());
  EXPECT_EQ(widget->offset, Vector3(1, 2, 3));
  EXPECT_EQ(w->layer(), 0);
  // Likewise one bad coordinate drops the whole position.
  EXPECT_EQ(w->transform()->localPosition(), Vector3(0, 0, 0));
  for (const char* line : {"field 'count' must be a whole number", "field 'speed' must be a number",
                           "field 'steps' must be a list of whole numbers", "layer must be a whole number from 0 to 31",
                           "position must be [x, y] or [x, y, z]"})
    EXPECT_EQ(log().Count(line), 1) << line;
}

TEST_F(TemplateTest, ASceneObjectNamedByANumberLoadsAnEmptySceneWithOneLine) {
  // The first object is valid, so finding it afterwards would mean that the scene was built in
  // part.
  Write("scenes/BadName.json", R"({"objects": [{"name": "fine"}, {"name": 1}]})");
  SceneManager::LoadScene("BadName");
  StepFrames(1);
  EXPECT_EQ(GameObject::Find("fine"), nullptr);
  EXPECT_EQ(log().Count("BadName.json: an object's \"name\" must be a text"), 1);
}

TEST_F(TemplateTest, NestedTemplatesAndSceneFiles) {
  // Here "." must mean the button itself, even when the template is nested in a scene and renamed.
  Write("prefabs/button.json", R"({"name": "button", "components": [{"type": "Widget", "target": "."}]})");
  // The place that uses a template can set its own name and position: button becomes play at (3,
  // 0). Logic points into the tree of another root object by a path from the top of the scene, so
  // references have to be resolved across all of the scene's objects.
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
