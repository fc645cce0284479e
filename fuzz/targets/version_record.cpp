// The start-up patch's version record (from the content server), read and
// acted on: the update check (and its popup) and the content-list step, with
// the internet test answering "offline" so the cached list is read instead.
#include "app/util/patcher/qb_patcher_data_parsor.h"
#include "app/util/patcher/qb_patcher_module.h"
#include "app/util/qb_application.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "fuzz/support/fuzz_patcher.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Component& owner = fuzz::PatcherOwner();
  Quorbel::Util::Patcher::QBPatcherDataParsor reader("2.4");
  fuzz::RunRoutine(owner, reader.ParsingPathcerDataFromText(std::string(fuzz::Text(data, size))));
  return 0;
}
