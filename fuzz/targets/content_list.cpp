// The content list (videos and their files) from the content server.
#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/patcher/qb_patcher_data_parsor.h"
#include "fuzz/support/fuzz_patcher.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Component& owner = fuzz::PatcherOwner();
  Quorbel::Util::Patcher::QBPatcherDataParsor reader("2.4");
  fuzz::RunRoutine(owner, reader.CreateCdnDataList(std::string(fuzz::Text(data, size))));
  return 0;
}
