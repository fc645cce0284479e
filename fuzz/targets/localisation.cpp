// The localisation table: terms and their texts per language.
#include "engine/data/localization.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  if (!engine::Localization::LoadText(std::string(fuzz::Text(data, size)), "fuzz/terms.json")) return 0;
  // Looks each term up twice, without a language and then for "ko"; the texts are dropped, since
  // only the lookups themselves are exercised.
  for (const std::string& term : engine::Localization::Terms()) {
    (void)engine::Localization::Get(term);
    (void)engine::Localization::Get(term, "ko");
  }
  return 0;
}
