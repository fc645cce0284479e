#include "app/util/qb_scene_navigation_container.h"

#include <gtest/gtest.h>

#include "app/util/contents_names.h"
#include "engine/data/player_prefs.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

class SceneNavigationTest : public engine::testing::EngineTest {};

TEST_F(SceneNavigationTest, TheNavigationRecordKeepsEachContentsVariant) {
  EXPECT_TRUE(QBSceneNavigationContainer::dicContentsIndex().empty());
  QBSceneNavigationContainer::SetContentsIndex(ContentsNames::BREAD, 2);
  QBSceneNavigationContainer::SetContentsIndex(ContentsNames::COLORING, 5);
  QBSceneNavigationContainer::SetContentsIndex(ContentsNames::BREAD, 3);
  EXPECT_EQ(QBSceneNavigationContainer::GetContentsIndex(ContentsNames::BREAD), 3);
  EXPECT_EQ(QBSceneNavigationContainer::GetContentsIndex(ContentsNames::COLORING), 5);
  EXPECT_EQ(QBSceneNavigationContainer::GetContentsIndex(ContentsNames::RUNNING), 0);
  EXPECT_EQ(QBSceneNavigationContainer::dicContentsIndex().size(), 2u);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("SceneIndex_bread", -1), 3);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("SceneIndex_coloring", -1), 5);
}

}  // namespace
}  // namespace Quorbel::Util
