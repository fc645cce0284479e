/*
 * Keeps the patch results as class-wide values that start out as none or empty, with version
 * number 1. Clear restores exactly those start values and is registered with the engine's
 * class-state reset, so a new static member needs a line there too.
 */
#include "app/util/patcher/qb_patch_data_container.h"

#include <nlohmann/json.hpp>

#include "engine/core/class_state.h"

namespace Quorbel::Util::Patcher {

QBPatchDataContainer::JsonPtr QBPatchDataContainer::joAppInfo;
QBPatchDataContainer::JsonPtr QBPatchDataContainer::joCdnListData;
QBPatchDataContainer::JsonPtr QBPatchDataContainer::joEventListData;
std::optional<std::vector<QBDLCInfo>> QBPatchDataContainer::lstDLCInfo;
std::string QBPatchDataContainer::strAppNotice;
int QBPatchDataContainer::nAppVersion = 1;

namespace {
const bool registered [[maybe_unused]] = engine::ClassState::Register([] { QBPatchDataContainer::Clear(); });
}  // namespace

// The content list does not count here: this can be true while lstDLCInfo is still none.
bool QBPatchDataContainer::isValidPatchData() { return joEventListData && joCdnListData && joAppInfo; }

void QBPatchDataContainer::Clear() {
  joAppInfo.reset();
  joCdnListData.reset();
  joEventListData.reset();
  lstDLCInfo.reset();
  strAppNotice.clear();
  nAppVersion = 1;
}

}  // namespace Quorbel::Util::Patcher
