// The navigation record: the variant each content was last switched to in
// this run, also written to stored preferences under "SceneIndex_" + the
// content identifier. Nothing reads the stored values back; they are kept for
// the record.
#pragma once

#include <map>
#include <string>

namespace Quorbel::Util {

class QBSceneNavigationContainer {
 public:
  /// Remembers the content's variant and stores it under "SceneIndex_" + contentsName.
  static void SetContentsIndex(const std::string& contentsName, int index);
  /// The variant remembered in this run; 0 for a content not set yet.
  static int GetContentsIndex(const std::string& contentsName);
  /// Content identifier -> variant, empty until the first SetContentsIndex.
  static const std::map<std::string, int>& dicContentsIndex();
};

}  // namespace Quorbel::Util
