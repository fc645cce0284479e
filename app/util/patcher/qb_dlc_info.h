// One downloadable file of the content list: which content it belongs to, in
// which language, how big it is, its version tag and where to fetch it.
#pragma once

#include <cstdint>
#include <string>

namespace Quorbel::Util::Patcher {

struct QBDLCInfo {
  /// The content id ("album_item_id"); for a video, the video's id.
  int nID = 0;
  /// Bytes of the file ("data"."size"), checked against free storage.
  std::uint64_t fileSize = 0;
  /// Upper-case language code ("lang"), such as "EN" or "KO".
  std::string contentsLanguage;
  /// Version tag ("data"."checksum"), compared as text with the stored one;
  /// not a digest of the bytes.
  std::string checksum;
  /// Download address ("data"."url"); its extension names the stored file's.
  std::string downloadURL;

  friend bool operator==(const QBDLCInfo&, const QBDLCInfo&) = default;
};

}  // namespace Quorbel::Util::Patcher
