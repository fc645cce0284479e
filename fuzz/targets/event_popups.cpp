// The version record's event-popup records and the exposure history on disk:
// the first byte picks which (0: records, screened against the history file;
// 1: the history file, read and saved again).
#include <nlohmann/json.hpp>

#include "app/util/eventpopup/qb_event_popup_history_file_manager.h"
#include "app/util/eventpopup/qb_event_popup_module.h"
#include "app/util/patcher/qb_patch_data_container.h"
#include "engine/core/file_io.h"
#include "engine/data/json_text.h"
#include "engine/core/routine.h"
#include "fuzz/support/fuzz_patcher.h"
#include "fuzz/support/fuzz_support.h"

using namespace Quorbel::Util;

namespace {
engine::Routine Frames(int n) {
  for (int i = 0; i < n; ++i) co_await engine::NextFrame();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  engine::Component& owner = fuzz::PatcherOwner();
  const std::string_view text = fuzz::Text(data + 1, size - 1);
  EventPopup::QBEventPopupModule::SetEventSender([](const std::string&, const EventData&) {});
  const std::string history = EventPopup::QBEventPopupHistoryFileManager::FilePath();
  if (data[0] % 2 == 0) {
    nlohmann::json records;
    std::string problem;
    if (!engine::ParseJson(text, records, problem)) return 0;
    Patcher::QBPatchDataContainer::joEventListData = std::make_shared<const nlohmann::json>(std::move(records));
    auto module = std::make_shared<EventPopup::QBEventPopupModule>();
    module->ShowPopup();
    // Whatever was drawn: press OK, as a grown-up would.
    if (module->draw) module->draw->OnOKBtn();
    fuzz::RunRoutine(owner, Frames(3));
    Patcher::QBPatchDataContainer::Clear();
  } else {
    engine::FileIO::WriteAtomic(history, text);
    EventPopup::QBEventPopupHistoryFileManager::ReadEventHistoryFile();
    EventPopup::QBEventPopupHistoryFileManager::SaveEventHistoryFile();
  }
  engine::FileIO::Remove(history);
  return 0;
}
