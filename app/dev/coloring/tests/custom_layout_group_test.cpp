// What CustomLayoutGroup's row rule really does. It steps by HALF the first
// child's width plus |fSpacing| (so children wider than that step overlap),
// keeps each child's own y, and sets the content's right offset to
// (fBaseSpacing * fViewRange + fSpacing) * count, which is not the row's width.
#include <gtest/gtest.h>

#include <vector>

#include "app/dev/coloring/custom_layout_group.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Dev::testing {
namespace {

using engine::ui::RectTransform;

struct RowCase {
  const char* name;
  std::vector<float> widths;  // the children's widths (size delta x), in child order
  float spacing, viewRange, firstPosX;
  std::vector<float> xs;      // their anchored x afterwards
  float contentRight;         // the content's top-right offset x afterwards
  float spacingAfter;         // fSpacing afterwards
};

const RowCase kRows[] = {
    // step = 100 / 2 + 20 = 70 < 100: neighbours overlap by 30.
    {"StepIsHalfTheFirstWidthPlusSpacing", {100, 100, 100}, 20, 0.5f, 43, {43, 113, 183}, (25 + 20) * 3.0f, 20},
    {"ANegativeSpacingCountsAsPositive", {100, 100, 100}, -20, 0.5f, 43, {43, 113, 183}, (25 + 20) * 3.0f, 20},
    // Only the first child's width counts, whatever the others are.
    {"OnlyTheFirstChildsWidthSetsTheStep", {80, 200, 10}, 60, 0.5f, 0, {0, 100, 200}, (20 + 60) * 3.0f, 60},
    {"TheViewRangeScalesOnlyTheContentWidth", {100, 100}, 20, 1, 43, {43, 113}, (50 + 20) * 2.0f, 20},
    {"ASingleChildSitsAtTheFirstPosition", {140}, 10, 0.5f, 43, {43}, 35 + 10, 10},
};

class CustomLayoutRowTest : public engine::testing::EngineTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(CustomLayoutRowTest, PlacesTheChildrenAndSizesTheContent) {
  const RowCase& c = GetParam();
  engine::GameObject* content = engine::GameObject::CreateWith<RectTransform>("Content");
  auto* contentRect = dynamic_cast<RectTransform*>(content->transform());
  contentRect->SetOffsetMax({999, -7});
  std::vector<RectTransform*> children;
  for (size_t i = 0; i < c.widths.size(); ++i) {
    engine::GameObject* child = engine::GameObject::CreateWith<RectTransform>("icon", content->transform());
    auto* rect = dynamic_cast<RectTransform*>(child->transform());
    rect->SetSizeDelta({c.widths[i], 50});
    rect->SetAnchoredPosition({-500, 10.0f * static_cast<float>(i)});
    children.push_back(rect);
  }
  auto* layout = content->AddComponent<CustomLayoutGroup>();
  layout->fSpacing = c.spacing;
  layout->fViewRange = c.viewRange;
  layout->firstPosX = c.firstPosX;

  layout->ReArrangementObjs();

  ASSERT_EQ(layout->lstObjs.size(), c.widths.size());
  for (size_t i = 0; i < children.size(); ++i) {
    EXPECT_FLOAT_EQ(children[i]->anchoredPosition().x, c.xs[i]) << "child " << i;
    EXPECT_FLOAT_EQ(children[i]->anchoredPosition().y, 10.0f * static_cast<float>(i)) << "child " << i << " keeps its y";
  }
  EXPECT_FLOAT_EQ(layout->fBaseSpacing, c.widths.front() / 2);
  EXPECT_FLOAT_EQ(layout->fSpacing, c.spacingAfter);
  EXPECT_FLOAT_EQ(contentRect->offsetMax().x, c.contentRight);
  EXPECT_FLOAT_EQ(contentRect->offsetMax().y, -7) << "the content's top offset stays";
}

INSTANTIATE_TEST_SUITE_P(Rows, CustomLayoutRowTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST_F(CustomLayoutRowTest, AContentWithoutChildrenIsLeftAsItWas) {
  engine::GameObject* content = engine::GameObject::CreateWith<RectTransform>("Empty");
  auto* rect = dynamic_cast<RectTransform*>(content->transform());
  rect->SetOffsetMax({120, 3});
  auto* layout = content->AddComponent<CustomLayoutGroup>();
  layout->fSpacing = -5;
  layout->ReArrangementObjs();
  EXPECT_FLOAT_EQ(rect->offsetMax().x, 120);
  EXPECT_FLOAT_EQ(layout->fSpacing, -5);
  EXPECT_TRUE(layout->lstObjs.empty());
}

}  // namespace
}  // namespace Quorbel::Dev::testing
