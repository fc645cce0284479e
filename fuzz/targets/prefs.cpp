// Stored preferences (prefs.json). Whatever a readable file holds must be
// written back in a form that reads again: an infinity kept from the file
// would be saved as null and lose every preference at the next start.
#include <filesystem>

#include "engine/data/player_prefs.h"
#include "fuzz/support/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  const fs::path folder = fuzz::TempDir() / "prefs";
  std::error_code ec;
  fs::remove_all(folder, ec);
  const fs::path file = fuzz::WriteTemp("prefs/prefs.json", fuzz::Text(data, size));
  engine::PlayerPrefs::Open(file.string());
  if (fs::exists(file)) {  // read as a store, not put aside
    engine::PlayerPrefs::SetInt("fuzz_probe", 1);
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Open(file.string());
    fuzz::Check(engine::PlayerPrefs::GetInt("fuzz_probe", 0) == 1, "a store we saved reads back");
  }
  engine::PlayerPrefs::Close();
  return 0;
}
