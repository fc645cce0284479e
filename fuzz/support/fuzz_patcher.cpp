#include "fuzz/support/fuzz_patcher.h"

#include "app/util/patcher/qb_patcher_module.h"
#include "app/util/qb_application.h"
#include "engine/core/game_object.h"
#include "engine/platform/desktop/desktop_dialogs.h"
#include "engine/platform/platform.h"
#include "fuzz/support/fuzz_runtime.h"

namespace fuzz {
namespace {
engine::Routine NoPost(std::string, std::optional<Quorbel::Util::EventData>) { co_return; }
}  // namespace

engine::Component& PatcherOwner() {
  static engine::Component* owner = [] {
    HeadlessRuntime();
    Quorbel::Util::Patcher::QBPatcherModule::SetNetworkTest([] { return false; }, false);
    Quorbel::Util::QBApplication::SetEventSender(NoPost);
    engine::GameObject* object = engine::GameObject::Create("fuzz patcher");
    engine::DontDestroyOnLoad(object);
    return object->AddComponent<engine::Component>();
  }();
  return *owner;
}

void RunRoutine(engine::Component& owner, engine::Routine routine) {
  engine::RoutineHandle handle = owner.StartRoutine(std::move(routine));
  for (int i = 0; i < 30 && handle.IsRunning(); ++i) StepFrames(1);
  if (handle.IsRunning()) owner.StopRoutine(handle);
  // Nobody answers the update popups: without this every input would leave
  // one more on the screen (and its texts in memory) for the next.
  engine::Platform::SetDialogs(std::make_unique<engine::DesktopDialogs>());
}

}  // namespace fuzz
